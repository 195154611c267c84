#include "Keyboard.h"
#include "TextBox.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Every attached object, for finding the default buttons.
QList<QPointer<Keyboard>> &attached()
{
    static QList<QPointer<Keyboard>> list;
    return list;
}

enum class Kind { Other, Return, Close, Tab };

Kind kindOf(const QKeyEvent *event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
        return Kind::Return;
    if (key == Qt::Key_Escape && mods == Qt::NoModifier)
        return Kind::Close;
    // Ctrl with either: out of an editor that takes tabs.
    const auto tabMods = mods & ~Qt::ControlModifier;
    if ((key == Qt::Key_Tab && tabMods == Qt::NoModifier) || (key == Qt::Key_Backtab && (tabMods & ~Qt::ShiftModifier) == 0))
        return Kind::Tab;
    // Ctrl+W by name: not every platform theme binds the standard Close key.
    if ((key == Qt::Key_W && mods == Qt::ControlModifier) || event->matches(QKeySequence::Close))
        return Kind::Close;
    return Kind::Other;
}

bool isButton(const QQuickItem *item)
{
    return item && item->inherits("QQuickAbstractButton");
}

bool isPopupItem(const QQuickItem *item)
{
    return item && item->inherits("QQuickPopupItem");
}

// A popup item's popup (its QObject parent).
QObject *popupOf(const QQuickItem *popupItem)
{
    QObject *popup = popupItem->parent();
    return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}

// A popup's own item: the parent of its content item.
QQuickItem *itemOfPopup(const QObject *popup)
{
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->parentItem() : nullptr;
}

// What Escape and Ctrl+W close, and what bounds the search for a default button.
struct Layer
{
    QQuickItem *item = nullptr; // the layer's item (a popup's own item)
    QObject *popup = nullptr;   // the popup, when the layer is one
    Keyboard *keys = nullptr;   // its declared role, if any

    [[nodiscard]] bool closesByDeclaration() const { return keys && keys->closes(); }
};

// The innermost layer around an item: a popup, or an item that says it closes. A control
// whose own popup is open (a combo box's list) has that popup around it.
Layer layerAround(QQuickItem *item)
{
    if (item) {
        auto *own = item->property("popup").value<QObject *>();
        if (own && own->inherits("QQuickPopup") && own->property("visible").toBool())
            if (QQuickItem *ownItem = itemOfPopup(own))
                return {ownItem, own, Keyboard::of(own)};
    }
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (auto *keys = Keyboard::of(at); keys && keys->closes())
            return {at, nullptr, keys};
        if (isPopupItem(at))
            if (QObject *popup = popupOf(at))
                return {at, popup, Keyboard::of(popup)};
    }
    return {};
}

// The innermost scope around an item: a layer, or an item marked as a scope; null for the
// window itself.
QQuickItem *scopeAround(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (auto *keys = Keyboard::of(at); keys && (keys->scope() || keys->closes()))
            return at;
        if (isPopupItem(at))
            return at;
    }
    return nullptr;
}

// With the focus outside every layer: the topmost open modal popup of the window, if any.
Layer modalLayerIn(QQuickWindow *window)
{
    const auto top = window->contentItem()->childItems();
    for (auto *overlay : top) {
        if (!overlay->inherits("QQuickOverlay"))
            continue;
        const auto popups = overlay->childItems(); // in the order they opened
        for (auto it = popups.crbegin(); it != popups.crend(); ++it) {
            if (!isPopupItem(*it) || !(*it)->isVisible())
                continue;
            QObject *popup = popupOf(*it);
            if (popup && popup->property("modal").toBool())
                return {*it, popup, Keyboard::of(popup)};
        }
    }
    return {};
}

// The default button of a scope: a visible, enabled button that says it is the default and
// whose own innermost scope is this one.
QQuickItem *defaultButtonOf(QQuickItem *scope, const QQuickWindow *window)
{
    for (const auto &keys : attached()) {
        if (!keys || !keys->isDefault())
            continue;
        auto *button = qobject_cast<QQuickItem *>(keys->parent());
        if (!button || button->window() != window || !button->isVisible() || !button->isEnabled())
            continue;
        if (scopeAround(button->parentItem()) == scope)
            return button;
    }
    return nullptr;
}

bool inside(const QQuickItem *item, const QQuickItem *outer)
{
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at == outer)
            return true;
    return false;
}

// Whether the item is drawn on top of a popup: inside it, or inside something placed above it
// in the window's overlay (a cover over a sheet). What lies outside the overlay is under it.
bool onTopOf(const QQuickItem *item, QQuickItem *popupItem)
{
    QQuickItem *overlay = popupItem->parentItem();
    QQuickItem *top = nullptr;
    for (auto *at = const_cast<QQuickItem *>(item); at; at = at->parentItem()) {
        if (at == popupItem)
            return true;
        if (overlay && at->parentItem() == overlay) {
            top = at;
            break;
        }
    }
    if (!top)
        return false;
    if (top->z() != popupItem->z())
        return top->z() > popupItem->z();
    const auto order = overlay->childItems(); // drawn in this order at the same z
    return order.indexOf(top) > order.indexOf(popupItem);
}

// A text field that moves the focus on this Tab instead of typing a tab character: every one
// but an editor that takes tabs, and that one too with Ctrl.
bool movesOnTab(const QQuickItem *item, bool ctrl)
{
    if (!item || !(item->inherits("QQuickTextEdit") || item->inherits("TextBox")))
        return false;
    const Keyboard *keys = Keyboard::of(item);
    return ctrl || !keys || !keys->typesTabs();
}

// One step along the window's focus chain, as Tab takes it (a popup's chain stays inside it),
// to the next control that shows and acts: from an item that is hidden itself the chain can
// stop on a plain item.
void tabFrom(QQuickItem *from, bool forward)
{
    QQuickItem *next = from;
    for (int step = 0; step < 2000; ++step) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == from)
            return;
        if (next->isVisible() && next->isEnabled() && next->activeFocusOnTab()) {
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// An item the keyboard can be given: one that shows, acts and takes Tab (a control or a field).
bool takesKeys(const QQuickItem *item)
{
    return item && item->isVisible() && item->isEnabled() && item->activeFocusOnTab();
}

// Whether the item still shows and acts.
bool shows(const QQuickItem *item)
{
    return item && item->isVisible() && item->isEnabled();
}

// A layer's own item: one that says it closes, or a popup's.
bool isLayer(const QQuickItem *item)
{
    if (isPopupItem(item))
        return true;
    const Keyboard *keys = Keyboard::of(item);
    return keys && keys->closes();
}

// Where the keyboard goes when the focused item hides or is disabled: the nearest item that
// takes keys in its layer. Nearest in the tree first (what shares the closest parent with it,
// the next in Tab order before the one before it); with nothing that takes keys in the layer
// (a popup, an item that closes, or a focus scope such as a screen of the home stack), the
// layer itself, so its keys (Escape, Ctrl+W) still work. A layer that no longer shows hands on
// to the one around it. Null with nothing shown anywhere around it.
QQuickItem *nearestTaker(QQuickItem *gone)
{
    // What takes keys along the focus chain (a popup's stays inside it), nearest first.
    constexpr int reach = 400;
    QList<QQuickItem *> after;
    QList<QQuickItem *> before;
    for (const bool forward : {true, false}) {
        auto &found = forward ? after : before;
        QQuickItem *at = gone;
        for (int step = 0; step < reach; ++step) {
            at = at->nextItemInFocusChain(forward);
            if (!at || at == gone || (!found.isEmpty() && at == found.first()))
                break;
            if (takesKeys(at) && !found.contains(at))
                found << at;
        }
    }
    for (QQuickItem *around = gone->parentItem(); around; around = around->parentItem()) {
        if (!shows(around))
            continue;
        for (const auto *list : {&after, &before})
            for (QQuickItem *candidate : *list)
                if (inside(candidate, around))
                    return candidate;
        if (isLayer(around) || around->isFocusScope())
            return around;
    }
    return nullptr;
}

// Gives the keyboard that the item had to another. The item lets go first: a focus scope given
// the keyboard hands it down to the item it remembers, which would be this one again.
void handOn(QQuickItem *gone, QQuickItem *to, Qt::FocusReason reason)
{
    gone->setFocus(false);
    to->forceActiveFocus(reason);
}

// Keeps the keyboard of one window on what shows: when its focused item hides or is disabled
// (a button that gives way to what it started, a row that goes, a control turned off while it
// works), the focus moves to the nearest item that takes keys in its layer. The move waits for
// the change that hid the item to finish, so a screen or popup that hands the keyboard on
// itself decides first; a key that comes before it makes it at once.
class Keeper : public QObject
{
public:
    explicit Keeper(QQuickWindow *window)
        : QObject(window)
        , m_window(window)
        , m_key(window)
    {
        all().insert(m_key, this);
        // Later, never from inside the window's own teardown.
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &Keeper::follow, Qt::QueuedConnection);
        follow();
    }
    ~Keeper() override { all().remove(m_key); }

    // The window's keeper, once it has shown.
    static Keeper *of(const QQuickWindow *window) { return all().value(window); }

    // The focus followed and a pending move made, now (a key is coming).
    void catchUp()
    {
        follow();
        settle();
    }

private:
    void follow()
    {
        if (m_item)
            disconnect(m_item, nullptr, this, nullptr);
        const QPointer<QQuickItem> before = m_item;
        const bool beforeVisual = m_visual;
        QQuickItem *now = m_window->activeFocusItem();
        m_item = now;
        m_visual = now && now->property("visualFocus").toBool();
        // A disabled item gives the focus to the scope around it, which still remembers it.
        QQuickItem *meant = now ? now : m_window->contentItem();
        for (int depth = 0; depth < 200 && meant && meant->isFocusScope() && meant->scopedFocusItem(); ++depth)
            meant = meant->scopedFocusItem();
        if (meant && meant != now && !shows(meant))
            schedule(meant, meant == before && beforeVisual);
        if (!now || now == m_window->contentItem())
            return;
        connect(now, &QQuickItem::visibleChanged, this, &Keeper::changed);
        connect(now, &QQuickItem::enabledChanged, this, &Keeper::changed);
        if (!shows(now))
            schedule(now, m_visual);
    }

    void changed()
    {
        if (m_item && !shows(m_item))
            schedule(m_item, m_visual);
    }

    void schedule(QQuickItem *gone, bool visual)
    {
        m_gone = gone;
        m_goneVisual = visual;
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                settle();
            },
            Qt::QueuedConnection);
    }

    // A pending move, made now.
    void settle()
    {
        const QPointer<QQuickItem> gone = m_gone;
        m_gone = nullptr;
        if (!gone || shows(gone))
            return;
        // Unless something else took the keyboard meanwhile: it is still on the item, or on a
        // scope around it, or nowhere.
        QQuickItem *focus = m_window->activeFocusItem();
        if (focus && focus != gone && focus != m_window->contentItem() && !inside(gone, focus))
            return;
        if (QQuickItem *to = nearestTaker(gone))
            handOn(gone, to, m_goneVisual ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }

    static QHash<const void *, Keeper *> &all()
    {
        static QHash<const void *, Keeper *> keepers;
        return keepers;
    }

    QQuickWindow *m_window;
    const void *m_key;
    QPointer<QQuickItem> m_item;
    bool m_visual = false;
    QPointer<QQuickItem> m_gone;
    bool m_goneVisual = false;
    bool m_pending = false;
};

// Hands a key to the focused item and its parents below the scope, as the window would, and
// says whether one of them took it.
bool takenBelow(QQuickItem *focus, const QQuickItem *scope, QKeyEvent *key)
{
    for (QQuickItem *at = focus; at && at != scope; at = at->parentItem()) {
        key->accept();
        QCoreApplication::sendEvent(at, key);
        if (key->isAccepted())
            return true;
    }
    key->ignore();
    return false;
}

void sendSpace(QQuickItem *button, QEvent::Type type)
{
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &space);
}

// The rules, as one filter on the application. Key events reach it first with the window as
// the receiver (then once per item as the window hands them on): it decides there.
class Rules : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const auto type = event->type();
        if (type == QEvent::Show) {
            // Every window keeps its keyboard on what shows.
            if (auto *shown = qobject_cast<QQuickWindow *>(receiver); shown && !Keeper::of(shown))
                new Keeper(shown);
            return false;
        }
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto *window = qobject_cast<QQuickWindow *>(receiver);
        if (!window)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Kind kind = kindOf(key);
        if (m_delivering)
            return false;
        // A focused item that hid or was disabled has handed the keyboard on before any key.
        if (Keeper *keeper = Keeper::of(window))
            keeper->catchUp();
        QQuickItem *focus = window->activeFocusItem();
        if (!focus)
            focus = window->contentItem();

        // Keys reach only what is on top. An open modal popup has the keyboard: a focus left
        // behind it (a screen that took it back, a control clicked before the popup came) goes
        // into the popup first, and the key is the popup's.
        if (const Layer modal = modalLayerIn(window); modal.item && !onTopOf(focus, modal.item)) {
            modal.item->forceActiveFocus(Qt::PopupFocusReason);
            if (QQuickItem *now = window->activeFocusItem())
                focus = now;
        }
        // A focused item that no longer shows or acts, with nothing shown around it to take the
        // keyboard, takes nothing: the window's shortcuts still decide, and Tab goes on to what
        // shows.
        const bool releasing = kind == Kind::Return && type == QEvent::KeyRelease && m_pressed;
        if (focus != window->contentItem() && !shows(focus) && !releasing) {
            if (QQuickItem *to = nearestTaker(focus)) {
                handOn(focus, to, Qt::OtherFocusReason);
                focus = window->activeFocusItem() ? window->activeFocusItem() : window->contentItem();
            }
        }
        if (focus != window->contentItem() && !shows(focus) && !releasing) {
            if (type == QEvent::ShortcutOverride) {
                key->ignore();
                return true;
            }
            if (kind == Kind::Tab && type == QEvent::KeyPress)
                tabFrom(focus, key->key() == Qt::Key_Tab);
            return true;
        }
        if (kind == Kind::Other)
            return false;

        if (kind == Kind::Tab) {
            // Tab goes round inside a layer that is not a popup (a popup does so itself): the
            // window moves the focus as usual, and a move out of the layer comes back in. From
            // a text field it moves on rather than typing a tab.
            if (type != QEvent::KeyPress)
                return false;
            const bool forward = key->key() == Qt::Key_Tab;
            const Layer layer = layerAround(focus);
            const bool contained = layer.item && !layer.popup;
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            const bool field = movesOnTab(focus, ctrl);
            if ((!contained || ctrl) && !field)
                return false;
            const QPointer<QQuickItem> from = focus;
            const QPointer<QQuickItem> inner = layer.item;
            if (field) {
                tabFrom(focus, forward);
            } else {
                m_delivering = true;
                QCoreApplication::sendEvent(window, key);
                m_delivering = false;
            }
            if (!contained)
                return true;
            QQuickItem *now = window->activeFocusItem();
            if (!from || !inner || (now && now != inner && inside(now, inner)))
                return true;
            QQuickItem *next = from;
            for (int step = 0; step < 2000; ++step) {
                next = next->nextItemInFocusChain(forward);
                if (!next || next == from)
                    break;
                if (next != inner && inside(next, inner)) {
                    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                    break;
                }
            }
            return true;
        }

        if (kind == Kind::Close) {
            Layer layer = layerAround(focus);
            if (!layer.item)
                layer = modalLayerIn(window);
            if (!layer.item) {
                // The window's own shortcuts decide. A text editor that only reads (an answer
                // clicked to select in it) would claim the key and do nothing with it.
                if (type == QEvent::ShortcutOverride && (focus->inherits("QQuickTextEdit") || focus->inherits("TextBox"))
                    && focus->property("readOnly").toBool()) {
                    key->ignore();
                    return true;
                }
                return false;
            }
            if (type == QEvent::ShortcutOverride) {
                key->accept(); // a key for the focus, not for a shortcut
                return true;
            }
            if (type == QEvent::KeyPress && !key->isAutoRepeat())
                close(layer);
            return true;
        }

        // Return and Enter.
        if (type == QEvent::KeyRelease) {
            if (!m_pressed)
                return false;
            if (!key->isAutoRepeat()) {
                const QPointer<QQuickItem> button = m_pressed;
                m_pressed = nullptr;
                if (button)
                    sendSpace(button, QEvent::KeyRelease);
            }
            return true;
        }
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        // Behind an open modal alert nothing takes Return: the alert's default does.
        if (!layerAround(focus).item) {
            if (const Layer modal = modalLayerIn(window); modal.item) {
                if (type == QEvent::ShortcutOverride) {
                    key->accept();
                    return true;
                }
                if (!key->isAutoRepeat() && !shift)
                    if (QQuickItem *button = defaultButtonOf(modal.item, window))
                        click(button);
                return true;
            }
        }
        Keyboard *keys = Keyboard::of(focus);
        const bool composing = !focus->property("preeditText").toString().isEmpty();
        if (keys && keys->sends() && !composing) {
            if (shift)
                return false; // the field starts a new line
            if (type == QEvent::ShortcutOverride) {
                key->accept();
                return true;
            }
            if (!key->isAutoRepeat())
                Q_EMIT keys->send();
            return true;
        }
        if (isButton(focus) && focus->isEnabled() && !shift) {
            if (type == QEvent::ShortcutOverride) {
                key->accept();
                return true;
            }
            // Pressed while Return is down, clicked when it comes up, as Space does.
            if (!key->isAutoRepeat() && !m_pressed) {
                m_pressed = focus;
                sendSpace(focus, QEvent::KeyPress);
            }
            return true;
        }
        if (type != QEvent::KeyPress || composing || shift)
            return false;
        // The focused item first; what it lets go presses the default button of its scope.
        QQuickItem *scope = scopeAround(focus);
        QQuickItem *button = defaultButtonOf(scope, window);
        if (!button)
            return false;
        if (!takenBelow(focus, scope, key) && !key->isAutoRepeat())
            click(button);
        return true;
    }

private:
    static void click(QQuickItem *button)
    {
        sendSpace(button, QEvent::KeyPress);
        sendSpace(button, QEvent::KeyRelease);
    }

    static void close(const Layer &layer)
    {
        if (layer.closesByDeclaration()) {
            Q_EMIT layer.keys->close();
            return;
        }
        if (!layer.popup)
            return;
        constexpr int closeOnEscape = 0x10; // Popup.CloseOnEscape
        if (layer.popup->property("closePolicy").toInt() & closeOnEscape)
            QMetaObject::invokeMethod(layer.popup, "close");
        // A popup that its policy keeps open (an alert with no way out) keeps the key.
    }

    QPointer<QQuickItem> m_pressed;
    bool m_delivering = false;
};

Rules *&rules()
{
    static Rules *instance = nullptr;
    return instance;
}

void installAtStart()
{
    Keyboard::install();
}

// The text engine asks these rules whether a box types a tab (it knows nothing of them itself).
const bool tabsTold = [] {
    TextBox::setTabRule([](const QQuickItem *box) {
        const Keyboard *keys = Keyboard::of(box);
        return keys && keys->typesTabs();
    });
    return true;
}();

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAtStart)

Keyboard::Keyboard(QObject *owner)
    : QObject(owner)
{
    attached().append(this);
}

Keyboard::~Keyboard()
{
    attached().removeAll(this);
    attached().removeAll(nullptr);
}

Keyboard *Keyboard::qmlAttachedProperties(QObject *object)
{
    return new Keyboard(object);
}

Keyboard *Keyboard::of(const QObject *object)
{
    if (!object)
        return nullptr;
    return qobject_cast<Keyboard *>(qmlAttachedPropertiesObject<Keyboard>(object, false));
}

void Keyboard::setDefault(bool on)
{
    if (m_default == on)
        return;
    m_default = on;
    Q_EMIT isDefaultChanged();
}

void Keyboard::setScope(bool on)
{
    if (m_scope == on)
        return;
    m_scope = on;
    Q_EMIT scopeChanged();
}

void Keyboard::setCloses(bool on)
{
    if (m_closes == on)
        return;
    m_closes = on;
    Q_EMIT closesChanged();
}

void Keyboard::setSends(bool on)
{
    if (m_sends == on)
        return;
    m_sends = on;
    Q_EMIT sendsChanged();
}

void Keyboard::setTypesTabs(bool on)
{
    if (m_typesTabs == on)
        return;
    m_typesTabs = on;
    Q_EMIT typesTabsChanged();
}

void Keyboard::install()
{
    auto *app = QCoreApplication::instance();
    if (!app || rules())
        return;
    rules() = new Rules(app);
    app->installEventFilter(rules());
    QObject::connect(app, &QObject::destroyed, [] { rules() = nullptr; });
}

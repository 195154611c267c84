#include "Accessibility.h"
#include "AccessibleItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaType>
#include <QQuickWindow>
#include <QSet>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtQml/qqml.h>

namespace {

// Qt Quick's `Accessible` attachment type, found by name: its header is not public.
const QMetaObject *attachmentType()
{
    // Known once Qt Quick's types are registered; looked for again until then.
    static const QMetaObject *type = nullptr;
    if (!type) {
        const QMetaType t = QMetaType::fromName("QQuickAccessibleAttached*");
        type = t.isValid() ? t.metaObject() : nullptr;
    }
    return type;
}

QString normalized(const QString &text)
{
    return text.simplified();
}

enum class TextKind { None, Label, Editor };

TextKind kindOf(const QQuickItem *item)
{
    if (item->inherits("QQuickText"))
        return TextKind::Label;
    if (item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"))
        return TextKind::Editor;
    return TextKind::None;
}

bool ignoredBy(QObject *attachment)
{
    return attachment && attachment->property("ignored").toBool();
}

// Finds every text item of the app's windows and gives it an `Accessible` attachment (see the
// header): walks each window once accessibility is on, then what is added under any item it
// walked, and keeps each text's name with its text.
class TextWatch : public QObject, public QAccessible::ActivationObserver
{
    Q_OBJECT

public:
    explicit TextWatch(QObject *parent)
        : QObject(parent)
    {
        m_changedSlot = metaObject()->method(metaObject()->indexOfSlot("textChanged()"));
        m_unignoredSlot = metaObject()->method(metaObject()->indexOfSlot("unignored()"));
        QAccessible::installActivationObserver(this);
        if (QAccessible::isActive())
            start();
    }
    ~TextWatch() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                adopt(window);
        return false;
    }

private:
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        // Windows shown later are adopted as they show.
        QCoreApplication::instance()->installEventFilter(this);
        for (auto *window : QGuiApplication::topLevelWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(window))
                adopt(quick);
    }

    void adopt(QQuickWindow *window)
    {
        if (m_windows.contains(window))
            return;
        m_windows.insert(window);
        connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        walk(window->contentItem());
    }

    // Everything under `root` not seen yet (root included), without recursion.
    void walk(QQuickItem *root)
    {
        QList<QQuickItem *> stack{root};
        while (!stack.isEmpty()) {
            QQuickItem *item = stack.takeLast();
            if (!item || m_seen.contains(item))
                continue;
            m_seen.insert(item);
            connect(item, &QObject::destroyed, this, [this, item] {
                m_seen.remove(item);
                m_texts.remove(item);
            });
            // An item that speaks for what is under it, or that the author keeps from the
            // reader with what it holds (until the author shows it again).
            if (qobject_cast<AccessibleItem *>(item))
                continue;
            if (QObject *attachment = Accessibility::attachment(item, false); ignoredBy(attachment)) {
                const QMetaMethod signal = signalNamed(attachment, "ignoredChanged");
                if (signal.isValid())
                    connect(attachment, signal, this, m_unignoredSlot, Qt::UniqueConnection);
                continue;
            }
            connect(item, &QQuickItem::childrenChanged, this, [this, item] { later(item); });
            if (kindOf(item) != TextKind::None)
                take(item);
            const auto children = item->childItems();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.append(*it);
        }
    }

    // A text item met for the first time.
    void take(QQuickItem *item)
    {
        QObject *attachment = Accessibility::attachment(item, false);
        // Its author said how it reads.
        if (attachment && (ignoredBy(attachment) || !attachment->property("name").toString().isEmpty()))
            return;
        const auto kind = kindOf(item);
        attachment = Accessibility::attachment(item, true);
        if (!attachment)
            return;
        if (attachment->property("role").toInt() == int(QAccessible::NoRole))
            attachment->setProperty("role", int(kind == TextKind::Label ? QAccessible::StaticText
                                                                        : QAccessible::EditableText));
        if (kind == TextKind::Editor) {
            const bool readOnly = item->property("readOnly").toBool();
            attachment->setProperty("readOnly", readOnly);
            attachment->setProperty("editable", !readOnly);
            attachment->setProperty("multiLine", item->inherits("QQuickTextEdit"));
        }
        m_texts.insert(item);
        // Told after the bindings of the change have run, so a button's name has caught up
        // with its label.
        for (const char *name : {"textChanged", "placeholderTextChanged", "readOnlyChanged"}) {
            const QMetaMethod signal = signalNamed(item, name);
            if (signal.isValid())
                connect(item, signal, this, m_changedSlot, Qt::UniqueConnection);
        }
        sync(item);
    }

    // Brings a text's name, and whether it is read at all, to its text.
    void sync(QQuickItem *item)
    {
        QObject *attachment = Accessibility::attachment(item, false);
        if (!attachment)
            return;
        const auto kind = kindOf(item);
        const QString shown = kind == TextKind::Label ? Accessibility::plainText(item)
                                                      : item->property("text").toString();
        if (kind == TextKind::Label) {
            if (attachment->property("name").toString() != shown)
                attachment->setProperty("name", shown);
        } else {
            const QString placeholder = item->property("placeholderText").toString();
            if (!item->property("readOnly").toBool() && attachment->property("name").toString() != placeholder)
                attachment->setProperty("name", placeholder);
        }
        // An editor that takes words is read even while empty; a text that shows nothing is not.
        const bool editable = kind == TextKind::Editor && !item->property("readOnly").toBool();
        const bool hidden = !editable && (normalized(shown).isEmpty() || saidAbove(item, shown));
        if (attachment->property("ignored").toBool() != hidden)
            attachment->setProperty("ignored", hidden);
    }

    // An item around this one already says the text (a button named by its label).
    static bool saidAbove(const QQuickItem *item, const QString &text)
    {
        const QString wanted = normalized(text);
        const QQuickItem *top = item->window() ? item->window()->contentItem() : nullptr;
        for (QQuickItem *p = item->parentItem(); p && p != top; p = p->parentItem()) {
            QObject *attachment = Accessibility::attachment(p, false);
            if (!attachment || ignoredBy(attachment))
                continue;
            const QString name = normalized(attachment->property("name").toString());
            if (!name.isEmpty() && name.contains(wanted))
                return true;
        }
        return false;
    }

    // Items whose children changed and texts whose text changed, handled once the event that
    // changed them is over (a screen builds many items in one go).
    void later(QQuickItem *item)
    {
        m_pending.append(item);
        if (m_settling)
            return;
        m_settling = true;
        QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
    }

    void settle()
    {
        m_settling = false;
        const auto pending = std::exchange(m_pending, {});
        for (const auto &item : pending) {
            if (!item)
                continue;
            if (m_texts.contains(item))
                sync(item);
            const auto children = item->childItems();
            for (auto *child : children)
                if (!m_seen.contains(child))
                    walk(child);
        }
    }

    static QMetaMethod signalNamed(const QObject *object, const char *name)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = meta->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.name() == name)
                return method;
        }
        return {};
    }

private Q_SLOTS:
    // A text item's text changed (each kind of text item has its own signal of that name).
    void textChanged()
    {
        if (auto *item = qobject_cast<QQuickItem *>(sender()))
            later(item);
    }

    // An item kept from the reader was shown to it again: what it holds is looked at now.
    void unignored()
    {
        QObject *attachment = sender();
        auto *item = attachment ? qobject_cast<QQuickItem *>(attachment->parent()) : nullptr;
        if (!item || ignoredBy(attachment))
            return;
        m_seen.remove(item);
        walk(item);
    }

private:
    QSet<QQuickWindow *> m_windows;
    QSet<QQuickItem *> m_seen;
    QSet<QQuickItem *> m_texts;
    QList<QPointer<QQuickItem>> m_pending;
    QMetaMethod m_changedSlot;
    QMetaMethod m_unignoredSlot;
    bool m_settling = false;
    bool m_started = false;
};

} // namespace

namespace {

QAccessibleInterface *interfaceOf(const QString &, QObject *object)
{
    if (auto *item = qobject_cast<AccessibleItem *>(object))
        return AccessibleItem::makeInterface(item);
    return nullptr;
}

// Qt Quick 6.4 tells the reader that an item shows when it is being destroyed: its destructor
// takes it out of its parent, and an item that was hidden with its parent (a delegate of a list
// on a screen that was left) counts as shown once it has none. The bridge then reads the half
// destroyed item and crashes. An item without a parent is in no window a reader sees, so what
// is told of it goes nowhere; everything else is passed on as Qt would.
QAccessible::UpdateHandler &ownHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void passOn(QAccessibleEvent *event)
{
    // Qt has already applied a table's change to its interface before this handler, and the
    // bridge makes nothing of it: told again it would be applied twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    if (auto *item = qobject_cast<QQuickItem *>(event->object())) {
        const bool root = item->window() && item->window()->contentItem() == item;
        if (!item->parentItem() && !root)
            return;
    }
    // Told again through Qt's own way, with this handler out of it meanwhile.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ownHandler());
}

void installAtStart()
{
    Accessibility::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAtStart)

namespace Accessibility {

void install()
{
    auto *app = QCoreApplication::instance();
    static QPointer<QObject> watch;
    if (!app || watch)
        return;
    static const bool factory = [] {
        QAccessible::installFactory(interfaceOf);
        ownHandler() = passOn;
        QAccessible::installUpdateHandler(passOn);
        return true;
    }();
    Q_UNUSED(factory);
    watch = new TextWatch(app);
}

QObject *attachment(QQuickItem *item, bool make)
{
    const QMetaObject *type = attachmentType();
    if (!item || !type)
        return nullptr;
    return qmlAttachedPropertiesObject(item, qmlAttachedPropertiesFunction(item, type), make);
}

QAccessibleInterface *parentOf(const QQuickItem *item)
{
    QQuickWindow *window = item->window();
    const QQuickItem *top = window ? window->contentItem() : nullptr;
    for (QQuickItem *p = item->parentItem(); p && p != top; p = p->parentItem()) {
        QObject *attached = attachment(p, false);
        if (qobject_cast<AccessibleItem *>(p) || (attached && !ignoredBy(attached)))
            return QAccessible::queryAccessibleInterface(p);
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

bool shows(const QQuickItem *item)
{
    if (!item || !item->window() || !item->window()->isVisible())
        return false;
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || qFuzzyIsNull(p->opacity()))
            return false;
    return true;
}

QRect screenRect(const QQuickItem *item)
{
    if (!shows(item))
        return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QString plainText(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    // Text.textFormat: PlainText 0, RichText 1, AutoText 2, MarkdownText 3, StyledText 4.
    const int format = item->property("textFormat").toInt();
    if (format == 0)
        return text;
    if (format == 3) {
        QTextDocument document;
        document.setMarkdown(text);
        return document.toPlainText();
    }
    if (format == 1 || format == 4 || Qt::mightBeRichText(text))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

void tell(QAccessibleInterface *iface, QAccessible::Event event)
{
    if (!iface || !QAccessible::isActive())
        return;
    QAccessibleEvent told(iface, event);
    QAccessible::updateAccessibility(&told);
}

} // namespace Accessibility

ScreenReader::ScreenReader(QObject *parent)
    : QObject(parent)
    , m_active(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
}

ScreenReader::~ScreenReader()
{
    QAccessible::removeActivationObserver(this);
}

void ScreenReader::accessibilityActiveChanged(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

#include "Accessibility.moc"

#include "Spend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QStyleHints>
#include <QTimer>
#include <QTouchEvent>
#include <QUrlQuery>
#include <QWindow>

namespace {
int &waiting()
{
    static int n = 0;
    return n;
}
} // namespace

// The answers of one press, in until every request it sent has ended.
struct Spend::Answers
{
    Answers(Spend *owner, int id)
        : owner(owner)
        , id(id)
    {
    }
    ~Answers()
    {
        if (owner)
            owner->answered(id);
    }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;

    QPointer<Spend> owner;
    int id;
};

// One press of a control while it waits for the service's heads: it lives for as long as
// anything holds it (the press itself while its action runs, work that has yet to send, each
// request sent meanwhile until its head arrives). Its answers outlive it (see Answers).
struct Spend::Press
{
    Press(Spend *owner, int id)
        : owner(owner)
        , id(id)
        , answers(std::make_shared<Answers>(owner, id))
    {
        ++waiting();
    }
    ~Press()
    {
        --waiting();
        if (owner)
            owner->heard(id);
    }
    Press(const Press &) = delete;
    Press &operator=(const Press &) = delete;

    QPointer<Spend> owner;
    int id;
    // Held by the press and by each of its requests until that request has ended.
    std::shared_ptr<Answers> answers;
};

namespace {

Q_LOGGING_CATEGORY(lcSpend, "tamsor.spend")

// The press under way on the main thread, and whether any press (even one already over) is:
// work carrying an intent that has been answered meanwhile still sends as part of it.
struct UnderWay
{
    Spend::Intent press;
    bool carried = false;
};

UnderWay &underWay()
{
    static UnderWay u;
    return u;
}

// Holds a press for one request: the press until the reply's head, its answers until the
// reply ends. A child of the reply, so it goes with it at the latest.
class Keeper : public QObject
{
public:
    Keeper(std::shared_ptr<Spend::Press> press, QObject *parent)
        : QObject(parent)
        , answers(press->answers)
        , held(std::move(press))
    {
    }
    std::shared_ptr<Spend::Answers> answers;
    std::shared_ptr<Spend::Press> held;
};

// One click or key stroke as the window system stamped it.
struct Stroke
{
    QPointer<QWindow> window;
    enum class Kind { Mouse, Touch, Key } kind = Kind::Mouse;
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
    // When the stroke began (the press, for a click that acts on release), in the input's time.
    quint64 began = 0;
    QPointF at;
};

// Watches the input every window gets, before anything in it does: which stroke is being
// handled now (so a press knows the click or key behind it), and keeps the rest of a double
// click, or a key pressed again or held, from a control whose first stroke spent points.
class InputWatch : public QObject
{
public:
    static InputWatch *ensure()
    {
        static QPointer<InputWatch> watch;
        if (!watch) {
            auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
            if (!app)
                return nullptr;
            watch = new InputWatch(app);
            app->installEventFilter(watch);
        }
        return watch;
    }

    // The stroke being handled now becomes the one that spent; its id, 0 when there is none.
    int spend()
    {
        if (!m_handling)
            return 0;
        m_spent = m_handling;
        return ++m_spentId;
    }
    // A press that sent nothing spent nothing after all.
    void unspend(int id)
    {
        if (id != 0 && id == m_spentId)
            m_spent.reset();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *e = static_cast<QMouseEvent *>(event);
            const Stroke stroke{window, Stroke::Kind::Mouse, e->button(), 0, e->timestamp(), e->globalPosition()};
            if (repeatsSpent(stroke)) {
                m_kept |= e->button();
                return true;
            }
            m_lastPress = stroke;
            handling(stroke);
            return false;
        }
        case QEvent::MouseButtonDblClick:
            return m_kept.testFlag(static_cast<QMouseEvent *>(event)->button());
        case QEvent::MouseButtonRelease: {
            const auto *e = static_cast<QMouseEvent *>(event);
            if (m_kept.testFlag(e->button())) {
                m_kept &= ~e->button();
                return true;
            }
            if (m_lastPress.window == window && m_lastPress.kind == Stroke::Kind::Mouse
                && m_lastPress.button == e->button())
                handling(m_lastPress);
            else
                handling({window, Stroke::Kind::Mouse, e->button(), 0, e->timestamp(), e->globalPosition()});
            return false;
        }
        case QEvent::TouchBegin: {
            const auto *e = static_cast<QTouchEvent *>(event);
            const QPointF at = e->points().isEmpty() ? QPointF() : e->points().constFirst().globalPosition();
            const Stroke stroke{window, Stroke::Kind::Touch, Qt::NoButton, 0, e->timestamp(), at};
            if (repeatsSpent(stroke)) {
                m_touchKept = true;
                return true;
            }
            m_lastPress = stroke;
            handling(stroke);
            return false;
        }
        case QEvent::TouchUpdate:
            return m_touchKept;
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            if (std::exchange(m_touchKept, false))
                return true;
            if (m_lastPress.window == window && m_lastPress.kind == Stroke::Kind::Touch)
                handling(m_lastPress);
            return false;
        case QEvent::KeyPress: {
            const auto *e = static_cast<QKeyEvent *>(event);
            const Stroke stroke{window, Stroke::Kind::Key, Qt::NoButton, e->key(), e->timestamp(), {}};
            // A key without a stamp has no time to measure: a screen reader's bridge on Linux
            // takes every key first and hands it back unstamped, and measured from 0 each would
            // count as pressed again for good. Such a key is kept back only when held.
            if (m_spent && m_spent->kind == Stroke::Kind::Key && m_spent->window == window && m_spent->key == e->key()
                && (e->isAutoRepeat() || (stroke.began != 0 && within(stroke.began)))) {
                m_keysKept.insert(e->key());
                return true;
            }
            if (!e->isAutoRepeat())
                m_lastKey = stroke;
            handling(stroke);
            return false;
        }
        case QEvent::KeyRelease: {
            const auto *e = static_cast<QKeyEvent *>(event);
            if (m_keysKept.contains(e->key())) {
                if (!e->isAutoRepeat())
                    m_keysKept.remove(e->key());
                return true;
            }
            // A key that acts on release (Space on a button) began with its press.
            if (m_lastKey.window == window && m_lastKey.key == e->key())
                handling(m_lastKey);
            else
                handling({window, Stroke::Kind::Key, Qt::NoButton, e->key(), e->timestamp(), {}});
            return false;
        }
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    // Whether a stroke began within the double-click interval of the stroke that spent.
    bool within(quint64 began) const
    {
        const auto interval = quint64(qMax(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
        return m_spent && began >= m_spent->began && began - m_spent->began < interval;
    }
    // The second click (or tap) of a double click whose first one spent points.
    bool repeatsSpent(const Stroke &stroke) const
    {
        if (!m_spent || m_spent->kind != stroke.kind || m_spent->window != stroke.window
            || m_spent->button != stroke.button || !within(stroke.began))
            return false;
        const qreal room = qMax(1, QGuiApplication::styleHints()->mouseDoubleClickDistance());
        const QPointF moved = stroke.at - m_spent->at;
        return qAbs(moved.x()) <= room && qAbs(moved.y()) <= room;
    }
    // Marks the stroke as the one being handled until the event loop turns again.
    void handling(const Stroke &stroke)
    {
        m_handling = stroke;
        if (std::exchange(m_clearPosted, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_handling.reset();
                m_clearPosted = false;
            },
            Qt::QueuedConnection);
    }

    std::optional<Stroke> m_handling;
    std::optional<Stroke> m_spent;
    int m_spentId = 0;
    bool m_clearPosted = false;
    Stroke m_lastPress;
    Stroke m_lastKey;
    Qt::MouseButtons m_kept;
    bool m_touchKept = false;
    QSet<int> m_keysKept;
};

} // namespace

Spend::Spend(QObject *parent)
    : QObject(parent)
{
    // Watching from the first paid control on, so the click behind its first press is seen.
    InputWatch::ensure();
}

Spend::~Spend() = default;

bool Spend::run(const std::function<void()> &action)
{
    if (m_busy)
        return false;
    if (!std::exchange(m_screenLooked, true)) {
        // The item the Spend was declared in, as QML parents it; none for work without a control.
        for (QObject *up = parent(); up && !m_screen; up = up->parent())
            m_screen = qobject_cast<QQuickItem *>(up);
        if (m_screen) {
            connect(m_screen, &QQuickItem::enabledChanged, this, &Spend::screenChanged);
            connect(m_screen, &QQuickItem::visibleChanged, this, &Spend::screenChanged);
        }
    }
    auto *watch = InputWatch::ensure();
    const int stroke = watch ? watch->spend() : 0;
    const int id = ++m_press;
    auto press = std::make_shared<Press>(this, id);
    m_waiting = true;
    m_answering = true;
    m_left = false;
    update();
    {
        const Within within(press);
        action();
    }
    // Over now unless a request sent by the action holds it.
    press.reset();
    if (watch && id == m_press && !m_waiting && !m_answering)
        watch->unspend(stroke);
    return true;
}

bool Spend::run(const QJSValue &action)
{
    if (!action.isCallable())
        return false;
    return run([action]() mutable {
        const QJSValue outcome = action.call();
        if (outcome.isError())
            qCWarning(lcSpend).noquote() << outcome.toString();
    });
}

void Spend::heard(int press)
{
    if (press != m_press)
        return;
    m_waiting = false;
    update();
}

void Spend::answered(int press)
{
    if (press != m_press)
        return;
    m_answering = false;
    update();
}

bool Spend::screenTakesInput() const
{
    return m_screen && m_screen->isEnabled() && m_screen->isVisible();
}

void Spend::screenChanged()
{
    if ((m_waiting || m_answering) && !screenTakesInput())
        m_left = true;
    update();
}

void Spend::update()
{
    bool busy = m_waiting;
    // On its screen, a press holds until its answers are in, or until the user, taken away by
    // it, is back.
    if (!busy && m_answering && m_screen)
        busy = !(m_left && screenTakesInput());
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

Spend::Intent Spend::current()
{
    return underWay().press;
}

Spend::Held Spend::hold()
{
    return underWay().press.lock();
}

bool Spend::carried()
{
    return underWay().carried || !underWay().press.expired();
}

Spend::Later::Later()
    : m_press(hold())
    , m_carried(carried())
{
}

Spend::Within::Within(Intent intent)
    : m_saved(underWay().press)
    , m_savedCarried(underWay().carried)
{
    underWay().press = std::move(intent);
    underWay().carried = true;
}

Spend::Within::~Within()
{
    underWay().press = m_saved;
    underWay().carried = m_savedCarried;
}

void Spend::tie(QNetworkReply *reply)
{
    if (!reply)
        return;
    auto press = underWay().press.lock();
    if (!press) {
        const QString action = QUrlQuery(reply->request().url()).queryItemValue(QStringLiteral("action"));
        if (!underWay().carried && paid(action))
            qCWarning(lcSpend).noquote() << "A paid request was sent outside a press:" << action;
        return;
    }
    auto *keeper = new Keeper(std::move(press), reply);
    // The head is the service's answer (a status, and for a stream its start); the end of the
    // reply is the whole answer, or a failure, or a call called off. The control hears of
    // either on the next turn, never from inside the reply's own signal, so what the answer
    // brings is on the screen first.
    const auto heard = [keeper] {
        if (auto held = std::exchange(keeper->held, nullptr))
            QTimer::singleShot(0, QCoreApplication::instance(), [held] {});
    };
    const auto ended = [keeper, heard] {
        heard();
        if (auto answers = std::exchange(keeper->answers, nullptr))
            QTimer::singleShot(0, QCoreApplication::instance(), [answers] {});
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, keeper, heard);
    QObject::connect(reply, &QNetworkReply::finished, keeper, ended);
    QObject::connect(reply, &QNetworkReply::errorOccurred, keeper, ended);
    // An event stream's answer shows as it comes (a run, a page, a build step, which the user
    // can watch, stop or leave): its first events on the screen are the answer shown.
    if (reply->request().rawHeader("Accept").contains("text/event-stream"))
        QObject::connect(reply, &QNetworkReply::readyRead, keeper, ended);
}

int Spend::waitingForTesting()
{
    return waiting();
}

bool Spend::paid(const QString &action)
{
    static const QStringList actions = {
        QStringLiteral("run"),   QStringLiteral("make"),  QStringLiteral("rewrite"),
        QStringLiteral("write"), QStringLiteral("ideas"), QStringLiteral("brief"),
        QStringLiteral("fix"),   QStringLiteral("build"), QStringLiteral("build_more"),
    };
    return actions.contains(action);
}

#pragma once
// The one guard of every control that spends the user's points (a run, a rewrite, a page, a
// brief, a follow-up, a build step …): each such control owns a Spend and hands its press to
// `run`. One intent costs once, however fast the service answers and however slowly a loaded
// machine handles the clicks:
//
// - A press runs only while the control is free, and the control stays busy until the user can
//   act on its screen again. The screen is the item the Spend sits in. While that screen stays
//   shown, the press holds until the answer to every request it sent is on the screen: a whole
//   answer (the rewrite, the draft), or the first events of a stream (a new version, a build
//   step, a follow-up's answer coming in, which the user can watch or stop). When the press
//   takes the user elsewhere (the screen stops taking input: the home screen disables a layer
//   the moment it is left), it holds until the screen takes input again (the user came back)
//   and the service has answered, or until the answers are in. A Spend in no item (work without
//   a control) is free again once the service has answered.
// - The second click of a double click whose first click spent points reaches nothing: a mouse
//   press of the same button at that spot within the platform's double-click interval of the
//   spending click, counted in the input's own timestamps (as the window system gives them, so
//   a machine that handles the click late still sees it as part of the double click), and the
//   same key pressed again within that interval or repeating while held. Whatever lies under
//   the pointer by then (the same control, a screen fading away or the next one) is not pressed.
//
// A press needs nothing from the code it runs: while the action runs it is the press under
// way, and every request the service client sends meanwhile is tied to it (`tie`, called by
// the client for each request). Work that waits before it sends (photos encoded first, a
// repair asked before the run) takes `hold()` before the wait, which keeps the control busy,
// and sends inside `Within`, so its request counts as part of the same press. A request of a
// paid action sent outside any press is reported as a fault in the log (see `paid`). Main
// thread only.
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QQuickItem;

class Spend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A press of this control still waits for the service or for the user to be back on its
    // screen; a press now does nothing.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Press;
    struct Answers;
    // A press as later work carries it: empty outside a press; it does not keep the press busy.
    using Intent = std::weak_ptr<Press>;
    // A press kept busy by work that has yet to send; empty outside a press.
    using Held = std::shared_ptr<Press>;

    explicit Spend(QObject *parent = nullptr);
    ~Spend() override;

    [[nodiscard]] bool busy() const { return m_busy; }

    // Runs the action as one press unless an earlier press still holds; true when it ran.
    bool run(const std::function<void()> &action);
    // From QML: spend.run(() => root.runNow()).
    Q_INVOKABLE bool run(const QJSValue &action);

    // The press under way on this thread, for work that sends its request after a wait.
    [[nodiscard]] static Intent current();
    // The same, kept busy until the holder lets go (after it has sent inside `Within`).
    [[nodiscard]] static Held hold();
    // Whether the code running now sends on behalf of a press: inside one, or inside `Within`
    // (even of a press already over). Work that sends later re-enters `Within` only then.
    [[nodiscard]] static bool carried();
    // Makes a press the one under way again for the lifetime of this object (on the stack,
    // around the call that sends). A press already over still marks the request as part of
    // an intent, so it is not reported; it only no longer keeps a control busy.
    class Within
    {
    public:
        explicit Within(Intent intent);
        ~Within();
        Within(const Within &) = delete;
        Within &operator=(const Within &) = delete;

    private:
        Intent m_saved;
        bool m_savedCarried;
    };

    // Work that sends a turn or more after it was asked (the service client defers each request
    // by a turn): made where the work is asked, it keeps that press busy until `send` has run,
    // and `send` runs the sending code as part of the press, or as outside any press when the
    // work was asked outside one (a paid request is then reported as such).
    class Later
    {
    public:
        Later();
        template<typename Send>
        auto send(Send &&sending)
        {
            const auto done = qScopeGuard([this] { m_press.reset(); });
            std::optional<Within> within;
            if (m_carried)
                within.emplace(m_press);
            return sending();
        }

    private:
        Held m_press;
        bool m_carried;
    };

    // Called by the service client for every request it sends: the press under way, if any,
    // waits for the reply's head, and its control for the whole answer (see above).
    static void tie(QNetworkReply *reply);
    // The service actions that cost points: one of these sent outside a press is a fault.
    [[nodiscard]] static bool paid(const QString &action);
    // Tests: how many presses still wait for the service's head.
    [[nodiscard]] static int waitingForTesting();

Q_SIGNALS:
    void busyChanged();

private:
    friend struct Press;
    friend struct Answers;
    // The press's requests all have their head (or it sent none).
    void heard(int press);
    // The press's answers are all in.
    void answered(int press);
    // The screen the Spend sits in started or stopped taking input.
    void screenChanged();
    [[nodiscard]] bool screenTakesInput() const;
    void update();

    bool m_busy = false;
    // The latest press, and what of it is still outstanding.
    int m_press = 0;
    bool m_waiting = false;
    bool m_answering = false;
    // The press took the user away: its screen stopped taking input while it held.
    bool m_left = false;
    // The item the Spend sits in (its screen), looked up at the first press.
    QPointer<QQuickItem> m_screen;
    bool m_screenLooked = false;
};

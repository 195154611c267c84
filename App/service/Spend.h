#pragma once
// The one guard of every control that spends the user's points (a run, a rewrite, a page, a
// brief, a follow-up, a build step …): each such control owns a Spend and hands its press to
// `run`. The action runs only when no earlier press of that control is still waiting for the
// service, and `busy` holds from the press until every request the action sent has been
// answered (its head arrived, it failed or it was called off). A double click, a key held
// down or a second tap during a screen change therefore sends one request; once the service
// has answered, the control works again.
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
#include <QQmlEngine>
#include <QScopeGuard>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

class Spend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A press of this control is waiting for the service; a press now does nothing.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Press;
    // A press as later work carries it: empty outside a press; it does not keep the press busy.
    using Intent = std::weak_ptr<Press>;
    // A press kept busy by work that has yet to send; empty outside a press.
    using Held = std::shared_ptr<Press>;

    explicit Spend(QObject *parent = nullptr);
    ~Spend() override;

    [[nodiscard]] bool busy() const { return m_busy; }

    // Runs the action as one press unless an earlier press is still waiting; true when it ran.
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
    // stays busy until the reply's head arrives or the reply ends.
    static void tie(QNetworkReply *reply);
    // The service actions that cost points: one of these sent outside a press is a fault.
    [[nodiscard]] static bool paid(const QString &action);
    // Tests: how many presses still wait for the service.
    [[nodiscard]] static int waitingForTesting();

Q_SIGNALS:
    void busyChanged();

private:
    friend struct Press;
    void setBusy(bool busy);

    bool m_busy = false;
};

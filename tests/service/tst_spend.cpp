// The guard of paid controls against the stand-in service: a press waits for the answer to
// every request it sent, whatever the answer, and a second press meanwhile does nothing; on its
// screen it holds until the whole answer is in, or until the user it took away is back; the
// second click of a double click (or a key pressed again or held) after a paying one reaches
// nothing; work that sends after a wait carries its press; a paid request outside any press is
// reported, and fails the test it happens in.
#include "API.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "Spend.h"
#include "StandIn.h"

#include <QCoro/QCoroFuture>
#include <QFutureInterface>
#include <QGuiApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

namespace {

QJsonObject held(const QString &action, QJsonObject answer)
{
    answer.insert(QStringLiteral("path"), QStringLiteral("api/ai"));
    answer.insert(QStringLiteral("query"), QJsonObject{{QStringLiteral("action"), action}});
    answer.insert(QStringLiteral("hold"), true);
    return answer;
}

// Starts a request of the kind named and keeps it running on its own.
void send(const QString &how, const QString &action)
{
    const QString path = QStringLiteral("api/ai?action=") + action;
    // Named before each await: GCC 12 mishandles temporaries made inside a co_await expression.
    if (how == QLatin1String("stream")) {
        [](QString p) -> QCoro::Task<> {
            const QJsonObject body;
            const API::EventHandler ignore = [](const QString &, const QJsonObject &) {};
            try {
                co_await API::shared().stream(p, body, ignore);
            } catch (...) {
            }
        }(path);
        return;
    }
    [](QString p) -> QCoro::Task<> {
        const QString post = QStringLiteral("POST");
        const QJsonObject body;
        try {
            co_await API::shared().call(p, post, body);
        } catch (...) {
        }
    }(path);
}

// A control in a window: counts the strokes that reach it, and presses its Spend on the first
// click's release (or the first key's press) the way a button does.
class Control : public QObject
{
public:
    explicit Control(QWindow *window)
        : window(window)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            ++presses;
            break;
        case QEvent::MouseButtonRelease:
            ++releases;
            if (releases == 1)
                pressNow();
            break;
        case QEvent::KeyPress:
            ++keys;
            if (keys == 1)
                pressNow();
            break;
        default:
            break;
        }
        return false;
    }
    void pressNow()
    {
        spend.run([this] {
            if (sends)
                held = Spend::hold();
        });
    }

    QWindow *window;
    Spend spend;
    // The press sends (stands here for a request waiting for its head), or sends nothing.
    bool sends = true;
    Spend::Held held;
    int presses = 0;
    int releases = 0;
    int keys = 0;
};

// A stroke as the window system delivers it, stamped `at` in the input's own milliseconds.
void click(QWindow &window, quint64 at, QPointF where, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, where, window.mapToGlobal(where), button, button, Qt::NoModifier);
    press.setTimestamp(at);
    QCoreApplication::sendEvent(&window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, where, window.mapToGlobal(where), button, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(at + 1);
    QCoreApplication::sendEvent(&window, &release);
}
void key(QWindow &window, quint64 at, bool repeat = false)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    press.setTimestamp(at);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    // An unstamped press (0) comes with an unstamped release.
    release.setTimestamp(at == 0 ? 0 : at + 1);
    QCoreApplication::sendEvent(&window, &release);
}

} // namespace

class TestSpend : public QObject
{
    Q_OBJECT

    StandIn s;
    MemoryKeychain keychain;

    int sent(const QString &action)
    {
        return int(s.requestsTo(QStringLiteral("api/ai?action=") + action).size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        API::reopenForTesting();
        Keychain::setBackendForTesting(&keychain);
    }
    void cleanupTestCase() { Keychain::setBackendForTesting(nullptr); }
    void init() { s.reset(); }

    void aPressWaitsForItsAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("an answer") << "call" << QJsonObject{{"json", QJsonObject{{"ok", true}}}};
        QTest::newRow("a refusal") << "call" << QJsonObject{{"status", 402}, {"json", QJsonObject{{"error", "No points left."}}}};
        QTest::newRow("a stream") << "stream"
                                  << QJsonObject{{"events", QJsonArray{QJsonObject{{"event", "done"}, {"data", QJsonObject{}}}}}};
        QTest::newRow("a stream that hangs") << "stream" << QJsonObject{{"events", QJsonArray{}}, {"hang", true}};
        QTest::newRow("a cut connection") << "call" << QJsonObject{{"cut", true}};
    }
    void aPressWaitsForItsAnswer()
    {
        QFETCH(QString, how);
        QFETCH(QJsonObject, answer);
        s.script(held(QStringLiteral("run"), answer));
        Spend spend;
        int ran = 0;
        const auto press = [&] {
            return spend.run([&] {
                ++ran;
                send(how, QStringLiteral("run"));
            });
        };
        QVERIFY(press());
        QVERIFY(spend.busy());
        QTRY_COMPARE(sent(QStringLiteral("run")), 1);
        // A second and a third press while the service holds the answer.
        QVERIFY(!press());
        QVERIFY(!press());
        QCOMPARE(ran, 1);
        QVERIFY(spend.busy());
        s.release();
        // The head of a stream is its answer, even while the stream goes on.
        QTRY_VERIFY(!spend.busy());
        QCOMPARE(Spend::waitingForTesting(), 0);
        // Answered, the control works again (the network layer may resend a cut request once).
        const int first = sent(QStringLiteral("run"));
        QVERIFY(press());
        QTRY_VERIFY(sent(QStringLiteral("run")) > first);
        QTRY_VERIFY(!spend.busy());
    }

    void aPressThatSendsNothingIsOverAtOnce()
    {
        Spend spend;
        int ran = 0;
        QVERIFY(spend.run([&] { ++ran; }));
        QVERIFY(!spend.busy());
        QVERIFY(spend.run([&] { ++ran; }));
        QCOMPARE(ran, 2);
    }

    void eachControlHasItsOwnPress()
    {
        s.script(held(QStringLiteral("run"), {{"json", QJsonObject{}}}));
        Spend run;
        Spend rewrite;
        QVERIFY(run.run([] { send(QStringLiteral("call"), QStringLiteral("run")); }));
        QVERIFY(rewrite.run([] { send(QStringLiteral("call"), QStringLiteral("rewrite")); }));
        QVERIFY(run.busy());
        QTRY_VERIFY(!rewrite.busy()); // answered by the demo-less stand-in at once (404)
        QVERIFY(run.busy());
        s.release();
        QTRY_VERIFY(!run.busy());
    }

    void workThatWaitsBeforeItSendsKeepsItsControlBusy()
    {
        // Photos encoded on a worker first, as the photo ideas do: the gate stands for that work.
        s.script(held(QStringLiteral("ideas"), {{"json", QJsonObject{}}}));
        QFutureInterface<void> gate;
        gate.reportStarted();
        Spend spend;
        int ran = 0;
        const auto press = [&] {
            return spend.run([&] {
                ++ran;
                [](QFuture<void> work) -> QCoro::Task<> {
                    Spend::Held held = Spend::hold();
                    co_await work;
                    const Spend::Within within(held);
                    send(QStringLiteral("call"), QStringLiteral("ideas"));
                }(gate.future());
            });
        };
        QVERIFY(press());
        QVERIFY(spend.busy());
        QVERIFY(!press());
        gate.reportFinished();
        QTRY_COMPARE(sent(QStringLiteral("ideas")), 1);
        QVERIFY(spend.busy());
        QVERIFY(!press());
        s.release();
        QTRY_VERIFY(!spend.busy());
        QCOMPARE(ran, 1);
    }

    void aRequestSentAfterThePressWasAnsweredIsPartOfIt()
    {
        // A repair, then the run it leads to, carried without keeping the control busy (as a
        // stream's resend is): no fault is reported for it.
        s.script(held(QStringLiteral("fix"), {{"json", QJsonObject{}}}));
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "run"}}}, {"json", QJsonObject{}}});
        QTest::failOnWarning(QRegularExpression(QStringLiteral("outside a press")));
        Spend spend;
        bool repaired = false;
        spend.run([&] {
            [](bool *done) -> QCoro::Task<> {
                const Spend::Intent intent = Spend::current();
                const QString path = QStringLiteral("api/ai?action=fix");
                const QString post = QStringLiteral("POST");
                const QJsonObject body;
                try {
                    co_await API::shared().call(path, post, body);
                } catch (...) {
                }
                const Spend::Within within(intent);
                send(QStringLiteral("call"), QStringLiteral("run"));
                *done = true;
            }(&repaired);
        });
        QTRY_COMPARE(sent(QStringLiteral("fix")), 1);
        QVERIFY(spend.busy());
        s.release();
        QTRY_VERIFY(repaired);
        QTRY_COMPARE(sent(QStringLiteral("run")), 1);
        QTRY_VERIFY(!spend.busy());
    }

    void aPaidRequestOutsideAPressIsReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reported");
        QTest::newRow("run") << "run" << true;
        QTest::newRow("make") << "make" << true;
        QTest::newRow("build_more") << "build_more" << true;
        QTest::newRow("the account, free") << "me" << false;
        QTest::newRow("the job log, free") << "job_events" << false;
    }
    void aPaidRequestOutsideAPressIsReported()
    {
        QFETCH(QString, action);
        QFETCH(bool, reported);
        const QRegularExpression fault(QStringLiteral("outside a press: ") + action + QLatin1Char('$'));
        if (reported) {
            QTest::ignoreMessage(QtWarningMsg, fault);
            // The test support fails the test function the fault happens in (here, expectedly).
            QEXPECT_FAIL("", "a paid request outside a press fails the test that sent it", Continue);
        } else {
            QTest::failOnWarning(fault);
        }
        send(QStringLiteral("call"), action);
        QTRY_COMPARE(sent(action), 1);
    }

    void aPressHoldsUntilTheUserCanActAgain_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("freeAtTheHead");
        // Work without a control is free once the service has answered.
        QTest::newRow("no screen") << "none" << true;
        // The answer shows where the control is: it holds until the answer is on the screen.
        QTest::newRow("the screen stays") << "stays" << false;
        // The press took the user elsewhere: off while away, whatever the service does.
        QTest::newRow("the screen left") << "left" << false;
        QTest::newRow("the screen hidden") << "hidden" << false;
        // Back on the screen once the service has answered: the user can act again.
        QTest::newRow("the screen left and back") << "left and back" << true;
    }
    void aPressHoldsUntilTheUserCanActAgain()
    {
        QFETCH(QString, screen);
        QFETCH(bool, freeAtTheHead);
        // A stream whose head arrives, and nothing else until it is cut.
        s.script(QJsonObject{{"path", "api/ai"},
                             {"query", QJsonObject{{"action", "run"}}},
                             {"events", QJsonArray{}},
                             {"cut_after", 0},
                             {"cut_when_told", true}});
        QQuickItem item;
        Spend spend(screen == QLatin1String("none") ? nullptr : &item);
        QVERIFY(spend.run([] { send(QStringLiteral("stream"), QStringLiteral("run")); }));
        QTRY_COMPARE(sent(QStringLiteral("run")), 1);
        QTRY_COMPARE(Spend::waitingForTesting(), 0); // the head is in
        if (screen == QLatin1String("hidden"))
            item.setVisible(false);
        else if (screen.startsWith(QLatin1String("left")))
            item.setEnabled(false);
        if (screen == QLatin1String("left and back"))
            item.setEnabled(true);
        QCOMPARE(spend.busy(), !freeAtTheHead);
        QCOMPARE(spend.run([] {}), freeAtTheHead);
        // The end of the answer (here a cut) ends every press.
        s.cut();
        QTRY_VERIFY(!spend.busy());
    }

    void theAnswerOnTheScreenEndsThePress_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QJsonObject>("answer");
        // A stream shows as it comes: its first event is the answer on the screen.
        QTest::newRow("a stream's first event")
            << "stream"
            << QJsonObject{{"events", QJsonArray{QJsonObject{{"event", "text"}, {"data", QJsonObject{{"t", "A"}}}}}},
                           {"hang", true}};
        // A whole answer, once it is all in.
        QTest::newRow("a whole answer") << "call" << QJsonObject{{"json", QJsonObject{{"ok", true}}}};
    }
    void theAnswerOnTheScreenEndsThePress()
    {
        QFETCH(QString, how);
        QFETCH(QJsonObject, answer);
        s.script(held(QStringLiteral("run"), answer));
        QQuickItem item;
        Spend spend(&item);
        QVERIFY(spend.run([&] { send(how, QStringLiteral("run")); }));
        QTRY_COMPARE(sent(QStringLiteral("run")), 1);
        QVERIFY(spend.busy());
        s.release();
        QTRY_VERIFY(!spend.busy());
        // The stream goes on meanwhile; a second press is a new intent.
        QVERIFY(spend.run([] {}));
    }

    void theRestOfADoubleClickReachesNothing_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("reaches");
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        for (const int gap : {40, 80, 200, interval - 1})
            QTest::addRow("a click %d ms later", gap) << "click" << gap << false;
        QTest::addRow("a click after the interval") << "click" << interval << true;
        QTest::addRow("a click much later") << "click" << 5000 << true;
        QTest::addRow("a click elsewhere") << "elsewhere" << 80 << true;
        QTest::addRow("the other button") << "right" << 80 << true;
        QTest::addRow("a press that sent nothing") << "nothing sent" << 80 << true;
        QTest::addRow("the key again") << "key" << 80 << false;
        QTest::addRow("the key held") << "key held" << 5000 << false;
        QTest::addRow("the key after the interval") << "key" << interval << true;
        // Keys a screen reader's bridge hands back carry no stamp: one is never taken for the
        // rest of the one before (only a held key is).
        QTest::addRow("an unstamped key again") << "unstamped key" << 0 << true;
        QTest::addRow("an unstamped key held") << "unstamped key held" << 0 << false;
    }
    void theRestOfADoubleClickReachesNothing()
    {
        QFETCH(QString, second);
        QFETCH(int, after);
        QFETCH(bool, reaches);
        QWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Control control(&window);
        control.sends = second != QLatin1String("nothing sent");
        const QPointF at(50, 50);
        // Far from the stamps of any earlier row.
        static quint64 clock = 1'000'000;
        clock += 100'000;
        const bool unstamped = second.startsWith(QLatin1String("unstamped"));
        const bool keys = second.startsWith(QLatin1String("key")) || unstamped;
        if (unstamped)
            key(window, 0);
        else if (keys)
            key(window, clock);
        else
            click(window, clock, at);
        QCOMPARE(control.spend.busy(), control.sends);
        const quint64 later = unstamped ? 0 : clock + quint64(after);
        if (second.endsWith(QLatin1String("key held")))
            key(window, later, true);
        else if (keys)
            key(window, later);
        else if (second == QLatin1String("elsewhere"))
            click(window, later, at + QPointF(40, 0));
        else
            click(window, later, at, second == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton);
        if (keys) {
            QCOMPARE(control.keys, reaches ? 2 : 1);
        } else {
            QCOMPARE(control.presses, reaches ? 2 : 1);
            QCOMPARE(control.releases, reaches ? 2 : 1);
        }
        // The first press still holds its control meanwhile.
        QCOMPARE(control.spend.busy(), control.sends);
        control.held.reset();
        QTRY_VERIFY(!control.spend.busy());
    }

    void aControlGoneBeforeTheAnswerIsNoFault()
    {
        s.script(held(QStringLiteral("run"), {{"json", QJsonObject{}}}));
        auto *spend = new Spend;
        QVERIFY(spend->run([] { send(QStringLiteral("call"), QStringLiteral("run")); }));
        QTRY_COMPARE(sent(QStringLiteral("run")), 1);
        delete spend;
        QCOMPARE(Spend::waitingForTesting(), 1);
        s.release();
        QTRY_COMPARE(Spend::waitingForTesting(), 0);
    }
};

QTEST_MAIN(TestSpend)
#include "tst_spend.moc"

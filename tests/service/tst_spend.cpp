// The guard of paid controls against the stand-in service: a press waits for the answer to
// every request it sent, whatever the answer, and a second press meanwhile does nothing; work
// that sends after a wait carries its press; a paid request outside any press is reported.
#include "API.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "Spend.h"
#include "StandIn.h"

#include <QCoro/QCoroFuture>
#include <QFutureInterface>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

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
        if (reported)
            QTest::ignoreMessage(QtWarningMsg, fault);
        else
            QTest::failOnWarning(fault);
        send(QStringLiteral("call"), action);
        QTRY_COMPARE(sent(action), 1);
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

QTEST_GUILESS_MAIN(TestSpend)
#include "tst_spend.moc"

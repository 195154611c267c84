// The job runner against the stand-in service: the exact "run" request, the result screen at
// once, the pending record kept while the job runs and removed after, the end rules and their
// sentences, a refused sign-in (signed out, the record of the unfinished job kept), the wait
// for late media, the spoken answer bound to the spoken request, and a run body that reaches
// neither the log nor the pending file.
#include "HomeFixture.h"
#include "API.h"
#include "Ids.h"
#include "Connections.h"
#include "Creations.h"
#include "Files.h"
#include "JobRunner.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "PendingJobs.h"
#include "Pressed.h"
#include "Router.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace std::chrono_literals;
using Screen = Home::Screen;

namespace {

QJsonObject ev(const QString &name, const QJsonObject &data = {}, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

QJsonObject runRule(const QJsonArray &events, QJsonObject extra = {})
{
    extra.insert("path", "api/ai");
    extra.insert("query", QJsonObject{{"action", "run"}});
    extra.insert("events", events);
    extra.insert("times", 1);
    return extra;
}

bool pendingHas(const QUuid &id)
{
    const auto &items = PendingJobs::shared().items();
    return std::any_of(items.begin(), items.end(), [&](const PendingWork &w) { return w.id == id; });
}

QStringList messages;
void capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages << text;
}

} // namespace

class TestRunner : public QObject
{
    Q_OBJECT

    StandIn s;
    std::optional<OnBehalfOfAPress> pressedNow;
    MemoryKeychain keychain;
    QList<QPointer<Job>> kept;
    QStringList spoken;
    QList<Job *> ended;

    JobRunner &runner() { return JobRunner::shared(); }

    QList<StandIn::Request> runs()
    {
        return s.requestsTo(QStringLiteral("api/ai?action=run"));
    }

    // Waits until the runner has finished this job.
    bool finish(Job *job, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (ended.contains(job))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Keychain::setBackendForTesting(&keychain);
        API::Pace pace;
        pace.quick = 40ms;
        pace.slow = 80ms;
        API::setPaceForTesting(pace);
        runner().keep = [this](Job *job) { kept << job; };
        runner().speak = [this](const QString &text) { spoken << text; };
        runner().mediaPass = 20ms;
        connect(&runner(), &JobRunner::finished, this, [this](Job *job) { ended << job; });
        Fixture::useCatalogue(true);
    }
    void cleanupTestCase() { Keychain::setBackendForTesting(nullptr); }
    void cleanup() { pressedNow.reset(); }

    void init()
    {
        // The runs started here stand for those a control's press starts in the app.
        pressedNow.emplace();
        s.reset();
        kept.clear();
        spoken.clear();
        ended.clear();
        keychain.items.insert(QStringLiteral("token"), QByteArray("session-1"));
        Keychain::forgetMemoryForTesting();
        Store::shared().setLang(QStringLiteral("en"));
        Store::shared().setSignedIn(true);
        Settings::remove(QStringLiteral("speakNext"));
        API::Pace pace;
        pace.quick = 40ms;
        pace.slow = 80ms;
        API::setPaceForTesting(pace);
    }

    void runsAJobEndToEnd()
    {
        s.script(runRule({ev("route", {{"kind", "general"}, {"name", "Claude"}}), ev("text", {{"t", "Hello "}}),
                          ev("text", {{"t", "world"}}, 0.6), ev("done", {{"points", 3}, {"left", 97}})}));
        Home home;
        home.startAny(QStringLiteral("hello there"));

        // At once: the result screen shows the job, its body is kept, the record is written.
        auto *job = home.job();
        QVERIFY(job);
        QCOMPARE(home.screen(), Screen::Result);
        const auto body = Router::body(Router::answerRun(QStringLiteral("hello there"), {}, {}),
                                       Router::baseBody(QStringLiteral("hello there")));
        QCOMPARE(job->request(), body);
        QVERIFY(pendingHas(job->id()));
        const auto record = PendingJobs::shared().items().constLast();
        QCOMPARE(record.kind, PendingWork::Kind::Run);
        QCOMPARE(record.text, QStringLiteral("hello there"));
        QCOMPARE(record.title, QStringLiteral("hello there"));
        QCOMPARE(record.studio, QString());
        QCOMPARE(record.thread, std::optional<QUuid>(job->thread()));
        QCOMPARE(record.page, std::nullopt);

        // While it streams the record stays.
        QTRY_VERIFY_WITH_TIMEOUT(job->text().startsWith(QLatin1String("Hello")), 5000);
        QVERIFY(!job->done());
        QVERIFY(pendingHas(job->id()));
        QCOMPARE(runner().running(), 1);

        QVERIFY(finish(job));
        QVERIFY(job->done());
        QCOMPARE(job->error(), std::nullopt);
        QCOMPARE(job->text(), QStringLiteral("Hello world"));
        QVERIFY(!pendingHas(job->id()));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0], job);
        QVERIFY(spoken.isEmpty());
        QCOMPARE(job->parent(), &home);

        // The one "run" request: the body and the job's id, nothing else.
        const auto sent = runs();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QStringLiteral("POST"));
        auto expected = body;
        expected.insert("job", Ids::wire(job->id()));
        QCOMPARE(sent[0].json(), expected);
        // Then the points are refreshed.
        const auto all = s.requests();
        QVERIFY(std::any_of(all.begin(), all.end(), [](const auto &r) { return r.path == QLatin1String("api/ai?action=me"); }));
    }

    // The service stops while a job runs, or refuses the job's first connection: the job says
    // it is still trying (the result screen's line) and stops saying it once the service is
    // back, and the answer completes.
    void stillTrying_data()
    {
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("stopped mid-answer") << false;
        QTest::newRow("refused from the start") << true;
    }
    void stillTrying()
    {
        QFETCH(bool, fromTheStart);
        API::Pace pace;
        pace.quick = 40ms;
        pace.slow = 80ms;
        // Refused from the start must not wait for the follower's own time.
        pace.unreachable = fromTheStart ? 60s : 300ms;
        API::setPaceForTesting(pace);
        if (fromTheStart)
            s.stop();
        else
            s.script(runRule({ev("route", {{"kind", "general"}, {"name", "Claude"}}), ev("text", {{"t", "Hel"}})},
                             {{"hang", true}}));
        Home home;
        home.startAny(QStringLiteral("hello there"));
        auto *job = home.job();
        QVERIFY(job);
        if (!fromTheStart) {
            QTRY_COMPARE_WITH_TIMEOUT(job->text(), QStringLiteral("Hel"), 10000);
            QVERIFY(!job->stillTrying());
            s.stop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(job->stillTrying(), 20000);
        QVERIFY(!job->done());
        QCOMPARE(job->error(), std::nullopt);

        // The service comes back knowing how to answer: the request sent again, or the log.
        if (fromTheStart)
            QVERIFY(s.start({runRule({ev("text", {{"t", "Hello"}}), ev("done", {{"points", 1}})})}));
        else
            QVERIFY(s.start({QJsonObject{{"path", "api/ai"},
                                         {"query", QJsonObject{{"action", "job_events"}}},
                                         {"json", QJsonObject{{"events", QJsonArray{QJsonObject{{"event", "text"}, {"data", QJsonObject{{"t", "lo"}}}},
                                                                                      QJsonObject{{"event", "done"}, {"data", QJsonObject{}}}}},
                                                              {"done", true}}}}}));
        QVERIFY(finish(job, 40000));
        QVERIFY(!job->stillTrying());
        QVERIFY(job->done());
        QCOMPARE(job->text(), QStringLiteral("Hello"));
    }

    // The real keeper: a finished job with a picture lands in "index.json" with its media copy.
    void keepsInMine()
    {
        runner().keep = &JobRunner::keepInMine;
        const auto picture = QByteArray("not really a png").toBase64();
        s.script(runRule({ev("route", {{"kind", "image"}, {"name", "Painter"}}),
                          ev("job", {{"status", "done"}, {"kind", "image"}, {"image", QString::fromLatin1(picture)}, {"mime", "image/png"}}),
                          ev("done", {{"points", 3}})}));
        Home home;
        home.startAny(QStringLiteral("paint a fox"));
        auto *job = home.job();
        QVERIFY(job);
        const bool finished = finish(job);
        runner().keep = [this](Job *j) { kept << j; };
        QVERIFY(finished);
        QVERIFY(job->mediaURL().isLocalFile());
        QVERIFY(Creations::shared().holds(job->id()));
        QFile index(QDir(Files::dataDir()).filePath(QStringLiteral("index.json")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const auto records = QJsonDocument::fromJson(index.readAll()).array();
        const auto it = std::find_if(records.begin(), records.end(), [&](const QJsonValue &v) {
            return v.toObject().value("id").toString() == Ids::stored(job->id());
        });
        QVERIFY(it != records.end());
        const auto record = it->toObject();
        QCOMPARE(record.value("kind").toString(), QStringLiteral("image"));
        QCOMPARE(record.value("model").toString(), QStringLiteral("Painter"));
        const QString file = record.value("file").toString();
        QCOMPARE(file, Ids::stored(job->id()) + QStringLiteral(".png"));
        QCOMPARE(Files::read(QDir(Files::dataDir()).filePath(file)), QByteArray("not really a png"));
    }

    void failures_data()
    {
        QTest::addColumn<QJsonArray>("rules");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("recordKept");
        QTest::addColumn<bool>("signedIn");

        const QString stopped = QStringLiteral("Tamsor AI stopped part way. Try again.");
        QTest::newRow("stream ends without done or error")
            << QJsonArray{runRule({ev("text", {{"t", "Half"}})}, {{"log", true}})} << stopped << "failed" << false << true;
        QTest::newRow("error event")
            << QJsonArray{runRule({ev("text", {{"t", "Half"}}), ev("error", {{"error", "Too busy right now."}, {"code", "busy"}})})}
            << "Too busy right now." << "busy" << false << true;
        QTest::newRow("refused request")
            << QJsonArray{StandIn::answer("run", 500, {{"error", "The service is down."}})} << "The service is down." << "" << false << true;
        QTest::newRow("sign-in refused")
            << QJsonArray{StandIn::answer("run", 401, {{"error", "Sign in again."}})} << stopped << "failed" << true << false;
    }

    void failures()
    {
        QFETCH(QJsonArray, rules);
        s.script(rules);
        // Other unfinished work stays whatever happens to this job.
        PendingWork other;
        other.id = QUuid::createUuid();
        other.text = QStringLiteral("earlier");
        PendingJobs::shared().add(other);

        Home home;
        home.answer(QStringLiteral("tell me"), {}, {});
        auto *job = home.job();
        QVERIFY(finish(job));
        QTEST(job->error().value_or(QString()), "error");
        QTEST(job->errorCode().value_or(QString()), "code");
        QVERIFY(!job->done());
        QTEST(pendingHas(job->id()), "recordKept");
        QTEST(Store::shared().signedIn(), "signedIn");
        QVERIFY(pendingHas(other.id));
        PendingJobs::shared().remove(other.id);
        PendingJobs::shared().remove(job->id());
        // Mine is asked, and keeps nothing that failed (its keep takes only jobs done without error).
        QCOMPARE(kept.size(), 1);
    }

    // The late-media wait: media that arrive end it, an error ends it, and it gives up after
    // its last pass; meanwhile the record stays.
    void lateMedia_data()
    {
        QTest::addColumn<QString>("arrives");
        QTest::newRow("media arrives") << "media";
        QTest::newRow("error arrives") << "error";
        QTest::newRow("nothing arrives") << "nothing";
        QTest::newRow("a text answer: no wait") << "text";
    }

    void lateMedia()
    {
        QFETCH(QString, arrives);
        QJsonArray events;
        if (arrives != QLatin1String("text"))
            events.append(ev("job", {{"status", "queued"}}));
        events.append(ev("done", {{"points", 1}}));
        s.script(runRule(events));
        Home home;
        home.answer(QStringLiteral("a picture"), {}, {});
        QPointer<Job> job = home.job();
        QTRY_VERIFY(job->done());
        if (arrives == QLatin1String("text")) {
            QVERIFY(finish(job, 2000));
            QVERIFY(!pendingHas(job->id()));
            return;
        }
        QTest::qWait(150);
        QVERIFY(pendingHas(job->id()));
        QCOMPARE(kept.size(), 0);
        if (arrives == QLatin1String("media"))
            job->setMediaURL(QUrl(QStringLiteral("https://media.example/a.png")));
        else if (arrives == QLatin1String("error"))
            job->setError(QStringLiteral("The picture failed."));
        QVERIFY(finish(job, 10000));
        QCOMPARE(kept.size(), 1);
        QVERIFY(!pendingHas(job->id()));
        QCOMPARE(job->mediaURL().isEmpty(), arrives != QLatin1String("media"));
    }

    // "speakNext" belongs to the job the spoken request starts: another job that ends first
    // does not take it, and a request that starts no job clears it.
    void spokenAnswer()
    {
        s.script(QJsonArray{runRule({ev("text", {{"t", "Spoken answer"}}), ev("done", {}, 0.8)}),
                            runRule({ev("text", {{"t", "Typed answer"}}), ev("done")}),
                            runRule({ev("text", {{"t", "Later answer"}}), ev("done")})});
        Home home;
        Settings::set(QStringLiteral("speakNext"), true);
        home.startAny(QStringLiteral("hello there"));
        auto *spokenJob = home.job();
        QCOMPARE(Settings::boolean(QStringLiteral("speakNext")), std::optional<bool>(false));
        // The first request has its answer under way before the second is sent.
        QTRY_VERIFY(!spokenJob->text().isEmpty());
        home.answer(QStringLiteral("typed"), {}, {});
        auto *typedJob = home.job();
        QVERIFY(finish(typedJob));
        QVERIFY(spoken.isEmpty());
        QVERIFY(finish(spokenJob));
        QCOMPARE(spoken, QStringList{QStringLiteral("Spoken answer")});
        // Both finished; the screen shows the one started last.
        QCOMPARE(home.job(), typedJob);

        // A spoken request that opens a page starts no job and clears the flag.
        Settings::set(QStringLiteral("speakNext"), true);
        home.startAny(QStringLiteral("write an essay"));
        QCOMPARE(Settings::boolean(QStringLiteral("speakNext")), std::optional<bool>(false));
        home.answer(QStringLiteral("later"), {}, {});
        QVERIFY(finish(home.job()));
        QCOMPARE(spoken.size(), 1);
    }

    // The body carries MCP tokens and document text to the service; neither is logged, and the
// pending file holds no token.
    void runBodyStaysPrivate()
    {
        keychain.items.insert(QStringLiteral("mcp"),
                              QJsonDocument(QJsonArray{QJsonObject{{"name", "Files"}, {"url", "https://mcp.example"}, {"token", "mcp-secret-42"}}}).toJson());
        Connections::forgetForTesting(); // the list is read once per run of the app
        Keychain::forgetMemoryForTesting();
        s.script(runRule({ev("text", {{"t", "ok"}}, 0.3), ev("done")}));
        messages.clear();
        const auto previous = qInstallMessageHandler(capture);
        Home home;
        home.setHomeFiles({QVariantMap{{"name", "notes.txt"}, {"text", "confidential-7781"}}});
        pressed([&] { home.startAny(QStringLiteral("summarise")); });
        auto *job = home.job();
        QFile file(PendingJobs::shared().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto during = file.readAll();
        file.close();
        QVERIFY(during.contains(Ids::stored(job->id()).toUtf8()));
        QVERIFY(finish(job));
        qInstallMessageHandler(previous);
        keychain.items.remove(QStringLiteral("mcp"));
        Connections::forgetForTesting();
        Keychain::forgetMemoryForTesting();

        // The record holds the brief (documents included, to rebuild the job), never the tokens.
        QVERIFY(!during.contains("mcp-secret-42"));
        for (const auto &m : std::as_const(messages)) {
            QVERIFY2(!m.contains(QLatin1String("mcp-secret-42")), qPrintable(m));
            QVERIFY2(!m.contains(QLatin1String("confidential-7781")), qPrintable(m));
        }
        // The service got them.
        // The stand-in logs requests on its own time, and a late run of an earlier case may be
        // among them: take this job's own request.
        const auto ownRun = [this] {
            for (const auto &r : runs())
                if (r.json().value("brief").toString().contains(QLatin1String("confidential-7781")))
                    return r.json();
            return QJsonObject();
        };
        QTRY_VERIFY(!ownRun().isEmpty());
        const auto sent = ownRun();
        QCOMPARE(sent.value("mcp").toArray().at(0).toObject().value("token").toString(), QStringLiteral("mcp-secret-42"));
        QVERIFY(sent.value("brief").toString().contains(QLatin1String("confidential-7781")));
    }

    // A run goes on when the screen that started it goes away, and ends without it.
    void runOutlivesTheHome()
    {
        s.script(runRule({ev("text", {{"t", "still here"}}, 0.3), ev("done")}));
        auto *home = new Home;
        pressed([&] { home->answer(QStringLiteral("x"), {}, {}); });
        QPointer<Job> job = home->job();
        delete home;
        QVERIFY(job);
        QVERIFY(finish(job));
        QVERIFY(kept.contains(job)); // a late job of an earlier case may end here too
        QTRY_VERIFY(!job);
    }
};

QTEST_MAIN(TestRunner)
#include "tst_runner.moc"

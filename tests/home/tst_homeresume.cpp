// Picking up leftover work on the home screen. End to end: a run killed mid-stream in another
// process comes back on the result screen at the next start and the pending-work file is empty
// after. Then the choices one by one, against the stand-in's job log: which leftover is shown,
// when the toast says it is ready in Mine, a job the service lost, an expired sign-in, pages
// whose studio is missing, and a second call that finds nothing.
#include "API.h"
#include "Catalogue.h"
#include "Home.h"
#include "Ids.h"
#include "Job.h"
#include "Keep.h"
#include "PendingJobs.h"
#include "PickUp.h"
#include "Resume.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

QJsonObject o(std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    QJsonObject out;
    for (const auto &[k, v] : fields)
        out.insert(k, v);
    return out;
}

// The events of a finished job as the service's log holds them.
QJsonArray answered(const QString &text)
{
    return QJsonArray{o({{"event", "route"}, {"data", o({{"model", "m"}, {"kind", "general"}})}}),
                      o({{"event", "text"}, {"data", o({{"t", text}})}}),
                      o({{"event", "done"}, {"data", o({{"points", 2}})}})};
}

PendingWork run(const QString &text, qint64 age)
{
    PendingWork w;
    w.id = Ids::fresh();
    w.kind = PendingWork::Kind::Run;
    w.text = text;
    w.title = text;
    w.thread = Ids::fresh();
    w.date = QDateTime::currentDateTimeUtc().addSecs(-age);
    return w;
}

PendingWork page(const QString &studio, qint64 age)
{
    PendingWork w;
    w.id = Ids::fresh();
    w.kind = PendingWork::Kind::Page;
    w.text = QStringLiteral("a page");
    w.studio = studio;
    w.page = Ids::fresh();
    w.date = QDateTime::currentDateTimeUtc().addSecs(-age);
    return w;
}

// A leftover list as the next launch finds it: written by one list, read by a new one.
struct Launch
{
    QTemporaryDir dir;
    std::unique_ptr<PendingJobs> list;
    explicit Launch(const QList<PendingWork> &records)
    {
        {
            PendingJobs before(dir.path());
            for (const auto &w : records)
                before.add(w);
        }
        list = std::make_unique<PendingJobs>(dir.path());
    }
    [[nodiscard]] bool holds(const QUuid &id) const
    {
        for (const auto &w : list->items())
            if (w.id == id)
                return true;
        return false;
    }
};

struct Child
{
    QProcess process;
    QStringList lines;
    bool waitFor(const QString &prefix, int count = 1, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
            int n = 0;
            for (const auto &line : lines)
                n += line.startsWith(prefix);
            if (n >= count)
                return true;
            if (process.state() == QProcess::NotRunning && !process.canReadLine())
                return false;
            process.waitForReadyRead(100);
        }
        return false;
    }
};

} // namespace

class TestHomeResume : public QObject
{
    Q_OBJECT

    StandIn s;
    QStringList toasts;

    void log(const PendingWork &w, const QJsonArray &events, bool done = true)
    {
        s.script(o({{"path", "api/ai"},
                    {"query", o({{"action", "job_events"}, {"id", Ids::wire(w.id)}})},
                    {"json", o({{"events", events}, {"done", done}})}}));
    }
    void unknown(const PendingWork &w, int status)
    {
        s.script(o({{"path", "api/ai"},
                    {"query", o({{"action", "job_events"}, {"id", Ids::wire(w.id)}})},
                    {"status", status},
                    {"json", o({{"error", "no such job"}})}}));
    }
    void watch(Home &home)
    {
        // Every message said, also one said again while it still shows.
        toasts.clear();
        home.setWaitForTesting([this, &home](auto, auto, auto) {
            if (home.toast())
                toasts << *home.toast();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("setupDone"), true);
        Store::shared().setLang(QStringLiteral("en"));
        API::Pace pace;
        pace.quick = std::chrono::milliseconds(20);
        pace.slow = std::chrono::milliseconds(20);
        API::setPaceForTesting(pace);
    }

    void init()
    {
        s.reset();
    }
    void cleanup()
    {
        PickUp::installed() = PickUp{};
    }

    // The app is killed while the answer streams; started again, the home screen brings the
    // job back on screen from the log and the pending-work file ends empty.
    void killedRunComesBackOnScreen()
    {
        QJsonArray events{StandIn::event(QStringLiteral("route"), o({{"model", "m"}}))};
        for (int i = 0; i < 6; ++i)
            events.append(StandIn::event(QStringLiteral("text"), o({{"t", QStringLiteral("part %1 ").arg(i)}}), 0.2));
        events.append(StandIn::event(QStringLiteral("done"), o({{"points", 4}}), 0.2));
        s.script(o({{"path", "api/ai"}, {"query", o({{"action", "run"}})}, {"events", events}, {"log", true}}));

        const auto id = Ids::fresh();
        Child app;
        app.process.setProgram(QStringLiteral(TAMSOR_LIVE_CHILD));
        app.process.setArguments({QStringLiteral("run"), s.base().toString(), Ids::wire(id), QStringLiteral("tell me")});
        app.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.process.start();
        QVERIFY(app.waitFor(QStringLiteral("EVENT"), 3));
        app.process.kill();
        QVERIFY(app.process.waitForFinished(5000));
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));

        // The next start of the app: this process reads the pending-work file for the first time.
        QCOMPARE(PendingJobs::shared().items().size(), 1);
        QCOMPARE(PendingJobs::shared().items()[0].id, id);
        Home home;
        watch(home);
        home.start();
        QTRY_COMPARE(home.screen(), Home::Screen::Result);
        QVERIFY(home.job());
        QCOMPARE(home.job()->id(), id);
        QCOMPARE(home.job()->brief(), QStringLiteral("tell me"));
        QTRY_VERIFY(home.job()->done());
        QCOMPARE(home.job()->text(), QStringLiteral("part 0 part 1 part 2 part 3 part 4 part 5 "));
        QTRY_VERIFY(PendingJobs::shared().items().isEmpty());
        QFile file(PendingJobs::shared().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[]"));
        // Brought on screen: no toast.
        QTest::qWait(50);
        QVERIFY(toasts.isEmpty());
        // The job stays with the home screen that shows it.
        QCOMPARE(home.job()->parent(), &home);
    }

    // Newest first; only the newest can be shown, only from the tabs and only within the hour;
    // the toast only for work that is really in Mine and was not shown.
    void whichIsShown_data()
    {
        QTest::addColumn<qint64>("newerAge");
        QTest::addColumn<bool>("fromTabs");
        QTest::addColumn<QString>("newerText");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("toastCount");
        QTest::newRow("30 minutes old, tabs") << qint64(1800) << true << "newer" << true << 1;
        QTest::newRow("2 hours old") << qint64(7200) << true << "newer" << false << 2;
        QTest::newRow("another screen") << qint64(60) << false << "newer" << false << 2;
        // Done without an answer: nothing is kept, so nothing is said for it.
        QTest::newRow("nothing kept") << qint64(7200) << true << "" << false << 1;
    }
    void whichIsShown()
    {
        QFETCH(qint64, newerAge);
        QFETCH(bool, fromTabs);
        QFETCH(QString, newerText);
        QFETCH(bool, shown);
        QFETCH(int, toastCount);
        const auto newer = run(QStringLiteral("newer"), newerAge);
        const auto older = run(QStringLiteral("older"), newerAge + 60);
        log(newer, answered(newerText));
        log(older, answered(QStringLiteral("older answer")));
        Launch launch({newer, older});
        Home home;
        watch(home);
        if (!fromTabs)
            home.go(Home::Screen::Studio);
        Resume::pickUp(home, *launch.list);
        QTRY_VERIFY(launch.list->items().isEmpty());
        QTest::qWait(50);
        QCOMPARE(home.screen() == Home::Screen::Result, shown);
        if (shown) {
            QCOMPARE(home.job()->id(), newer.id);
            QCOMPARE(home.job()->text(), newerText);
        } else {
            QVERIFY(!home.job());
        }
        QCOMPARE(toasts, QStringList(toastCount, QStringLiteral("What you started is ready in Mine.")));
    }

    // Failures land in the shown job's error; no toast, the record goes, unless the sign-in expired.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("logEnds");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("recordStays");
        QTest::newRow("unknown to the service") << 404 << false
                                                << "This didn't reach Tamsor before the app closed. Try again." << false;
        QTest::newRow("log ends without done") << 200 << true << "Tamsor AI stopped part way. Try again." << false;
        QTest::newRow("refused") << 403 << false << "no such job" << false;
        QTest::newRow("expired sign-in") << 401 << false << "" << true;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(bool, logEnds);
        QFETCH(QString, error);
        QFETCH(bool, recordStays);
        const auto w = run(QStringLiteral("lost"), 60);
        if (logEnds)
            log(w, QJsonArray{o({{"event", "text"}, {"data", o({{"t", "half"}})}})});
        else
            unknown(w, status);
        Launch launch({w});
        Home home;
        watch(home);
        Resume::pickUp(home, *launch.list);
        QCOMPARE(home.screen(), Home::Screen::Result);
        if (recordStays) {
            QTRY_VERIFY(!s.requests().isEmpty());
            QTest::qWait(300);
            QVERIFY(launch.holds(w.id));
            QVERIFY(!home.job()->error());
            QFile file(launch.list->path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QJsonDocument::fromJson(file.readAll()).array().size(), 1);
        } else {
            QTRY_VERIFY(home.job()->error());
            QCOMPARE(*home.job()->error(), error);
            QTRY_VERIFY(!launch.holds(w.id));
        }
        QVERIFY(toasts.isEmpty());
    }

    // A run followed after a relaunch while the service can't be reached says so (the result
    // screen's line), as a live run does, and stops saying it once the service answers again;
    // the answer then completes from the log.
    void stillTryingAfterARelaunch_data()
    {
        QTest::addColumn<bool>("answeredFirst");
        QTest::newRow("down from the start") << false;
        QTest::newRow("down after the first events") << true;
    }
    void stillTryingAfterARelaunch()
    {
        QFETCH(bool, answeredFirst);
        API::Pace pace;
        pace.quick = std::chrono::milliseconds(20);
        pace.slow = std::chrono::milliseconds(20);
        pace.unreachable = std::chrono::milliseconds(300);
        API::setPaceForTesting(pace);
        const auto w = run(QStringLiteral("followed"), 60);
        const auto logRule = [&w](const QJsonArray &events, bool done, int times) {
            auto rule = o({{"path", "api/ai"},
                           {"query", o({{"action", "job_events"}, {"id", Ids::wire(w.id)}})},
                           {"json", o({{"events", events}, {"done", done}})}});
            if (times > 0)
                rule.insert(QStringLiteral("times"), times);
            return rule;
        };
        if (answeredFirst)
            s.script(QJsonArray{logRule({o({{"event", "text"}, {"data", o({{"t", "half "}})}})}, false, 1),
                                logRule({}, false, 0)});
        else
            s.stop();
        Launch launch({w});
        Home home;
        Resume::pickUp(home, *launch.list);
        QCOMPARE(home.screen(), Home::Screen::Result);
        QPointer<Job> job = home.job();
        QVERIFY(job);
        if (answeredFirst) {
            QTRY_COMPARE(job->text(), QStringLiteral("half "));
            QVERIFY(!job->stillTrying());
            s.stop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(job->stillTrying(), 20000);
        QVERIFY(!job->done());
        QCOMPARE(job->error(), std::nullopt);

        QVERIFY(s.start({logRule({o({{"event", "text"}, {"data", o({{"t", "whole"}})}}), o({{"event", "done"}, {"data", QJsonObject{}}})},
                                 true, 0)}));
        QTRY_VERIFY_WITH_TIMEOUT(job && job->done(), 20000);
        QVERIFY(!job->stillTrying());
        QCOMPARE(job->text(), answeredFirst ? QStringLiteral("half whole") : QStringLiteral("whole"));
        QTRY_VERIFY(!launch.holds(w.id));

        pace.unreachable = API::Pace{}.unreachable;
        API::setPaceForTesting(pace);
    }

    // A page's studio missing from the catalogue: dropped only when the catalogue came from
    // the service; while pages are not part of the app, a page that can go on keeps its record.
    void pages()
    {
        auto &catalogue = Catalogue::shared();
        QVERIFY(!catalogue.loaded());
        const auto gone = page(QStringLiteral("gone"), 60);
        {
            Launch launch({gone});
            Home home;
            Resume::pickUp(home, *launch.list);
            QTest::qWait(100);
            QVERIFY(launch.holds(gone.id));
        }

        catalogue.setSourceForTesting([](QString, QString) -> QCoro::Task<QJsonObject> {
            co_return QJsonDocument::fromJson(R"({"studios": [{"key": "site", "group": "build", "name": "Site"}]})")
                .object();
        });
        catalogue.reload();
        QTRY_VERIFY(catalogue.loaded());
        const auto here = page(QStringLiteral("site"), 120);
        {
            Launch launch({gone, here});
            Home home;
            Resume::pickUp(home, *launch.list);
            QTRY_VERIFY(!launch.holds(gone.id));
            QTest::qWait(100);
            QVERIFY(launch.holds(here.id));
            QCOMPARE(home.screen(), Home::Screen::Tabs);
        }

        // With pages in the app: the newest recent page comes on screen and its record goes.
        auto &pickUp = PickUp::installed();
        QStringList made;
        pickUp.page = [&](const PendingWork &w, const StudioInfo &studio) -> QObject * {
            made << studio.key + QLatin1Char('|') + w.text;
            return new QObject;
        };
        pickUp.pickUpPage = [](QObject *, PendingWork) -> QCoro::Task<bool> { co_return true; };
        {
            Launch launch({here});
            Home home;
            watch(home);
            Resume::pickUp(home, *launch.list);
            QCOMPARE(home.screen(), Home::Screen::Make);
            QVERIFY(home.page());
            QTRY_VERIFY(!launch.holds(here.id));
            QCOMPARE(made, QStringList{"site|a page"});
            QTest::qWait(50);
            QVERIFY(toasts.isEmpty());
            QCOMPARE(home.page()->parent(), &home);
        }
    }

    // A build is followed by a build session of its own from the first event of its log, never
    // shown; when it was the one to show, it ends without a toast. A "more" at the end of the
    // log re-attaches to the agent from the cursor before the record goes.
    void builds()
    {
        PendingWork w;
        w.id = Ids::fresh();
        w.kind = PendingWork::Kind::Build;
        w.project = QStringLiteral("p1");
        w.title = QStringLiteral("Shop");
        for (qint64 age : {qint64(60), qint64(7200)}) {
            s.reset();
            s.script(QJsonArray{
                StandIn::answer(QStringLiteral("job_events"), 200,
                                QJsonObject{{"events", QJsonArray{QJsonObject{{"event", "say"}, {"data", QJsonObject{{"id", "e4"}, {"text", "a"}}}},
                                                                  QJsonObject{{"event", "more"}, {"data", QJsonObject()}}}},
                                            {"done", true}}),
                QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "build_watch"}}},
                            {"events", QJsonArray{StandIn::event("done", {})}}}});
            w.date = QDateTime::currentDateTimeUtc().addSecs(-age);
            Launch launch({w});
            Home home;
            QVERIFY(PickUp::installed().build && PickUp::installed().pickUpBuild);
            watch(home);
            Resume::pickUp(home, *launch.list);
            QTRY_VERIFY(!launch.holds(w.id));
            QTest::qWait(50);
            QCOMPARE(home.screen(), Home::Screen::Tabs);
            QVERIFY(!home.building());
            QCOMPARE(toasts.size(), age > 3600 ? 1 : 0);
            QStringList actions;
            for (const auto &r : s.requests())
                actions << QUrlQuery(QUrl(r.path).query()).queryItemValue(QStringLiteral("action"));
            QVERIFY(actions.contains(QStringLiteral("job_events")));
            QVERIFY(actions.contains(QStringLiteral("build_watch")));
            for (const auto &r : s.requests())
                if (r.path.contains(QLatin1String("build_watch")))
                    QCOMPARE(r.json().value("after").toString(), QStringLiteral("e4"));
        }
    }

    // Nothing left, and a second call of the same launch: nothing happens.
    void nothingTwice()
    {
        const auto w = run(QStringLiteral("once"), 7200);
        log(w, answered(QStringLiteral("an answer")));
        Launch launch({w});
        Home home;
        watch(home);
        Resume::pickUp(home, *launch.list);
        QTRY_VERIFY(launch.list->items().isEmpty());
        const auto asked = s.requests().size();
        Resume::pickUp(home, *launch.list);
        QTest::qWait(100);
        QCOMPARE(s.requests().size(), asked);
        QCOMPARE(toasts.size(), 1);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    TestHomeResume test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_homeresume.moc"

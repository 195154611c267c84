// The demo service's build from start to end: a session streams the first part, goes away
// mid-build (its record stays), a new session picks the build up from the record as a relaunch
// would, answers the permission request and sees the site published and its page served.
#include "API.h"
#include "Await.h"
#include "BuildSession.h"
#include "DemoSignIn.h"
#include "Keychain.h"
#include "PendingJobs.h"
#include "Pressed.h"
#include "Settings.h"
#include "StandIn.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>

class TestBuildDemo : public QObject
{
    Q_OBJECT

    StandIn s{true};
    std::optional<OnBehalfOfAPress> pressedNow;

    static bool has(const BuildSession &session, BuildStep::Kind kind)
    {
        for (const auto &step : session.steps()->all())
            if (step.kind == kind)
                return true;
        return false;
    }

private Q_SLOTS:
    // The builds started here stand for those the build screen's press starts in the app.
    void init() { pressedNow.emplace(); }
    void cleanup() { pressedNow.reset(); }
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        API::reopenForTesting();
        API::Pace pace;
        pace.quick = std::chrono::milliseconds(50);
        pace.slow = std::chrono::milliseconds(100);
        API::setPaceForTesting(pace);
        DemoSignIn::as(s);
        QVERIFY(Keychain::read(QStringLiteral("token")));
        PendingJobs::shared().clear();
    }

    void aBuildGoesOnAfterARelaunch()
    {
        QPointer<BuildSession> first = new BuildSession;
        first->startSend(QStringLiteral("A website for my bakery"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(has(*first, BuildStep::Kind::Write), 10000);
        QVERIFY(first->projectId());
        const auto project = *first->projectId();
        delete first;
        QTest::qWait(100);

        // What the next launch finds.
        QList<PendingWork> left;
        for (const auto &w : PendingJobs::shared().items())
            if (w.kind == PendingWork::Kind::Build)
                left << w;
        QCOMPARE(left.size(), 1);
        // Written before the service named the project; the log names it again.
        QVERIFY(!left.at(0).project || left.at(0).project == project);

        BuildSession again(left.at(0).project, left.at(0).title);
        QVERIFY(Await::result(again.pickUp(left.at(0)), std::chrono::seconds(30)));
        QCOMPARE(again.projectId(), project);
        PendingJobs::shared().remove(left.at(0).id);
        // The permission request ended the stream: the agent waits for the answer.
        QString ask;
        for (const auto &step : again.steps()->all())
            if (step.kind == BuildStep::Kind::Ask)
                ask = step.id;
        QVERIFY(!ask.isEmpty());
        QVERIFY(has(again, BuildStep::Kind::Run));
        QVERIFY(!again.running());

        Await::result(again.confirm(ask, true), std::chrono::seconds(30));
        QVERIFY(!again.error());
        QCOMPARE(again.siteVersion(), 1);
        QVERIFY(again.slug());
        QVERIFY(has(again, BuildStep::Kind::Note));
        QTRY_VERIFY(!again.files().isEmpty());
        QVERIFY(PendingJobs::shared().items().isEmpty());

        // The published page is served at the site's address.
        QVERIFY(again.siteURL());
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(*again.siteURL())));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains(again.title().toHtmlEscaped().toUtf8()));
    }

    // A project reopened from Mine while its build runs goes on with the build: the rest of the
    // log arrives, and the permission request the agent then waits on can be answered.
    void aReopenedRunningBuild()
    {
        QPointer<BuildSession> first = new BuildSession;
        first->startSend(QStringLiteral("A website for my garden"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(has(*first, BuildStep::Kind::Write), 10000);
        const auto project = *first->projectId();
        const auto title = first->title();
        delete first;

        BuildSession reopened(project, title);
        Await::result(reopened.reopen(), std::chrono::seconds(30));
        QVERIFY(!reopened.running());
        QString ask;
        for (const auto &step : reopened.steps()->all())
            if (step.kind == BuildStep::Kind::Ask)
                ask = step.id;
        QVERIFY(!ask.isEmpty());
        // Reopened again while it waits: the request is still there to answer.
        BuildSession waiting(project, title);
        Await::result(waiting.reopen(), std::chrono::seconds(30));
        QVERIFY(has(waiting, BuildStep::Kind::Ask));

        Await::result(waiting.confirm(ask, true), std::chrono::seconds(30));
        QVERIFY(!waiting.error());
        QCOMPARE(waiting.siteVersion(), 1);
        // Finished: reopening only replays.
        BuildSession done(project, title);
        Await::result(done.reopen(), std::chrono::seconds(30));
        QVERIFY(!has(done, BuildStep::Kind::Ask));
        QVERIFY(!done.running() && !done.inFlight());
        // The first session's record, left for a relaunch.
        PendingJobs::shared().clear();
    }

    // A project reopened from Mine: files, then the history replayed with its published note.
    void aReopenedProject()
    {
        BuildSession session;
        Await::result(session.send(QStringLiteral("A page for my shop"), {}, true), std::chrono::seconds(30));
        QString ask;
        for (const auto &step : session.steps()->all())
            if (step.kind == BuildStep::Kind::Ask)
                ask = step.id;
        Await::result(session.confirm(ask, true), std::chrono::seconds(30));

        BuildSession reopened(session.projectId(), session.title(), session.slug());
        Await::result(reopened.loadFiles());
        Await::result(reopened.loadHistory());
        QVERIFY(!reopened.files().isEmpty());
        QCOMPARE(reopened.versions().size(), 1);
        QVERIFY(reopened.steps()->size() > 5);
        QCOMPARE(reopened.steps()->at(reopened.steps()->size() - 1).id, QStringLiteral("published"));
        QVERIFY(!has(reopened, BuildStep::Kind::Ask));
    }
};

QTEST_GUILESS_MAIN(TestBuildDemo)
#include "tst_builddemo.moc"

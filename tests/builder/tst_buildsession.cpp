// The build session against the stand-in: sending and its body, streams and their chain under
// one pending record (the real pending.json), cuts and lost jobs, a session that goes mid-stream,
// re-attaching, picking up a build after a relaunch, and the project requests.
#include "API.h"
#include "Await.h"
#include "BuildFixture.h"
#include "Ids.h"
#include "Keychain.h"
#include "PendingJobs.h"
#include "Pressed.h"
#include "Settings.h"
#include "Site.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Build;
using namespace std::chrono_literals;

namespace {

// Copies the build records out of the shared pending list, so pending work of another kind can't
// change the counts. The result is a snapshot: a test can take it while a stream is open and
// compare it after the record has gone, as aRecordWhileStreaming() does.
QList<PendingWork> buildRecords()
{
    QList<PendingWork> out;
    for (const auto &w : PendingJobs::shared().items())
        if (w.kind == PendingWork::Kind::Build)
            out << w;
    return out;
}

// An attachment in the map form that setAttach() and send() take. The tests tell attachments apart
// by name or count them, and don't check that the data arrives, so the same short text serves for
// each photo.
QVariantMap photo(const QString &name)
{
    return {{"name", name}, {"mime", "image/jpeg"}, {"data", "AAAA"}};
}

} // namespace

class TestBuildSession : public QObject
{
    Q_OBJECT

    StandIn s;
    // Optional so that its life can be one test long: init() makes it, cleanup() ends it, while
    // the test object itself lives for the whole run.
    std::optional<OnBehalfOfAPress> pressedNow;

    // Shortened waits, so that polling and the watchdog happen within a test's patience. Keep them
    // rising from quick to watchdog. `unreachable` is left at its default here; the two
    // stillTrying tests set it on their own copy.
    static API::Pace fast()
    {
        API::Pace pace;
        pace.quick = 40ms;
        pace.slow = 80ms;
        pace.recent = 160ms;
        pace.watchdog = 300ms;
        return pace;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("siteHost"), QStringLiteral("sites.tamsor.test"));
    }

    // Qt Test calls this after a failed test too, so a press can't last into the next row.
    void cleanup() { pressedNow.reset(); }

    void init()
    {
        // The steps sent here stand for those the build screen's press sends in the app.
        pressedNow.emplace();
        // The tests compare whole request counts, such as exactly one `build`, so requests and
        // answers of the row before must not linger. The lines below undo what single tests
        // change: the stillTrying tests set a pace of their own, and sendBody() and aLostJob()
        // switch the language.
        s.reset();
        API::setPaceForTesting(fast());
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        Keychain::write(std::nullopt, QStringLiteral("token"));
        // theSessionGoesMidStream() leaves its record behind on purpose. Left in the list, it
        // would fail the next test that expects no records at the end.
        PendingJobs::shared().clear();
    }

    void aNewSessionIsEmpty()
    {
        BuildSession session;
        QVERIFY(!session.projectId());
        QVERIFY(session.title().isEmpty());
        // True before the service has said anything: only an answer can turn it off, and
        // loadRepos() shows that a failed request leaves it on.
        QVERIFY(session.githubConnected());
        // No list yet, which is not the same as an empty list: after loadRepos() the list exists
        // even when nothing is in it.
        QVERIFY(!session.repos());
        QVERIFY(session.steps()->isEmpty());
        QVERIFY(session.files().isEmpty() && session.versions().isEmpty() && session.attach().isEmpty());
        QVERIFY(session.connections().isEmpty() && session.links().isEmpty());
        QVERIFY(!session.siteURL());
        QVERIFY(!session.schema() && !session.domain());
    }

    void siteAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("url"); // empty: none

        QTest::newRow("plain") << "http://h.test/" << "cafe" << "http://h.test/s/cafe/";
        QTest::newRow("base with a path") << "https://h.test/app/" << "cafe" << "https://h.test/app/s/cafe/";
        QTest::newRow("base without the slash") << "https://h.test/app" << "cafe" << "https://h.test/s/cafe/";
        // The slug is encoded as one path segment: é becomes its two UTF-8 bytes, %C3%A9, and the
        // space becomes %20.
        QTest::newRow("encoded segment") << "http://h.test/" << "café 1" << "http://h.test/s/caf%C3%A9%201/";
        // From here on come slugs that would not stay one segment below `s/`. A slash adds a
        // segment, `?` and `#` end the path, and the dot names are removed when a link is
        // resolved, so `s/../` would lead back to the base. Each gives no address at all, not a
        // repaired one.
        QTest::newRow("slash") << "http://h.test/" << "a/b" << "";
        QTest::newRow("backslash") << "http://h.test/" << "a\\b" << "";
        QTest::newRow("query") << "http://h.test/" << "a?b" << "";
        QTest::newRow("fragment") << "http://h.test/" << "a#b" << "";
        QTest::newRow("dot dot") << "http://h.test/" << ".." << "";
        QTest::newRow("dot") << "http://h.test/" << "." << "";
        QTest::newRow("empty") << "http://h.test/" << "" << "";
    }

    void siteAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, slug);
        QFETCH(QString, url);
        const auto made = Site::url(QUrl(base), slug);
        // Compared fully encoded because QUrl's default text form shows é decoded, which would
        // hide whether the escapes are right. A missing address becomes an empty string to match
        // the table.
        QCOMPARE(made ? made->toString(QUrl::FullyEncoded) : QString(), url);
    }

    void sessionSiteURL()
    {
        BuildSession session(QStringLiteral("p1"), QStringLiteral("T"), QStringLiteral("cafe"));
        QCOMPARE(session.siteURL(), s.base().resolved(QUrl(QStringLiteral("s/cafe/"))));
        QSignalSpy changed(&session, &BuildSession::slugChanged);
        // Setting the same slug again must stay silent, so the count is still 0 here. The next
        // call stores `..`, which is a change and is announced once, although no address can be
        // made from it.
        session.setSlug(QStringLiteral("cafe"));
        QCOMPARE(changed.size(), 0);
        session.setSlug(QStringLiteral(".."));
        QVERIFY(!session.siteURL());
        QCOMPARE(changed.size(), 1);
    }

    // --- send ---

    void blankOrRunningSendsNothing()
    {
        // The 0.4 on `done` holds the stream open long enough for the second send to find the
        // session running. With an immediate end, the second send could be accepted and the test
        // would prove nothing.
        s.script(stream(QStringLiteral("build"), array(R"([["project", {"id": "p1"}], ["done", {}, 0.4]])")));
        BuildSession session;
        session.setAttach({photo("a.jpg")});
        // Text of nothing but whitespace sends nothing, even with an attachment waiting, and the
        // attachment stays for the next send. It then goes out with "first", which is why that
        // line ends in `1 attached`.
        Await::result(session.send(QStringLiteral(" \n\t\n "), {}, false));
        QVERIFY(session.steps()->isEmpty());
        QCOMPARE(session.attach().size(), 1);
        session.startSend(QStringLiteral("first"), {}, false);
        QVERIFY(session.running());
        // This send is turned away as a whole: its text makes no step and b.jpg is not kept
        // either, so the log still shows one line with one attachment.
        Await::result(session.send(QStringLiteral("second"), {photo("b.jpg")}, false));
        QTRY_VERIFY(!session.running());
        QCOMPARE(requestsFor(s, QStringLiteral("build")).size(), 1);
        QCOMPARE(Build::lines(session), QStringList{"me:first · 1 attached"});
    }

    void sendBody_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("briefed");
        QTest::addColumn<int>("passed");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("repo");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QJsonObject>("body"); // without "files" and "job"

        // The shown line stops before the brief's header, while the body carries the whole text
        // with only the outer whitespace trimmed. The header is the one of the app's language,
        // which is why the next row repeats this in Arabic.
        QTest::newRow("briefed") << "en" << "  A bakery site\n\nWhat I told Tamsor:\n- Colours? Blue\n" << true << 0 << 0
            << "" << "" << "A bakery site"
            << json(R"({"text": "A bakery site\n\nWhat I told Tamsor:\n- Colours? Blue", "briefed": true})");
        QTest::newRow("briefed, Arabic") << "ar" << "موقع مخبز\n\nما قلته لتامسور:\n- الألوان؟ أزرق" << true << 0 << 0
            << "" << "" << "موقع مخبز"
            << json(R"({"text": "موقع مخبز\n\nما قلته لتامسور:\n- الألوان؟ أزرق", "briefed": true})");
        // The setting is Arabic and the header English, so nothing is cut from the shown line. The
        // expected body also shows that `briefed` is left out when it is false, not sent as false.
        QTest::newRow("header in the other language stays") << "ar" << "Site\n\nWhat I told Tamsor:\n- x" << false << 0
            << 0 << "" << "" << "Site\n\nWhat I told Tamsor:\n- x" << json(R"({"text": "Site\n\nWhat I told Tamsor:\n- x"})");
        // The count on the line covers both sources: 2 files passed to send() and 1 waiting in the
        // session make `3 attached`. The number is not part of the text that is sent.
        QTest::newRow("2 passed, 1 waiting") << "en" << "Use these" << false << 2 << 1 << "" << ""
            << "Use these · 3 attached" << json(R"({"text": "Use these"})");
        QTest::newRow("attached, Arabic") << "ar" << "هذه" << false << 0 << 2 << "" << "" << "هذه · 2 مرفق"
            << json(R"({"text": "هذه"})");
        // The repo is sent only to start a project from. In the next row the session already has
        // p1, so the body names the project and drops the repo, though setRepo() was called in
        // both.
        QTest::newRow("repo before a project") << "en" << "Start" << false << 0 << 0 << "" << "shop"
            << "Start" << json(R"({"text": "Start", "repo": "shop"})");
        QTest::newRow("no repo once there is a project") << "en" << "More" << false << 0 << 0 << "p1" << "shop"
            << "More" << json(R"({"text": "More", "project": "p1"})");
    }

    void sendBody()
    {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(bool, briefed);
        QFETCH(int, passed);
        QFETCH(int, waiting);
        QFETCH(QString, project);
        QFETCH(QString, repo);
        QFETCH(QString, shown);
        QFETCH(QJsonObject, body);
        Settings::set(QStringLiteral("lang"), lang);
        s.script(stream(QStringLiteral("build"), array(R"([["done", {}]])")));

        // The table writes "no project" as an empty string. It is turned into nullopt here,
        // because an empty string handed on would be a project id that happens to be empty.
        BuildSession session(project.isEmpty() ? std::nullopt : std::optional<QString>(project));
        if (!repo.isEmpty())
            session.setRepo(repo);
        // The two sources get different names, p0, p1 and so on for those passed to send(), w0 and
        // so on for those waiting in the session, so that the order in the request can be checked
        // below.
        QVariantList files, attach;
        for (int i = 0; i < passed; ++i)
            files << photo(QStringLiteral("p%1.jpg").arg(i));
        for (int i = 0; i < waiting; ++i)
            attach << QVariantMap{{"name", QStringLiteral("w%1.txt").arg(i)}, {"text", "words"}};
        session.setAttach(attach);
        Await::result(session.send(text, files, briefed));

        QCOMPARE(session.steps()->size(), 1);
        QCOMPARE(session.steps()->at(0).kind, BuildStep::Kind::Me);
        QCOMPARE(session.steps()->at(0).title, shown);
        // The user's own step is quiet from the start, and the waiting attachments are gone once
        // they have been sent, so that the next message doesn't carry them again.
        QVERIFY(session.steps()->at(0).quiet);
        QVERIFY(session.attach().isEmpty());
        const auto sent = requestsFor(s, QStringLiteral("build"));
        QCOMPARE(sent.size(), 1);
        auto got = sent.at(0).json();
        // The job id is new for each send, so it can only be checked for being there. Taking it
        // and the files out lets the rest be compared as a whole, which also catches a key that
        // should not have been sent.
        QVERIFY(!got.value("job").toString().isEmpty());
        got.remove("job");
        const auto sentFiles = got.take("files").toArray();
        QCOMPARE(got, body);
        QCOMPARE(sentFiles.size(), passed + waiting);
        // Passed files come before waiting ones. With 2 passed and 1 waiting, indexes 0 and 1 are
        // p0.jpg and p1.jpg, and index 2 is w0.txt, since 2 - 2 = 0.
        for (int i = 0; i < sentFiles.size(); ++i)
            QCOMPARE(sentFiles.at(i).toObject().value("name").toString(),
                     i < passed ? QStringLiteral("p%1.jpg").arg(i) : QStringLiteral("w%1.txt").arg(i - passed));
    }

    // The issue's sequence: a new build's stream names the project, works, publishes and says
    // "more"; the session reloads the files once and re-attaches from the cursor.
    void aWholeStreamThenWatch()
    {
        // Not each event makes a line. The result e3 names e2 in `of` and becomes the `ok` at the
        // end of that step's line. The two points events make no line and add up, 3 + 4 = 7.
        // `more` names e9, which no event here carries, so the watch has to use the cursor it was
        // given and not the last id seen.
        s.script(QJsonArray{
            stream(QStringLiteral("build"), array(R"([["project", {"id": "p1", "title": "Café"}],
                ["tool", {"id": "e1", "tool": "write", "path": "index.html", "lines": 3}],
                ["tool", {"id": "e2", "tool": "bash", "command": "npm run build"}],
                ["result", {"id": "e3", "of": "e2", "text": "ok"}],
                ["points", {"points": 3}], ["points", {"points": 4}],
                ["schema", {"tables": ["orders"]}],
                ["site", {"id": "s1", "slug": "cafe", "version": 1}],
                ["more", {"after": "e9"}]])")),
            stream(QStringLiteral("build_watch"), array(R"([["say", {"id": "e10", "text": "Done."}], ["done", {}]])")),
            answer(QStringLiteral("build_files"), json(R"({"files": [{"path": "index.html", "body": "<h1>"}]})"))});
        BuildSession session;
        // The wait covers the chain, not just the first stream: send() finishes after the watch
        // has ended, so `Done.` from the second stream is already in the log on the next line.
        Await::result(session.send(QStringLiteral("A café site"), {}, true));

        QCOMPARE(Build::lines(session),
                 (QStringList{"me:A café site", "write:Wrote index.html|3 lines", "run:npm run build|Ran|ok",
                              "db:It needs 1 table in your database|orders",
                              "note:Published on Tamsor hosting|sites.tamsor.test/s/cafe/ · v1", "say:Done."}));
        QCOMPARE(session.projectId(), QStringLiteral("p1"));
        QCOMPARE(session.title(), QStringLiteral("Café"));
        QCOMPARE(session.points(), 7);
        QCOMPARE(session.siteVersion(), 1);
        QVERIFY(!session.running() && !session.thinking() && !session.error());
        // Loading the files may still be under way when send() has finished, so this polls. The
        // request count is read only afterwards; before that it could be too low.
        QTRY_COMPARE(session.files().size(), 1);
        const auto files = requestsFor(s, QStringLiteral("build_files"));
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.at(0).method, QStringLiteral("GET"));
        QCOMPARE(query(files.at(0).path, "project"), QStringLiteral("p1"));
        const auto watch = requestsFor(s, QStringLiteral("build_watch"));
        QCOMPARE(watch.size(), 1);
        QCOMPARE(watch.at(0).method, QStringLiteral("POST"));
        auto body = watch.at(0).json();
        QVERIFY(!body.take("job").toString().isEmpty());
        // After the job id is taken out, the body must be exactly the project and the cursor. The
        // watch has a job id of its own, because it gets a pending record like the first stream.
        QCOMPARE(body, json(R"({"project": "p1", "after": "e9"})"));
        QVERIFY(buildRecords().isEmpty());
    }

    // While a stream runs its record is in pending.json with the session's title and project;
    // when it ends the record is gone.
    void aRecordWhileStreaming()
    {
        s.script(stream(QStringLiteral("build"), array(R"([["say", {"text": "a"}], ["say", {"text": "b"}, 0.3], ["done", {}]])")));
        BuildSession session(QStringLiteral("p7"), QStringLiteral("Shop"));
        QList<PendingWork> during;
        // Each new row overwrites the snapshot, so what is compared is the list at the last row
        // added. That row comes from the stream, before its `done`, so the record has to be there
        // at that moment.
        connect(session.steps(), &QAbstractItemModel::rowsInserted, this, [&] { during = buildRecords(); });
        Await::result(session.send(QStringLiteral("go"), {}, false));
        QCOMPARE(during.size(), 1);
        QCOMPARE(during.at(0).title, QStringLiteral("Shop"));
        QCOMPARE(during.at(0).project, QStringLiteral("p7"));
        QVERIFY(during.at(0).text.isEmpty() && during.at(0).studio.isEmpty());
        // The record's id is the job id sent with the request, in the same wire form. This tie is
        // what lets pickUp() ask for the right log later; a record with another id would lead to a
        // job the service doesn't know.
        QCOMPARE(Ids::wire(during.at(0).id), requestsFor(s, QStringLiteral("build")).at(0).json().value("job").toString());
        QVERIFY(buildRecords().isEmpty());
    }

    // A cut stream goes on from the job's log: every event once, no error.
    void aCutStream()
    {
        s.script(stream(QStringLiteral("build"),
                        array(R"([["say", {"id": "e1", "text": "a"}], ["say", {"id": "e2", "text": "b"}], ["done", {}]])"),
                        {{"cut_after", 1}, {"log", true}}));
        BuildSession session(QStringLiteral("p1"));
        Await::result(session.send(QStringLiteral("go"), {}, false));
        QCOMPARE(Build::lines(session), (QStringList{"me:go", "say:a", "say:b"}));
        QVERIFY(!session.error());
        QVERIFY(!requestsFor(s, QStringLiteral("job_events")).isEmpty());
        QVERIFY(buildRecords().isEmpty());
    }

    // The service never heard of the stream: the dropped-connection sentence, never a resend.
    void aLostJob_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("en") << "en" << "The connection dropped before this reached Tamsor. Try again.";
        QTest::newRow("ar") << "ar" << "انقطع الاتصال قبل أن يصل هذا إلى تامسور. حاول مرة أخرى.";
    }

    void aLostJob()
    {
        QFETCH(QString, lang);
        QFETCH(QString, sentence);
        Settings::set(QStringLiteral("lang"), lang);
        // A stream that ends before anything, and a log the service does not know.
        s.script(QJsonArray{stream(QStringLiteral("build"), array("[]")),
                            QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "job_events"}}}, {"status", 404},
                                        {"json", QJsonObject{{"error", "Unknown job."}}}}});
        BuildSession session;
        Await::result(session.send(QStringLiteral("go"), {}, false));
        QCOMPARE(session.error().value_or("<none>"), sentence);
        QVERIFY(!session.running() && !session.thinking());
        // One `build` request in all. Sending the message again is left to the user, as the
        // sentence says; the session must not do it by itself.
        QCOMPARE(requestsFor(s, QStringLiteral("build")).size(), 1);
        QVERIFY(buildRecords().isEmpty());
    }

    // A refusal keeps its sentence; a "more" before it still re-attaches.
    void aRefusedStreamStillReattaches()
    {
        s.script(QJsonArray{stream(QStringLiteral("build"), array(R"([["project", {"id": "p1"}], ["more", {"after": "e1"}]])")),
                            stream(QStringLiteral("build_watch"), array("[]"), {{"status", 503}})});
        BuildSession session;
        Await::result(session.send(QStringLiteral("go"), {}, false));
        QCOMPARE(requestsFor(s, QStringLiteral("build_watch")).size(), 1);
        // Compared with the function that makes the sentence and not with its wording, so a change
        // of the text doesn't break this test. What matters here is that the refused watch's
        // status reaches the error.
        QCOMPARE(session.error().value_or("<none>"), API::streamSentence(503));
        QVERIFY(buildRecords().isEmpty());
    }

    // Three streams in a row: one record at any time, none after; each watch from its cursor.
    void aChainKeepsOneRecord()
    {
        // The two ways to get a cursor, one after the other. The first `more` names none, so the
        // watch starts from the last event id seen, e1. The second names e5, and that wins over
        // e2, the last id seen by then.
        s.script(QJsonArray{
            stream(QStringLiteral("build"), array(R"([["project", {"id": "p1"}], ["say", {"id": "e1", "text": "a"}], ["more", {}]])")),
            stream(QStringLiteral("build_watch"), array(R"([["say", {"id": "e2", "text": "b"}], ["more", {"after": "e5"}]])")),
            stream(QStringLiteral("build_watch"), array(R"([["say", {"id": "e6", "text": "c"}], ["done", {}]])"))});
        BuildSession session;
        // The records are sampled at each new row. `most` catches two records being there at once,
        // and `seen` collects their ids: 3 different ones for 3 streams means that each stream has
        // a record of its own and none is used again for the next.
        int most = 0;
        QSet<QUuid> seen;
        connect(session.steps(), &QAbstractItemModel::rowsInserted, this, [&] {
            const auto records = buildRecords();
            most = std::max(most, int(records.size()));
            for (const auto &r : records)
                seen.insert(r.id);
        });
        Await::result(session.send(QStringLiteral("go"), {}, false));
        QCOMPARE(Build::lines(session), (QStringList{"me:go", "say:a", "say:b", "say:c"}));
        QCOMPARE(most, 1);
        QCOMPARE(seen.size(), 3);
        QVERIFY(buildRecords().isEmpty());
        const auto watches = requestsFor(s, QStringLiteral("build_watch"));
        QCOMPARE(watches.size(), 2);
        QCOMPARE(watches.at(0).json().value("after").toString(), QStringLiteral("e1"));
        QCOMPARE(watches.at(1).json().value("after").toString(), QStringLiteral("e5"));
        // Each record named the project once the service had named it.
        QVERIFY(!session.running());
    }

    // The session goes while its stream is open: nothing more is applied, nothing crashes, and
    // the record stays for the next launch to follow.
    void theSessionGoesMidStream()
    {
        // With `hang` the stream stays open after its last event, so it can't end by itself before
        // the session is deleted.
        s.script(stream(QStringLiteral("build"), array(R"([["project", {"id": "p1"}], ["say", {"text": "a"}]])"),
                        {{"hang", true}}));
        // On the heap, so the test can choose the moment it is deleted: with the send still
        // waiting for more of the stream.
        QPointer<BuildSession> session = new BuildSession;
        session->startSend(QStringLiteral("go"), {}, false);
        QTRY_COMPARE(session->steps()->size(), 2);
        QCOMPARE(buildRecords().size(), 1);
        delete session;
        // The wait is several quick polls long (40 ms each), so a follow that outlived the session
        // would have asked for the job's log by now. None may have been sent, and the record must
        // not have been removed.
        QTest::qWait(300);
        QCOMPARE(buildRecords().size(), 1);
        QVERIFY(requestsFor(s, QStringLiteral("job_events")).isEmpty());
    }

    // Leaving the screen is not the session's end: a stream started from QML runs to its end.
    void aStartedStreamEndsByItself()
    {
        s.script(stream(QStringLiteral("build"), array(R"([["say", {"text": "a"}, 0.2], ["done", {}]])")));
        BuildSession session(QStringLiteral("p1"));
        session.startSend(QStringLiteral("go"), {}, false);
        // Checked at once and without polling: startSend() returns right away but has to mark the
        // session as running first, or a second tap could slip in between.
        QVERIFY(session.running());
        QTRY_VERIFY(!session.running());
        QVERIFY(!session.error());
        QCOMPARE(session.steps()->size(), 2);
    }

    // --- pickUp ---

    void pickUp_data()
    {
        QTest::addColumn<QJsonObject>("log"); // the job log answer; empty: 404
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("watches");

        // The result tells how the build ended: true when its log ends normally, false when it
        // ends with an error or can't be found. `more` counts as a normal end, and the session
        // goes on to watch from there.
        QTest::newRow("ended") << json(R"({"events": [{"event": "project", "data": {"id": "p1"}},
            {"event": "say", "data": {"text": "a"}}, {"event": "done", "data": {}}], "done": true})") << true << 0;
        QTest::newRow("ended with an error") << json(R"({"events": [{"event": "error", "data": {"text": "no"}}],
            "done": true})") << false << 0;
        // This `more` names no cursor, so the watch has to start from e3, the id of the last event
        // read from the log.
        QTest::newRow("more") << json(R"({"events": [{"event": "say", "data": {"id": "e3", "text": "a"}},
            {"event": "more", "data": {}}], "done": true})") << true << 1;
        QTest::newRow("lost") << QJsonObject() << false << 0;
    }

    void pickUp()
    {
        QFETCH(QJsonObject, log);
        QFETCH(bool, ok);
        QFETCH(int, watches);
        // An empty object in the table stands for a service that doesn't know the job and answers
        // 404.
        if (log.isEmpty())
            s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "job_events"}}}, {"status", 404}});
        else
            s.script(answer(QStringLiteral("job_events"), log));
        // Scripted for each row, also where no watch is expected. A watch sent by mistake then
        // gets a proper answer and is caught by the count below.
        s.script(stream(QStringLiteral("build_watch"), array(R"([["say", {"text": "b"}], ["done", {}]])")));
        // Built by hand to look like a record read after a relaunch. The session is new and made
        // from the record's project and title, as nothing else of the old one is left.
        PendingWork work;
        work.id = QUuid::createUuid();
        work.kind = PendingWork::Kind::Build;
        work.title = QStringLiteral("T");
        work.project = QStringLiteral("p1");
        BuildSession session(work.project, work.title);
        QCOMPARE(Await::result(session.pickUp(work)), ok);
        QCOMPARE(requestsFor(s, QStringLiteral("build_watch")).size(), watches);
        if (watches)
            QCOMPARE(requestsFor(s, QStringLiteral("build_watch")).at(0).json().value("after").toString(), QStringLiteral("e3"));
        const auto polls = requestsFor(s, QStringLiteral("job_events"));
        QVERIFY(!polls.isEmpty());
        // The new session has no steps yet, so it reads the log from its beginning. This `after`
        // is a position in the job's log, unlike the one sent to `build_watch`, which is an event
        // id such as e3.
        QCOMPARE(query(polls.at(0).path, "after"), QStringLiteral("0"));
        QCOMPARE(query(polls.at(0).path, "id"), Ids::wire(work.id));
        // A job lost here gives false and no sentence. That differs from send(), where the same
        // 404 puts the dropped-connection sentence on the screen, as aLostJob() checks.
        if (log.isEmpty())
            QVERIFY(!session.error());
    }

    // --- the service out of reach ---

    // The service stops while a build streams: the session says it is still trying (the build
    // screen's line), stops saying it once the service is back, and the build goes on from the
    // log.
    void stillTryingWhileBuilding()
    {
        auto pace = fast();
        // The time without contact after which the session says it is still trying. Shortened so
        // that the test doesn't wait for the default.
        pace.unreachable = 300ms;
        API::setPaceForTesting(pace);
        s.script(stream(QStringLiteral("build"), array(R"([["project", {"id": "p1"}], ["say", {"id": "e1", "text": "a"}]])"),
                        {{"hang", true}}));
        BuildSession session;
        session.startSend(QStringLiteral("go"), {}, false);
        // Both steps must be in before the service stops. They came over the stream, so the check
        // at the end can show that the log adds `b` and doesn't repeat `a`.
        QTRY_COMPARE(session.steps()->size(), 2);
        QVERIFY(!session.stillTrying());
        s.stop();
        QTRY_VERIFY_WITH_TIMEOUT(session.stillTrying(), 20000);
        // Being out of reach is not an end: the session goes on running and has no error, which
        // leaves it free to continue once the service answers.
        QVERIFY(session.running());
        QVERIFY(!session.error());
        QVERIFY(s.start({answer(QStringLiteral("job_events"),
                                json(R"({"events": [{"event": "say", "data": {"id": "e2", "text": "b"}},
                                                    {"event": "done", "data": {}}], "done": true})"))}));
        QTRY_VERIFY_WITH_TIMEOUT(!session.running(), 20000);
        QVERIFY(!session.stillTrying());
        QVERIFY(!session.error());
        QCOMPARE(Build::lines(session), (QStringList{"me:go", "say:a", "say:b"}));
    }

    // A build followed after a relaunch while the service can't be reached says so too, and
    // stops saying it when the service answers again or the follow fails.
    void stillTryingAfterARelaunch_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("the service comes back") << true;
        QTest::newRow("the job is lost meanwhile") << false;
    }
    void stillTryingAfterARelaunch()
    {
        QFETCH(bool, comesBack);
        auto pace = fast();
        pace.unreachable = 300ms;
        API::setPaceForTesting(pace);
        PendingWork work;
        work.id = QUuid::createUuid();
        work.kind = PendingWork::Kind::Build;
        work.title = QStringLiteral("T");
        work.project = QStringLiteral("p1");
        // Stopped before the session exists, so the very first request for the log already fails.
        // The test above covers the other case, where contact is lost midway.
        s.stop();
        BuildSession session(work.project, work.title);
        // Not awaited yet: the task has to stay under way while the test looks at stillTrying()
        // and brings the service back. Its result is collected at the end.
        auto task = session.pickUp(work);
        QTRY_VERIFY_WITH_TIMEOUT(session.stillTrying(), 20000);
        if (comesBack)
            QVERIFY(s.start({answer(QStringLiteral("job_events"),
                                    json(R"({"events": [{"event": "say", "data": {"text": "a"}}, {"event": "done", "data": {}}],
                                             "done": true})"))}));
        else
            QVERIFY(s.start({QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "job_events"}}}, {"status", 404}}}));
        QCOMPARE(Await::result(std::move(task)), comesBack);
        QVERIFY(!session.stillTrying());
        if (comesBack)
            QCOMPARE(Build::lines(session), QStringList{"say:a"});
    }

    // --- confirm, stop, keepGoing ---

    void confirm_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("confirms");
        QTest::addColumn<QString>("lines");

        QTest::newRow("allow") << "p1" << "a1" << true << 200 << 1 << "ask:rm|bash=allow";
        QTest::newRow("deny") << "p1" << "a1" << false << 200 << 1 << "ask:rm|bash=deny";
        // The mark shows what the user chose, not what the service confirmed, so a 500 doesn't
        // take `=allow` off the step again.
        QTest::newRow("failed request keeps the mark") << "p1" << "a1" << true << 500 << 1 << "ask:rm|bash=allow";
        // In this row and the next nothing may be sent: there is no step with that id, or no
        // project to name in the request. The step on show stays unmarked.
        QTest::newRow("a step that is gone") << "p1" << "zz" << true << 200 << 0 << "ask:rm|bash";
        QTest::newRow("no project") << "" << "a1" << true << 200 << 0 << "ask:rm|bash";
    }

    void confirm()
    {
        QFETCH(QString, project);
        QFETCH(QString, step);
        QFETCH(bool, allow);
        QFETCH(int, status);
        QFETCH(int, confirms);
        QFETCH(QString, lines);
        s.script(QJsonArray{answer(QStringLiteral("build_confirm"), {}, status),
                            stream(QStringLiteral("build_watch"), array(R"([["done", {}]])"))});
        BuildSession session(project.isEmpty() ? std::nullopt : std::optional<QString>(project));
        // Hands the event straight to the session, as if a stream had brought it. That gives a
        // step to answer while the session stays idle, which is the state in which confirm()
        // starts a watch.
        session.take(QStringLiteral("tool"), json(R"({"id": "a1", "tool": "bash", "command": "rm", "ask": true})"));
        Await::result(session.confirm(step, allow));
        QCOMPARE(Build::lines(session), QStringList{lines});
        const auto sent = requestsFor(s, QStringLiteral("build_confirm"));
        QCOMPARE(sent.size(), confirms);
        if (confirms) {
            QCOMPARE(sent.at(0).json(), (QJsonObject{{"project", project}, {"id", step}, {"allow", allow}}));
            // Idle, so the agent's next stream is watched, whatever the answer was.
            QCOMPARE(requestsFor(s, QStringLiteral("build_watch")).size(), 1);
            // The cursor is a1 because the tool event passed to take() is the last event the
            // session has seen.
            QCOMPARE(requestsFor(s, QStringLiteral("build_watch")).at(0).json().value("after").toString(), QStringLiteral("a1"));
        } else {
            QVERIFY(requestsFor(s, QStringLiteral("build_watch")).isEmpty());
        }
    }

    void confirmWhileRunningDoesNotWatch()
    {
        // The 0.5 on `done` keeps the build's stream open while the answer is sent. That stream
        // already brings whatever the agent does next, so a watch beside it would follow the same
        // work twice.
        s.script(QJsonArray{stream(QStringLiteral("build"), array(R"([["tool", {"id": "a1", "tool": "bash", "ask": true}],
            ["done", {}, 0.5]])")), answer(QStringLiteral("build_confirm"), {})});
        BuildSession session(QStringLiteral("p1"));
        session.startSend(QStringLiteral("go"), {}, false);
        QTRY_COMPARE(session.steps()->size(), 2);
        Await::result(session.confirm(QStringLiteral("a1"), true));
        QTRY_VERIFY(!session.running());
        QVERIFY(requestsFor(s, QStringLiteral("build_watch")).isEmpty());
    }

    void stopAndKeepGoing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("watches");
        QTest::addColumn<bool>("budgetHit");
        QTest::addColumn<QString>("error");

        // A stop never changes the budget mark or shows an error, whatever the status. Only a
        // "keep going" that the service accepts clears the mark and starts a watch; a refused one,
        // here with 404, keeps the mark and shows its sentence.
        QTest::newRow("stop") << "build_stop" << "p1" << 200 << 0 << true << "";
        QTest::newRow("stop fails silently") << "build_stop" << "p1" << 500 << 0 << true << "";
        QTest::newRow("stop without a project") << "build_stop" << "" << 200 << 0 << true << "";
        QTest::newRow("keep going") << "build_more" << "p1" << 200 << 1 << false << "";
        QTest::newRow("keep going refused") << "build_more" << "p1" << 404 << 0 << true
                                            << "Tamsor AI couldn't do that (404). Tap Try again.";
        QTest::newRow("keep going without a project") << "build_more" << "" << 200 << 0 << true << "";
    }

    void stopAndKeepGoing()
    {
        QFETCH(QString, action);
        QFETCH(QString, project);
        QFETCH(int, status);
        QFETCH(int, watches);
        QFETCH(bool, budgetHit);
        QFETCH(QString, error);
        s.script(QJsonArray{answer(action, {}, status), stream(QStringLiteral("build_watch"), array(R"([["done", {}]])"))});
        BuildSession session(project.isEmpty() ? std::nullopt : std::optional<QString>(project));
        // Puts the session where "keep going" is offered: this event sets budgetHit(), so the
        // table can tell whether the action cleared it.
        session.take(QStringLiteral("budget"), {});
        if (action == QLatin1String("build_stop"))
            Await::result(session.stop());
        else
            Await::result(pressed([&] { return session.keepGoing(); }));
        const auto sent = requestsFor(s, action);
        QCOMPARE(sent.size(), project.isEmpty() ? 0 : 1);
        if (!project.isEmpty())
            QCOMPARE(sent.at(0).json(), (QJsonObject{{"project", project}}));
        QCOMPARE(requestsFor(s, QStringLiteral("build_watch")).size(), watches);
        QCOMPARE(session.budgetHit(), budgetHit);
        // A session without an error and an empty cell in the table both come out as an empty
        // string here.
        QCOMPARE(session.error().value_or(QString()), error);
    }

    // "Keep going" costs points: taps while its request is on its way send nothing more, and
    // the button waits (askingMore) until the request ends, successful or not.
    void keepGoingOneAtATime_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("answered") << 200;
        QTest::newRow("refused") << 500;
    }
    void keepGoingOneAtATime()
    {
        QFETCH(int, status);
        auto more = answer(QStringLiteral("build_more"), {}, status);
        // Holds the answer back for 0.3 s so that the two extra taps below fall inside the open
        // request.
        more.insert(QStringLiteral("delay"), 0.3);
        s.script(QJsonArray{more, stream(QStringLiteral("build_watch"), array(R"([["done", {}]])"))});
        BuildSession session(std::optional<QString>(QStringLiteral("p1")));
        session.take(QStringLiteral("budget"), {});
        QSignalSpy busy(&session, &BuildSession::askingMoreChanged);
        pressed([&] { session.startKeepGoing(); });
        // True as soon as startKeepGoing() returns. If it were set later, the next tap could still
        // get through and pay a second time.
        QVERIFY(session.askingMore());
        pressed([&] { session.startKeepGoing(); });
        pressed([&] { session.startKeepGoing(); });
        QTRY_VERIFY(!session.askingMore());
        // Two changes: on with the first tap, off when the request ends. An ignored tap must not
        // announce anything, or this count would be higher.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(requestsFor(s, QStringLiteral("build_more")).size(), 1);
        QCOMPARE(session.budgetHit(), status != 200);
        // Once it has ended, a new tap asks again.
        if (status != 200) {
            // Tried only after a refusal, where the budget mark is still set. It shows that the
            // guard is released after a failure too and doesn't leave the button waiting for good.
            pressed([&] { session.startKeepGoing(); });
            QTRY_VERIFY(!session.askingMore());
            QCOMPARE(requestsFor(s, QStringLiteral("build_more")).size(), 2);
        }
    }

    // --- loadFiles ---

    void loadFiles_data()
    {
        QTest::addColumn<QString>("slug"); // the session's; empty: none
        QTest::addColumn<QJsonObject>("domain"); // the session's; empty: none
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("slugAfter");
        QTest::addColumn<QJsonObject>("domainAfter"); // {name, live, records (count, -1 absent)}; empty: none
        QTest::addColumn<int>("checks");

        // The slug is the last segment of the answer's url that isn't empty, `cafe` here. It only
        // fills a gap: the next row keeps `mine`, and a url of nothing but slashes gives no slug.
        QTest::newRow("slug from url") << "" << QJsonObject() << "" << QJsonObject{{"url", "https://h.test/s/cafe/"}}
            << "cafe" << QJsonObject() << 0;
        QTest::newRow("slug kept") << "mine" << QJsonObject() << "" << QJsonObject{{"url", "https://h.test/s/cafe/"}}
            << "mine" << QJsonObject() << 0;
        QTest::newRow("url of slashes") << "" << QJsonObject() << "" << QJsonObject{{"url", "///"}} << "" << QJsonObject() << 0;
        // The answer has no records, but it is about the same name, so the one record already
        // known stays and only `live` changes. In the next row the name is another one, and the
        // old records go with the old domain: -1, absent.
        QTest::newRow("same domain now live keeps its records") << ""
            << json(R"({"name": "shop.example", "live": false, "records": [{"type": "A", "name": "@"}]})") << ""
            << json(R"({"domain": {"name": "shop.example", "live": true}})") << ""
            << json(R"({"name": "shop.example", "live": true, "records": 1})") << 0;
        QTest::newRow("another domain replaces") << ""
            << json(R"({"name": "shop.example", "live": true, "records": []})") << ""
            << json(R"({"domain": {"name": "new.example", "live": true}})") << ""
            << json(R"({"name": "new.example", "live": true, "records": -1})") << 0;
        QTest::newRow("no domain removes it") << "" << json(R"({"name": "shop.example", "live": true})") << ""
            << json(R"({})") << "" << QJsonObject() << 0;
        // A domain that is neither live nor has records is looked up once more, and the answer to
        // that check makes it live. An empty list of records counts as having them, so the next
        // row sends no check.
        QTest::newRow("not live, no records: checked once") << "" << QJsonObject() << ""
            << json(R"({"domain": {"name": "x.example"}})") << "" << json(R"({"name": "x.example", "live": true, "records": -1})") << 1;
        QTest::newRow("not live, empty records: not checked") << "" << QJsonObject() << ""
            << json(R"({"domain": {"name": "x.example", "records": []}})") << "" << json(R"({"name": "x.example", "live": false, "records": 0})") << 0;
        // While something is being shipped the check is not made, and the domain stays as the
        // files answer gave it.
        QTest::newRow("not checked while shipping") << "" << QJsonObject() << "vercel"
            << json(R"({"domain": {"name": "x.example"}})") << "" << json(R"({"name": "x.example", "live": false, "records": -1})") << 0;
        // A domain without a name is treated like no domain, so the one the session had is removed
        // and no check is sent.
        QTest::newRow("domain without a name") << "" << json(R"({"name": "shop.example", "live": true})") << ""
            << json(R"({"domain": {"live": true}})") << "" << QJsonObject() << 0;
    }

    void loadFiles()
    {
        QFETCH(QString, slug);
        QFETCH(QJsonObject, domain);
        QFETCH(QString, shipping);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, slugAfter);
        QFETCH(QJsonObject, domainAfter);
        QFETCH(int, checks);
        // Written with the namespace because the fetched variable `answer` hides the helper of the
        // same name inside this function.
        s.script(QJsonArray{Build::answer(QStringLiteral("build_files"), answer),
                            Build::answer(QStringLiteral("build_domain_check"), json(R"({"domain": {"name": "x.example", "live": true}})"))});
        BuildSession session(QStringLiteral("p1"), QString(), slug.isEmpty() ? std::nullopt : std::optional<QString>(slug));
        if (!domain.isEmpty())
            session.setDomain(SiteDomain::parse(domain));
        if (!shipping.isEmpty())
            session.setShipping(shipping);
        Await::result(session.loadFiles());

        QCOMPARE(session.slug().value_or(QString()), slugAfter);
        QCOMPARE(bool(session.domain()), !domainAfter.isEmpty());
        if (session.domain()) {
            QCOMPARE(session.domain()->name, domainAfter.value("name").toString());
            QCOMPARE(session.domain()->live, domainAfter.value("live").toBool());
            // The table counts the records and uses -1 for none given. With 0 the list must exist
            // and be empty; with -1 there must be no list. The session treats the two differently
            // when it decides on a check, so they are told apart here.
            const int records = domainAfter.value("records").toInt();
            QCOMPARE(bool(session.domain()->records), records >= 0);
            if (records >= 0)
                QCOMPARE(session.domain()->records->size(), records);
        }
        const auto sent = requestsFor(s, QStringLiteral("build_domain_check"));
        QCOMPARE(sent.size(), checks);
        if (checks) {
            QCOMPARE(sent.at(0).json(), json(R"({"project": "p1"})"));
            // The domain check must not leave a shipping mark behind; a mark that was set before
            // has to survive the load, as the last line compares.
            QVERIFY(!session.shipping());
        }
        QCOMPARE(session.shipping().value_or(QString()), shipping);
    }

    void loadFilesFields()
    {
        // Good and malformed entries side by side. In `files` the entry without a path is kept
        // with an empty one and the 4 is dropped, which makes 3. In `versions` 3.7 files become 3,
        // and a number given as text becomes 0. In `tables` only the string is kept.
        s.script(answer(QStringLiteral("build_files"), json(R"({
            "files": [{"path": "index.html", "body": "<h1>"}, {"path": "logo.png"}, {"body": "x"}, 4],
            "links": {"vercel": {"url": "x.vercel.app"}},
            "connections": {"github": {"user": "me"}, "vercel": 3},
            "versions": [{"n": 2, "message": "Colours", "files": 3.7, "at": "2026-01-02"}, {"n": "1"}],
            "schema": {"tables": ["a", 3], "sql": "create table a();"},
            "domains": true})")));
        BuildSession session(QStringLiteral("p1"));
        // An earlier value, so the test can tell "kept" from "emptied" when the answer's
        // connections are rejected as a whole because `vercel` is a number.
        session.setConnections(json(R"({"old": {}})"));
        Await::result(session.loadFiles());
        QCOMPARE(session.files().size(), 3);
        QCOMPARE(session.files().at(0), (BuildFile{"index.html", QStringLiteral("<h1>")}));
        QCOMPARE(session.files().at(1), (BuildFile{"logo.png", std::nullopt}));
        QCOMPARE(session.files().at(2), (BuildFile{"", QStringLiteral("x")}));
        QCOMPARE(session.links(), json(R"({"vercel": {"url": "x.vercel.app"}})"));
        // Not a map of maps: kept as it was.
        QCOMPARE(session.connections(), json(R"({"old": {}})"));
        QCOMPARE(session.versions().size(), 2);
        QCOMPARE(session.versions().at(0), (BuildVersion{2, "Colours", 3, "2026-01-02"}));
        QCOMPARE(session.versions().at(1), (BuildVersion{0, "", 0, ""}));
        QCOMPARE(session.schema(), (BuildSchema{{"a"}, "create table a();"}));
        QVERIFY(session.domainsOn());
        const auto files = session.property("files").toList();
        // Read through the property, the way QML gets it. A file without a body must give an
        // invalid value there, not an empty string, so that the two can be told apart.
        QVERIFY(!files.at(1).toMap().value("body").isValid());
    }

    void loadFilesFailureChangesNothing()
    {
        s.script(answer(QStringLiteral("build_files"), json(R"({"error": "no"})"), 500));
        BuildSession session(QStringLiteral("p1"), QString(), QStringLiteral("cafe"));
        session.setFiles({BuildFile{"a", std::nullopt}});
        Await::result(session.loadFiles());
        QCOMPARE(session.files().size(), 1);
        // A session without a project has nothing to ask for. The count of 1 below is the failed
        // request from above, so neither of these two calls sent one.
        BuildSession none;
        Await::result(none.loadFiles());
        Await::result(none.loadHistory());
        QCOMPARE(requestsFor(s, QStringLiteral("build_files")).size(), 1);
        QVERIFY(requestsFor(s, QStringLiteral("build_history")).isEmpty());
    }

    // The service's id goes in as one query value.
    void idsAreQueryValues_data()
    {
        QTest::addColumn<QString>("id");
        // Unescaped, this id would add a second `action` to the query. The others fail in their
        // own ways: `#` would cut the query off, a plain `+` may be read as a space, and `p%261`
        // would arrive as `p&1`.
        QTest::newRow("ampersand") << "a&action=build_stop";
        QTest::newRow("hash") << "p#1";
        QTest::newRow("plus and space") << "p+1 2";
        QTest::newRow("percent") << "p%261";
    }

    void idsAreQueryValues()
    {
        QFETCH(QString, id);
        s.script(QJsonArray{answer(QStringLiteral("build_files"), {}), answer(QStringLiteral("build_history"), {})});
        BuildSession session(id);
        Await::result(session.loadFiles());
        Await::result(session.loadHistory());
        for (const auto &action : {QStringLiteral("build_files"), QStringLiteral("build_history")}) {
            const auto sent = requestsFor(s, action);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(query(sent.at(0).path, "project"), id);
            // Exactly two items, the action and the project. An id that broke out of its value
            // would make a third, even if the project alone happened to look right.
            QCOMPARE(QUrlQuery(sent.at(0).path.mid(sent.at(0).path.indexOf('?') + 1)).queryItems().size(), 2);
        }
    }

    // --- loadHistory, loadRepos ---

    void loadHistoryOnlyIntoAnEmptyLog()
    {
        s.script(answer(QStringLiteral("build_history"), json(R"({"steps": [{"kind": "say", "text": "x"}]})")));
        BuildSession session(QStringLiteral("p1"));
        // One step is enough to make the log count as filled. The history is then not even
        // requested, since adding it would mix old steps with those already on show.
        session.take(QStringLiteral("say"), json(R"({"text": "here"})"));
        Await::result(session.loadHistory());
        QVERIFY(requestsFor(s, QStringLiteral("build_history")).isEmpty());

        BuildSession noSlug(QStringLiteral("p1"));
        Await::result(noSlug.loadHistory());
        QCOMPARE(Build::lines(noSlug), QStringList{"say:x"});
        // This answer has neither a `last` nor an id on its step, so there is no cursor to go on
        // from.
        QVERIFY(!noSlug.after());

        BuildSession empty(QStringLiteral("p1"), QString(), QStringLiteral("cafe"));
        s.script(QJsonArray{answer(QStringLiteral("build_history"), json(R"({"steps": []})"))}, true);
        Await::result(empty.loadHistory());
        QVERIFY(empty.steps()->isEmpty());
    }

    // A project reopened while its agent still works follows it from the history's cursor; one
    // whose agent waits on a permission request shows that request to answer; a finished one
    // only replays.
    void reopen_data()
    {
        QTest::addColumn<QJsonObject>("history");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("after"); // the cursor the re-attachment sent; empty: none sent

        // The two steps that the rows below put together. `asked` always carries `ask`, so what
        // makes it an open request or a plain step is the `waiting` beside the list, not the step
        // itself.
        const auto said = R"({"kind": "say", "id": "e1", "text": "a"})";
        const auto asked = R"({"kind": "tool", "id": "e2", "tool": "bash", "command": "npm run build", "ask": true})";
        QTest::newRow("finished") << json(QStringLiteral(R"({"steps": [%1], "last": "e1"})").arg(said).toUtf8())
                                  << QStringList{"say:a"} << QString();
        QTest::newRow("still running")
            << json(QStringLiteral(R"({"steps": [%1], "last": "e1", "running": true})").arg(said).toUtf8())
            << QStringList{"say:a", "say:b"} << QStringLiteral("e1");
        // `waiting` names e2, so that step is shown as a question and no watch is sent; the agent
        // goes on only after an answer. Without `waiting`, the same step in the next row becomes a
        // plain `run` line.
        QTest::newRow("waiting for an answer")
            << json(QStringLiteral(R"({"steps": [%1, %2], "last": "e2", "waiting": "e2"})").arg(said, asked).toUtf8())
            << QStringList{"say:a", "ask:npm run build|bash"} << QString();
        QTest::newRow("an answered request stays a plain step")
            << json(QStringLiteral(R"({"steps": [%1, %2], "last": "e2"})").arg(said, asked).toUtf8())
            << QStringList{"say:a", "run:npm run build|Ran"} << QString();
        // e1 is something said, not a tool step, so there is nothing to answer and the name has no
        // effect.
        QTest::newRow("waiting names no tool step")
            << json(QStringLiteral(R"({"steps": [%1], "last": "e1", "waiting": "e1"})").arg(said).toUtf8())
            << QStringList{"say:a"} << QString();
    }

    void reopen()
    {
        QFETCH(QJsonObject, history);
        QFETCH(QStringList, lines);
        QFETCH(QString, after);
        // The watch is scripted for each row, so one that is sent by mistake brings in `say:b` and
        // is counted, and the row fails on its lines as well.
        s.script(QJsonArray{answer(QStringLiteral("build_files"), json(R"({"files": []})")),
                            answer(QStringLiteral("build_history"), history),
                            stream(QStringLiteral("build_watch"),
                                   array(R"([["say", {"id": "e3", "text": "b"}], ["done", {}]])"))});
        BuildSession session(QStringLiteral("p1"), QStringLiteral("Shop"));
        Await::result(session.reopen(), 30s);
        QCOMPARE(Build::lines(session), lines);
        const auto watched = requestsFor(s, QStringLiteral("build_watch"));
        QCOMPARE(watched.size(), after.isEmpty() ? 0 : 1);
        if (!after.isEmpty()) {
            QCOMPARE(watched.at(0).json().value("project").toString(), QStringLiteral("p1"));
            QCOMPARE(watched.at(0).json().value("after").toString(), after);
            QVERIFY(!session.running());
        }
        // Holds for all rows, including the one that waits for an answer: a question on show
        // doesn't count as work in flight.
        QVERIFY(!session.inFlight());
    }

    void loadRepos_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("repos");
        QTest::addColumn<bool>("connected");

        // Entries without a name that is a string are dropped, so four entries give two repos. For
        // `b` the missing text and flag become empty and false, which makes `b||`.
        QTest::newRow("listed") << 200 << json(R"({"connected": true, "repos": [{"name": "a", "about": "A", "private": true},
            {"about": "no name"}, {"name": 3}, {"name": "b"}]})") << QStringList{"a|A|private", "b||"} << true;
        QTest::newRow("not connected") << 200 << json(R"({"repos": []})") << QStringList() << false;
        // A failure gives an empty list but leaves the connection as it was, true from the start.
        // An answer without `connected`, as in the row above, does turn it off.
        QTest::newRow("failure") << 500 << QJsonObject() << QStringList() << true;
    }

    void loadRepos()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, repos);
        QFETCH(bool, connected);
        s.script(Build::answer(QStringLiteral("build_repos"), answer, status));
        BuildSession session;
        Await::result(session.loadRepos());
        // Named: a temporary's contents would be gone before the loop reads them.
        const auto listed = session.repos();
        // The list must exist after a failure too; a session that hasn't asked yet has none.
        QVERIFY(listed);
        QStringList got;
        for (const auto &r : *listed)
            got << r.name + '|' + r.about + '|' + (r.priv ? "private" : "");
        QCOMPARE(got, repos);
        QCOMPARE(session.githubConnected(), connected);
        QCOMPARE(requestsFor(s, QStringLiteral("build_repos")).at(0).method, QStringLiteral("GET"));
    }

    // Comparable fields tell only of a change; lists and maps on every store.
    void notifications()
    {
        BuildSession session;
        QSignalSpy title(&session, &BuildSession::titleChanged);
        QSignalSpy files(&session, &BuildSession::filesChanged);
        QSignalSpy shipping(&session, &BuildSession::shippingChanged);
        session.setTitle(QStringLiteral("a"));
        session.setTitle(QStringLiteral("a"));
        session.setFiles({});
        session.setFiles({});
        session.setShipping(QStringLiteral("db"));
        session.setShipping(QStringLiteral("db"));
        QCOMPARE(title.size(), 1);
        // Two signals for two stores, though both lists were empty and the session started with an
        // empty one. The title and shipping, set twice to the same text, announce only the first.
        QCOMPARE(files.size(), 2);
        QCOMPARE(shipping.size(), 1);
    }
};

// Runs the tests under a QCoreApplication, without a display. The event loop it provides is needed
// for the network and the polling checks. The include below brings in the code moc makes for a
// Q_OBJECT class declared in a .cpp file; without it the test doesn't link.
QTEST_GUILESS_MAIN(TestBuildSession)
#include "tst_buildsession.moc"

// The build event reducer: each event's field changes and steps, in English and Arabic, from a
// fresh session or one that already holds a project, live or replayed from a history.
#include "Await.h"
#include "BuildFixture.h"
#include "Keychain.h"
#include "Settings.h"

#include <QSignalSpy>
#include <QTest>

using namespace Build;

// Most cases are rows of events_data(), which events() feeds to a BuildSession, either event by
// event through take() or as a scripted history through loadHistory(). The outcome is compared as
// step lines plus a few named fields. The other tests cover what a row can't express: model
// signals, open permission requests and the number of file loads. All of them share one StandIn,
// so init() has to reset it between cases.
class TestBuildReducer : public QObject
{
    Q_OBJECT

    StandIn s;

private Q_SLOTS:
    // The expected site notes are built from this siteHost: slug "cafe" gives
    // sites.tamsor.test/s/cafe/.
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("siteHost"), QStringLiteral("sites.tamsor.test"));
    }

    // Runs before each data row as well as each test, so a row starts without the script or the
    // token of the one before.
    void init()
    {
        s.reset();
        Keychain::write(std::nullopt, QStringLiteral("token"));
    }

    void events_data()
    {
        QTest::addColumn<QString>("lang");
        // {"projectId", "slug", "sql" (an earlier schema's), "history" (replayed, not live)}
        QTest::addColumn<QJsonObject>("start");
        // Each event is a [kind, body] pair, the two arguments of take().
        QTest::addColumn<QJsonArray>("events");
        // One line per step as Build::lines writes it: the kind, a colon, the title, then further
        // parts after "|". A middle part that is empty keeps its place when another follows, and a
        // trailing "!" marks an error.
        QTest::addColumn<QStringList>("steps");
        // Fields after the events; a null value means absent.
        QTest::addColumn<QJsonObject>("fields");

        // The project's id goes to projectId and leaves the resume point "after" unset.
        QTest::newRow("project with slug") << "en" << QJsonObject()
            << array(R"([["project", {"id": "p1", "title": "Café", "slug": "cafe"}]])") << QStringList()
            << json(R"({"projectId": "p1", "title": "Café", "slug": "cafe", "after": null})");
        // A title that isn't a string reads as empty, while a missing slug leaves the one the
        // session had.
        QTest::newRow("project without slug") << "en" << json(R"({"slug": "old"})")
            << array(R"([["project", {"id": "p2", "title": 5}]])") << QStringList()
            << json(R"({"projectId": "p2", "title": "", "slug": "old", "after": null})");
        // Kinds the reducer doesn't know, even an empty one, add no step but still move "after",
        // so it ends at the last id, e5.
        QTest::newRow("unknown event with id") << "en" << QJsonObject()
            << array(R"([["later", {"id": "e4"}], ["", {"id": "e5"}]])") << QStringList()
            << json(R"({"after": "e5"})");
        // Only "say" adds a step here, with its markup left as it came.
        QTest::newRow("think, say, idle") << "en" << QJsonObject()
            << array(R"([["think", {}], ["say", {"id": "s1", "text": "Hello **there**"}], ["running", {}]])")
            << QStringList{"say:Hello **there**"} << json(R"({"thinking": true, "after": "s1"})");
        QTest::newRow("write 1 line") << "en" << QJsonObject()
            << array(R"([["tool", {"id": "t1", "tool": "write", "path": "index.html", "lines": 1, "preview": "<h1>"}]])")
            << QStringList{"write:Wrote index.html|1 line|<h1>"} << json(R"({"after": "t1"})");
        // A step whose event has no id leaves "after" as it was, here null.
        QTest::newRow("write 12 lines") << "en" << QJsonObject()
            << array(R"([["tool", {"tool": "write", "path": "a.css", "lines": 12}]])")
            << QStringList{"write:Wrote a.css|12 lines"} << json(R"({"after": null})");
        // 1.0 counts as the whole number 1 and so gets the singular wording.
        QTest::newRow("write 1 line, Arabic") << "ar" << QJsonObject()
            << array(R"([["tool", {"tool": "write", "path": "index.html", "lines": 1.0}]])")
            << QStringList{"write:كتب index.html|سطر واحد"} << QJsonObject();
        QTest::newRow("write 12 lines, Arabic") << "ar" << QJsonObject()
            << array(R"([["tool", {"tool": "write", "path": "a.css", "lines": 12, "preview": "x"}]])")
            << QStringList{"write:كتب a.css|12 سطر|x"} << QJsonObject();
        // The string "3" isn't converted: the step simply shows no line count.
        QTest::newRow("write with lines as text") << "en" << QJsonObject()
            << array(R"([["tool", {"tool": "write", "path": "a", "lines": "3"}]])") << QStringList{"write:Wrote a"}
            << QJsonObject();
        // The empty part after the title is where a write shows its line count. Without a diff the
        // "-" and "+" lines are still there, with nothing after them.
        QTest::newRow("edit diff") << "en" << QJsonObject()
            << array(R"([["tool", {"tool": "edit", "path": "a.js", "diff": {"from": "x = 1", "to": "x = 2"}}],
                         ["tool", {"tool": "edit", "path": "b.js"}]])")
            << QStringList{"edit:Changed a.js||- x = 1\n+ x = 2", "edit:Changed b.js||- \n+ "} << QJsonObject();
        // The result finds its step by "of" and adds its text and error mark there instead of
        // making a new step. "after" moves to the result's own id, x1.
        QTest::newRow("bash then result") << "en" << QJsonObject()
            << array(R"([["tool", {"id": "r1", "tool": "bash", "command": "npm test"}],
                         ["result", {"id": "x1", "of": "r1", "text": "1 failed", "error": true}]])")
            << QStringList{"run:npm test|Ran|1 failed!"} << json(R"({"after": "x1"})");
        QTest::newRow("bash, Arabic") << "ar" << QJsonObject()
            << array(R"([["tool", {"tool": "bash"}]])") << QStringList{"run:|شغّل"} << QJsonObject();
        // On a write the result's text is dropped and only the error mark is kept.
        QTest::newRow("result on a write") << "en" << QJsonObject()
            << array(R"([["tool", {"id": "w1", "tool": "write", "path": "a"}],
                         ["result", {"of": "w1", "text": "ignored", "error": true}]])")
            << QStringList{"write:Wrote a!"} << QJsonObject();
        // A result whose "of" matches no step, or that has none, changes no step.
        QTest::newRow("result on nothing") << "en" << QJsonObject()
            << array(R"([["tool", {"id": "w1", "tool": "write", "path": "a"}], ["result", {"of": "zz", "error": true}],
                         ["result", {"text": "no of", "error": true}]])")
            << QStringList{"write:Wrote a"} << QJsonObject();
        // Tools other than write, edit and bash become a "look". The title is whatever the event
        // offers: a pattern, or a path in preference to the tool's name, with the name as the
        // fallback.
        QTest::newRow("pattern look") << "en" << QJsonObject()
            << array(R"([["tool", {"pattern": "TODO"}], ["tool", {"tool": "grep"}], ["tool", {"tool": "read", "path": "a"}]])")
            << QStringList{"look:Looked at TODO", "look:Looked at grep", "look:Looked at a"} << QJsonObject();
        QTest::newRow("look, Arabic") << "ar" << QJsonObject()
            << array(R"([["tool", {"pattern": "TODO"}]])") << QStringList{"look:اطّلع على TODO"} << QJsonObject();
        QTest::newRow("ask live") << "en" << QJsonObject()
            << array(R"([["tool", {"id": "a1", "tool": "bash", "command": "rm -rf dist", "ask": true}]])")
            << QStringList{"ask:rm -rf dist|bash"} << QJsonObject();
        // The same event as in the live row becomes an ordinary run step, so a replay never offers
        // an old request for an answer. Its id still moves "after".
        QTest::newRow("ask replayed") << "en" << json(R"({"projectId": "p1", "history": true})")
            << array(R"([["me", {"text": "Make it"}], ["tool", {"id": "a1", "tool": "bash", "command": "rm -rf dist", "ask": true}]])")
            << QStringList{"me:Make it", "run:rm -rf dist|Ran"} << json(R"({"after": "a1", "thinking": false})");
        // Live, the user's message adds no step from the event, yet its id still counts for
        // "after".
        QTest::newRow("me outside a replay") << "en" << QJsonObject()
            << array(R"([["me", {"id": "m1", "text": "hi"}]])") << QStringList() << json(R"({"after": "m1"})");
        // The fraction is dropped, as rounding the total of 7.9 would give 8, and an event without
        // points adds nothing.
        QTest::newRow("points 3 + 4") << "en" << QJsonObject()
            << array(R"([["points", {"points": 3}], ["points", {"points": 4.9}], ["points", {}]])") << QStringList()
            << json(R"({"points": 7})");
        // The event names only tables, so the SQL set beforehand must survive it.
        QTest::newRow("schema 1 table keeps the SQL") << "en" << json(R"({"sql": "create table a();"})")
            << array(R"([["schema", {"tables": ["orders"]}]])")
            << QStringList{"db:It needs 1 table in your database|orders"}
            << json(R"({"schema": {"tables": ["orders"], "sql": "create table a();"}})");
        QTest::newRow("schema 3 tables") << "en" << QJsonObject()
            << array(R"([["schema", {"tables": ["a", "b", "c"]}]])")
            << QStringList{"db:It needs 3 tables in your database|a · b · c"}
            << json(R"({"schema": {"tables": ["a", "b", "c"], "sql": ""}})");
        // "tables" given as a string counts as an empty list. The step is still added, with 0 in
        // its title and no second part.
        QTest::newRow("schema without tables, Arabic") << "ar" << QJsonObject()
            << array(R"([["schema", {"tables": "a"}]])") << QStringList{"db:يحتاج 0 جداول في قاعدة بياناتك"}
            << json(R"({"schema": {"tables": [], "sql": ""}})");
        // siteVersion counts the site events seen, so it is 1 although the event says version 2,
        // which appears only in the note. The event's id s9 doesn't move "after".
        QTest::newRow("site with slug and version") << "en" << QJsonObject()
            << array(R"([["site", {"id": "s9", "slug": "cafe", "version": 2}]])")
            << QStringList{"note:Published on Tamsor hosting|sites.tamsor.test/s/cafe/ · v2"}
            << json(R"({"slug": "cafe", "siteVersion": 1, "after": null})");
        // The address falls back to the session's slug, and a version given as text is left out.
        // Two events make two steps and a count of 2.
        QTest::newRow("site without slug or version") << "ar" << json(R"({"slug": "old"})")
            << array(R"([["site", {}], ["site", {"version": "3"}]])")
            << QStringList{"note:نُشر على استضافة تامسور|sites.tamsor.test/s/old/",
                           "note:نُشر على استضافة تامسور|sites.tamsor.test/s/old/"}
            << json(R"({"slug": "old", "siteVersion": 2})");
        QTest::newRow("error with and without text") << "en" << QJsonObject()
            << array(R"([["error", {"error": "Quota"}]])") << QStringList() << json(R"({"error": "Quota"})");
        // Only the end state is compared: after an event with no usable text the error is absent,
        // not an empty string.
        QTest::newRow("error without text clears") << "en" << QJsonObject()
            << array(R"([["error", {"text": "Boom"}], ["error", {"text": 4}]])") << QStringList() << json(R"({"error": null})");
        QTest::newRow("budget") << "en" << QJsonObject() << array(R"([["budget", {}]])") << QStringList()
            << json(R"({"budgetHit": true})");
        // The event's own "after" replaces e1 as the point to reconnect from.
        QTest::newRow("more") << "en" << QJsonObject()
            << array(R"([["say", {"id": "e1", "text": "a"}], ["more", {"after": "e9"}]])") << QStringList{"say:a"}
            << json(R"({"reconnect": true, "after": "e9"})");
        // An "after" that isn't a string is ignored, and the last id seen, e1, stays.
        QTest::newRow("more without after") << "en" << QJsonObject()
            << array(R"([["say", {"id": "e1", "text": "a"}], ["more", {"after": 7}]])") << QStringList{"say:a"}
            << json(R"({"reconnect": true, "after": "e1"})");
    }

    void events()
    {
        QFETCH(QString, lang);
        QFETCH(QJsonObject, start);
        QFETCH(QJsonArray, events);
        QFETCH(QStringList, steps);
        QFETCH(QJsonObject, fields);
        Settings::set(QStringLiteral("lang"), lang);
        // A "site" event makes the session load its files, so that request needs an answer in
        // every row.
        s.script(answer(QStringLiteral("build_files"), {}));

        // A key missing from "start" gives no value, which is how a fresh session begins.
        BuildSession session(Json::optStr(start, QLatin1StringView("projectId")), QString(),
                             Json::optStr(start, QLatin1StringView("slug")));
        // The tables are left empty, so any found afterwards came from the event.
        if (const auto sql = Json::optStr(start, QLatin1StringView("sql")))
            session.setSchema(BuildSchema{{}, *sql});
        if (Json::boolean(start, QLatin1StringView("history"))) {
            // History items carry their kind inside the body: ["me", {"text": "Make it"}] becomes
            // {"text": "Make it", "kind": "me"}.
            QJsonArray items;
            for (const auto &e : events) {
                auto item = e.toArray().at(1).toObject();
                item.insert(QStringLiteral("kind"), e.toArray().at(0).toString());
                items << item;
            }
            s.script(answer(QStringLiteral("build_history"), {{QStringLiteral("steps"), items}}));
            Await::result(session.loadHistory());
        } else {
            for (const auto &e : events)
                session.take(e.toArray().at(0).toString(), e.toArray().at(1).toObject());
        }
        QCOMPARE(Build::lines(session), steps);

        // An absent value becomes JSON null, which keeps it apart from an empty string.
        const auto optional = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(); };
        // Only the fields a row names are compared; a row with an empty object checks its steps
        // alone.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const auto key = it.key();
            QJsonValue actual;
            if (key == QLatin1String("projectId")) actual = optional(session.projectId());
            else if (key == QLatin1String("title")) actual = session.title();
            else if (key == QLatin1String("slug")) actual = optional(session.slug());
            else if (key == QLatin1String("after")) actual = optional(session.after());
            else if (key == QLatin1String("error")) actual = optional(session.error());
            else if (key == QLatin1String("points")) actual = session.points();
            else if (key == QLatin1String("siteVersion")) actual = session.siteVersion();
            else if (key == QLatin1String("thinking")) actual = session.thinking();
            else if (key == QLatin1String("reconnect")) actual = session.reconnect();
            else if (key == QLatin1String("budgetHit")) actual = session.budgetHit();
            else if (key == QLatin1String("schema"))
                actual = session.schema() ? QJsonValue(QJsonObject{{"tables", QJsonArray::fromStringList(session.schema()->tables)},
                                                                   {"sql", session.schema()->sql}})
                                          : QJsonValue();
            else
                QFAIL(qPrintable("unknown field " + key));
            // The value is wrapped in an array for the message because a QJsonDocument holds only
            // an array or an object.
            QVERIFY2(actual == it.value(), qPrintable(key + ": " + QString::fromUtf8(QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact))));
        }
        // Step ids: the event's when given, else fresh ones; none repeats.
        QSet<QString> ids;
        for (const auto &st : session.steps()->all())
            ids.insert(st.id);
        // The set drops duplicates, so a repeated id would make it smaller than the model.
        QCOMPARE(ids.size(), session.steps()->size());
    }

    // A replay is one insertion into the model, and every replayed row is quiet; the user's
    // own message is quiet too, the agent's live steps are not.
    void replayIsOneInsertion()
    {
        s.script(answer(QStringLiteral("build_history"), json(R"({"steps": [{"kind": "me", "text": "a"},
            {"kind": "say", "id": "e1", "text": "b"}, {"kind": "tool", "id": "e2", "tool": "write", "path": "x"},
            {"kind": "result", "of": "e2", "error": true}], "last": "e7"})")));
        // The session has a slug, so the replay ends with a "published" step of its own.
        BuildSession session(QStringLiteral("p1"), QStringLiteral("T"), QStringLiteral("cafe"));
        int inserts = 0;
        // rowsInserted is emitted once per insertion, however many rows it covers.
        connect(session.steps(), &QAbstractItemModel::rowsInserted, this, [&] { ++inserts; });
        Await::result(session.loadHistory());
        QCOMPARE(inserts, 1);
        // The four items give three steps, as the result folds into the write; the published note
        // is the fourth.
        QCOMPARE(session.steps()->count(), 4);
        QCOMPARE(session.steps()->at(3).id, QStringLiteral("published"));
        // The resume point is the reply's "last", not e2, the last id among the items.
        QCOMPARE(session.after(), QStringLiteral("e7"));
        for (const auto &st : session.steps()->all())
            QVERIFY(st.quiet);
        QVERIFY(session.steps()->at(2).error);
        session.take(QStringLiteral("say"), json(R"({"text": "live"})"));
        QVERIFY(!session.steps()->at(4).quiet);
        QCOMPARE(inserts, 2);
    }

    // An open permission request is known to the model (the screen's status line reads it)
    // until it is answered; a replayed one never opens.
    void askingFollowsTheAnswer()
    {
        // The watch stream ends at once with "done", so that awaiting confirm() doesn't hang on an
        // open stream.
        s.script(QJsonArray{answer(QStringLiteral("build_confirm"), {}),
                            QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "build_watch"}}},
                                        {"events", QJsonArray{StandIn::event("done", {})}}}});
        BuildSession session(QStringLiteral("p1"));
        QSignalSpy asking(session.steps(), &BuildSteps::askingChanged);
        session.take(QStringLiteral("tool"), json(R"({"id": "a1", "tool": "bash", "ask": true})"));
        session.take(QStringLiteral("tool"), json(R"({"id": "a2", "tool": "bash", "ask": true})"));
        QVERIFY(session.steps()->asking());
        // The signal tells of a change between none and some open, so the second request adds no
        // emission.
        QCOMPARE(asking.size(), 1);
        Await::result(session.confirm(QStringLiteral("a1"), true));
        // a2 is still open, so answering a1 alone must not clear the state.
        QVERIFY(session.steps()->asking());
        // A refusal closes a request just as a permission does.
        Await::result(session.confirm(QStringLiteral("a2"), false));
        QVERIFY(!session.steps()->asking());
        QCOMPARE(asking.size(), 2);
    }

    // A "site" reloads the files; several in a row while one load is out cost two loads.
    void siteReloadsAreCoalesced()
    {
        // The delay keeps the first load out while the loop below delivers all five events.
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "build_files"}}}, {"delay", 0.3},
                             {"json", json(R"({"files": [{"path": "index.html", "body": "<h1>"}]})")}});
        BuildSession session(QStringLiteral("p1"));
        for (int i = 0; i < 5; ++i)
            session.take(QStringLiteral("site"), json(R"({"slug": "cafe"})"));
        // The first event starts a load, and the four that arrive meanwhile share one more.
        QTRY_COMPARE(requestsFor(s, QStringLiteral("build_files")).size(), 2);
        QTRY_COMPARE(session.files().size(), 1);
        // Longer than the 0.3 second delay, so a third load would have shown itself by now.
        QTest::qWait(500);
        QCOMPARE(requestsFor(s, QStringLiteral("build_files")).size(), 2);
        // Merging the loads doesn't merge the count: each event still raises siteVersion.
        QCOMPARE(session.siteVersion(), 5);
    }
};

QTEST_GUILESS_MAIN(TestBuildReducer)
#include "tst_buildreducer.moc"

// The stand-in service is what every network test stands on: check that its scripting does
// what the tests rely on.
#include "Json.h"
#include "StandIn.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <functional>

class TestStandIn : public QObject
{
    Q_OBJECT

    struct Read
    {
        // Times count from just after the request was sent. A piece is whatever one readyRead had
        // to offer, so an event may be split over two pieces or share one.
        QList<QPair<qint64, QByteArray>> pieces; // arrival time (ms) and bytes
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        // Stays 0 when no HTTP status line came back, as with a refused connection.
        int status = 0;
        QByteArray all() const
        {
            QByteArray out;
            for (const auto &p : pieces)
                out += p.second;
            return out;
        }
    };

    // onRead: told everything read so far, after each piece.
    Read fetch(const QUrl &url, const QByteArray &verb = "GET", const QByteArray &body = {},
               const QByteArray &token = "t0k3n", const std::function<void(const QByteArray &)> &onRead = {})
    {
        // A fresh manager per call, so no connection, cookie or cache carries over from one
        // request to the next.
        QNetworkAccessManager nam;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token);
        auto *reply = nam.sendCustomRequest(request, verb, body);
        Read read;
        QElapsedTimer clock;
        clock.start();
        // The handler captures locals by reference, which holds because it runs inside loop.exec()
        // below, while they are alive. onRead gets the joined bytes, not the newest piece, so a
        // marker split across two pieces is still found.
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [&] {
                             read.pieces.append({clock.elapsed(), reply->readAll()});
                             if (onRead)
                                 onRead(read.all());
                         });
        QEventLoop loop;
        // finished also follows an error reply or a broken connection, so those end the wait too.
        // fetch sets no time limit of its own.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Bytes that no readyRead handler took are kept as a last piece; onRead is not told about
        // them.
        if (const auto rest = reply->readAll(); !rest.isEmpty())
            read.pieces.append({clock.elapsed(), rest});
        // Error and status are separate answers: a 403 sets both, while a stream cut midway can
        // carry a good status and still have an error.
        read.error = reply->error();
        read.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return read;
    }


    // The demo started as scripts/run.sh starts it, keeping its memory in a file; the port, or 0
    // when it did not come up.
    struct KeptDemo
    {
        QProcess process;
        quint16 port = 0;
        // What code() has read so far. Lines the constructor reads while waiting for the port are
        // not added here.
        QString output;
        explicit KeptDemo(const QString &file)
        {
            // Port 0 lets the system pick a free port, so several demos can run at once; the
            // script reports its choice on the LISTENING line.
            process.start(QStringLiteral(TAMSOR_PYTHON), {QStringLiteral(TAMSOR_STANDIN_SCRIPT), QStringLiteral("--demo"),
                                                      QStringLiteral("--keep"), file, QStringLiteral("--port"),
                                                      QStringLiteral("0")});
            // One limit for the whole start: each wait below gets what remains of the 60 seconds,
            // not a fresh 60.
            QDeadlineTimer deadline(60000);
            // waitForReadyRead also returns false when the process exits, so a failed start leaves
            // the loop early with port still 0.
            while (port == 0 && !deadline.hasExpired() && process.waitForReadyRead(int(deadline.remainingTime()))) {
                // Whole lines only: half a line such as "LISTENING 40" of "LISTENING 40123" would
                // otherwise be taken for port 40.
                while (process.canReadLine()) {
                    const auto line = QString::fromUtf8(process.readLine()).trimmed();
                    // The prefix is 10 characters long, so mid(10) of "LISTENING 40123" is
                    // "40123". Text that is not a number gives 0, and the wait goes on.
                    if (line.startsWith(QLatin1String("LISTENING ")))
                        port = quint16(line.mid(10).toUInt());
                }
            }
        }
        // Asks the demo to stop and gives it up to 3 seconds; if it is still running then,
        // QProcess kills it when the member is destroyed. Ending a KeptDemo's scope is how a test
        // stops one run before starting the next.
        ~KeptDemo()
        {
            process.terminate();
            process.waitForFinished(3000);
        }
        // Takes the path without a leading slash. It is filled in last, so a "%1" inside it is not
        // mistaken for a placeholder.
        QUrl api(const QString &path) const
        {
            return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path));
        }
        // Call it after the "start" request, which makes the demo print the code. It finds the
        // earliest code in output, so a second sign-in on the same object would get the first code
        // again. Empty if none appears in time.
        QString code()
        {
            // Bounded generously: a loaded machine can be slow to print it.
            static const QRegularExpression printed(QStringLiteral("Sign-in code for \\S+: (\\d{6})"));
            QDeadlineTimer deadline(60000);
            QRegularExpressionMatch match;
            // The match is tried before the deadline is looked at, so a code that came with the
            // last read still counts.
            while (!(match = printed.match(output)).hasMatch() && !deadline.hasExpired()) {
                process.waitForReadyRead(100);
                output += QString::fromUtf8(process.readAll());
            }
            return match.captured(1);
        }
    };

private Q_SLOTS:
    void answersScriptedJsonAndRecordsRequests()
    {
        StandIn s;
        QVERIFY(s.running());
        s.script(StandIn::answer(QStringLiteral("me"), 403, {{QStringLiteral("error"), QStringLiteral("no")}}));
        const auto read = fetch(s.base().resolved(QUrl(QStringLiteral("api/ai?action=me"))), "POST", R"({"a":1})");
        QCOMPARE(read.status, 403);
        QCOMPARE(Json::parseObject(read.all()).value(QStringLiteral("error")).toString(), QStringLiteral("no"));

        const auto requests = s.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QStringLiteral("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("api/ai?action=me"));
        // Sent as "Authorization" but looked up in lower case: the record keeps header names that
        // way. The value is fetch's default token.
        QCOMPARE(requests[0].headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer t0k3n"));
        QCOMPARE(requests[0].json().value(QStringLiteral("a")).toInt(), 1);
    }

    void rulesMatchInOrderAndRunOut()
    {
        StandIn s;
        auto once = StandIn::answer(QStringLiteral("me"), 500, {});
        // Makes the rule good for one request. The first fetch uses it up and gets 500; the next
        // two fall through to the second rule, which has no limit, and get 200.
        once.insert(QStringLiteral("times"), 1);
        s.script(QJsonArray{once, StandIn::answer(QStringLiteral("me"), 200, {})});
        const auto url = s.base().resolved(QUrl(QStringLiteral("api/ai?action=me")));
        QCOMPARE(fetch(url).status, 500);
        QCOMPARE(fetch(url).status, 200);
        QCOMPARE(fetch(url).status, 200);
        // No rule names this action, so the service answers 404 instead of borrowing a rule meant
        // for "me".
        QCOMPARE(fetch(s.base().resolved(QUrl(QStringLiteral("api/ai?action=other")))).status, 404);
    }

    void streamArrivesInPiecesAndEndsCleanly()
    {
        StandIn s;
        // The path has no query, yet the rule serves "api/ai?action=run".
        QJsonObject rule{{QStringLiteral("path"), QStringLiteral("api/ai")},
                         {QStringLiteral("events"),
                          QJsonArray{StandIn::event(QStringLiteral("route"), {{QStringLiteral("n"), 1}}),
                                     StandIn::event(QStringLiteral("text"), {{QStringLiteral("t"), QStringLiteral("a")}}, 0.3),
                                     StandIn::event(QStringLiteral("done"), {}, 0.3)}}};
        s.script(rule);
        const auto read = fetch(s.base().resolved(QUrl(QStringLiteral("api/ai?action=run"))), "POST", "{}");
        QCOMPARE(read.error, QNetworkReply::NoError);
        QVERIFY2(read.pieces.size() >= 3, "each event should arrive as it is written");
        // Two pauses of 0.3 s put about 600 ms between the first event and the last; asking for
        // 500 leaves room for a first piece that is read late.
        QVERIFY(read.pieces.last().first - read.pieces.first().first >= 500);
        const auto text = QString::fromUtf8(read.all());
        // Compares the exact bytes on the wire, including the space after the colon in the JSON.
        QVERIFY(text.contains(QLatin1String("event: route\ndata: {\"n\": 1}\n")));
        QVERIFY(text.contains(QLatin1String("event: done\n")));
    }

    void cutStreamIsAnErrorNotACleanEnd()
    {
        StandIn s;
        QJsonObject rule{{QStringLiteral("path"), QStringLiteral("api/ai")},
                         {QStringLiteral("cut_after"), 1},
                         {QStringLiteral("cut_when_told"), true},
                         {QStringLiteral("events"),
                          QJsonArray{StandIn::event(QStringLiteral("route"), {}),
                                     StandIn::event(QStringLiteral("done"), {}, 0.1)}}};
        s.script(rule);
        // The cut once the first event has been read: the client meets it on its own.
        bool told = false;
        // Owns the timer call below. It is declared after s and so destroyed before it, which
        // means a call still pending can't reach a StandIn that is gone.
        QObject context;
        const auto read = fetch(s.base().resolved(QUrl(QStringLiteral("api/ai?action=run"))), "POST", "{}", "t0k3n",
                                [&](const QByteArray &all) {
                                    // onRead gets everything read so far, so the marker is found
                                    // again on each later piece; told keeps the cut to one.
                                    if (!told && all.contains("event: route")) {
                                        told = true;
                                        // A zero timer lets the readyRead handler return first;
                                        // the cut then happens on a later pass of the loop that
                                        // fetch is running.
                                        QTimer::singleShot(0, &context, [&] { s.cut(); });
                                    }
                                });
        QVERIFY(read.error != QNetworkReply::NoError);
        QVERIFY(read.all().contains("event: route"));
        QVERIFY(!read.all().contains("event: done"));
    }

    // A held answer waits for its gate: opened by another rule's answer, or by the test.
    void heldAnswersWaitForTheirGate()
    {
        StandIn s;
        auto first = StandIn::answer(QStringLiteral("a"), 200, {});
        first.insert(QStringLiteral("hold"), QStringLiteral("after-b"));
        auto second = StandIn::answer(QStringLiteral("b"), 200, {});
        second.insert(QStringLiteral("opens"), QStringLiteral("after-b"));
        auto third = StandIn::answer(QStringLiteral("c"), 200, {});
        third.insert(QStringLiteral("hold"), QStringLiteral("told"));
        s.script(QJsonArray{first, second, third});
        // Requests a and c have to be pending together, so they are sent directly: fetch would
        // block on the first one.
        QNetworkAccessManager nam;
        const auto url = [&](const QString &action) { return s.base().resolved(QUrl(QStringLiteral("api/ai?action=") + action)); };
        auto *a = nam.get(QNetworkRequest(url(QStringLiteral("a"))));
        auto *c = nam.get(QNetworkRequest(url(QStringLiteral("c"))));
        // Both must have reached the service before b is sent, or a could arrive at a gate already
        // open and prove nothing. The retries also run the event loop that gets the requests sent.
        QTRY_COMPARE(s.requests().size(), 2);
        QCOMPARE(fetch(url(QStringLiteral("b"))).status, 200);
        QTRY_VERIFY(a->isFinished());
        // Opened only after a has finished, which is what makes c's answer time the latest of the
        // three.
        QVERIFY(s.open(QStringLiteral("told")));
        QVERIFY(s.waitUntilAnswered(QStringLiteral("api/ai?action=c")));
        QTRY_VERIFY(c->isFinished());
        QHash<QString, double> answered;
        // Keyed by the text after "=", so "api/ai?action=a" becomes "a".
        for (const auto &r : s.requests())
            answered.insert(r.path.section(QLatin1Char('='), 1), r.answered);
        // A missing key reads as 0, so b > 0 also shows that its time was recorded; the expected
        // order is b, a, c.
        QVERIFY(answered.value("b") > 0 && answered.value("a") > answered.value("b"));
        QVERIFY(answered.value("c") > answered.value("a"));
    }

    void demoSignsInWithPrintedCodeAndStreamsAPage()
    {
        StandIn s(true);
        const auto api = [&](const QString &path) { return s.base().resolved(QUrl(path)); };
        // fetch's default token means nothing to the demo, hence 401 before signing in.
        QCOMPARE(fetch(api(QStringLiteral("api/ai?action=me"))).status, 401);
        QCOMPARE(fetch(api(QStringLiteral("api/account?action=start")), "POST", R"({"email":"a@b.co"})").status, 200);
        const auto out = s.output();
        const auto code = out.section(QLatin1String("a@b.co: "), 1).left(6);
        QCOMPARE(code.size(), 6);
        const auto verify = fetch(api(QStringLiteral("api/account?action=verify")), "POST",
                                  QStringLiteral(R"({"email":"a@b.co","code":"%1"})").arg(code).toUtf8());
        QCOMPARE(verify.status, 200);
        const auto token = Json::str(Json::parseObject(verify.all()), QLatin1StringView("token"));
        QVERIFY(!token.isEmpty());

        // A page: blocks of several kinds, then suggestions and the end.
        const auto page = fetch(api(QStringLiteral("api/ai?action=make")), "POST",
                                R"({"studio":"budget","text":"Plan my week","lang":"en","job":"5b0c2f8e-8d43-4f7a-9a51-2f7e6f3b9c10"})",
                                token.toUtf8());
        QCOMPARE(page.status, 200);
        const auto stream = page.all();
        // The quotes around the type matter: without them "checklist" would also satisfy the
        // search for "list".
        for (const char *type : {"heading", "text", "list", "table", "chart", "checklist", "quote", "code"})
            QVERIFY2(stream.contains(QByteArray("\"type\": \"") + type + '"'), type);
        QVERIFY(stream.contains("event: head"));
        QVERIFY(stream.contains("event: next"));
        QVERIFY(stream.contains("event: done"));
    }

    // The demo's personal context: read empty at first, replaced whole by a valid write, and
    // left as it was by a malformed one.
    void demoKeepsThePersonalContext_data()
    {
        QTest::addColumn<QByteArray>("write");
        QTest::addColumn<int>("status");
        // Differs from the starting context in all three fields, so a field the write failed to
        // replace would show.
        const QByteArray valid = "{\"facts\":[\"Likes tea\"],\"sources\":{\"a\":true},\"mask\":false}";
        QTest::newRow("valid") << valid << 200;
        // Each bad row spoils a single field, so a failure points to the check that let it
        // through.
        QTest::newRow("facts not a list") << QByteArray("{\"facts\":\"Likes tea\"}") << 400;
        QTest::newRow("a fact not a text") << QByteArray("{\"facts\":[1]}") << 400;
        QTest::newRow("a source not a Boolean") << QByteArray("{\"facts\":[],\"sources\":{\"a\":1}}") << 400;
        QTest::newRow("mask not a Boolean") << QByteArray("{\"facts\":[],\"mask\":\"no\"}") << 400;
    }
    void demoKeepsThePersonalContext()
    {
        QFETCH(QByteArray, write);
        QFETCH(int, status);
        // Each data row gets a new demo, so the context is empty again whatever the row before
        // wrote.
        StandIn s(true);
        const auto api = [&](const QString &path) { return s.base().resolved(QUrl(path)); };
        QCOMPARE(fetch(api(QStringLiteral("api/account?action=start")), "POST", "{\"email\":\"a@b.co\"}").status, 200);
        const auto code = s.output().section(QLatin1String("a@b.co: "), 1).left(6);
        const auto verify = fetch(api(QStringLiteral("api/account?action=verify")), "POST",
                                  QStringLiteral("{\"email\":\"a@b.co\",\"code\":\"%1\"}").arg(code).toUtf8());
        const auto token = Json::str(Json::parseObject(verify.all()), QLatin1StringView("token")).toUtf8();
        QVERIFY(!token.isEmpty());
        const auto context = api(QStringLiteral("api/ai?action=context"));
        const auto empty = Json::parseObject(
            "{\"facts\":[],\"sources\":{},\"mask\":true}");
        // Compared as parsed objects, so key order and spacing in the reply don't matter.
        QCOMPARE(Json::parseObject(fetch(context, "GET", {}, token).all()), empty);
        QCOMPARE(fetch(context, "POST", write, token).status, status);
        QCOMPARE(Json::parseObject(fetch(context, "GET", {}, token).all()),
                 status == 200 ? Json::parseObject(write) : empty);
    }

    // With --keep, a session and a job's event log outlive the demo: the next run still knows
    // the token and answers the job's log, and the file is the user's alone.
    void demoKeepsSessionsAcrossRuns()
    {
        QTemporaryDir dir;
        // The "cache" folder does not exist yet; the demo has to create it along with the file.
        const auto file = dir.filePath(QStringLiteral("cache/demo.json"));
        const auto job = QStringLiteral("5b0c2f8e-8d43-4f7a-9a51-2f7e6f3b9c10");
        QByteArray token;
        {
            // The inner scope stops the first run before the file is examined and the second run
            // reads it.
            KeptDemo first(file);
            QVERIFY(first.port);
            QCOMPARE(fetch(first.api(QStringLiteral("api/account?action=start")), "POST", R"({"email":"a@b.co"})").status, 200);
            const auto verify = fetch(first.api(QStringLiteral("api/account?action=verify")), "POST",
                                      QStringLiteral(R"({"email":"a@b.co","code":"%1"})").arg(first.code()).toUtf8());
            QCOMPARE(verify.status, 200);
            token = Json::str(Json::parseObject(verify.all()), QLatin1StringView("token")).toUtf8();
            const auto run = fetch(first.api(QStringLiteral("api/ai?action=run")), "POST",
                                   QStringLiteral(R"({"brief":"Hello","lang":"en","job":"%1"})").arg(job).toUtf8(), token);
            QVERIFY(run.all().contains("event: done"));
        }
        // On Unix, Qt reports the current user's rights as well as the owner's, so mode 0600 shows
        // up as these four flags.
        QCOMPARE(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        KeptDemo second(file);
        QVERIFY(second.port);
        QCOMPARE(fetch(second.api(QStringLiteral("api/ai?action=me")), "GET", {}, token).status, 200);
        // Guards against a demo that accepts any token once it has a kept file.
        QCOMPARE(fetch(second.api(QStringLiteral("api/ai?action=me")), "GET", {}, "another").status, 401);
        const auto log = Json::parseObject(
            fetch(second.api(QStringLiteral("api/ai?action=job_events&id=%1&after=0").arg(job)), "GET", {}, token).all());
        QVERIFY(log.value(QStringLiteral("done")).toBool());
        const auto events = log.value(QStringLiteral("events")).toArray();
        QVERIFY(!events.isEmpty());
        QCOMPARE(events.last().toObject().value(QStringLiteral("event")).toString(), QStringLiteral("done"));

        // Signing out is kept too.
        QCOMPARE(fetch(second.api(QStringLiteral("api/account?action=logout")), "POST", "{}", token).status, 200);
        // The second demo is still running here, so the sign-out must already be in the file, not
        // saved on exit.
        KeptDemo third(file);
        QVERIFY(third.port);
        QCOMPARE(fetch(third.api(QStringLiteral("api/ai?action=me")), "GET", {}, token).status, 401);
    }

    // What the next run makes of the kept file: a broken one is an empty memory, a bad record
    // costs only itself, and a job that was running when the demo stopped goes on.
    void demoKeptFile_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<int>("me"); // status of "me" with the token "tok"
        QTest::addColumn<QString>("last"); // last event of job "j", empty for an unknown job
        QTest::newRow("not JSON") << QByteArray("{\"tokens\": {\"tok\"") << 401 << QString();
        QTest::newRow("bad records skipped")
            << QByteArray(R"({"tokens": {"tok": "a@b.co", "odd": 5}, "jobs": {"j": {"events": [7, {"event": "done", "data": {}}], "done": true}, "k": 3}})")
            << 200 << QStringLiteral("done");
        // One event is logged and two are still in "plan", so "done" can be reached only if the
        // new run plays the rest.
        QTest::newRow("running job goes on")
            << QByteArray(R"({"tokens": {"tok": "a@b.co"}, "jobs": {"j": {"events": [{"event": "route", "data": {}}], "done": false,
                          "plan": [{"event": "text", "data": {"text": "Hi"}, "pause": 0.05}, {"event": "done", "data": {}}]}}})")
            << 200 << QStringLiteral("done");
    }
    void demoKeptFile()
    {
        QFETCH(QByteArray, kept);
        QFETCH(int, me);
        QFETCH(QString, last);
        QTemporaryDir dir;
        const auto file = dir.filePath(QStringLiteral("demo.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kept);
        // Closing flushes the text to disk before the demo starts and reads it.
        f.close();
        KeptDemo demo(file);
        QVERIFY(demo.port);
        QCOMPARE(fetch(demo.api(QStringLiteral("api/ai?action=me")), "GET", {}, "tok").status, me);
        // Without a session there is no job log to ask for, so "last" goes unused in that row.
        if (me != 200)
            return;
        const auto events = demo.api(QStringLiteral("api/ai?action=job_events&id=j&after=0"));
        QJsonObject log;
        // Up to 50 tries, 50 ms apart, give a resumed job at least 2.5 s to finish; a job already
        // done leaves on the first try. The check after the loop catches one that never ends.
        for (int i = 0; i < 50; ++i) {
            log = Json::parseObject(fetch(events, "GET", {}, "tok").all());
            if (log.value(QStringLiteral("done")).toBool())
                break;
            QTest::qWait(50);
        }
        QVERIFY(log.value(QStringLiteral("done")).toBool());
        QCOMPARE(log.value(QStringLiteral("events")).toArray().last().toObject().value(QStringLiteral("event")).toString(), last);
    }
};

// Runs on a core application without a GUI, which needs no display and still provides the event
// loop that the network calls depend on.
QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"

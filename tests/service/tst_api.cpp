// The service client against the stand-in service over real HTTP: how requests are built and
// signed, how answers and failures are read, the typed actions, and the event-stream reader.
#include "API.h"
#include "EventLines.h"
#include "Await.h"
#include "ExtraTime.h"
#include "Json.h"
#include "Keychain.h"
#include "Lang.h"
#include "Settings.h"
#include "SignOn.h"
#include "StandIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The Keychain key these tests use: they write a token under it before a request and read it
// afterwards to see whether the client kept or removed it. Writing std::nullopt under it leaves no
// token, and the next request goes out unsigned.
const QString kToken = QStringLiteral("token");

// Goes into a rule's "query" entry. Most rules here share the path "api/ai", so the action is what
// tells them apart.
QJsonObject q(const QString &action)
{
    return {{QStringLiteral("action"), action}};
}

// A scripted plain answer with a raw body.
QJsonObject rawAnswer(const QString &action, int status, const QString &body, const QString &path = QStringLiteral("api/ai"))
{
    // The body goes in as text rather than as a JSON object, so a rule can also answer with
    // nothing, with HTML or with an array. StandIn::answer is used where the body is a well-formed
    // object.
    return {{QStringLiteral("path"), path},
            {QStringLiteral("query"), q(action)},
            {QStringLiteral("status"), status},
            {QStringLiteral("body"), body}};
}

// Settings such as "status", "delay", "times", "hang" and "cut_after" pass through in extra. The
// three inserts come afterwards, so a "path", "query" or "events" entry in extra would be
// overwritten.
QJsonObject streamRule(const QString &action, const QJsonArray &events, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("path"), QStringLiteral("api/ai"));
    extra.insert(QStringLiteral("query"), q(action));
    extra.insert(QStringLiteral("events"), events);
    return extra;
}

// One step of a scripted stream that is raw text instead of a whole event. It lets a test end a
// write in the middle of a line, or leave a line unfinished before the connection is cut.
QJsonObject bytes(const QString &text, double pause = 0)
{
    return {{QStringLiteral("bytes"), text}, {QStringLiteral("pause"), pause}};
}

// The two-element form in which Collected stores an event. Expected lists are built with the same
// function, so a whole stream can be compared with one QCOMPARE, order included.
QJsonArray pair(const QString &name, const QJsonObject &data)
{
    return QJsonArray{name, data};
}

// The query value of a recorded path, fully decoded.
QString queryValue(const QString &path, const QString &key)
{
    // FullyDecoded undoes the percent encoding: "api/ai?action=job&id=a%26x%3D1%2B2%23f" gives
    // "a&x=1+2#f" for "id". Without a "?" the index is -1, and mid(0) then reads the whole path as
    // the query.
    const auto at = path.indexOf(QLatin1Char('?'));
    return QUrlQuery(path.mid(at + 1)).queryItemValue(key, QUrl::FullyDecoded);
}

// Whether every network thread of the process (Qt names them "QNetworkAccessManager thread",
// cut to 15 bytes) is asleep, waiting for the network: whatever had reached its sockets has
// been read and handed on to the threads its replies belong to.
bool networkThreadsAsleep()
{
    // Linux lists one folder per thread of the process here. The list is a snapshot: a thread may
    // end while the loop runs, which is why a file that won't open is skipped and not treated as
    // an error.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const auto &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("QNetworkAccessM"))
            continue;
        // The thread's state is the field after the name in this file, as in "4242
        // (QNetworkAccessM) S 1 ...".
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // If the thread ends between open() and readAll(), the line is empty, the state comes out
        // empty too, and the function answers false. The caller then asks again, which errs on the
        // side of waiting.
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself hold spaces or parentheses, so the search runs from
        // the last ")". Adding 2 steps over it and the following space to the single state letter.
        const auto state = line.mid(line.lastIndexOf(')') + 2, 1);
        // "S" is the kernel's letter for an interruptible sleep. A running thread ("R") may still
        // be reading from its socket, so one such thread is enough to answer false.
        if (state != "S")
            return false;
    }
    // Also reached when no thread has the expected name, so the answer means something only after
    // a request has started the network thread.
    return true;
}

} // namespace

// The service tests script rules on s, drive api() through Await, then look at what the client
// returned and at what s.requests() recorded. The client, the settings and the keychain are shared
// by the whole process, so init() puts them back before each test and each data row. A new test
// that changes other shared state has to restore it itself.
class TestApi : public QObject
{
    Q_OBJECT

    StandIn s;
    // Raised by the handler that initTestCase() installs and zeroed by init(). It tells whether a
    // 401 was taken as a refusal of the token, and whether that was reported once or repeatedly.
    int refusals = 0;

    // Asks for the shared client at every use. Tests reopen the client at other addresses, so a
    // reference kept from before reopenAt() should not be carried past it.
    API &api() { return API::shared(); }

    // Collects the events a stream hands on, as [name, data] pairs.
    struct Collected
    {
        // Filled through handler(), which captures this. A Collected must therefore stay in place,
        // neither moved nor destroyed, until the stream it listens to has ended.
        QJsonArray events;
        API::EventHandler handler()
        {
            return [this](const QString &name, const QJsonObject &data) { events.append(pair(name, data)); };
        }
    };

    // Both steps are needed, in this order: the client reads "apiBase" once, so a changed setting
    // has no effect until the client is reopened.
    void reopenAt(const QString &base)
    {
        Settings::set(QStringLiteral("apiBase"), base);
        API::reopenForTesting();
    }

private Q_SLOTS:
    // Runs once, before the first init(). The handler stays installed for all tests and captures
    // the test object, which lives as long as they run.
    void initTestCase()
    {
        QVERIFY(s.running());
        SignOn::setRefusedHandler([this] { ++refusals; });
    }

    // Runs before every test and every data row. Earlier ones may leave the client pointed at a
    // closed port or a local folder, with shortened time limits, a stored token or Arabic as the
    // language. Any of these would change the requests or messages the next test compares.
    void init()
    {
        s.reset();
        reopenAt(s.base().toString());
        API::setPaceForTesting({});
        Keychain::write(std::nullopt, kToken);
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        refusals = 0;
    }

    // --- the client --------------------------------------------------------------------------

    void baseIsReadOnceAndDefaultsToTheBuiltInOrigin()
    {
        // With the setting gone the client falls back to the address built into the program. Only
        // base() is compared at this point and no request is made, so the test doesn't contact
        // that address.
        Settings::remove(QStringLiteral("apiBase"));
        API::reopenForTesting();
        QCOMPARE(api().base(), QUrl(QStringLiteral(TAMSOR_SERVICE_ORIGIN)));

        reopenAt(s.base().toString());
        QCOMPARE(api().base(), s.base());
        s.script(StandIn::answer(QStringLiteral("me"), 200, {{QStringLiteral("ok"), true}}));
        // A changed setting takes effect at the next launch only.
        Settings::set(QStringLiteral("apiBase"), QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(Await::result(api().call(QStringLiteral("api/ai?action=me"))).value(QStringLiteral("ok")), true);
        API::reopenForTesting();
        const auto transport = Await::thrown<API::Transport>(api().call(QStringLiteral("api/ai?action=me")));
        QVERIFY(transport);
        QCOMPARE(transport->code, QNetworkReply::ConnectionRefusedError);
        QVERIFY(!transport->message.isEmpty());
        QCOMPARE(QString::fromUtf8(transport->what()), transport->message);
    }

    void requestIsSignedAndCompact()
    {
        // The token is written before the first call and removed before the second, with the same
        // client in between. This shows that the token is looked up for each request and not kept
        // from the first one.
        Keychain::write(QStringLiteral("t0k"), kToken);
        s.script(StandIn::answer(QStringLiteral("shape"), 200, {}));
        s.script(StandIn::answer(QStringLiteral("me"), 200, {}));
        const QJsonObject body{{QStringLiteral("text"), QStringLiteral("hi there")}, {QStringLiteral("n"), 2}};
        Await::result(api().call(QStringLiteral("api/ai?action=shape"), QStringLiteral("POST"), body));
        Keychain::write(std::nullopt, kToken);
        Await::result(api().call(QStringLiteral("api/ai?action=me")));

        const auto requests = s.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QStringLiteral("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("api/ai?action=shape"));
        QCOMPARE(requests[0].headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer t0k"));
        QCOMPARE(requests[0].headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
        // QJsonObject keeps its keys sorted, so "n" comes before "text" although it was listed
        // second. The bytes are compared, not the parsed object, so added spaces or line breaks
        // would fail here.
        QCOMPARE(requests[0].body, QByteArray(R"({"n":2,"text":"hi there"})"));
        QCOMPARE(requests[1].method, QStringLiteral("GET"));
        QVERIFY(!requests[1].headers.contains(QStringLiteral("authorization")));
        QVERIFY(!requests[1].headers.contains(QStringLiteral("content-type")));
        QVERIFY(requests[1].body.isEmpty());
    }

    // Any answer in the 200s counts as success, with 299 as the upper edge. A body that is empty,
    // an array or not JSON gives an empty object instead of a failure, so callers of call() can't
    // tell these from "{}".
    void answersThatSucceed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("object") << 200 << R"({"a":1})" << QJsonObject{{QStringLiteral("a"), 1}};
        QTest::newRow("empty body") << 200 << "" << QJsonObject{};
        QTest::newRow("array") << 200 << "[1,2]" << QJsonObject{};
        QTest::newRow("not json") << 201 << "<html>ok</html>" << QJsonObject{};
        QTest::newRow("299") << 299 << R"({"b":true})" << QJsonObject{{QStringLiteral("b"), true}};
    }
    void answersThatSucceed()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QJsonObject, expected);
        s.script(rawAnswer(QStringLiteral("me"), status, body));
        QCOMPARE(Await::result(api().call(QStringLiteral("api/ai?action=me"))), expected);
    }

    // The message is the answer's "error" entry when that is a string; otherwise it is a sentence
    // chosen by status, with one wording up to 499 and another from 500. A row's tokenKept is
    // false just for a 401 under "api/ai".
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("tokenKept");

        const QString me = QStringLiteral("api/ai?action=me");
        QTest::newRow("401 under api/ai, service text") << me << 401 << R"({"error":"Sign in again."})" << "en"
                                                        << "Sign in again." << false;
        QTest::newRow("401 under api/ai, no text") << me << 401 << "{}" << "en"
                                                   << "Tamsor AI couldn't do that (401). Tap Try again." << false;
        // An account action answers 401 for a wrong code, which says nothing about the stored
        // token. The token therefore stays and no refusal is reported.
        QTest::newRow("401 on an account action") << "api/account?action=verify" << 401 << "{}" << "en"
                                                  << "Tamsor AI couldn't do that (401). Tap Try again." << true;
        QTest::newRow("403") << me << 403 << "{}" << "en" << "Tamsor AI couldn't do that (403). Tap Try again." << true;
        QTest::newRow("404 html") << me << 404 << "<html>nope</html>" << "en"
                                  << "Tamsor AI couldn't do that (404). Tap Try again." << true;
        QTest::newRow("499") << me << 499 << "" << "en" << "Tamsor AI couldn't do that (499). Tap Try again." << true;
        QTest::newRow("500") << me << 500 << "" << "en" << "Tamsor's server took too long (500). Tap Try again." << true;
        QTest::newRow("503 with text") << me << 503 << R"({"error":"Busy, back soon."})" << "en"
                                       << "Busy, back soon." << true;
        // An "error" that isn't text is ignored and the sentence for the status is used.
        QTest::newRow("error not a string") << me << 400 << R"({"error":12})" << "en"
                                            << "Tamsor AI couldn't do that (400). Tap Try again." << true;
        // An empty string is still a string, so it is taken as the service's message and the
        // failure has an empty text. The fallback sentence depends on the entry's type, not on its
        // length.
        QTest::newRow("error empty") << me << 400 << R"({"error":""})" << "en" << "" << true;
        QTest::newRow("array body") << me << 422 << R"(["x"])" << "en"
                                    << "Tamsor AI couldn't do that (422). Tap Try again." << true;
        QTest::newRow("arabic below 500") << me << 404 << "" << "ar" << "تعذّر ذلك على تامسور (404). اضغط حاول مجددًا."
                                          << true;
        QTest::newRow("arabic 500 and up") << me << 502 << "" << "ar" << "تأخر خادم تامسور (502). اضغط حاول مجددًا."
                                           << true;
        QTest::newRow("arabic 401, token gone") << me << 401 << "" << "ar"
                                                << "تعذّر ذلك على تامسور (401). اضغط حاول مجددًا." << false;
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, lang);
        QFETCH(QString, message);
        QFETCH(bool, tokenKept);
        const auto at = path.indexOf(QLatin1Char('?'));
        // Splits the row's path at the "?" so the rule gets the bare path and the action
        // separately. For "api/account?action=verify" they are "api/account" and "verify".
        s.script(rawAnswer(QUrlQuery(path.mid(at + 1)).queryItemValue(QStringLiteral("action")), status, body,
                           path.left(at)));
        Keychain::write(QStringLiteral("held"), kToken);
        Settings::set(QStringLiteral("lang"), lang);

        // thrown() gives an empty optional when nothing or another type was thrown, so the QVERIFY
        // below has to come before failure is dereferenced.
        const auto failure = Await::thrown<API::Failure>(api().call(path, QStringLiteral("POST"), QJsonObject{}));
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->status, status);
        QCOMPARE(QString::fromUtf8(failure->what()), message);
        QCOMPARE(Keychain::read(kToken).has_value(), tokenKept);
        // Removing the token and reporting the refusal go together: one report when the token
        // went, none when it stayed.
        QCOMPARE(refusals, tokenKept ? 0 : 1);
    }

    // A 401 answers the token a request carried. When a new token was stored while the request
    // was in flight, the late refusal must not sign the user out again.
    void lateRefusalKeepsAFreshToken()
    {
        // The answer is held back for 0.4 s and the timer stores "new" after 150 ms. The request
        // has thus left with "old", and its 401 comes back when the keychain already holds another
        // token.
        auto slow = StandIn::answer(QStringLiteral("me"), 401, {});
        slow.insert(QStringLiteral("delay"), 0.4);
        s.script(slow);
        s.script(streamRule(QStringLiteral("run"), {}, {{QStringLiteral("status"), 401}, {QStringLiteral("delay"), 0.4}}));
        Keychain::write(QStringLiteral("old"), kToken);
        QTimer::singleShot(150ms, [] { Keychain::write(QStringLiteral("new"), kToken); });
        QCOMPARE(Await::thrown<API::Failure>(api().call(QStringLiteral("api/ai?action=me")))->status, 401);
        QCOMPARE(Keychain::read(kToken), QStringLiteral("new"));

        // The same race through stream(), which has its own handling of failed answers. The old
        // token has to be put back first, since the first half ended with "new" in the keychain.
        Keychain::write(QStringLiteral("old"), kToken);
        QTimer::singleShot(150ms, [] { Keychain::write(QStringLiteral("new"), kToken); });
        QCOMPARE(Await::thrown<API::Failure>(api().stream(QStringLiteral("api/ai?action=run"), {}, [](auto &&, auto &&) {}))
                     ->status,
                 401);
        QCOMPARE(Keychain::read(kToken), QStringLiteral("new"));
        QCOMPARE(refusals, 0);

        // The same refusal with the token still held does sign out.
        Keychain::write(QStringLiteral("old"), kToken);
        // Without the timer the token in the keychain is still the one the request carried, so
        // this 401 removes it and is reported. It guards against passing the checks above by
        // ignoring every 401.
        s.script(StandIn::answer(QStringLiteral("me"), 401, {}));
        Await::thrown<API::Failure>(api().call(QStringLiteral("api/ai?action=me")));
        QVERIFY(!Keychain::read(kToken));
        QCOMPARE(refusals, 1);
    }

    // A refusal that came in while the app was busy is read before the next request is made,
    // whichever way that request goes: it no longer carries the refused token. The stand-in
    // holds its refusal of "me" until "studios" has been handled; the next request is made once
    // the refusal has gone out, with the app busy in between (as it is while it lays the
    // catalogue out).
    void refusedTokenIsNotSentAgain_data()
    {
        // Each row takes a different entry point of the client for the request after the refusal;
        // "action" is what that request is recorded under.
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("action");
        QTest::newRow("call") << "call" << "home";
        QTest::newRow("text") << "text" << "page_html";
        QTest::newRow("stream") << "stream" << "run";
        QTest::newRow("follow") << "follow" << "job_events";
    }
    void refusedTokenIsNotSentAgain()
    {
        QFETCH(QString, next);
        QFETCH(QString, action);
        auto me = StandIn::answer(QStringLiteral("me"), 401, {});
        // The answer to "me" waits under the name "refuse" until the flow below opens it, so the
        // test decides when the 401 goes out.
        me.insert(QStringLiteral("hold"), QStringLiteral("refuse"));
        const QJsonArray done{QJsonObject{{QStringLiteral("event"), QStringLiteral("done")}, {QStringLiteral("data"), QJsonObject{}}}};
        // A rule for every row's request is scripted up front. The flow doesn't return to the
        // event loop between the refusal and the next request, so the service has to be ready
        // beforehand.
        s.script(QJsonArray{me, StandIn::answer(QStringLiteral("studios"), 200, {}), StandIn::answer(QStringLiteral("home"), 200, {}),
                            rawAnswer(QStringLiteral("page_html"), 200, QStringLiteral("<p>page</p>")),
                            streamRule(QStringLiteral("run"), {StandIn::event(QStringLiteral("done"), {})}),
                            StandIn::answer(QStringLiteral("job_events"), 200,
                                            {{QStringLiteral("events"), done}, {QStringLiteral("done"), true}})});
        Keychain::write(QStringLiteral("refused"), kToken);

        bool refusalRead = false;
        // The lambda takes pointers as parameters and captures nothing. The lambda object is gone
        // at the end of this statement while its coroutine is still waiting: captures would go
        // with it, but parameters are kept in the coroutine's own frame.
        auto refusal = [](API *client, bool *read) -> QCoro::Task<> {
            // The expected 401 ends the call with an exception. It is swallowed because this
            // coroutine just has to note that the refusal has been read.
            try {
                co_await client->call(QStringLiteral("api/ai?action=me"));
            } catch (...) {
            }
            *read = true;
        }(&api(), &refusalRead);
        // Awaiting "studios" makes the rest run as the continuation of an answer. From there to
        // the next request there is no co_await, so nothing posted to this thread, the 401
        // included, has been handled by the event loop when that request is made.
        auto flow = [](API *client, StandIn *service, QString how) -> QCoro::Task<> {
            co_await client->call(QStringLiteral("api/ai?action=studios"));
            // Busy: nothing else is handled while "me" is refused.
            if (!service->open(QStringLiteral("refuse")) || !service->waitUntilAnswered(QStringLiteral("api/ai?action=me")))
                throw std::runtime_error("the stand-in never refused");
            // The answer is on this machine's sockets; the network thread has handed it on.
            while (!networkThreadsAsleep())
                QThread::yieldCurrentThread();
            // Named objects live in the coroutine's frame until it ends, so they remain valid
            // during the awaits below even if the client refers to them.
            const QJsonObject empty;
            const API::EventHandler ignore = [](const QString &, const QJsonObject &) {};
            if (how == QLatin1String("call")) {
                co_await client->call(QStringLiteral("api/ai?action=home"));
            } else if (how == QLatin1String("text")) {
                co_await client->text(QStringLiteral("api/ai?action=page_html"), empty);
            } else if (how == QLatin1String("stream")) {
                co_await client->stream(QStringLiteral("api/ai?action=run"), empty, ignore);
            } else {
                const auto from = std::make_shared<API::Place>();
                // The id is made up and the Place is new. The scripted "job_events" answer matches
                // any id and says "done", so follow() ends after that one answer.
                co_await client->follow(QUuid::createUuid(), from, ignore);
            }
        };
        Await::result(flow(&api(), &s, next));
        // The first coroutine writes through a pointer to refusalRead, a local of this function.
        // Waiting for it checks that the 401 arrived and also lets the coroutine finish before the
        // variable goes.
        QTRY_VERIFY(refusalRead);

        QStringList signedActions, unsignedActions;
        // Sorts the recorded requests by whether they carried a token, keeping just the action
        // names. The request under test must land among the unsigned ones.
        for (const auto &r : s.requests())
            (r.headers.contains(QStringLiteral("authorization")) ? signedActions : unsignedActions)
                << queryValue(r.path, QStringLiteral("action"));
        // "me" and "studios" are under way together, so the order in which the service recorded
        // them isn't fixed. Sorting takes that out of the comparison.
        signedActions.sort();
        QCOMPARE(signedActions, (QStringList{"me", "studios"}));
        QCOMPARE(unsignedActions, QStringList{action});
        QVERIFY(!Keychain::read(kToken));
        // One refusal is reported, although two requests carried the refused token: "studios" was
        // answered 200.
        QCOMPARE(refusals, 1);
    }

    // A request asked before a refusal came in, but still waiting for a connection (every one
    // busy), leaves after the refusal was read: without the refused token. Five answers are
    // held, "me" takes the last connection and is refused at once, the next request waits.
    void queuedRequestTakesTheTokenAsItLeaves_data()
    {
        // Streams have no row here. As openStreamsDoNotBlockEachOtherOrCalls() checks, a further
        // stream still opens while eight are hanging, so they don't queue for these connections.
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("action");
        QTest::newRow("call") << "call" << "home";
        QTest::newRow("text") << "text" << "page_html";
        QTest::newRow("follow") << "follow" << "job_events";
    }
    void queuedRequestTakesTheTokenAsItLeaves()
    {
        QFETCH(QString, next);
        QFETCH(QString, action);
        auto held = StandIn::answer(QStringLiteral("studios"), 200, {});
        // Held without a name of its own: these answers stay back until s.release() at the end of
        // the test.
        held.insert(QStringLiteral("hold"), true);
        const QJsonArray done{QJsonObject{{QStringLiteral("event"), QStringLiteral("done")}, {QStringLiteral("data"), QJsonObject{}}}};
        s.script(QJsonArray{held, StandIn::answer(QStringLiteral("me"), 401, {}), StandIn::answer(QStringLiteral("home"), 200, {}),
                            rawAnswer(QStringLiteral("page_html"), 200, QStringLiteral("<p>page</p>")),
                            StandIn::answer(QStringLiteral("job_events"), 200,
                                            {{QStringLiteral("events"), done}, {QStringLiteral("done"), true}})});
        Keychain::write(QStringLiteral("refused"), kToken);

        // Counts the call as answered whether it succeeded or threw, so it serves both the held
        // "studios" calls and the refused "me". The counter is a pointer parameter and must
        // outlive the coroutine.
        const auto ask = [](API *client, QString path, int *answered) -> QCoro::Task<> {
            try {
                co_await client->call(path);
            } catch (...) {
            }
            ++*answered;
        };
        int studios = 0;
        std::vector<QCoro::Task<>> busy;
        for (int i = 0; i < 5; ++i)
            busy.push_back(ask(&api(), QStringLiteral("api/ai?action=studios"), &studios));
        // Waits until the service has really received all five, not just until they were asked.
        // Five of the six connections Qt opens per host are then occupied, which leaves one for
        // "me".
        QTRY_COMPARE(s.requestsTo(QStringLiteral("api/ai?action=studios")).size(), 5);

        // Asked together, "me" first: the next one waits for the connection "me" frees.
        int refused = 0;
        // Must be asked before the next request: it takes the sixth connection. Asked the other
        // way round, the next request would leave at once, signed, and there would be no refusal
        // to notice.
        auto me = ask(&api(), QStringLiteral("api/ai?action=me"), &refused);
        const auto then = [](API *client, QString how) -> QCoro::Task<> {
            const QJsonObject empty;
            const API::EventHandler ignore = [](const QString &, const QJsonObject &) {};
            if (how == QLatin1String("call")) {
                co_await client->call(QStringLiteral("api/ai?action=home"));
            } else if (how == QLatin1String("text")) {
                co_await client->text(QStringLiteral("api/ai?action=page_html"), empty);
            } else {
                const auto from = std::make_shared<API::Place>();
                co_await client->follow(QUuid::createUuid(), from, ignore);
            }
        };
        // Returns while the five "studios" answers are still held, so the request can have gone
        // out just over the connection that "me" gave back.
        Await::result(then(&api(), next));
        QTRY_COMPARE(refused, 1);

        QStringList signedActions, unsignedActions;
        for (const auto &r : s.requests())
            (r.headers.contains(QStringLiteral("authorization")) ? signedActions : unsignedActions)
                << queryValue(r.path, QStringLiteral("action"));
        signedActions.sort();
        // Five held calls and "me" left before the refusal was read, so all six are signed. The
        // queued request was asked before the refusal as well, but shows up unsigned because its
        // token is looked up when it leaves.
        QCOMPARE(signedActions, (QStringList{"me", "studios", "studios", "studios", "studios", "studios"}));
        QCOMPARE(unsignedActions, QStringList{action});
        QCOMPARE(refusals, 1);

        // The held coroutines still point at the local counter, so the test lets them go and waits
        // for all five before returning.
        s.release();
        QTRY_COMPARE(studios, 5);
    }

    // The token is for the service's origin only: a redirect elsewhere is not followed while
    // the request carries it.
    void redirectElsewhereDoesNotCarryTheToken()
    {
        const auto elsewhere = QStringLiteral("http://localhost:%1/api/ai?action=other").arg(s.port());
        QJsonObject redirect = rawAnswer(QStringLiteral("me"), 302, {});
        redirect.insert(QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), elsewhere}});
        s.script(redirect);
        s.script(StandIn::answer(QStringLiteral("other"), 200, {{QStringLiteral("there"), true}}));

        Keychain::write(QStringLiteral("secret"), kToken);
        // The unfollowed redirect ends as a transport error and not as a Failure with status 302.
        // The loop below then checks on the service's side that no request for "other" arrived.
        QVERIFY(Await::thrown<API::Transport>(api().call(QStringLiteral("api/ai?action=me"))));
        for (const auto &r : s.requests())
            QVERIFY2(!r.path.contains(QLatin1String("other")), qPrintable(r.path));

        // Unsigned requests follow redirects as usual.
        Keychain::write(std::nullopt, kToken);
        // The redirect rule is unchanged and just the token is gone. The answer of "other" comes
        // back, so it was the token that held the first request back.
        QCOMPARE(Await::result(api().call(QStringLiteral("api/ai?action=me"))).value(QStringLiteral("there")), true);
    }

    // With a file address as base, Qt reads the local file "api/ai" and reports no HTTP status.
    // That must end as a Failure with status 0, even though the file holds a valid JSON object,
    // and the token stays.
    void answerThatIsNotHttp()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("api")));
        QFile file(dir.path() + QStringLiteral("/api/ai"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"x":1})");
        file.close();
        Keychain::write(QStringLiteral("held"), kToken);
        // The slash at the end matters when relative paths are resolved: by the URL rules whatever
        // follows the last slash is replaced, so the folder's own name would be lost without it.
        reopenAt(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')).toString());
        const auto failure = Await::thrown<API::Failure>(api().call(QStringLiteral("api/ai?action=me")));
        QVERIFY(failure);
        QCOMPARE(failure->status, 0);
        QCOMPARE(failure->message, QStringLiteral("Tamsor AI couldn't do that (0). Tap Try again."));
        QVERIFY(Keychain::read(kToken));
    }

    void timeOutAndCancellation()
    {
        auto slow = StandIn::answer(QStringLiteral("me"), 200, {});
        slow.insert(QStringLiteral("delay"), 1.0);
        s.script(slow);
        s.script(slow);
        // The limit of 300 ms runs out well before the answer, which is delayed by a second. The
        // call ends with a Transport error, the same type as a failed connection.
        API::setPaceForTesting({.request = 300ms});
        QVERIFY(Await::thrown<API::Transport>(api().call(QStringLiteral("api/ai?action=me"))));

        // Back to the normal limits, so the second call can't time out first. What ends it is the
        // cancellation after 100 ms.
        API::setPaceForTesting({});
        Cancellation cancel;
        // The timer holds a copy of cancel, yet cancelling the copy ends the call that was given
        // the original: copies share their state. The call then throws Cancelled, not Transport,
        // so callers can tell a user's stop from a network failure.
        QTimer::singleShot(100ms, [cancel] { cancel.cancel(); });
        QVERIFY(Await::thrown<Cancelled>(api().call(QStringLiteral("api/ai?action=me"), QStringLiteral("GET"),
                                                    std::nullopt, cancel)));
    }

    // Network failures are told in the user's language; codes without a sentence keep the
    // platform's text.
    void transportSentences_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sentence");
        const auto reach = QStringLiteral("Can't reach Tamsor. Check your connection.");
        const auto reachAr = QStringLiteral("تعذّر الوصول إلى تامسور. تحقّق من اتصالك.");
        // Covers two codes. Qt reports a transfer that ran out of time as OperationCanceledError,
        // so that code gets the "too long" sentence; a cancellation by the app comes as Cancelled
        // instead.
        const auto slow = QStringLiteral("Tamsor took too long to answer. Check your connection and try again.");
        const auto slowAr = QStringLiteral("تأخّر تامسور في الرد. تحقّق من اتصالك وحاول مجددًا.");
        const auto cut = QStringLiteral("The connection to Tamsor was cut. Check your connection and try again.");
        const auto cutAr = QStringLiteral("انقطع الاتصال بتامسور. تحقّق من اتصالك وحاول مجددًا.");
        const auto tls = QStringLiteral("Couldn't make a secure connection to Tamsor. Check your connection and the computer's date.");
        const auto tlsAr = QStringLiteral("تعذّر إنشاء اتصال آمن بتامسور. تحقّق من اتصالك ومن تاريخ الحاسوب.");
        // One entry per network error with both translations. The last entry has no sentence of
        // its own and expects the text that transportSentences() passes in.
        const struct
        {
            const char *name;
            QNetworkReply::NetworkError code;
            QString en, ar;
        } rows[] = {
            {"refused", QNetworkReply::ConnectionRefusedError, reach, reachAr},
            {"host not found", QNetworkReply::HostNotFoundError, reach, reachAr},
            {"offline", QNetworkReply::NetworkSessionFailedError, reach, reachAr},
            {"network failure", QNetworkReply::TemporaryNetworkFailureError, reach, reachAr},
            {"timed out", QNetworkReply::TimeoutError, slow, slowAr},
            {"transfer timeout", QNetworkReply::OperationCanceledError, slow, slowAr},
            {"reset", QNetworkReply::RemoteHostClosedError, cut, cutAr},
            {"tls", QNetworkReply::SslHandshakeFailedError, tls, tlsAr},
            {"other", QNetworkReply::ProxyNotFoundError, QStringLiteral("Qt's own"), QStringLiteral("Qt's own")},
        };
        // Makes two data rows from each entry, for example "refused en" and "refused ar", so nine
        // entries give eighteen rows.
        for (const auto &row : rows) {
            QTest::addRow("%s en", row.name) << QStringLiteral("en") << int(row.code) << row.en;
            QTest::addRow("%s ar", row.name) << QStringLiteral("ar") << int(row.code) << row.ar;
        }
    }
    void transportSentences()
    {
        QFETCH(QString, lang);
        QFETCH(int, code);
        QFETCH(QString, sentence);
        // The language has to be set before the exception is built, since message is a plain field
        // and gets its text at construction.
        Settings::set(QStringLiteral("lang"), lang);
        const API::Transport e(QNetworkReply::NetworkError(code), QStringLiteral("Qt's own"));
        QCOMPARE(e.message, sentence);
        // sentenceOf() must give the same text as the exception itself, whichever of the two a
        // caller shows.
        QCOMPARE(API::sentenceOf(e), sentence);
        QCOMPARE(e.code, QNetworkReply::NetworkError(code));
    }

    // A service that is not there: the request fails with the sentence, not Qt's English.
    void refusedConnectionIsASentence()
    {
        // Finds a port nobody listens on: the system picks a free one, and closing the server
        // frees it again, so connecting there is refused at once. The number has to be read before
        // close(), because a closed server reports port 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const auto port = closed.serverPort();
        closed.close();
        reopenAt(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        const auto e = Await::thrown<API::Transport>(api().call(QStringLiteral("api/ai?action=me")));
        QVERIFY(e);
        QCOMPARE(e->code, QNetworkReply::ConnectionRefusedError);
        QCOMPARE(e->message, QStringLiteral("تعذّر الوصول إلى تامسور. تحقّق من اتصالك."));
    }

    // text() has its own failure sentence and differs from call() in two ways: the "error" text in
    // the answer is ignored, and a 401 leaves the token alone.
    void text_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected"); // the text, or the failure message
        QTest::newRow("html") << 200 << QByteArray("<p>Grüße</p>") << "en" << QStringLiteral("<p>Grüße</p>");
        QTest::newRow("401 keeps the token") << 401 << QByteArray(R"({"error":"x"})") << "en"
                                             << QStringLiteral("Couldn't lay out the PDF (401).");
        QTest::newRow("500 ignores the error text") << 500 << QByteArray(R"({"error":"x"})") << "en"
                                                    << QStringLiteral("Couldn't lay out the PDF (500).");
        QTest::newRow("arabic") << 404 << QByteArray() << "ar" << QStringLiteral("تعذّر تجهيز ملف PDF (404).");
    }
    void text()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        // The body is read as UTF-8 here and compared as text below, so the "ü" and "ß" in the
        // first row also check the decoding of the answer.
        s.script(rawAnswer(QStringLiteral("page_html"), status, QString::fromUtf8(body)));
        Settings::set(QStringLiteral("lang"), lang);
        Keychain::write(QStringLiteral("held"), kToken);
        const QJsonObject page{{QStringLiteral("id"), 1}};
        // The column expected has two meanings: for status 200 it is the returned text, for any
        // other status the message of the failure.
        if (status == 200) {
            QCOMPARE(Await::result(api().text(QStringLiteral("api/ai?action=page_html"), page)), expected);
        } else {
            const auto failure = Await::thrown<API::Failure>(api().text(QStringLiteral("api/ai?action=page_html"), page));
            QVERIFY(failure);
            QCOMPARE(failure->message, expected);
            QCOMPARE(failure->status, status);
        }
        // Checked for every row, the 401 included, which call() on the same path would have taken
        // as a refusal.
        QCOMPARE(Keychain::read(kToken), QStringLiteral("held"));
        QCOMPARE(refusals, 0);
        QCOMPARE(s.requests().value(0).method, QStringLiteral("POST"));
        QCOMPARE(s.requests().value(0).json(), page);
    }

    // --- typed actions --------------------------------------------------------------------------

    void startSignIn_data()
    {
        // A message that is missing or not a string gives an empty text, not a failure. The caller
        // has to supply its own wording in that case.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message") << QJsonObject{{QStringLiteral("message"), QStringLiteral("Sent.")}} << "Sent.";
        QTest::newRow("no message") << QJsonObject{} << "";
        QTest::newRow("message not a string") << QJsonObject{{QStringLiteral("message"), 5}} << "";
    }
    void startSignIn()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, expected);
        s.script(StandIn::answer(QStringLiteral("start"), 200, answer, QStringLiteral("api/account")));
        QCOMPARE(Await::result(api().startSignIn(QStringLiteral("a@b.c"))), expected);
        const auto r = s.requests().value(0);
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.path, QStringLiteral("api/account?action=start"));
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")},
                                        {QStringLiteral("app"), QStringLiteral("ai")},
                                        {QStringLiteral("website"), QString()}}));
    }

    // Both ways of signing in should end in the same state. They differ in the action and in the
    // name of the secret's field, "code" or "password".
    void signInStoresTheToken_data()
    {
        QTest::addColumn<bool>("password");
        QTest::newRow("e-mail code") << false;
        QTest::newRow("review password") << true;
    }
    void signInStoresTheToken()
    {
        QFETCH(bool, password);
        const auto action = password ? QStringLiteral("review-login") : QStringLiteral("verify");
        s.script(StandIn::answer(action, 200, {{QStringLiteral("token"), QStringLiteral("fresh")}},
                                 QStringLiteral("api/account")));
        s.script(StandIn::answer(QStringLiteral("me"), 200, {}));
        // Planted as leftovers of an earlier token. Signing in must remove both, since they would
        // otherwise describe a token that is no longer stored.
        Settings::set(QStringLiteral("tokenSource"), QStringLiteral("bar"));
        Settings::set(QStringLiteral("tokenExpires"), 123.0);
        if (password)
            Await::result(api().passwordSignIn(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        else
            Await::result(api().verify(QStringLiteral("a@b.c"), QStringLiteral("123456")));
        QCOMPARE(Keychain::read(kToken), QStringLiteral("fresh"));
        QVERIFY(!Settings::contains(QStringLiteral("tokenSource")));
        QVERIFY(!Settings::contains(QStringLiteral("tokenExpires")));

        // A further call shows that the new token is in use at once, without the client being
        // reopened.
        Await::result(api().call(QStringLiteral("api/ai?action=me")));
        const auto requests = s.requests();
        QCOMPARE(requests[0].path, QStringLiteral("api/account?action=") + action);
        QCOMPARE(requests[0].json(),
                 (QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")},
                              {password ? QStringLiteral("password") : QStringLiteral("code"),
                               password ? QStringLiteral("pw") : QStringLiteral("123456")},
                              {QStringLiteral("app"), QStringLiteral("ai")}}));
        QCOMPARE(requests[1].headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer fresh"));
    }

    // A 200 without a usable token counts as a failure with status 0, as there is no HTTP error to
    // name.
    void signInWithoutAToken_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::newRow("no token") << QJsonObject{{QStringLiteral("ok"), true}} << "en"
                                  << "Sign-in didn't finish. Try again.";
        QTest::newRow("token not a string") << QJsonObject{{QStringLiteral("token"), 7}} << "en"
                                            << "Sign-in didn't finish. Try again.";
        // An empty token would store nothing, so success would leave the user signed out.
        QTest::newRow("empty token") << QJsonObject{{QStringLiteral("token"), QString()}} << "en"
                                     << "Sign-in didn't finish. Try again.";
        QTest::newRow("arabic") << QJsonObject{} << "ar" << "لم يكتمل الدخول. حاول مرة أخرى.";
    }
    void signInWithoutAToken()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, lang);
        QFETCH(QString, message);
        s.script(StandIn::answer(QStringLiteral("verify"), 200, answer, QStringLiteral("api/account")));
        Settings::set(QStringLiteral("lang"), lang);
        // The earlier token and its two settings are planted to show that a failed sign-in changes
        // nothing: all three must still be there at the end.
        Settings::set(QStringLiteral("tokenSource"), QStringLiteral("bar"));
        Settings::set(QStringLiteral("tokenExpires"), 123.0);
        Keychain::write(QStringLiteral("earlier"), kToken);
        const auto failure = Await::thrown<API::Failure>(api().verify(QStringLiteral("a@b.c"), QStringLiteral("1")));
        QVERIFY(failure);
        QCOMPARE(failure->status, 0);
        QCOMPARE(failure->message, message);
        QCOMPARE(Keychain::read(kToken), QStringLiteral("earlier"));
        QVERIFY(Settings::contains(QStringLiteral("tokenSource")));
        QVERIFY(Settings::contains(QStringLiteral("tokenExpires")));
    }

    // The service's own text is shown and the earlier token survives, although the status is 401.
    // Otherwise a mistyped code would also sign out someone who is already signed in.
    void wrongCodeFailsWithTheServiceText()
    {
        s.script(StandIn::answer(QStringLiteral("verify"), 401, {{QStringLiteral("error"), QStringLiteral("Wrong code.")}},
                                 QStringLiteral("api/account")));
        Keychain::write(QStringLiteral("earlier"), kToken);
        const auto failure = Await::thrown<API::Failure>(api().verify(QStringLiteral("a@b.c"), QStringLiteral("1")));
        QCOMPARE(failure->message, QStringLiteral("Wrong code."));
        QCOMPARE(failure->status, 401);
        QCOMPARE(Keychain::read(kToken), QStringLiteral("earlier"));
    }

    void signOutAlwaysDeletesTheToken_data()
    {
        QTest::addColumn<int>("status"); // 0: the service cannot be reached
        QTest::newRow("ok") << 200;
        QTest::newRow("server error") << 500;
        QTest::newRow("offline") << 0;
    }
    void signOutAlwaysDeletesTheToken()
    {
        QFETCH(int, status);
        // A row with status 0 has no rule: the client is reopened at a port where nothing is
        // expected to listen, so the request fails before any HTTP status exists.
        if (status)
            s.script(StandIn::answer(QStringLiteral("logout"), status, {}, QStringLiteral("api/account")));
        else
            reopenAt(QStringLiteral("http://127.0.0.1:1/"));
        Keychain::write(QStringLiteral("bye"), kToken);
        // Await rethrows what a task throws, so passing this line in the "server error" and
        // "offline" rows also shows that signOut() doesn't pass its request's failure on.
        Await::result(api().signOut());
        QVERIFY(!Keychain::read(kToken));
        // Nothing is recorded when the service was out of reach. Otherwise the request must still
        // carry the old token, so signOut() may not delete it before the request has been signed.
        if (status) {
            const auto r = s.requests().value(0);
            QCOMPARE(r.path, QStringLiteral("api/account?action=logout"));
            QCOMPARE(r.method, QStringLiteral("POST"));
            QCOMPARE(r.body, QByteArray("{}"));
            QCOMPARE(r.headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer bye"));
        }
    }

    void writingActions()
    {
        // Every action answers with its own name under "got". The requests that follow are awaited
        // one by one, so they are recorded in the order they are written here and can be checked
        // by index.
        for (const auto &action : {"shape", "write", "fix", "rewrite", "context"})
            s.script(StandIn::answer(QString::fromLatin1(action), 200, {{QStringLiteral("got"), action}}));
        QCOMPARE(Await::result(api().shape(QStringLiteral("words"), QStringLiteral("ar"))).value(QStringLiteral("got")),
                 QStringLiteral("shape"));
        // Asked once without a kind and once with "image". The first body must leave "kind" out
        // altogether instead of sending null or an empty text, which the exact comparison of
        // bodies 1 and 2 shows.
        Await::result(api().write(QStringLiteral("brief"), std::nullopt, QStringLiteral("en")));
        Await::result(api().write(QStringLiteral("brief"), QStringLiteral("image"), QStringLiteral("en")));
        Await::result(api().fix(QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("r")));
        Await::result(api().rewrite(QStringLiteral("p"), QStringLiteral("claude"), QStringLiteral("en")));
        Await::result(api().saveContext({QStringLiteral("I cook"), QStringLiteral("I run")},
                                        {{QStringLiteral("mail"), true}, {QStringLiteral("web"), false}}, true));

        const auto r = s.requests();
        // Stops the test when a request is missing, before expect() indexes into the list up to 5.
        QCOMPARE(r.size(), 6);
        // A failing QCOMPARE returns from the lambda and not from the test. The test is marked as
        // failed, but the remaining bodies are still looked at.
        const auto expect = [&](int i, const QString &action, const QJsonObject &body) {
            QCOMPARE(r[i].method, QStringLiteral("POST"));
            QCOMPARE(r[i].path, QStringLiteral("api/ai?action=") + action);
            QCOMPARE(r[i].json(), body);
        };
        expect(0, QStringLiteral("shape"), {{QStringLiteral("text"), QStringLiteral("words")}, {QStringLiteral("lang"), QStringLiteral("ar")}});
        expect(1, QStringLiteral("write"), {{QStringLiteral("brief"), QStringLiteral("brief")}, {QStringLiteral("lang"), QStringLiteral("en")}});
        expect(2, QStringLiteral("write"),
               {{QStringLiteral("brief"), QStringLiteral("brief")}, {QStringLiteral("lang"), QStringLiteral("en")},
                {QStringLiteral("kind"), QStringLiteral("image")}});
        expect(3, QStringLiteral("fix"),
               {{QStringLiteral("brief"), QStringLiteral("b")}, {QStringLiteral("answer"), QStringLiteral("a")},
                {QStringLiteral("reason"), QStringLiteral("r")}});
        expect(4, QStringLiteral("rewrite"),
               {{QStringLiteral("prompt"), QStringLiteral("p")}, {QStringLiteral("target"), QStringLiteral("claude")},
                {QStringLiteral("lang"), QStringLiteral("en")}});
        expect(5, QStringLiteral("context"),
               {{QStringLiteral("facts"), QJsonArray{QStringLiteral("I cook"), QStringLiteral("I run")}},
                {QStringLiteral("sources"), QJsonObject{{QStringLiteral("mail"), true}, {QStringLiteral("web"), false}}},
                {QStringLiteral("mask"), true}});
    }

    // Values from settings or the service go into query strings encoded, so "&", "=", "+"
    // and "#" cannot add parameters; plain keywords keep the exact paths.
    void queryValues_data()
    {
        // The column "which" serves as the action name in the scripted rule and also chooses the
        // method to call.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rawPath"); // exact path sent, or empty when only decoded values are checked
        // The two kinds of id are encoded differently: job() keeps "/" as it is, libPrompt() turns
        // it into "%2F". Both paths are compared in full, so neither may be changed to match the
        // other.
        QTest::newRow("job keeps a slash") << "job" << "a/b" << "api/ai?action=job&id=a/b";
        QTest::newRow("job encodes separators") << "job" << "a&x=1+2#f" << "api/ai?action=job&id=a%26x%3D1%2B2%23f";
        QTest::newRow("library encodes a slash") << "lib" << "a/b" << "api/ai?action=lib&id=a%2Fb";
        QTest::newRow("library encodes separators") << "lib" << "7&x=1" << "api/ai?action=lib&id=7%26x%3D1";
        QTest::newRow("studios, no audience") << "studios" << "" << "api/ai?action=studios&profile=personal&lang=en&g=";
        QTest::newRow("studios, keyword audience") << "studios" << "kids" << "api/ai?action=studios&profile=personal&lang=en&g=kids";
        QTest::newRow("studios, odd audience") << "studios" << "kids&lang=ar#x" << QString();
    }
    void queryValues()
    {
        QFETCH(QString, which);
        QFETCH(QString, value);
        QFETCH(QString, rawPath);
        s.script(StandIn::answer(which, 200, {{QStringLiteral("ok"), true}}));
        if (which == QLatin1String("job")) {
            QCOMPARE(Await::result(api().job(value)).value(QStringLiteral("ok")), true);
        } else if (which == QLatin1String("lib")) {
            Await::result(api().libPrompt(value));
        } else {
            // studios() gets the audience from the setting "forWhom", not from a parameter.
            // Removing the setting must still send "g", with nothing after it.
            if (value.isEmpty())
                Settings::remove(QStringLiteral("forWhom"));
            else
                Settings::set(QStringLiteral("forWhom"), value);
            Await::result(api().studios(QStringLiteral("personal"), QStringLiteral("en")));
        }
        const auto r = s.requests().value(0);
        QCOMPARE(r.method, QStringLiteral("GET"));
        if (!rawPath.isEmpty())
            QCOMPARE(r.path, rawPath);
        const auto key = which == QLatin1String("studios") ? QStringLiteral("g") : QStringLiteral("id");
        // Decoding what arrived must give back the exact value. Had "kids&lang=ar#x" been sent as
        // it is, "g" would end at the "&" and come back as "kids".
        QCOMPARE(queryValue(r.path, key), value);
        QCOMPARE(queryValue(r.path, QStringLiteral("action")), which);
        if (which == QLatin1String("studios"))
            QCOMPARE(queryValue(r.path, QStringLiteral("lang")), QStringLiteral("en"));
    }

    // --- the event-stream reader ---------------------------------------------------------------

    void framing_data()
    {
        // A chunk is text as it goes over the wire, so a row decides both where lines end and
        // where a write ends. Every "data:" line gives one event by itself; a blank line isn't
        // needed to hand it on.
        QTest::addColumn<QStringList>("chunks"); // sent as separate network writes
        QTest::addColumn<QJsonArray>("expected");
        const QJsonObject a{{QStringLiteral("a"), 1}};
        const QJsonObject none;
        // An event name applies to the next data line and is then used up: the first data line is
        // delivered as "route", the second falls back to "message".
        QTest::newRow("event then data, then a second data line")
            << QStringList{"event: route\ndata: {\"a\":1}\ndata: {\"a\":1}\n"}
            << QJsonArray{pair("route", a), pair("message", a)};
        QTest::newRow("data without event") << QStringList{"data: {\"a\":1}\n\n"} << QJsonArray{pair("message", a)};
        // A name that was given but is empty stays empty. The default "message" stands in just
        // when no event line came before the data.
        QTest::newRow("empty event name") << QStringList{"event:\ndata: {\"a\":1}\n"} << QJsonArray{pair("", a)};
        QTest::newRow("two event lines, the second wins")
            << QStringList{"event: one\nevent: two\ndata: {\"a\":1}\n"} << QJsonArray{pair("two", a)};
        QTest::newRow("comments, id, retry and blank lines")
            << QStringList{": keep-alive\nid: 7\nretry: 100\n\n\nevent: x\n: note\ndata: {\"a\":1}\n"}
            << QJsonArray{pair("x", a)};
        QTest::newRow("name trimmed of spaces and tabs") << QStringList{"event: \t text \t\ndata:{\"a\":1}\n"}
                                                         << QJsonArray{pair("text", a)};
        QTest::newRow("no space after the colon") << QStringList{"data:{\"a\":1}\n"} << QJsonArray{pair("message", a)};
        // A field name must start the line and match in case, so neither the indented "data" nor
        // "Data" counts, and the stream ends without any event.
        QTest::newRow("space before data is not a field") << QStringList{" data: {\"a\":1}\nData: {\"a\":1}\n"}
                                                          << QJsonArray{};
        // Data that isn't a JSON object still gives an event, with an empty object in its place.
        // The five data lines, the last of them broken JSON, make five events, and the name "done"
        // goes to the first.
        QTest::newRow("payloads that are not objects")
            << QStringList{"event: done\ndata: [DONE]\ndata: word\ndata:\ndata: [1]\ndata: {\"a\":\n"}
            << QJsonArray{pair("done", none), pair("message", none), pair("message", none), pair("message", none),
                          pair("message", none)};
        QTest::newRow("CR line ends") << QStringList{"event: r\rdata: {\"a\":1}\rdata: {\"a\":1}\r"}
                                      << QJsonArray{pair("r", a), pair("message", a)};
        QTest::newRow("CRLF line ends") << QStringList{"event: r\r\ndata: {\"a\":1}\r\n\r\n"} << QJsonArray{pair("r", a)};
        QTest::newRow("a line split across two writes") << QStringList{"event: sp", "lit\ndata: {\"a\"", ":1}\n"}
                                                        << QJsonArray{pair("split", a)};
        // The LF that opens the second write belongs to the CR that closed the first. The name "r"
        // has to survive this split and still reach the data line after it.
        QTest::newRow("CR and LF in two writes") << QStringList{"event: r\r", "\ndata: {\"a\":1}\r", "\n"}
                                                 << QJsonArray{pair("r", a)};
        // A stream that ends normally also delivers its last line when no line break follows. A
        // cut connection is different: cutStreamThrowsTheTransportErrorAfterEarlierEvents()
        // expects the half line to be dropped.
        QTest::newRow("last line without a line break") << QStringList{"event: end\ndata: {\"a\":1}"}
                                                        << QJsonArray{pair("end", a)};
        // A payload long enough to be parsed on a worker keeps its place among the short ones.
        const QString media(int(OrderedEvents::kLarge) + 10, u'A');
        const QString longLine = "event: media\ndata: {\"b64\":\"" + media + "\"}\n";
        // The short events after the long one could be ready before the worker has parsed it. They
        // have to wait for it, so both rows below expect the order in which the lines were sent.
        const QJsonArray inOrder{pair("message", a), pair("media", {{QStringLiteral("b64"), media}}), pair("message", a),
                                 pair("end", a)};
        QTest::newRow("a long line among short ones")
            << QStringList{"data: {\"a\":1}\n" + longLine + "data: {\"a\":1}\nevent: end\ndata: {\"a\":1}\n"} << inOrder;
        // The three cuts, up to 1000, the next 200000 characters and the rest, join up to the same
        // long line, so it has to be collected across writes before it can be parsed.
        QTest::newRow("a long line in pieces, the stream ending with it")
            << QStringList{"data: {\"a\":1}\n" + longLine.left(1000), longLine.mid(1000, 200000), longLine.mid(201000),
                           "data: {\"a\":1}\nevent: end\ndata: {\"a\":1}"}
            << inOrder;
        QTest::newRow("unicode") << QStringList{"event: نص\ndata: {\"t\":\"مرحبا ✓\"}\n"}
                                 << QJsonArray{pair(QStringLiteral("نص"), {{QStringLiteral("t"), QStringLiteral("مرحبا ✓")}})};
    }
    void framing()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QJsonArray, expected);
        QJsonArray events;
        // Each chunk becomes a step with a pause of its own. Without the pauses the network could
        // join neighbouring chunks, and the rows about split lines would no longer test a split.
        for (const auto &chunk : chunks)
            events.append(bytes(chunk, 0.08));
        s.script(streamRule(QStringLiteral("run"), events));
        Collected got;
        // Returns when the stream has ended, so got is complete before it is compared.
        Await::result(api().stream(QStringLiteral("api/ai?action=run"), {{QStringLiteral("brief"), QStringLiteral("x")}},
                                   got.handler()));
        QCOMPARE(got.events, expected);
        const auto r = s.requests().value(0);
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.headers.value(QStringLiteral("accept")), QStringLiteral("text/event-stream"));
        QCOMPARE(r.headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("brief"), QStringLiteral("x")}}));
    }

    // Streams use one fallback sentence for every status, 404 and 502 alike, where call() changes
    // its wording at 500. A string under "error" is again preferred to it.
    void streamFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::newRow("500 with text") << 500 << R"({"error":"Overloaded."})" << "en" << "Overloaded.";
        QTest::newRow("502 html") << 502 << "<html><body>Bad gateway</body></html>" << "en"
                                  << "Tamsor AI didn't answer (502). Try again.";
        QTest::newRow("404 empty") << 404 << "" << "en" << "Tamsor AI didn't answer (404). Try again.";
        QTest::newRow("401 removes the token") << 401 << "{}" << "en" << "Tamsor AI didn't answer (401). Try again.";
        QTest::newRow("arabic") << 503 << "" << "ar" << "لم يجب تامسور (503). حاول مرة أخرى.";
    }
    void streamFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, lang);
        QFETCH(QString, message);
        // Any path: a stream's 401 refuses the token wherever it was sent.
        s.script(rawAnswer(QStringLiteral("build"), status, body, QStringLiteral("api/builds")));
        Settings::set(QStringLiteral("lang"), lang);
        Keychain::write(QStringLiteral("held"), kToken);
        Collected got;
        const auto failure =
            Await::thrown<API::Failure>(api().stream(QStringLiteral("api/builds?action=build"), {}, got.handler()));
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->status, status);
        // The body of a failed answer is read for its message and must not reach the event
        // handler.
        QCOMPARE(got.events, QJsonArray{});
        QCOMPARE(Keychain::read(kToken).has_value(), status != 401);
        QCOMPARE(refusals, status == 401 ? 1 : 0);
    }

    // The background grant covers the wait for the answer's head and is ended once, whatever
    // the outcome.
    void grantEndsOnceOnEveryPath()
    {
        // "times" limits this rule to one request, so the second stream falls through to the 500
        // rule below. The three parts cover a good answer, an error answer and no answer at all.
        s.script(streamRule(QStringLiteral("run"), {StandIn::event(QStringLiteral("done"), {})}, {{QStringLiteral("times"), 1}}));
        s.script(rawAnswer(QStringLiteral("run"), 500, {}));
        // Reads both counters together. They run on for the whole process, so each part takes
        // fresh values first and expects both to be exactly one higher: a grant left open or ended
        // twice would show in the second number.
        const auto grants = [] { return std::pair{ExtraTime::begunCount(), ExtraTime::endedCount()}; };
        const auto noop = [](const QString &, const QJsonObject &) {};

        auto [begun, ended] = grants();
        Await::result(api().stream(QStringLiteral("api/ai?action=run"), {}, noop));
        QCOMPARE(grants(), std::pair(begun + 1, ended + 1));

        std::tie(begun, ended) = grants();
        Await::thrown<API::Failure>(api().stream(QStringLiteral("api/ai?action=run"), {}, noop));
        QCOMPARE(grants(), std::pair(begun + 1, ended + 1));

        reopenAt(QStringLiteral("http://127.0.0.1:1/"));
        std::tie(begun, ended) = grants();
        QVERIFY(Await::thrown<API::Transport>(api().stream(QStringLiteral("api/ai?action=run"), {}, noop)));
        QCOMPARE(grants(), std::pair(begun + 1, ended + 1));
    }

    // Events reach the handler while the stream is still open, each as its line arrives.
    void eventsArriveAsTheyAreWritten()
    {
        // The second event is written 0.3 s after the first, and "hang" keeps the stream open
        // after both. A reader that waited for the end of the answer would deliver nothing here.
        s.script(streamRule(QStringLiteral("run"),
                            {StandIn::event(QStringLiteral("route"), {}), StandIn::event(QStringLiteral("text"), {}, 0.3)},
                            {{QStringLiteral("hang"), true}}));
        Cancellation cancel;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> at;
        // The second event starts the timer that cancels the stream, since the hanging service
        // wouldn't end it. The 200 ms until then also leave room for an unwanted third event,
        // which the count below would catch.
        auto handler = [&](const QString &, const QJsonObject &) {
            at << clock.elapsed();
            if (at.size() == 2)
                QTimer::singleShot(200ms, [cancel] { cancel.cancel(); });
        };
        QVERIFY(Await::thrown<Cancelled>(api().stream(QStringLiteral("api/ai?action=run"), {}, handler, cancel)));
        QCOMPARE(at.size(), 2);
        // The limit lies 50 ms under the scripted pause to allow for timing jitter. Events
        // delivered together would be nearly 0 ms apart.
        QVERIFY2(at[1] - at[0] >= 250, qPrintable(QString::number(at[1] - at[0])));
    }

    void cutStreamThrowsTheTransportErrorAfterEarlierEvents()
    {
        // "cut_after" is 3, so the connection breaks after the two events and the unfinished data
        // line, and "done" isn't sent.
        s.script(streamRule(QStringLiteral("run"),
                            {StandIn::event(QStringLiteral("route"), {}), StandIn::event(QStringLiteral("text"), {}),
                             bytes(QStringLiteral("data: {\"half\":"), 0.1), StandIn::event(QStringLiteral("done"), {})},
                            {{QStringLiteral("cut_after"), 3}}));
        Collected got;
        QVERIFY(Await::thrown<API::Transport>(api().stream(QStringLiteral("api/ai?action=run"), {}, got.handler())));
        // The half line before the cut is not an event.
        QCOMPARE(got.events, (QJsonArray{pair("route", {}), pair("text", {})}));
    }

    void silentStreamTimesOut()
    {
        s.script(streamRule(QStringLiteral("run"), {StandIn::event(QStringLiteral("route"), {})}, {{QStringLiteral("hang"), true}}));
        // The limit for streams is separate from the one for plain requests, set as ".request" in
        // timeOutAndCancellation(). The one scripted event arrives first; the silence after it is
        // what runs into the 400 ms.
        API::setPaceForTesting({.stream = 400ms});
        Collected got;
        QVERIFY(Await::thrown<API::Transport>(api().stream(QStringLiteral("api/ai?action=run"), {}, got.handler())));
        QCOMPARE(got.events.size(), 1);
    }

    // Several long streams are open at once while ordinary requests go on: neither waits for
    // the other (Qt opens at most six connections per host and manager).
    void openStreamsDoNotBlockEachOtherOrCalls()
    {
        // Eight streams use up the hanging rule, which is two more than Qt's six connections per
        // host. The ninth request for "run" then matches the rule below, whose stream ends by
        // itself.
        s.script(streamRule(QStringLiteral("run"), {StandIn::event(QStringLiteral("open"), {})},
                            {{QStringLiteral("hang"), true}, {QStringLiteral("times"), 8}}));
        s.script(streamRule(QStringLiteral("run"), {StandIn::event(QStringLiteral("done"), {})}));
        s.script(StandIn::answer(QStringLiteral("me"), 200, {{QStringLiteral("ok"), true}}));
        Cancellation cancel;
        int open = 0;
        int ended = 0;
        // This coroutine captures by reference, which works because hold and the locals it refers
        // to outlive it: the test waits at its end until all eight have finished.
        auto hold = [&]() -> QCoro::Task<> {
            API::EventHandler opened = [&](const QString &, const QJsonObject &) { ++open; };
            try {
                co_await api().stream(QStringLiteral("api/ai?action=run"), QJsonObject(), opened, cancel);
            } catch (...) {
            }
            ++ended;
        };
        // The returned tasks are dropped, yet the coroutines run on. They are followed through the
        // counters open and ended instead.
        for (int i = 0; i < 8; ++i)
            hold();
        QTRY_COMPARE_WITH_TIMEOUT(open, 8, 10000);
        // The shorter limit of 5 s applies to this call and to the ninth stream. If either had to
        // wait for a hanging stream, Await would stop the whole program with a fatal message.
        QCOMPARE(Await::result(api().call(QStringLiteral("api/ai?action=me")), 5s).value(QStringLiteral("ok")), true);
        Collected ninth;
        Await::result(api().stream(QStringLiteral("api/ai?action=run"), {}, ninth.handler()), 5s);
        QCOMPARE(ninth.events, QJsonArray{pair("done", {})});
        // All eight streams were given the same cancel, so one call ends them all. Each then
        // counts itself in ended, also after the exception that Cancelled brings.
        cancel.cancel();
        QTRY_COMPARE_WITH_TIMEOUT(ended, 8, 5000);
    }

    void handlerExceptionEndsTheStream()
    {
        // The service leaves the stream open, so the exception from the handler is what has to end
        // it. It must come out of stream() with its own type, and "b" must not be delivered even
        // if it arrived in the same read as "a".
        s.script(streamRule(QStringLiteral("run"), {StandIn::event(QStringLiteral("a"), {}), StandIn::event(QStringLiteral("b"), {})},
                            {{QStringLiteral("hang"), true}}));
        int calls = 0;
        auto handler = [&](const QString &, const QJsonObject &) {
            ++calls;
            throw std::runtime_error("handler failed");
        };
        QVERIFY(Await::thrown<std::runtime_error>(api().stream(QStringLiteral("api/ai?action=run"), {}, handler)));
        QCOMPARE(calls, 1);
    }

    // The same when the failing event was parsed on a worker: nothing after it is handed on.
    void handlerExceptionOnALongLineEndsTheStream()
    {
        // The value alone is kLarge characters long, so the data line with its JSON around it is
        // longer still. That makes it long enough for the worker, as in the long rows of
        // framing_data().
        const QString media(int(OrderedEvents::kLarge), u'A');
        s.script(streamRule(QStringLiteral("run"),
                            {StandIn::event(QStringLiteral("media"), {{QStringLiteral("b64"), media}}),
                             StandIn::event(QStringLiteral("b"), {})},
                            {{QStringLiteral("hang"), true}}));
        QStringList seen;
        auto handler = [&](const QString &name, const QJsonObject &) {
            seen << name;
            throw std::runtime_error("handler failed");
        };
        QVERIFY(Await::thrown<std::runtime_error>(api().stream(QStringLiteral("api/ai?action=run"), {}, handler)));
        // Names are collected instead of counted, so the check also shows that the long event came
        // first and that "b", sent after it, was held back.
        QCOMPARE(seen, QStringList{QStringLiteral("media")});
    }
};

// Creates the application object whose event loop the network replies and the waiting in Await and
// QTRY_COMPARE depend on, then runs the private slots above as tests.
QTEST_MAIN(TestApi)
#include "tst_api.moc"

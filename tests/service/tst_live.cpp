// Live job streams and the event-log follower against the stand-in service: where a stream
// ends, whether the log is followed and from where, the single resend, the watchdog, the
// follower's counting, pacing and limits.
#include "API.h"
#include "Await.h"
#include "Foreground.h"
#include "Ids.h"
#include "Json.h"
#include "Keychain.h"
#include "Settings.h"
#include "StandIn.h"
#include "Pressed.h"

#include <QJsonArray>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

using namespace std::chrono_literals;

namespace {

// The run request and the job log share the path api/ai, so the action in the query is what tells
// their rules apart.
QJsonObject q(const QString &action)
{
    return {{QStringLiteral("action"), action}};
}

// Builds the rule that answers a run with a stream of events. The caller passes further keys in
// extra, such as cut_after, hang or times; path, query and events are inserted last and so replace
// keys of the same name. Without times the rule answers again when the run is sent a second time.
QJsonObject run(const QJsonArray &events, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("path"), QStringLiteral("api/ai"));
    extra.insert(QStringLiteral("query"), q(QStringLiteral("run")));
    extra.insert(QStringLiteral("events"), events);
    return extra;
}

// An event of the live stream; pause is in seconds. Events in a log reply have another shape and
// are made by item().
QJsonObject ev(const QString &name, const QJsonObject &data = {}, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

// One scripted answer of the job log, used once.
QJsonObject logAnswer(int status, const QJsonValue &answer)
{
    // With times at 1, several of these queue up: each poll uses up one rule, so the order of
    // scripting is the order of the answers.
    QJsonObject rule{{QStringLiteral("path"), QStringLiteral("api/ai")},
                     {QStringLiteral("query"), q(QStringLiteral("job_events"))},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("times"), 1}};
    // An object is sent as JSON and a string as the raw body, which lets a test answer with a page
    // that is not a log at all.
    if (answer.isObject())
        rule.insert(QStringLiteral("json"), answer);
    else
        rule.insert(QStringLiteral("body"), answer.toString());
    return rule;
}

// The done argument is a JSON value and not a bool so that a test can send the string "true",
// which the follower must not take for the end.
QJsonObject logReply(const QJsonArray &events, const QJsonValue &done = true)
{
    return {{QStringLiteral("events"), events}, {QStringLiteral("done"), done}};
}

// One entry of a log reply, with the name under "event" and the payload under "data".
QJsonObject item(const QString &name, const QJsonObject &data = {})
{
    return {{QStringLiteral("event"), name}, {QStringLiteral("data"), data}};
}

// Without a '?' indexOf gives -1, so mid(0) parses the whole path as the query. The value comes
// back percent-decoded.
QString query(const QString &path, const QString &key)
{
    return QUrlQuery(path.mid(path.indexOf(QLatin1Char('?')) + 1)).queryItemValue(key, QUrl::FullyDecoded);
}

// A "job" event with this payload is a partial picture: it reaches the handler but does not move
// the cursor that the next poll sends as "after".
const QJsonObject partial{{QStringLiteral("partial"), 1}};

} // namespace

class TestLive : public QObject
{
    Q_OBJECT

    StandIn s;
    // Every stream here stands for one a press asked for.
    std::optional<OnBehalfOfAPress> pressedNow;
    QStringList seen; // the events handed on, as "name" or "name {json}"

    API &api() { return API::shared(); }

    // The handler keeps a pointer to this object and appends to seen. Empty data leaves the bare
    // name, so an event with neither name nor data is recorded as an empty string.
    API::EventHandler record()
    {
        return [this](const QString &name, const QJsonObject &data) {
            seen << (data.isEmpty() ? name : name + QLatin1Char(' ') + QString::fromUtf8(Json::compact(data)));
        };
    }

    // Keeps the order of s.requests(), so the first entry is the first request with this action.
    QList<StandIn::Request> requestsFor(const QString &action)
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (query(r.path, QStringLiteral("action")) == action)
                out << r;
        return out;
    }

    // The cursor of each log poll, as text. An empty list proves that the log was not polled,
    // which is how the tests tell a finished stream from a followed one.
    QStringList afters()
    {
        QStringList out;
        for (const auto &r : requestsFor(QStringLiteral("job_events")))
            out << query(r.path, QStringLiteral("after"));
        return out;
    }

    // Pauses short enough for a test but far enough apart to tell quick from slow. The limits not
    // set here, such as giveUp and unreachable, keep their defaults until a test sets its own.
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
    }

    void init()
    {
        s.reset();
        seen.clear();
        // Tests change the pace and the language and do not put them back, so both are set anew
        // before each test and each data row. English is needed because failure sentences are
        // compared word for word and the polls carry the language.
        API::setPaceForTesting(fast());
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        Keychain::write(std::nullopt, QStringLiteral("token"));
        pressedNow.emplace();
    }
    void cleanup() { pressedNow.reset(); }

    // --- live ------------------------------------------------------------------------------------

    void cutStreamContinuesFromTheLog()
    {
        // The log, as the service keeps it, has every event but the partial picture.
        s.script(run({ev("route"), ev("text", {{QStringLiteral("t"), QStringLiteral("a")}}), ev("job", partial),
                      ev("text", {{QStringLiteral("t"), QStringLiteral("b")}}), ev("done")},
                     {{QStringLiteral("cut_after"), 3}, {QStringLiteral("log"), true}}));
        // cut_after 3 lets route, the first text and the partial picture through. Two of them
        // count, so the follower has to ask for what comes after 2 and gets the second text and
        // done.
        const auto job = Ids::fresh();
        const QJsonObject body{{QStringLiteral("brief"), QStringLiteral("hi")}, {QStringLiteral("job"), QStringLiteral("mine")}};
        // Pauses far longer than the test may take: it ends only if the first poll waits for none.
        API::Pace pauses;
        pauses.quick = pauses.slow = 24h;
        API::setPaceForTesting(pauses);
        Await::result(api().live(QStringLiteral("api/ai?action=run"), body, job, true, record()));

        QCOMPARE(seen, (QStringList{"route", R"(text {"t":"a"})", R"(job {"partial":1})", R"(text {"t":"b"})", "done"}));
        const auto runs = requestsFor(QStringLiteral("run"));
        QCOMPARE(runs.size(), 1);
        // The caller's "job" key is replaced by the job id in lower case.
        QCOMPARE(runs[0].json(), (QJsonObject{{QStringLiteral("brief"), QStringLiteral("hi")},
                                              {QStringLiteral("job"), Ids::wire(job)}}));
        const auto polls = requestsFor(QStringLiteral("job_events"));
        // One poll is enough, since its reply brings the rest of the log and says done.
        QCOMPARE(polls.size(), 1);
        QCOMPARE(polls[0].path, QStringLiteral("api/ai?action=job_events&id=%1&after=2&lang=en").arg(Ids::wire(job)));
    }

    void whereAStreamEnds_data()
    {
        QTest::addColumn<QJsonArray>("events");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("follows");
        // done, more and budget finish a run even if the connection is then cut. An error finishes
        // it only with a clean end: followed by a cut it leaves the log to be read. A stream with
        // none of these is followed however it ended.
        QTest::newRow("done, then cut") << QJsonArray{ev("text"), ev("done")} << true << false;
        QTest::newRow("more, then clean end") << QJsonArray{ev("more")} << false << false;
        QTest::newRow("budget, then cut") << QJsonArray{ev("budget")} << true << false;
        QTest::newRow("error, then clean end") << QJsonArray{ev("error")} << false << false;
        QTest::newRow("error, then cut") << QJsonArray{ev("error")} << true << true;
        QTest::newRow("clean end without an end event") << QJsonArray{ev("text")} << false << true;
        QTest::newRow("cut without an end event") << QJsonArray{ev("text")} << true << true;
    }
    void whereAStreamEnds()
    {
        QFETCH(QJsonArray, events);
        QFETCH(bool, cut);
        QFETCH(bool, follows);
        QJsonObject extra;
        if (cut) {
            extra.insert(QStringLiteral("cut_after"), events.size());
            // The cut comes once the handler has had every event before it.
            extra.insert(QStringLiteral("cut_when_told"), true);
        }
        s.script(run(events, extra));
        // Scripted for every row. Where the stream is already final it must stay unused, which the
        // empty list of polls below shows.
        s.script(logAnswer(200, logReply({item(QStringLiteral("done"))})));
        QObject context;
        auto handler = [&](const QString &name, const QJsonObject &data) {
            record()(name, data);
            // The cut is posted to the event loop and so happens after the handler has returned.
            // The size matches only at the last streamed event; the done from the log makes seen
            // longer, so there is no second cut. The context object drops a timer still pending
            // when the test returns.
            if (cut && seen.size() == events.size())
                QTimer::singleShot(0, &context, [this] { s.cut(); });
        };
        Await::result(api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, handler));
        // None of these events is a partial picture, so the cursor equals the number of streamed
        // events.
        QCOMPARE(afters(), follows ? QStringList{QString::number(events.size())} : QStringList{});
        QCOMPARE(seen.size(), events.size() + (follows ? 1 : 0));
    }

    // An HTTP error in answer to the run itself is final: the sentence from its "error" key and
    // its status reach the caller, and the log is not asked.
    void streamFailureIsNotFollowed()
    {
        s.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("api/ai")},
                             {QStringLiteral("query"), q(QStringLiteral("run"))},
                             {QStringLiteral("status"), 500},
                             {QStringLiteral("json"), QJsonObject{{QStringLiteral("error"), QStringLiteral("Overloaded.")}}}});
        const auto failure = Await::thrown<API::Failure>(
            api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, record()));
        QVERIFY(failure);
        QCOMPARE(failure->message, QStringLiteral("Overloaded."));
        QCOMPARE(failure->status, 500);
        QVERIFY(afters().isEmpty());
    }

    // Nothing counted and the service does not know the job: the request never reached it, so
    // it is sent once more with the same id and body, and the handler keeps its cursor.
    void lostJobIsSentOnceMore()
    {
        // times 1 uses this rule up with the first send, so the second send meets the run scripted
        // below. Its only event is a partial picture, which leaves the count at 0 and the resend
        // allowed.
        s.script(run({ev("job", partial)}, {{QStringLiteral("times"), 1}}));
        // Four 404 answers are what makes a job lost; after three the follower still asks again,
        // as the rows of follow_data show.
        for (int i = 0; i < 4; ++i)
            s.script(logAnswer(404, QJsonObject{}));
        s.script(run({ev("route"), ev("done")}));
        const auto job = Ids::fresh();
        Await::result(api().live(QStringLiteral("api/ai?action=run"), {{QStringLiteral("brief"), QStringLiteral("x")}}, job,
                                 true, record()));
        QCOMPARE(seen, (QStringList{R"(job {"partial":1})", "route", "done"}));
        const auto runs = requestsFor(QStringLiteral("run"));
        QCOMPARE(runs.size(), 2);
        // The bodies are compared as bytes. The job id is in the body, so the service sees the
        // same job again and not a new one.
        QCOMPARE(runs[0].body, runs[1].body);
        QCOMPARE(runs[1].json().value(QStringLiteral("job")).toString(), Ids::wire(job));
        // The four polls belong to the first send. The second stream ends with done and needs
        // none, and the partial picture never moved the cursor from 0.
        QCOMPARE(afters(), QStringList(4, QStringLiteral("0")));
    }

    void lostAgain_data()
    {
        QTest::addColumn<bool>("resend");
        QTest::addColumn<bool>("counted"); // the first stream handed on a counted event
        QTest::addColumn<bool>("lastCut"); // the last stream ended with a cut
        QTest::addColumn<QString>("outcome"); // "dropped" or "transport"
        QTest::addColumn<int>("runs");
        // A resend happens at most once, and only if it was asked for and nothing was counted.
        // After that, how the last stream ended picks the error: a clean end gives the "dropped"
        // sentence, a cut gives the transport error itself.
        QTest::newRow("resent, lost again, clean") << true << false << false << "dropped" << 2;
        QTest::newRow("resent, lost again, cut") << true << false << true << "transport" << 2;
        QTest::newRow("something counted, no resend") << true << true << false << "dropped" << 1;
        QTest::newRow("build, clean end") << false << false << false << "dropped" << 1;
        QTest::newRow("build, cut") << false << false << true << "transport" << 1;
    }
    void lostAgain()
    {
        QFETCH(bool, resend);
        QFETCH(bool, counted);
        QFETCH(bool, lastCut);
        QFETCH(QString, outcome);
        QFETCH(int, runs);
        QJsonObject extra;
        // A "route" event counts, so the job must have reached the service and the body is not
        // sent again, even with resend on.
        QJsonArray events = counted ? QJsonArray{ev("route")} : QJsonArray{};
        if (lastCut) {
            // A partial picture (handed on, not counted) goes out before the cut, and the
            // stand-in cuts only once the handler has had it: the client has read the answer
            // before it meets the close, never both at once.
            events.append(ev("job", partial));
            extra.insert(QStringLiteral("cut_after"), events.size());
            extra.insert(QStringLiteral("cut_when_told"), true);
        }
        s.script(run(events, extra));
        // This rule has no times, so it answers every poll with 404, those after the second send
        // included.
        s.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("api/ai")},
                             {QStringLiteral("query"), q(QStringLiteral("job_events"))},
                             {QStringLiteral("status"), 404},
                             {QStringLiteral("json"), QJsonObject{}}});
        QObject context;
        auto handler = [this, &context](const QString &name, const QJsonObject &data) {
            record()(name, data);
            // The cut is posted once for each partial picture, so in the resent case each of the
            // two streams gets its own.
            if (name == QLatin1String("job"))
                QTimer::singleShot(0, &context, [this] { s.cut(); });
        };
        auto live = api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), resend, handler);
        if (outcome == QLatin1String("dropped")) {
            const auto failure = Await::thrown<API::Failure>(std::move(live));
            QVERIFY(failure);
            // Status 0 marks a failure made by the client, not one taken from an HTTP answer, so
            // the 404 of the polls does not show through.
            QCOMPARE(failure->status, 0);
            QCOMPARE(failure->message, QStringLiteral("The connection dropped before this reached Tamsor. Try again."));
        } else {
            QVERIFY(Await::thrown<API::Transport>(std::move(live)));
        }
        QCOMPARE(requestsFor(QStringLiteral("run")).size(), runs);
        // Each send is followed by four polls before the job counts as lost: 4 for one run, 8 for
        // two.
        QCOMPARE(requestsFor(QStringLiteral("job_events")).size(), 4 * runs);
    }

    void droppedSentenceInArabic()
    {
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        // An empty stream that ends cleanly: nothing is counted, and with resend off the four 404
        // answers lead straight to the sentence.
        s.script(run({}));
        s.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("api/ai")},
                             {QStringLiteral("query"), q(QStringLiteral("job_events"))},
                             {QStringLiteral("status"), 404},
                             {QStringLiteral("json"), QJsonObject{}}});
        const auto failure = Await::thrown<API::Failure>(
            api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), false, record()));
        QCOMPARE(failure->message, QStringLiteral("انقطع الاتصال قبل أن يصل هذا إلى تامسور. حاول مرة أخرى."));
        QCOMPARE(query(requestsFor(QStringLiteral("job_events")).value(0).path, QStringLiteral("lang")), QStringLiteral("ar"));
    }

    void cancellingLiveStopsEverything()
    {
        // hang keeps the connection open after route, so only the cancel can end this call.
        s.script(run({ev("route")}, {{QStringLiteral("hang"), true}}));
        Cancellation cancel;
        // The timer cancels through a copy. Copies of a Cancellation act on the same state, so
        // this reaches the one handed to live().
        auto handler = [&](const QString &, const QJsonObject &) { QTimer::singleShot(50ms, [cancel] { cancel.cancel(); }); };
        QVERIFY(Await::thrown<Cancelled>(
            api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, handler, cancel)));
        // A cancelled stream must not be mistaken for a broken one, which would be followed in the
        // log.
        QVERIFY(afters().isEmpty());
    }

    // The app comes back and the stream stays silent through the grace period: it is given up
    // and the log continues from what was seen.
    void watchdogCancelsASilentStream()
    {
        // The stream goes silent without closing, so there is no network error to react to: only
        // the watchdog can end the wait.
        s.script(run({ev("route")}, {{QStringLiteral("hang"), true}}));
        s.script(logAnswer(200, logReply({item(QStringLiteral("text")), item(QStringLiteral("done"))})));
        QElapsedTimer clock;
        qint64 back = -1;
        auto handler = [&](const QString &name, const QJsonObject &data) {
            record()(name, data);
            if (name == QLatin1String("route")) {
                QTimer::singleShot(100ms, [&] {
                    // Started before the return is simulated, so the time measured includes the
                    // whole grace period of 300 ms.
                    clock.start();
                    back = 0;
                    Foreground::shared().simulateReturn();
                });
            }
        };
        Await::result(api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, handler));
        // Shows that the timer above ran. Otherwise the clock was never started and its elapsed
        // time would mean nothing.
        QVERIFY(back == 0);
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(seen, (QStringList{"route", "text", "done"}));
        // Only route was counted before the stream was given up, so the log is read from 1.
        QCOMPARE(afters(), QStringList{"1"});
    }

    void watchdogLeavesALiveStreamAlone()
    {
        // Events every 0.1 s for three times the grace period: a stall of the whole grace
        // between two of them, even on a loaded machine, would be a fault of its own.
        auto pace = fast();
        pace.watchdog = 1s;
        API::setPaceForTesting(pace);
        // 30 texts 0.1 s apart last about 3 s against a grace of 1 s. A watchdog that each event
        // did not push back would fire in the middle of them.
        QJsonArray events{ev("route")};
        for (int i = 0; i < 30; ++i)
            events.append(ev("text", {}, 0.1));
        events.append(ev("done"));
        s.script(run(events));
        auto handler = [&](const QString &name, const QJsonObject &data) {
            record()(name, data);
            if (name == QLatin1String("route"))
                Foreground::shared().simulateReturn();
        };
        Await::result(api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, handler));
        // route, 30 texts and done make 32. Had the stream been given up, the log would have been
        // polled.
        QCOMPARE(seen.size(), 32);
        QVERIFY(afters().isEmpty());
    }

    // The window becoming active again, or the machine waking, is "back in the foreground".
    void foregroundReturns()
    {
        auto &foreground = Foreground::shared();
        int returns = 0;
        // Foreground::shared() outlives this test. The connection ends with context, so the lambda
        // cannot later write to a counter that is gone.
        QObject context;
        connect(&foreground, &Foreground::returned, &context, [&] { ++returns; });
        // The shared object may hold any state left by earlier tests. This call makes it active,
        // and the count is cleared because it may or may not have signalled.
        foreground.applicationStateChanged(Qt::ApplicationActive);
        returns = 0;
        foreground.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(returns, 0);
        foreground.applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(returns, 0);
        foreground.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(returns, 1);
        // Leaving in two steps, hidden and then suspended, is still one absence and gives one
        // return.
        foreground.applicationStateChanged(Qt::ApplicationHidden);
        foreground.applicationStateChanged(Qt::ApplicationSuspended);
        foreground.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(returns, 2);
        // true is sent before the machine sleeps and false after it wakes. Only the waking counts,
        // although the application state was active all along.
        foreground.prepareForSleep(true);
        QCOMPARE(returns, 2);
        foreground.prepareForSleep(false);
        QCOMPARE(returns, 3);
    }

    // --- follow ----------------------------------------------------------------------------------

    void follow_data()
    {
        QTest::addColumn<QJsonArray>("replies"); // scripted answers, in order
        QTest::addColumn<QStringList>("afters"); // "after" of every poll
        QTest::addColumn<QStringList>("handed"); // events handed on
        QTest::addColumn<QString>("outcome"); // "done", "lost" or "failure <status>"

        // Here done defaults to false, unlike in logReply, since a row that goes on polling needs
        // replies that do not end the follow.
        const auto ok = [](const QJsonArray &events, const QJsonValue &done = false) {
            return QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("json"), logReply(events, done)}};
        };
        const auto status = [](int code) {
            return QJsonObject{{QStringLiteral("status"), code}, {QStringLiteral("json"), QJsonObject{}}};
        };
        const auto raw = [](int code, const QString &body) {
            return QJsonObject{{QStringLiteral("status"), code}, {QStringLiteral("body"), body}};
        };
        QTest::newRow("done at once") << QJsonArray{ok({}, true)} << QStringList{"0"} << QStringList{} << "done";
        // Only the JSON value true ends the follow. The item of that reply still counts, so the
        // second poll asks from 1.
        QTest::newRow("done as a string is not done")
            << QJsonArray{ok({item("a")}, QStringLiteral("true")), ok({}, true)} << QStringList{"0", "1"}
            << QStringList{"a"} << "done";
        // It is the presence of the "partial" key that matters, not its value: false is not
        // counted either. The plain job event is, which gives 1.
        QTest::newRow("partial pictures are handed on, not counted")
            << QJsonArray{ok({item("job", {{QStringLiteral("partial"), false}}), item("job")}), ok({}, true)}
            << QStringList{"0", "1"} << QStringList{R"(job {"partial":false})", "job"} << "done";
        // A missing name is handed on as an empty one and still counts, so the cursor stays in
        // step with the log: two items, next poll from 2. The leading space in the expected text
        // comes from record(), which joins name and data.
        QTest::newRow("an item without a name")
            << QJsonArray{ok({QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("x"), 1}}}}, QJsonObject{}}),
                          ok({}, true)}
            << QStringList{"0", "2"} << QStringList{R"( {"x":1})", ""} << "done";
        // The 5 makes the whole reply void: "a" is not handed on and the cursor stays at 0. The
        // next poll brings it, so the handler gets it once.
        QTest::newRow("one item not an object voids the reply")
            << QJsonArray{ok({item("a"), 5}), ok({item("a")}, true)} << QStringList{"0", "0"} << QStringList{"a"} << "done";
        // These names would end a live stream, but in the log only done in the reply ends the
        // follow. All three count, hence 3.
        QTest::newRow("more, budget and error do not stop the follow")
            << QJsonArray{ok({item("more"), item("budget"), item("error")}), ok({item("done")}, true)}
            << QStringList{"0", "3"} << QStringList{"more", "budget", "error", "done"} << "done";
        // A good reply sets the count of 404 answers back to zero, even if it brings no events, so
        // three more do not reach the limit of four.
        QTest::newRow("three 404, good, three 404: not lost")
            << QJsonArray{status(404), status(404), status(404), ok({}), status(404), status(404), status(404), ok({}, true)}
            << QStringList(8, "0") << QStringList{} << "done";
        // The 500 and the 503 neither add to the 404 count nor reset it: the fourth 404 comes with
        // the sixth poll and ends the follow.
        QTest::newRow("404s count apart from other failures")
            << QJsonArray{status(404), status(500), status(404), status(503), status(404), status(404)}
            << QStringList(6, "0") << QStringList{} << "lost";
        QTest::newRow("429 is retried") << QJsonArray{status(429), ok({}, true)} << QStringList{"0", "0"} << QStringList{}
                                        << "done";
        QTest::newRow("403 ends at once") << QJsonArray{status(403)} << QStringList{"0"} << QStringList{} << "failure 403";
        QTest::newRow("401 ends at once") << QJsonArray{status(401)} << QStringList{"0"} << QStringList{} << "failure 401";
        // Any answer with status 200 resets the 404 count, even one that cannot be read as a log.
        // It brings no event, so the cursor stays at 0.
        QTest::newRow("a body that is not the log is a good reply")
            << QJsonArray{status(404), status(404), status(404), raw(200, "<html>Log in to the Wi-Fi</html>"), status(404),
                          status(404), status(404), ok({}, true)}
            << QStringList(8, "0") << QStringList{} << "done";
    }
    void follow()
    {
        QFETCH(QJsonArray, replies);
        QFETCH(QStringList, afters);
        QFETCH(QStringList, handed);
        QFETCH(QString, outcome);
        for (const auto &reply : replies) {
            const auto r = reply.toObject();
            // Every row becomes a list of single-use rules. A poll more or fewer than expected
            // shows in the comparison of the cursors below.
            s.script(r.contains(QStringLiteral("json")) ? logAnswer(r.value(QStringLiteral("status")).toInt(), r.value(QStringLiteral("json")))
                                                        : logAnswer(r.value(QStringLiteral("status")).toInt(),
                                                                    r.value(QStringLiteral("body"))));
        }
        auto place = std::make_shared<API::Place>();
        auto task = api().follow(Ids::fresh(), place, record());
        if (outcome == QLatin1String("done")) {
            Await::result(std::move(task));
        } else if (outcome == QLatin1String("lost")) {
            // follow() itself reports a job that the service does not know as Lost. Turning that
            // into a resend or a sentence for the user is left to live().
            QVERIFY(Await::thrown<API::Lost>(std::move(task)));
        } else {
            const auto failure = Await::thrown<API::Failure>(std::move(task));
            QVERIFY(failure);
            QCOMPARE(QStringLiteral("failure %1").arg(failure->status), outcome);
        }
        // The fetched column hides the method of the same name, so the method has to be called
        // through this.
        QCOMPARE(this->afters(), afters);
        QCOMPARE(seen, handed);
    }

    void placeCounting()
    {
        API::Place place;
        // A partial picture leaves seen alone, but heard must hold a real time after it: it is a
        // sign of life although it is not counted.
        place.note(QStringLiteral("job"), partial);
        QCOMPARE(place.seen, 0);
        QVERIFY(place.heard > std::chrono::steady_clock::time_point::min());
        place.note(QStringLiteral("job"), {});
        // Event names are compared with case: "Done" counts like any other event but does not end
        // the run.
        place.note(QStringLiteral("Done"), {});
        QCOMPARE(place.seen, 2);
        QVERIFY(!place.ended);
        place.note(QStringLiteral("budget"), {});
        place.note(QStringLiteral("error"), {});
        QVERIFY(place.ended && place.failed);
        // The plain job, Done, budget and error: four counted, the partial picture left out.
        QCOMPARE(place.seen, 4);
    }

    void followStartsAtTheCursor()
    {
        // Three of the four items count, so a follow that starts at 5 polls next from 8. The Place
        // belongs to the caller, who can read the new cursor from it afterwards.
        s.script(logAnswer(200, logReply({item("a"), item("job", partial), item("b"), item("c")}, false)));
        s.script(logAnswer(200, logReply({}, true)));
        auto place = std::make_shared<API::Place>();
        place->seen = 5;
        const auto job = Ids::fresh();
        Await::result(api().follow(job, place, record()));
        QCOMPARE(afters(), (QStringList{"5", "8"}));
        QCOMPARE(place->seen, 8);
        QCOMPARE(query(requestsFor(QStringLiteral("job_events")).value(0).path, QStringLiteral("id")), Ids::wire(job));
    }

    void failuresAreRetriedUpToTheHundredAndFiftieth_data()
    {
        QTest::addColumn<int>("failures");
        QTest::newRow("149, then a good reply") << 149;
        QTest::newRow("150") << 150;
    }
    void failuresAreRetriedUpToTheHundredAndFiftieth()
    {
        QFETCH(int, failures);
        API::Pace pace = fast();
        // Without a pause of 1 ms the 150 polls would take several seconds, even at the fast pace.
        pace.quick = pace.slow = 1ms;
        API::setPaceForTesting(pace);
        auto rule = logAnswer(500, QJsonObject{});
        // Replaces the single use set by logAnswer(), so one rule serves all the failures and the
        // good reply comes after them.
        rule.insert(QStringLiteral("times"), failures);
        s.script(rule);
        s.script(logAnswer(200, logReply({}, true)));
        auto task = api().follow(Ids::fresh(), std::make_shared<API::Place>(), record());
        if (failures < 150) {
            Await::result(std::move(task));
            QCOMPARE(afters().size(), failures + 1);
        } else {
            QCOMPARE(Await::thrown<API::Failure>(std::move(task))->status, 500);
            // The limit is the 150th failure itself: the good reply waiting behind it is never
            // fetched, and the caller gets the status of the failures.
            QCOMPARE(afters().size(), 150);
        }
    }

    // A log that never says done, or a portal page answering for it, must not be polled for
    // ever: without a counted event for the give-up time the follow fails. A job the service
    // had told of was received: it went silent, it was not lost on the way.
    void followGivesUpWithoutProgress_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("seenBefore");
        QTest::addColumn<QString>("message");
        const auto dropped = QStringLiteral("The connection dropped before this reached Tamsor. Try again.");
        const auto silent = QStringLiteral("Tamsor stopped answering about this. Try again.");
        // None of these answers holds a counted event, so the cursor never moves. Whether it was
        // above 0 at the start decides between the two sentences.
        QTest::newRow("a log that never ends") << QJsonObject{{QStringLiteral("json"), logReply({}, false)}} << 0 << dropped;
        QTest::newRow("a portal page") << QJsonObject{{QStringLiteral("body"), QStringLiteral("<html>Sign in to the Wi-Fi</html>")}}
                                       << 0 << dropped;
        QTest::newRow("a started job goes silent") << QJsonObject{{QStringLiteral("json"), logReply({}, false)}} << 3 << silent;
    }
    void followGivesUpWithoutProgress()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, seenBefore);
        QFETCH(QString, message);
        API::Pace pace = fast();
        pace.giveUp = 600ms;
        API::setPaceForTesting(pace);
        answer.insert(QStringLiteral("path"), QStringLiteral("api/ai"));
        answer.insert(QStringLiteral("query"), q(QStringLiteral("job_events")));
        // No times here: the same answer has to serve every poll until the follower gives up.
        s.script(answer);
        auto place = std::make_shared<API::Place>();
        place->seen = seenBefore;
        const auto failure = Await::thrown<API::Failure>(api().follow(Ids::fresh(), place, record()));
        QVERIFY(failure);
        QCOMPARE(failure->status, 0);
        QCOMPARE(failure->message, message);
        // At the slow pace of 80 ms about seven polls fit into 600 ms. Three are asked for so that
        // a slow machine passes, while giving up at the first reply would not.
        QVERIFY(afters().size() >= 3);
    }

    // The service goes away while a job runs and comes back: the caller hears "unreachable"
    // once the follower has failed at the network level for the set time (not at the first
    // failure), and "reached" with the first answer after, whose events are handed on.
    void serviceGoneAndBack()
    {
        API::Pace pace = fast();
        pace.unreachable = 400ms;
        API::setPaceForTesting(pace);
        s.script(run({ev("route"), ev("text", {{QStringLiteral("t"), QStringLiteral("a")}})},
                     {{QStringLiteral("hang"), true}}));
        QStringList reaches; // changes only
        QElapsedTimer down;
        bool stopped = false;
        qint64 unreachedAfter = -1;
        const API::EventHandler onEvent = [&](const QString &name, const QJsonObject &data) {
            record()(name, data);
            // The log brings a second text after the restart. Without the flag that one would stop
            // the service again.
            if (name == QLatin1String("text") && !stopped) {
                stopped = true;
                QTimer::singleShot(0, [&] {
                    // The clock starts before the service goes: the wait is counted from the
                    // sending of the first poll that failed, which follows the stop.
                    down.start();
                    s.stop();
                });
            }
        };
        const API::ReachHandler reach = [&](bool reached) {
            const QString now = reached ? QStringLiteral("reached") : QStringLiteral("unreachable");
            // An empty list reads as "reached", because value(-1) gives the default. Reports that
            // the service is there are therefore ignored until it has been away.
            if (reaches.value(reaches.size() - 1, QStringLiteral("reached")) == now)
                return;
            reaches << now;
            if (!reached) {
                unreachedAfter = down.elapsed();
                QTimer::singleShot(0, [&] {
                    // The log reply is handed over with the start, so the first poll that gets
                    // through already finds its answer.
                    const QJsonArray back{logAnswer(200, logReply({item(QStringLiteral("text"), {{QStringLiteral("t"), QStringLiteral("b")}}),
                                                                   item(QStringLiteral("done"))}))};
                    QVERIFY(s.start(back));
                });
            }
        };
        Await::result(api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, onEvent, {}, reach), 60s);
        QCOMPARE(reaches, (QStringList{QStringLiteral("unreachable"), QStringLiteral("reached")}));
        QVERIFY2(unreachedAfter >= 400, qPrintable(QString::number(unreachedAfter)));
        QCOMPARE(seen, (QStringList{QStringLiteral("route"), QStringLiteral(R"(text {"t":"a"})"),
                                    QStringLiteral(R"(text {"t":"b"})"), QStringLiteral("done")}));
        // Polls made while the service was away never arrived and are not listed. The one that did
        // asks from 2, for route and the first text.
        QCOMPARE(afters(), QStringList{QStringLiteral("2")});
    }

    // The caller hears "unreachable" once the service has been out of reach for the set time,
    // whatever the pause between polls: a run followed after a relaunch polls at the slow pace
    // from the start, a live run at the quick one after its last event. Here no poll would come
    // again before the test gives up.
    void unreachableOnTimeWhateverThePace_data()
    {
        QTest::addColumn<bool>("resumed");
        QTest::newRow("live run cut") << false;
        QTest::newRow("followed after a relaunch") << true;
    }
    void unreachableOnTimeWhateverThePace()
    {
        QFETCH(bool, resumed);
        API::Pace pace = fast();
        // Both pauses are longer than the 20 s this test waits. The report can then come only from
        // a clock of its own, not from the next poll.
        pace.quick = 60s;
        pace.slow = 60s;
        pace.unreachable = 300ms;
        API::setPaceForTesting(pace);
        bool unreachable = false;
        const API::ReachHandler reach = [&unreachable](bool reached) {
            if (!reached)
                unreachable = true;
        };
        bool stopped = false;
        const API::EventHandler onEvent = [&](const QString &name, const QJsonObject &data) {
            record()(name, data);
            if (name == QLatin1String("text") && !stopped) {
                stopped = true;
                QTimer::singleShot(0, [&] { s.stop(); });
            }
        };
        // The running call is not awaited at once but kept in the optional, so that the test can
        // watch the flags and then cancel it.
        const Cancellation cancel;
        std::optional<QCoro::Task<>> running;
        if (resumed) {
            // Stopped before the first poll, so this follower never gets an answer.
            s.stop();
            running.emplace(api().follow(Ids::fresh(), std::make_shared<API::Place>(), record(), cancel, reach));
        } else {
            s.script(run({ev("route"), ev("text", {{QStringLiteral("t"), QStringLiteral("a")}})},
                         {{QStringLiteral("hang"), true}}));
            running.emplace(api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, onEvent, cancel, reach));
            // Makes sure the service is down before the wait for the report starts.
            QTRY_VERIFY_WITH_TIMEOUT(stopped, 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(unreachable, 20000);
        cancel.cancel();
        // The call has to be finished before this function returns, since its handlers hold
        // references to local variables.
        QVERIFY(Await::thrown<Cancelled>(std::move(*running)));
        QVERIFY(s.start());
    }

    // A request whose first connection is refused says so at once, long before the
    // follower's own wait; once the service is back the request is sent again and answered.
    void refusedFromTheStart()
    {
        API::Pace pace = fast();
        // Longer than the 50 s allowed for the call, so the report must come from the refused
        // connection and not from this wait.
        pace.unreachable = 60s;
        API::setPaceForTesting(pace);
        s.stop();
        QStringList reaches;
        const API::ReachHandler reach = [&](bool reached) {
            const QString now = reached ? QStringLiteral("reached") : QStringLiteral("unreachable");
            if (reaches.value(reaches.size() - 1, QStringLiteral("reached")) == now)
                return;
            reaches << now;
            // The run is scripted only with the restart. Attempts before it are refused and never
            // recorded, which is why exactly one run is counted below.
            if (!reached)
                QTimer::singleShot(0, [&] { QVERIFY(s.start({run({ev("route"), ev("done")})})); });
        };
        Await::result(api().live(QStringLiteral("api/ai?action=run"), {}, Ids::fresh(), true, record(), {}, reach), 50s);
        QCOMPARE(reaches, (QStringList{QStringLiteral("unreachable"), QStringLiteral("reached")}));
        QCOMPARE(seen, (QStringList{QStringLiteral("route"), QStringLiteral("done")}));
        QCOMPARE(requestsFor(QStringLiteral("run")).size(), 1);
    }

    void followCancelledDuringAPause()
    {
        s.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("api/ai")},
                             {QStringLiteral("query"), q(QStringLiteral("job_events"))},
                             {QStringLiteral("json"), logReply({}, false)}});
        API::Pace pace = fast();
        // Nothing has been counted, so the follower uses the slow pace. The first poll goes out at
        // once, and the cancel at 300 ms falls into the 10 s pause after it.
        pace.slow = 10s;
        API::setPaceForTesting(pace);
        Cancellation cancel;
        QTimer::singleShot(300ms, [cancel] { cancel.cancel(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(Await::thrown<Cancelled>(api().follow(Ids::fresh(), std::make_shared<API::Place>(), record(), cancel)));
        QVERIFY(clock.elapsed() < 9000); // ended by the cancel, long before the 10 s pace
    }

    // The real pace: about 1 s after a reply that handed on an event, about 2 s when the last
    // event is more than 4 s old (Qt's coarse timers may fire up to 5 % early).
    void followPace()
    {
        // An empty Pace has the default values, the ones used outside the tests.
        API::setPaceForTesting({});
        s.script(logAnswer(200, logReply({item("a")}, false)));
        s.script(logAnswer(200, logReply({}, true)));
        Await::result(api().follow(Ids::fresh(), std::make_shared<API::Place>(), record()));
        // This second follow starts with a fresh Place and gets no event before its second poll,
        // so its pause is the slow one.
        s.script(logAnswer(200, logReply({}, false)));
        s.script(logAnswer(200, logReply({}, true)));
        Await::result(api().follow(Ids::fresh(), std::make_shared<API::Place>(), record()));
        const auto polls = requestsFor(QStringLiteral("job_events"));
        QCOMPARE(polls.size(), 4);
        // Each follow made two polls, so the gaps are between 0 and 1 and between 2 and 3. The
        // time between the two follows is not measured.
        const double quick = polls[1].at - polls[0].at;
        const double slow = polls[3].at - polls[2].at;
        // The ranges do not overlap: the quick pause must stay below 1.6 s and the slow one starts
        // at 1.85 s, so neither can pass for the other.
        QVERIFY2(quick >= 0.9 && quick < 1.6, qPrintable(QString::number(quick)));
        QVERIFY2(slow >= 1.85 && slow < 2.6, qPrintable(QString::number(slow)));
    }
};

QTEST_MAIN(TestLive)
#include "tst_live.moc"

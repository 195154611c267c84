// The media poller of a job, against the stand-in service: the replies it reads, when it stops,
// and the 120-request limit (run with the waits shrunk, the count unchanged).
#include "API.h"
#include "Job.h"
#include "JobMedia.h"
#include "Keychain.h"
#include "Settings.h"
#include "StandIn.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

namespace {

// Sent unencoded, the "&" would end the id after "gen/42" and the "#" would cut off the rest of
// the query.
const QString kRequest = QStringLiteral("gen/42&x=1 #a"); // characters a query must carry encoded

// A rule answering the media status request for kRequest once (or always, with times 0).
QJsonObject reply(const QJsonObject &json, int status = 200, int times = 1)
{
    // The id is part of what the rule matches, as its plain, decoded text.
    QJsonObject rule{{"path", "api/ai"},
                     {"query", QJsonObject{{"action", "job"}, {"id", kRequest}}},
                     {"status", status},
                     {"json", json}};
    // With times 0 the key is left out, which makes the rule answer without limit.
    if (times > 0)
        rule.insert("times", times);
    return rule;
}

// Keeps an unset value apart from an empty string when whole objects are compared.
QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

class TestJobPoll : public QObject
{
    Q_OBJECT

    StandIn s;

    // Counts the status requests recorded since the last reset, adding 1 for each path that
    // matches. The count covers every poller, not one job's alone.
    int asked()
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.path.startsWith(QLatin1String("api/ai?action=job&"));
        return n;
    }

    // The job's media fields as JSON, so a case states what it expects in one object.
    static QJsonObject media(const Job &job)
    {
        return {{"mediaStatus", orNull(job.mediaStatus())},
                {"mediaURL", job.mediaURL().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(job.mediaURL().toString())},
                {"mediaKind", orNull(job.mediaKind())},
                {"error", orNull(job.error())}};
    }

    // Waits until the poller has asked `count` times, then a while longer to see it asks no more.
    void settle(int count)
    {
        // The first check waits for the count to be reached, and the second catches a poller that
        // goes on after a reply that should have ended it.
        QTRY_COMPARE_WITH_TIMEOUT(asked(), count, 15000);
        QTest::qWait(100); // 25 more waits of the shrunk clock
        QCOMPARE(asked(), count);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        API::reopenForTesting();
        Keychain::write(QStringLiteral("t0k"), QStringLiteral("token"));
        // The full wait is 4 s, so the 120 requests of the limit would take 8 minutes; scaled by
        // 0.001 their waits add up to about half a second. The scale is static and holds for every
        // job until it is set again.
        JobMedia::setPollScaleForTesting(0.001); // 4 ms
    }

    void init()
    {
        // Tests compare absolute request counts, so requests left from the previous row would
        // break them. The language is set again because one row switches to Arabic.
        s.reset();
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    }

    // The test expects exactly as many requests as a row has replies, so the last reply must be
    // one that ends the polling and the earlier ones must not. The expected object states all four
    // media fields, with null for those that stay unset.
    void followsTheReplies_data()
    {
        QTest::addColumn<QJsonArray>("replies"); // rules, answered in turn
        QTest::addColumn<QString>("routeKind"); // empty: the job has no route
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonObject>("expected"); // "%BASE%" stands for the service's base URL
        const QJsonValue none(QJsonValue::Null);
        const auto fields = [&](QJsonValue status, QJsonValue url, QJsonValue kind, QJsonValue error) {
            return QJsonObject{{"mediaStatus", status}, {"mediaURL", url}, {"mediaKind", kind}, {"error", error}};
        };
        QTest::newRow("queued, then a relative address with its kind")
            << QJsonArray{reply({{"status", "queued"}}), reply({{"status", "processing"}}),
                          reply({{"status", "completed"}, {"url", "media/clip.mp4"}, {"kind", "video"}})}
            << "" << "en" << fields("completed", "%BASE%media/clip.mp4", "video", none);
        // The file ends in .mp3 but the expected kind is "video", so the kind comes from the route
        // and not from the name. The encoded "%2B" must survive as it is.
        QTest::newRow("an absolute https address is used unchanged; kind from the route")
            << QJsonArray{reply({{"status", "succeeded"}, {"url", "https://cdn.example.com/a/b.mp3?sig=x%2By"}})}
            << "video" << "en" << fields("succeeded", "https://cdn.example.com/a/b.mp3?sig=x%2By", "video", none);
        // The base address ends in a slash, and the leading slash of the reply must not double it.
        // The reply has no status either, so the "queued" from the event is cleared.
        QTest::newRow("an address without a kind on a job without a route leaves the kind none")
            << QJsonArray{reply({{"url", "/files/song.mp3"}})} << "" << "en"
            << fields(none, "%BASE%files/song.mp3", none, none);
        QTest::newRow("an address and an error: the address wins")
            << QJsonArray{reply({{"status", "completed"}, {"url", "m.png"}, {"error", "ignored"}, {"kind", "image"}})}
            << "" << "en" << fields("completed", "%BASE%m.png", "image", none);
        // An error text alone ends the polling, with no failure word in the status.
        QTest::newRow("the service's error text; a reply without status clears it")
            << QJsonArray{reply({{"status", "queued"}}), reply({{"error", "The provider is busy."}})} << "" << "en"
            << fields(none, none, none, "The provider is busy.");
        QTest::newRow("nsfw") << QJsonArray{reply({{"status", "nsfw"}})} << "" << "en"
                              << fields("nsfw", none, none, "It could not be made.");
        QTest::newRow("failed") << QJsonArray{reply({{"status", "processing"}}), reply({{"status", "failed"}})}
                                << "" << "en" << fields("failed", none, none, "It could not be made.");
        QTest::newRow("canceled, in Arabic") << QJsonArray{reply({{"status", "canceled"}})} << "" << "ar"
                                             << fields("canceled", none, none, QString::fromUtf8("تعذر صنعه."));
        // Only the spelling with one l stops the poller. This one is treated as a status still in
        // progress, so a second request follows and brings the address.
        QTest::newRow("cancelled with two l is not a failure word")
            << QJsonArray{reply({{"status", "cancelled"}}), reply({{"status", "completed"}, {"url", "v.mp4"}})}
            << "video" << "en" << fields("completed", "%BASE%v.mp4", "video", none);
        // The error text in the 500 reply never reaches the job, unlike one in a 200 reply, and
        // the poller simply asks again: three replies, three requests.
        QTest::newRow("failed requests are silent and count")
            << QJsonArray{reply({{"error", "server says no"}}, 500), reply({}, 404),
                          reply({{"status", "completed"}, {"url", "v.mp4"}, {"kind", "video"}})}
            << "" << "en" << fields("completed", "%BASE%v.mp4", "video", none);
        // The body is valid JSON but an array. The rule is built by hand because reply() takes
        // only objects. The poller passes over it and asks again.
        QTest::newRow("a reply that is not an object")
            << QJsonArray{QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "job"}}}, {"times", 1},
                                      {"body", "[1,2]"}},
                          reply({{"status", "completed"}, {"url", "v.mp4"}})}
            << "video" << "en" << fields("completed", "%BASE%v.mp4", "video", none);
        // Addresses the app must not follow are ignored like ones that do not parse.
        QTest::newRow("a file address is ignored; the error is taken")
            << QJsonArray{reply({{"status", "completed"}, {"url", "file:///etc/passwd"}, {"error", "No file."}})}
            << "video" << "en" << fields("completed", none, none, "No file.");
        QTest::newRow("plain http elsewhere is ignored; the failure word is taken")
            << QJsonArray{reply({{"status", "failed"}, {"url", "http://elsewhere.example/v.mp4"}})} << "video"
            << "en" << fields("failed", none, none, "It could not be made.");
        // The bracket opens an IPv6 host that is never closed, which QUrl rejects. What remains is
        // the status, and "nsfw" is a failure word.
        QTest::newRow("an address that does not parse is ignored")
            << QJsonArray{reply({{"status", "nsfw"}, {"url", "http://[broken"}})} << "" << "en"
            << fields("nsfw", none, none, "It could not be made.");
    }
    void followsTheReplies()
    {
        QFETCH(QJsonArray, replies);
        QFETCH(QString, routeKind);
        QFETCH(QString, lang);
        QFETCH(QJsonObject, expected);
        Settings::set(QStringLiteral("lang"), lang);
        s.script(replies);
        Job job(QStringLiteral("make a clip"));
        // Set before the event, so the poller has the route's kind at hand when an address comes
        // without one.
        if (!routeKind.isEmpty())
            job.setRoute(Route::from({{"kind", routeKind}}));
        job.take(QStringLiteral("job"), {{"status", "queued"}, {"requestId", kRequest}});
        // Read straight after take(), before any reply can have been handled, so this status comes
        // from the event itself.
        QCOMPARE(job.mediaStatus(), QStringLiteral("queued"));
        settle(int(replies.size()));

        const QString base = s.base().toString();
        // The service's base address is known only at run time, so the marker is replaced here,
        // writing through the iterator. Null fields are skipped.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (it->isString())
                *it = it->toString().replace(QLatin1String("%BASE%"), base);
        QCOMPARE(media(job), expected);

        // The id reached the service whole.
        for (const auto &r : s.requests())
            QCOMPARE(QUrlQuery(QUrl(r.path).query()).queryItemValue("id", QUrl::FullyDecoded), kRequest);
    }

    // Failed requests count towards the limit but change nothing, so that row ends with the
    // "queued" of the event, while the other keeps the last status it was told.
    void givesUpAfter120Requests_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QJsonValue>("status"); // the job's media status at the end
        QTest::newRow("a status that never ends") << reply({{"status", "processing"}}, 200, 0) << QJsonValue("processing");
        QTest::newRow("a service that fails every request") << reply({{"error", "down"}}, 503, 0) << QJsonValue("queued");
    }
    void givesUpAfter120Requests()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QJsonValue, status);
        s.script(rule);
        Job job(QStringLiteral("make a clip"));
        job.take(QStringLiteral("job"), {{"status", "queued"}, {"requestId", kRequest}});
        settle(120);
        // Giving up is silent: the status stays as it was and no error is set.
        QCOMPARE(media(job),
                 (QJsonObject{{"mediaStatus", status}, {"mediaURL", QJsonValue::Null}, {"mediaKind", QJsonValue::Null},
                              {"error", QJsonValue::Null}}));
    }

    // Two pollers draw on one list of replies, and which gets which is not fixed. The total is,
    // since each stops at its own "completed": one may take three replies and the other one, or
    // two each, but four requests are made either way.
    void eachEventStartsItsOwnPoller()
    {
        s.script(QJsonArray{reply({{"status", "processing"}}), reply({{"status", "processing"}}),
                            reply({{"status", "completed"}, {"url", "one.mp4"}, {"kind", "video"}}),
                            reply({{"status", "completed"}, {"url", "two.mp4"}, {"kind", "video"}})});
        Job job(QStringLiteral("make two"));
        job.take(QStringLiteral("job"), {{"requestId", kRequest}});
        job.take(QStringLiteral("job"), {{"requestId", kRequest}});
        settle(4);
        QCOMPARE(job.mediaStatus(), QStringLiteral("completed"));
        // The last write wins; both addresses are the service's.
        QVERIFY(job.mediaURL().toString().endsWith(QLatin1String(".mp4")));
    }

    void waitsBeforeAsking()
    {
        // A longer wait than in the other tests, so the check for no requests right after take()
        // is well clear of the first one.
        JobMedia::setPollScaleForTesting(0.1); // 400 ms
        s.script(reply({{"status", "completed"}, {"url", "v.mp4"}}));
        Job job(QStringLiteral("make a clip"));
        job.take(QStringLiteral("job"), {{"requestId", kRequest}});
        QCOMPARE(asked(), 0);
        settle(1);
        // Puts the short wait back, since the scale is shared with the tests that run after this
        // one.
        JobMedia::setPollScaleForTesting(0.001);
    }

    void stopsWhenTheJobIsGone()
    {
        // The reply never ends the polling, so only the job's deletion or the limit of 120 can
        // stop it.
        s.script(reply({{"status", "processing"}}, 200, 0));
        auto *job = new Job(QStringLiteral("make a clip"));
        job->take(QStringLiteral("job"), {{"requestId", kRequest}});
        // Waits for a second request, so the job is deleted while its poller is plainly in the
        // middle of its rounds.
        QTRY_VERIFY(asked() >= 2);
        delete job;
        // Gives a request already on its way time to be recorded before the count is taken.
        QTest::qWait(50);
        const int atEnd = asked();
        QTest::qWait(100);
        QCOMPARE(asked(), atEnd);
        // Below the limit, so it was the deletion that stopped the poller and not the 120th
        // request.
        QVERIFY(atEnd < 120);
    }
};

// No images are decoded here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestJobPoll)
#include "tst_job_poll.moc"

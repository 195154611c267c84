/*
 * Drives Job objects through their constructors, setters and streamed events under Qt Test, and
 * checks the properties and signals that come out. Most expectations are JSON objects handed to
 * JobFixture::mismatches, where an empty string list means agreement. Events enter through
 * Job::take as a name plus a JSON object. Text chunks are held back until a timed flush or until
 * another event pushes them out, so tests on text must let the event loop run before they compare.
 * Each test builds its own Job; the one state they share is the stored "lang" setting, removed
 * after each run.
 */
#include "Files.h"
#include "Ids.h"
#include "Job.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "tst_job_fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// JSON written with single quotes, so cases read without escapes.
QJsonObject obj(const char *json)
{
    // Every single quote is turned into a double one, so a case text cannot contain an apostrophe.
    // JSON that does not parse gives an empty object here rather than a failure.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// Each event is a two-element array, name then data. With the data left out, at(1) is undefined
// and toObject() gives an empty object, so ["done"] is a complete event. The event loop is not run
// between events here, so a sequence arrives as one burst.
void feed(Job &job, const QJsonArray &events)
{
    for (const auto &e : events) {
        const auto pair = e.toArray();
        job.take(pair.at(0).toString(), pair.at(1).toObject());
    }
}

// A kept result as the library reopens it.
Job::Kept creation()
{
    // Sets only the plain text fields and the two ids. File, media kind, score, points, reason,
    // checks and the joined flag stay at their defaults, which is what
    // fromCreationWithoutOptionals relies on; fromCreation fills them in itself.
    Job::Kept c;
    // The id and the thread differ on purpose: if the constructor swapped them, the comparisons in
    // fromCreation would fail.
    c.id = QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    c.thread = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    c.title = QStringLiteral("A poem");
    c.brief = QStringLiteral("Write a poem about the sea");
    c.kind = QStringLiteral("writing");
    c.prompt = QStringLiteral("You are a poet.");
    c.text = QStringLiteral("The sea...");
    c.model = QStringLiteral("claude-sonnet-5-5");
    c.provider = QStringLiteral("anthropic");
    return c;
}
} // namespace

// Qt Test calls the private slots by name: a slot ending in _data builds the rows for the slot
// without that suffix, which then runs once per row. A new table test therefore needs both names
// to match.
class TestJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row. Without it the language
    // stored by one row of events() would carry over into the tests that follow.
    void cleanup() { Settings::remove(QStringLiteral("lang")); }

    // --- Route ---

    void routeFromDictionary_data()
    {
        QTest::addColumn<QJsonObject>("dictionary");
        QTest::addColumn<QJsonObject>("expected");
        // The result when nothing usable is given. Rows below that override a single key repeat
        // the other defaults, so a changed default has to be changed in each of them.
        const auto defaults = obj("{'kind':'general','model':'','name':'Tamsor AI','provider':'anthropic','why':'','points':0,'web':false}");
        QTest::newRow("empty") << QJsonObject{} << defaults;
        // A value of the wrong type is not converted but replaced by the default: the string '3'
        // gives 0 points, not 3, and the string 'true' leaves web false.
        QTest::newRow("every key mistyped") << obj("{'kind':1,'model':true,'name':null,'provider':[],'why':{},'points':'3','web':'true'}") << defaults;
        // 3.9 becomes 3, where rounding would give 4.
        QTest::newRow("points cut toward zero") << obj("{'points':3.9}") << obj("{'kind':'general','model':'','name':'Tamsor AI','provider':'anthropic','why':'','points':3,'web':false}");
        // -2.5 becomes -2, where rounding down would give -3.
        QTest::newRow("negative points cut toward zero") << obj("{'points':-2.5}") << obj("{'kind':'general','model':'','name':'Tamsor AI','provider':'anthropic','why':'','points':-2,'web':false}");
        // 1e30 does not fit an int, and a plain C++ cast of such a double is undefined. The result
        // must be the largest 32-bit int, 2147483647.
        QTest::newRow("huge points clamp") << obj("{'points':1e30}") << obj("{'kind':'general','model':'','name':'Tamsor AI','provider':'anthropic','why':'','points':2147483647,'web':false}");
        QTest::newRow("all given, extra keys ignored")
            << obj("{'kind':'video','model':'gemini-video','name':'Veo','provider':'google','why':'motion','points':40,'web':true,'photo':true}")
            << obj("{'kind':'video','model':'gemini-video','name':'Veo','provider':'google','why':'motion','points':40,'web':true}");
    }
    void routeFromDictionary()
    {
        QFETCH(QJsonObject, dictionary);
        // Goes through from() and back through dictionary(), so reading and writing are checked
        // together and an unknown key such as 'photo' must be gone at the end.
        QTEST(Route::from(dictionary).dictionary(), "expected");
    }

    // --- Initializers ---

    void newJob()
    {
        // Read before the job exists, so the start time can be bracketed between two readings of
        // the clock, with one millisecond of slack at the lower end.
        const auto before = QDateTime::currentDateTimeUtc();
        Job job(QStringLiteral("Plan a trip"));
        QVERIFY(!job.id().isNull());
        QVERIFY(!job.thread().isNull());
        QVERIFY(job.thread() != job.id());
        QCOMPARE(job.brief(), QStringLiteral("Plan a trip"));
        QVERIFY(job.started() >= before.addMSecs(-1) && job.started() <= QDateTime::currentDateTimeUtc());
        // Null marks a value that is not there yet, while '' and [] are present but empty. The
        // difference matters for scores and points, where 0 is a real value.
        const auto initial = obj("{'title':'','route':null,'photoUsed':null,'joined':false,'prompt':null,'promptScore':null,"
            "'added':[],'text':'','answered':false,'council':[],'checkScore':null,'checks':[],'fix':null,'fixing':null,'fixed':null,"
            "'mediaURL':null,'mediaKind':null,'mediaStatus':null,'note':null,'hasPreview':false,'previewStep':0,'earlier':[],"
            "'retrying':null,'points':null,'left':null,'searches':[],'sources':[],'next':[],'error':null,'errorCode':null,'done':false}");
        QCOMPARE(JobFixture::mismatches(job, initial), QStringList());
        QVERIFY(job.request().isEmpty());
        QVERIFY(job.photo().isNull());
        QVERIFY(job.join().isEmpty());
        QVERIFY(!job.seconds());

        // A follow-up keeps the thread it is given but still gets an id of its own, so several
        // jobs can share one thread.
        const auto thread = Ids::fresh();
        Job follow(QStringLiteral("And in winter?"), thread);
        QCOMPARE(follow.thread(), thread);
        QVERIFY(follow.id() != job.id());
    }

    void fromCreation_data()
    {
        // The column is optional because a missing file name and an empty one are separate inputs;
        // the last row passes an optional that holds an empty string, and it must also mean no
        // media.
        QTest::addColumn<std::optional<QString>>("file");
        QTest::addColumn<bool>("hasMedia");
        QTest::newRow("no file") << std::optional<QString>() << false;
        QTest::newRow("a plain file name") << std::optional<QString>(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F.png")) << true;
        // A synced record must not point outside the data folder.
        QTest::newRow("parent folder") << std::optional<QString>(QStringLiteral("../../.ssh/id_rsa")) << false;
        // Contains no separator at all, so a check that looks only for slashes would let it
        // through.
        QTest::newRow("dot dot") << std::optional<QString>(QStringLiteral("..")) << false;
        QTest::newRow("a path") << std::optional<QString>(QStringLiteral("sub/x.png")) << false;
        QTest::newRow("an absolute path") << std::optional<QString>(QStringLiteral("/etc/passwd")) << false;
        // The name is ..\x.png. A backslash separates folders on Windows and is an ordinary
        // character elsewhere, yet the row expects it to be refused on either.
        QTest::newRow("a backslash path") << std::optional<QString>(QStringLiteral("..\\x.png")) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    }
    void fromCreation()
    {
        QFETCH(std::optional<QString>, file);
        QFETCH(bool, hasMedia);
        auto c = creation();
        c.file = file;
        // Set in every row, also where the file is refused: mediaKind must then still read
        // 'image', and only the URL and the status are dropped.
        c.mediaKind = QStringLiteral("image");
        c.score = 88;
        c.points = 6;
        c.why = QStringLiteral("Good with words");
        c.checks = QList<Job::Check>{{true, QStringLiteral("Rhymes")}, {false, QStringLiteral("Short")}};
        c.joined = true;
        Job job(c);
        QCOMPARE(job.id(), c.id);
        QCOMPARE(job.thread(), c.thread);
        QCOMPARE(job.brief(), c.brief);
        // Names only the fields of interest. The kept record has no display name, so the route
        // shows the model in its place. The score of 88 comes back as checkScore, and the 6 points
        // belong to the job while the route's own points stay 0.
        const auto expected = obj("{'title':'A poem','prompt':'You are a poet.','text':'The sea...',"
            "'route':{'kind':'writing','model':'claude-sonnet-5-5','name':'claude-sonnet-5-5','provider':'anthropic','why':'Good with words','points':0,'web':false},"
            "'checks':[{'ok':true,'text':'Rhymes'},{'ok':false,'text':'Short'}],'points':6,'checkScore':88,'mediaKind':'image',"
            "'joined':true,'done':true,'error':null,'answered':false}");
        QCOMPARE(JobFixture::mismatches(job, expected), QStringList());
        if (hasMedia) {
            // Reading *file is valid here because the rows with hasMedia true all hold a file
            // name.
            QCOMPARE(job.mediaURL(), QUrl::fromLocalFile(Files::dataDir() + QLatin1Char('/') + *file));
            QCOMPARE(job.mediaStatus(), std::optional<QString>(QStringLiteral("completed")));
        } else {
            QVERIFY(job.mediaURL().isEmpty());
            QVERIFY(!job.mediaStatus());
        }
    }

    void fromCreationWithoutOptionals()
    {
        Job job(creation());
        const auto expected = obj("{'route':{'kind':'writing','model':'claude-sonnet-5-5','name':'claude-sonnet-5-5','provider':'anthropic','why':'','points':0,'web':false},"
            "'checks':[],'joined':false,'points':null,'checkScore':null,'mediaURL':null,'mediaStatus':null,'mediaKind':null,'done':true}");
        QCOMPARE(JobFixture::mismatches(job, expected), QStringList());
        // creation() gives no date, so the job has to count as started about now.
        QVERIFY(job.started().secsTo(QDateTime::currentDateTimeUtc()) < 5);
    }

    void fromPendingWork_data()
    {
        QTest::addColumn<std::optional<QUuid>>("thread");
        QTest::newRow("with a thread") << std::optional<QUuid>(Ids::fresh());
        QTest::newRow("without a thread") << std::optional<QUuid>();
    }
    void fromPendingWork()
    {
        QFETCH(std::optional<QUuid>, thread);
        PendingWork work;
        work.id = Ids::fresh();
        work.text = QStringLiteral("Plan a trip");
        work.title = QStringLiteral("Trip");
        work.thread = thread;
        // Half an hour back, so a job that stamped itself with the current time instead of taking
        // over the stored date would fail the comparison below.
        work.date = QDateTime::currentDateTimeUtc().addSecs(-1800);
        const auto id = work.id;
        const auto date = work.date;
        auto job = std::make_unique<Job>(work);
        QCOMPARE(job->id(), id);
        QCOMPARE(job->brief(), QStringLiteral("Plan a trip"));
        QCOMPARE(job->title(), QStringLiteral("Trip"));
        QCOMPARE(job->started(), date);
        // Without a stored thread the job must make one up, and it may not reuse its own id for
        // that.
        if (thread)
            QCOMPARE(job->thread(), *thread);
        else
            QVERIFY(!job->thread().isNull() && job->thread() != id);
        // Pending work opens as unfinished with no text, unlike a kept result, which is done from
        // the start.
        QVERIFY(!job->done());
        QVERIFY(job->text().isEmpty());
    }

    // --- Notifications ---

    void notifiesOnlyOnChange()
    {
        Job job(QStringLiteral("x"));
        QSignalSpy title(&job, &Job::titleChanged), route(&job, &Job::routeChanged), added(&job, &Job::addedChanged),
            score(&job, &Job::promptScoreChanged), url(&job, &Job::mediaURLChanged), photo(&job, &Job::photoChanged);

        job.setTitle(QStringLiteral("Trip"));
        job.setTitle(QStringLiteral("Trip"));
        QCOMPARE(title.count(), 1);

        // The count goes from no route to the defaults (1), to an equal route built separately
        // (still 1), to web switched on (2), to no route again (3). Routes are thus compared by
        // value, and having none differs from having the defaults.
        auto r = Route::from({});
        job.setRoute(r);
        job.setRoute(Route::from({}));
        QCOMPARE(route.count(), 1);
        r.web = true;
        job.setRoute(r);
        QCOMPARE(route.count(), 2);
        job.setRoute(std::nullopt);
        QCOMPARE(route.count(), 3);

        job.setAdded({QStringLiteral("a")});
        job.setAdded({QStringLiteral("a")});
        QCOMPARE(added.count(), 1);

        job.setPromptScore(0);
        job.setPromptScore(0);
        QCOMPARE(score.count(), 1); // none → 0 is a change, 0 → 0 is not

        job.setMediaURL(QUrl(QStringLiteral("https://x.example/a.png")));
        job.setMediaURL(QUrl(QStringLiteral("https://x.example/a.png")));
        QCOMPARE(url.count(), 1);

        // Pictures compare as objects: the same picture does not notify, an equal-looking copy does.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        job.setPhoto(picture);
        job.setPhoto(picture);
        QCOMPARE(photo.count(), 1);
        // Same size, format and colour as the first picture, so comparing pixels would find no
        // change; the second notification shows that pixels are not what is compared.
        QImage lookalike(4, 4, QImage::Format_RGB32);
        lookalike.fill(Qt::red);
        job.setPhoto(lookalike);
        QCOMPARE(photo.count(), 2);
    }

    void pairsAndRequestNotifyOnEveryAssignment()
    {
        Job job(QStringLiteral("x"));
        QSignalSpy checks(&job, &Job::checksChanged), council(&job, &Job::councilChanged),
            sources(&job, &Job::sourcesChanged), request(&job, &Job::requestChanged);
        // Unlike the setters in notifiesOnlyOnChange, these four tell of every assignment, even an
        // empty list set over an empty list on a new job. A listener cannot conclude from the
        // signal that the value differs.
        const QList<Job::Check> list{{true, QStringLiteral("ok")}};
        job.setChecks(list);
        job.setChecks(list);
        job.setCouncil({});
        job.setCouncil({});
        job.setSources({});
        job.setSources({});
        job.setRequest({});
        job.setRequest({});
        QCOMPARE(checks.count(), 2);
        QCOMPARE(council.count(), 2);
        QCOMPARE(sources.count(), 2);
        QCOMPARE(request.count(), 2);
    }

    // Sources are kept once per address, also across a list set whole and many search events.
    void sourcesOncePerAddress()
    {
        Job job(QStringLiteral("x"));
        job.setSources({{QStringLiteral("Kept"), QUrl(QStringLiteral("https://a.example/"))}});
        QJsonArray many;
        // i % 1000 gives each of 1000 addresses three times in one list, and the list is sent
        // twice below.
        for (int i = 0; i < 3000; ++i)
            many.append(QJsonObject{{"url", QStringLiteral("https://s%1.example/").arg(i % 1000)}});
        // The address is already there, so the new title is ignored and 'Kept' must survive.
        job.take(QStringLiteral("search"), obj("{'sources':[{'url':'https://a.example/','title':'Again'}]}"));
        job.take(QStringLiteral("search"), QJsonObject{{"sources", many}});
        job.take(QStringLiteral("search"), QJsonObject{{"sources", many}});
        // One address set at the start plus 1000 distinct ones makes 1001. That s999 comes last
        // shows that sources stay in the order of their first arrival.
        QCOMPARE(job.sources().size(), 1001);
        QCOMPARE(job.sources().first().title, QStringLiteral("Kept"));
        QCOMPARE(job.sources().last().url, QUrl(QStringLiteral("https://s999.example/")));
    }

    void appendingAlwaysNotifies()
    {
        Job job(QStringLiteral("x"));
        QSignalSpy council(&job, &Job::councilChanged), searches(&job, &Job::searchesChanged),
            earlier(&job, &Job::earlierChanged), sources(&job, &Job::sourcesChanged);
        // Council entries and queries are appended without looking for duplicates, so the same
        // data sent twice tells twice. Sources differ: a repeated address adds nothing and stays
        // silent.
        const auto same = obj("{'model':'m','text':'t'}");
        job.take(QStringLiteral("council"), same);
        job.take(QStringLiteral("council"), same);
        QCOMPARE(council.count(), 2);
        job.take(QStringLiteral("search"), obj("{'query':'q'}"));
        job.take(QStringLiteral("search"), obj("{'query':'q'}"));
        QCOMPARE(searches.count(), 2);
        job.take(QStringLiteral("search"), obj("{'sources':[{'url':'https://a.example/'}]}"));
        job.take(QStringLiteral("search"), obj("{'sources':[{'url':'https://a.example/'}]}")); // nothing new
        QCOMPARE(sources.count(), 1);
        // The URL is set once, yet both retry events must add an entry to earlier.
        job.setMediaURL(QUrl(QStringLiteral("https://a.example/p.png")));
        job.take(QStringLiteral("retry"), {});
        job.take(QStringLiteral("retry"), {});
        QCOMPARE(earlier.count(), 2);
        QCOMPARE(job.earlier().size(), 2);
    }

    // --- Events: a stream in, the job's fields out ---

    void events_data()
    {
        QTest::addColumn<QJsonArray>("events");
        QTest::addColumn<QJsonObject>("now"); // right after the last event
        QTest::addColumn<QJsonObject>("later"); // once the text has been flushed
        QTest::addColumn<QString>("lang");
        // TAMSOR_TEST_DATA has to be defined by the build as a quoted string, since it is joined
        // to the file name at compile time.
        QFile file(QStringLiteral(TAMSOR_TEST_DATA "/job-events.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto cases = QJsonDocument::fromJson(file.readAll()).array();
        QVERIFY(!cases.isEmpty());
        for (const auto &c : cases) {
            const auto o = c.toObject();
            // The row tag is copied by Qt Test, so the temporary byte array may go away. A case
            // without "later" gives an empty object, which events() takes as nothing more to
            // check; one without "lang" runs in English.
            QTest::newRow(o.value("name").toString().toUtf8().constData())
                << o.value("events").toArray() << o.value("now").toObject() << o.value("later").toObject()
                << o.value("lang").toString(QStringLiteral("en"));
        }
    }
    void events()
    {
        QFETCH(QJsonArray, events);
        QFETCH(QJsonObject, now);
        QFETCH(QJsonObject, later);
        QFETCH(QString, lang);
        // Stored before the job is built, so the language is in place for the constructor as well
        // as for every event.
        Settings::set(QStringLiteral("lang"), lang);
        Job job(QStringLiteral("brief"));
        feed(job, events);
        QVERIFY(JobFixture::settle(job)); // media that fail to decode still pass through the writer
        QCOMPARE(JobFixture::mismatches(job, now), QStringList());
        // The flush comes after Job::flushDelay; a loaded machine may take longer to get there.
        if (!later.isEmpty())
            QTRY_COMPARE(JobFixture::mismatches(job, later), QStringList());
    }

    void doneCountsWholeSeconds()
    {
        PendingWork work;
        work.id = Ids::fresh();
        // 5.9 seconds ago must count as 5, where rounding would give 6. That leaves about 100 ms
        // to reach the "done" event before a sixth second is complete. Pending work is used
        // because it lets the test choose the start time.
        work.date = QDateTime::currentDateTimeUtc().addMSecs(-5900);
        auto job = std::make_unique<Job>(work);
        job->take(QStringLiteral("done"), {});
        QCOMPARE(job->seconds(), std::optional<int>(5));
    }

    // --- The text flush ---

    void chunksWithinTheDelayMakeOneNotification()
    {
        Job job(QStringLiteral("x"));
        QSignalSpy text(&job, &Job::textChanged);
        QString expected;
        for (int i = 0; i < 200; ++i) {
            const auto chunk = QStringLiteral("w%1 ").arg(i);
            expected += chunk;
            // The loop never returns to the event loop, so no timer can fire and the text is still
            // empty right after it, however many chunks went in.
            job.take(QStringLiteral("text"), {{"t", chunk}});
        }
        QCOMPARE(job.text(), QString());
        QTRY_COMPARE(job.text(), expected);
        // Two further delays give a wrongly scheduled second flush time to show up in the count.
        QTest::qWait(int(Job::flushDelay.count()) * 2);
        QCOMPARE(text.count(), 1);
    }

    void twoChunksThirtyMillisecondsApart()
    {
        Job job(QStringLiteral("x"));
        QSignalSpy text(&job, &Job::textChanged);
        QElapsedTimer clock;
        // Started before the first chunk, so the clock never reads less than the time since that
        // chunk. Under 90 ms on it therefore means that the flush, due about 100 ms after the
        // chunk, cannot have come yet.
        clock.start();
        job.take(QStringLiteral("text"), {{"t", "one "}});
        QTest::qWait(30);
        job.take(QStringLiteral("text"), {{"t", "two"}});
        QTest::qWait(20);
        // Not before the delay since the first chunk, while that is still true: a loaded
        // machine may have slept past it.
        if (clock.elapsed() < 90) {
            QCOMPARE(job.text(), QString());
            QCOMPARE(text.count(), 0);
        }
        // Both chunks must arrive together. Had "one " been shown first, the spy would count two
        // changes.
        QTRY_COMPARE(job.text(), QStringLiteral("one two"));
        QVERIFY(clock.elapsed() >= 90); // the timer may be up to 5% early
        // A flush scheduled separately by the second chunk would be due about 30 ms after the
        // first one, well inside this wait.
        QTest::qWait(int(Job::flushDelay.count()) + 20);
        QCOMPARE(text.count(), 1); // only one flush was scheduled
    }

    void steadyStreamFlushesAboutTenTimesASecond()
    {
        Job job(QStringLiteral("x"));
        QSignalSpy text(&job, &Job::textChanged);
        QElapsedTimer clock;
        clock.start();
        int chunks = 0;
        while (clock.elapsed() < 600) {
            job.take(QStringLiteral("text"), {{"t", "x"}});
            ++chunks;
            QTest::qWait(2);
        }
        // Pushes out whatever is waiting at once, so the text can be compared without another
        // wait. Each chunk is one character, so the length must equal the number of chunks.
        job.take(QStringLiteral("answered"), {});
        QCOMPARE(job.text().size(), chunks);
        // Many more chunks than flushes (a loaded machine wakes less often than every 2 ms).
        QVERIFY2(chunks > 20, qPrintable(QString::number(chunks)));
        // 600 ms of chunks: about six timed flushes plus the one "answered" forces.
        QVERIFY2(text.count() <= 8, qPrintable(QString::number(text.count())));
        // The lower limit rules out a timer that starts over with each chunk: with chunks a few
        // milliseconds apart it would never run out, and the only flush would be the one forced by
        // "answered".
        QVERIFY2(text.count() >= 3, qPrintable(QString::number(text.count())));
    }

    void earlierTaskStillFiresAfterAnEarlyFlush()
    {
        Job job(QStringLiteral("x"));
        job.take(QStringLiteral("text"), {{"t", "a"}});
        job.take(QStringLiteral("answered"), {}); // flushes "a" early
        QCOMPARE(job.text(), QStringLiteral("a"));
        // Puts "b" at about 40 ms, while the flush scheduled for "a" is still due at about 100 ms.
        // One scheduled for "b" alone would come at about 140 ms.
        QTest::qWait(40);
        job.take(QStringLiteral("text"), {{"t", "b"}}); // schedules a second flush
        // The first task fires about 60 ms later and moves "b" before the second one is due.
        QTRY_COMPARE_WITH_TIMEOUT(job.text(), QStringLiteral("ab"), 1000);
    }

    void flushTaskOutlivedByTheJobDoesNothing()
    {
        // Allocated by hand so that it can be destroyed while a flush is pending. Nothing is
        // compared afterwards: a flush that reached the freed job would show as a crash or a
        // memory checker's report.
        auto *job = new Job(QStringLiteral("x"));
        job->take(QStringLiteral("text"), {{"t", "a"}});
        delete job;
        QTest::qWait(int(Job::flushDelay.count()) + 50); // must not touch the deleted job
    }

    // --- Following the text piece by piece ---

    // A view that follows the answer as the result screen does: each appended piece is added to
    // what it shows, and a change told without a piece makes it read the text whole. Whatever
    // the events, it must end showing exactly the job's text, reading it whole only when the
    // text was really replaced; hasText follows it.
    void appendedPiecesMakeTheText_data()
    {
        QTest::addColumn<QJsonArray>("steps"); // [event, data] or ["wait", milliseconds] or ["set", text]
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("replaced"); // changes told without a piece

        QTest::newRow("chunks within one flush")
            << QJsonArray{QJsonArray{"text", obj("{'t':'Hello '}")}, QJsonArray{"text", obj("{'t':'world'}")}}
            << QStringLiteral("Hello world") << 0;
        // 130 ms is longer than the flush delay, so each chunk is flushed on its own and arrives
        // as a separate piece.
        QTest::newRow("chunks over several flushes")
            << QJsonArray{QJsonArray{"text", obj("{'t':'one '}")}, QJsonArray{"wait", 130},
                          QJsonArray{"text", obj("{'t':'two '}")}, QJsonArray{"wait", 130},
                          QJsonArray{"text", obj("{'t':'three'}")}}
            << QStringLiteral("one two three") << 0;
        // The search, answered and done events each push out the chunk waiting before them, still
        // as an appended piece, so the view never has to read the text whole.
        QTest::newRow("other events flush early")
            << QJsonArray{QJsonArray{"text", obj("{'t':'a'}")}, QJsonArray{"search", obj("{'query':'q'}")},
                          QJsonArray{"text", obj("{'t':'b'}")}, QJsonArray{"answered", {}},
                          QJsonArray{"text", obj("{'t':'c'}")}, QJsonArray{"done", {}}}
            << QStringLiteral("abc") << 0;
        // A chunk with no 't' counts as an empty one. Neither may produce a piece, which the view
        // checks on every call.
        QTest::newRow("empty chunks add nothing")
            << QJsonArray{QJsonArray{"text", obj("{'t':''}")}, QJsonArray{"text", obj("{}")},
                          QJsonArray{"answered", {}}, QJsonArray{"text", obj("{'t':'x'}")}}
            << QStringLiteral("x") << 0;
        // The fixing event alone keeps the old answer. The first chunk marked 'again' empties the
        // text, which is the one change told without a piece, and "better " and "answer" are then
        // appended as usual.
        QTest::newRow("fixing then again restarts the text")
            << QJsonArray{QJsonArray{"text", obj("{'t':'first answer'}")}, QJsonArray{"answered", {}},
                          QJsonArray{"fixing", obj("{'fix':'too short'}")},
                          QJsonArray{"text", obj("{'t':'better ','again':true}")},
                          QJsonArray{"text", obj("{'t':'answer','again':true}")}, QJsonArray{"done", {}}}
            << QStringLiteral("better answer") << 1;
        QTest::newRow("fixing restarts while the first answer still streams")
            << QJsonArray{QJsonArray{"text", obj("{'t':'first '}")}, QJsonArray{"fixing", {}},
                          QJsonArray{"text", obj("{'t':'again ','again':true}")}, QJsonArray{"wait", 130},
                          QJsonArray{"text", obj("{'t':'and on','again':true}")}}
            << QStringLiteral("again and on") << 1;
        // 'again' restarts the text only after a fixing event; without one it is an ordinary
        // chunk.
        QTest::newRow("again without a fixing adds")
            << QJsonArray{QJsonArray{"text", obj("{'t':'one'}")}, QJsonArray{"text", obj("{'t':' two','again':true}")}}
            << QStringLiteral("one two") << 0;
        QTest::newRow("a fix of an empty answer")
            << QJsonArray{QJsonArray{"fixing", {}}, QJsonArray{"text", obj("{'t':'new','again':true}")}}
            << QStringLiteral("new") << 0; // emptying an empty text changes nothing
        // Each fixing arms one restart: v1 gives way to v2, and v2 to v3, so two replacements. The
        // last chunk has no 'again' and is simply added to v3.
        QTest::newRow("two fixes")
            << QJsonArray{QJsonArray{"text", obj("{'t':'v1'}")}, QJsonArray{"fixing", {}},
                          QJsonArray{"text", obj("{'t':'v2','again':true}")}, QJsonArray{"fixing", {}},
                          QJsonArray{"text", obj("{'t':'v3','again':true}")}, QJsonArray{"text", obj("{'t':'!'}")}}
            << QStringLiteral("v3!") << 2;
        // setText replaces "streamed" with "kept", which counts as one whole read, and later
        // chunks continue from the new text.
        QTest::newRow("set whole by its owner")
            << QJsonArray{QJsonArray{"text", obj("{'t':'streamed'}")}, QJsonArray{"answered", {}},
                          QJsonArray{"set", "kept"}, QJsonArray{"text", obj("{'t':' more'}")}}
            << QStringLiteral("kept more") << 1;
        QTest::newRow("Arabic and surrogate pairs in chunks")
            << QJsonArray{QJsonArray{"text", obj("{'t':'مرحبا '}")}, QJsonArray{"wait", 130},
                          QJsonArray{"text", QJsonObject{{"t", QString::fromUtf8("😀 done")}}}}
            << QString::fromUtf8("مرحبا 😀 done") << 0;
    }
    void appendedPiecesMakeTheText()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(QString, text);
        QFETCH(int, replaced);
        Job job(QStringLiteral("x"));
        QString shown;
        // Links the two signals: a piece sets it, and the change that follows uses it up.
        bool pieceTold = false;
        int wholeReads = 0, pieces = 0;
        // Relies on textAppended coming before its textChanged, with the piece already part of
        // job.text(). In the opposite order the view would read the whole text and then add the
        // piece a second time.
        connect(&job, &Job::textAppended, this, [&](const QString &piece) {
            QVERIFY(!piece.isEmpty());
            QVERIFY(job.text().endsWith(piece));
            shown += piece;
            pieceTold = true;
            ++pieces;
        });
        connect(&job, &Job::textChanged, this, [&] {
            // Reads the flag and clears it in one step, so a piece accounts for one change only.
            // The next change without a piece falls into this branch and is counted as a whole
            // read.
            if (!std::exchange(pieceTold, false)) {
                shown = job.text();
                ++wholeReads;
            }
            QCOMPARE(shown, job.text());
        });
        // A view that only asks whether there is text is told when the answer is then empty or
        // not, and only then.
        bool hasText = false;
        connect(&job, &Job::hasTextChanged, this, [&] {
            // The local flag starts false like a new job's, so a signal that repeats the last
            // known state fails here.
            QCOMPARE_NE(job.hasText(), hasText);
            QCOMPARE(job.hasText(), !job.text().isEmpty());
            hasText = job.hasText();
        });
        for (const auto &step : steps) {
            const auto pair = step.toArray();
            const auto name = pair.at(0).toString();
            // "wait" and "set" are instructions to this loop; any other name is passed to the job
            // as an event. Timed flushes get a chance to run only during a wait.
            if (name == QLatin1String("wait"))
                QTest::qWait(pair.at(1).toInt());
            else if (name == QLatin1String("set"))
                job.setText(pair.at(1).toString());
            else
                job.take(name, pair.at(1).toObject());
        }
        QTRY_COMPARE(job.text(), text);
        QTest::qWait(int(Job::flushDelay.count()) + 30); // any flush still scheduled changes nothing
        QCOMPARE(shown, text);
        QCOMPARE(wholeReads, replaced);
        // Keeps a row from passing when the view got its text by whole reads alone.
        QVERIFY(pieces > 0);
        QCOMPARE(hasText, !text.isEmpty());
    }

    // --- Read from QML ---

    void readableFromQml()
    {
        Job job(QStringLiteral("brief"));
        job.take(QStringLiteral("route"), obj("{'name':'GPT','points':4}"));
        job.take(QStringLiteral("check"), obj("{'score':90,'checks':[{'ok':true,'text':'Clear'}]}"));
        job.take(QStringLiteral("search"), obj("{'sources':[{'url':'https://a.example/x','title':'A'}]}"));
        // Declared after the job and so destroyed before it, which means the engine never holds a
        // job that is gone. The context property does not take ownership of the job.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("job"), &job);
        const auto eval = [&](const char *expr) {
            QQmlExpression e(engine.rootContext(), nullptr, QString::fromUtf8(expr));
            const auto v = e.evaluate();
            // A failed expression returns an invalid value, so the comparison would only show an
            // empty or zero result; the warning gives the reason.
            if (e.hasError())
                qWarning() << e.error();
            return v;
        };
        QCOMPARE(eval("job.route.name").toString(), QStringLiteral("GPT"));
        QCOMPARE(eval("job.route.points").toInt(), 4);
        // The route event had no provider, so QML must see the default that Route::from filled in.
        QCOMPARE(eval("job.route.provider").toString(), QStringLiteral("anthropic"));
        // A score that is not there reaches QML as undefined, neither 0 nor null, so bindings can
        // tell it from a real score of 0.
        QCOMPARE(eval("job.promptScore === undefined").toBool(), true);
        QCOMPARE(eval("job.checkScore").toInt(), 90);
        QCOMPARE(eval("job.checks[0].ok && job.checks[0].text === 'Clear'").toBool(), true);
        QCOMPARE(eval("job.sources[0].title + ' ' + job.sources[0].url").toString(), QStringLiteral("A https://a.example/x"));
        QCOMPARE(eval("job.brief").toString(), QStringLiteral("brief"));
        QCOMPARE(eval("job.done").toBool(), false);
        // With no media the property is still a URL object, so calling toString() on it works and
        // gives an empty string.
        QCOMPARE(eval("job.mediaURL.toString()").toString(), QString());
        QVERIFY(!eval("String(job.id)").toString().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Qt derives the default settings store and the application's data folders from these two
    // names, so they are set before the application object exists and before any test reads a
    // setting.
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    // Timers, qWait and the QTRY macros need an event loop, so the application object has to exist
    // before the tests start and outlive them.
    QGuiApplication app(argc, argv);
    TestJob test;
    // The return value is 0 when all tests pass and otherwise reflects the failures, so it serves
    // as the exit code for whatever runs the program.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_job.moc"

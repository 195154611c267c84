/*
 * Checks how a job stores media that arrives as Base64 inside its events. A test hands events to
 * take(), lets JobFixture::settle() spin the event loop until they are applied, then compares the
 * job's address, kind, status and note with the file found in the temporary folder. Expected file
 * names are built from the job's id, so they pin the naming rules as well as the bytes. Other
 * cases cover failed writes, previews, and the order of events while a large file is being
 * written. Reading the results before the job has settled would see only part of the events
 * applied.
 */
#include "Files.h"
#include "Ids.h"
#include "Job.h"
#include "Settings.h"
#include "tst_job_fixture.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
QString b64(const QByteArray &bytes)
{
    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(bytes.toBase64());
}

// Encodes a real image in memory, because the preview cases need bytes that decode as a picture;
// b64("first") and the like serve where the content is only stored.
QByteArray png(QColor colour = Qt::blue, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// The expected path is put together here rather than asked of the job, so a change to the job's
// naming shows up as a failure.
QString inTemp(const QString &name)
{
    return Files::tempDir() + QLatin1Char('/') + name;
}
} // namespace

class TestJobMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row. Later tests compare English notes without setting a
    // language, so the "ar" row must not leave its setting behind.
    void cleanup() { Settings::remove(QStringLiteral("lang")); }

    // The type picks the extension for songs and pictures, and an unknown, mistyped or differently
    // cased type falls back to .mp3 or .png. A video is .mp4 even for video/quicktime. Pictures
    // carry one more number, the "-0", which counts the pictures made before.
    void namedByType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("mime"); // undefined: no "mime"
        QTest::addColumn<QString>("name"); // %1 = the job id in upper case
        QTest::addColumn<QString>("kind");
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("song without type") << "audio" << none << "tamsor-song-%1.mp3" << "audio";
        QTest::newRow("song mpeg") << "audio" << QJsonValue("audio/mpeg") << "tamsor-song-%1.mp3" << "audio";
        QTest::newRow("song wav") << "audio" << QJsonValue("audio/wav") << "tamsor-song-%1.wav" << "audio";
        QTest::newRow("song x-wav") << "audio" << QJsonValue("audio/x-wav") << "tamsor-song-%1.wav" << "audio";
        QTest::newRow("song mp4") << "audio" << QJsonValue("audio/mp4") << "tamsor-song-%1.m4a" << "audio";
        QTest::newRow("song m4a") << "audio" << QJsonValue("audio/x-m4a") << "tamsor-song-%1.m4a" << "audio";
        QTest::newRow("song aac") << "audio" << QJsonValue("audio/aac") << "tamsor-song-%1.m4a" << "audio";
        QTest::newRow("song type is case-sensitive") << "audio" << QJsonValue("audio/WAV") << "tamsor-song-%1.mp3" << "audio";
        QTest::newRow("song mistyped type") << "audio" << QJsonValue(3) << "tamsor-song-%1.mp3" << "audio";
        QTest::newRow("video") << "video" << QJsonValue("video/quicktime") << "tamsor-video-%1.mp4" << "video";
        QTest::newRow("picture without type") << "image" << none << "tamsor-picture-%1-0.png" << "image";
        QTest::newRow("picture jpeg") << "image" << QJsonValue("image/jpeg") << "tamsor-picture-%1-0.jpg" << "image";
        QTest::newRow("picture pjpeg") << "image" << QJsonValue("image/pjpeg") << "tamsor-picture-%1-0.jpg" << "image";
        QTest::newRow("picture JPEG is not jpeg") << "image" << QJsonValue("image/JPEG") << "tamsor-picture-%1-0.png" << "image";
        QTest::newRow("picture webp") << "image" << QJsonValue("image/webp") << "tamsor-picture-%1-0.png" << "image";
    }
    void namedByType()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, mime);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        Job job(QStringLiteral("make it"));
        // The length is given because the bytes include a zero: 12 characters of text plus 3
        // binary bytes make 15. Without it the array would end at the zero and the test would miss
        // a payload cut short there.
        const QByteArray bytes("media bytes \x00\x01\x02", 15);
        QJsonObject data{{"status", "working"}, {key, b64(bytes)}};
        // Leaves the key out altogether for the rows marked undefined, which is a different case
        // from a "mime" of the wrong type such as 3.
        if (!mime.isUndefined())
            data.insert("mime", mime);
        job.take(QStringLiteral("job"), data);
        QVERIFY(JobFixture::settle(job));
        const auto path = inTemp(name.arg(Ids::stored(job.id())));
        QCOMPARE(job.mediaURL(), QUrl::fromLocalFile(path));
        QCOMPARE(job.mediaKind(), std::optional<QString>(kind));
        // The event itself said "working"; having the media in hand overrides that.
        QCOMPARE(job.mediaStatus(), std::optional<QString>(QStringLiteral("completed")));
        QCOMPARE(Files::read(path), bytes);
        // Neither the group nor others may read the file, so the masked permissions must come out
        // empty.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(!job.note());
    }

    // A retry between two pictures moves the number in the name from 0 to 1, so the second file
    // cannot replace the first, and the first address is kept in earlier().
    void pictureCountFollowsEarlierTries()
    {
        Job job(QStringLiteral("draw"));
        job.take(QStringLiteral("job"), {{"image", b64("first")}});
        QVERIFY(JobFixture::settle(job));
        const auto first = inTemp(QStringLiteral("tamsor-picture-%1-0.png").arg(Ids::stored(job.id())));
        QCOMPARE(job.mediaURL(), QUrl::fromLocalFile(first));

        job.take(QStringLiteral("retry"), {{"why", "Try again"}});
        QCOMPARE(job.retrying(), std::optional<QString>(QStringLiteral("Try again")));
        job.take(QStringLiteral("job"), {{"image", b64("second")}, {"mime", "image/jpeg"}});
        QVERIFY(JobFixture::settle(job));
        const auto second = inTemp(QStringLiteral("tamsor-picture-%1-1.jpg").arg(Ids::stored(job.id())));
        QCOMPARE(job.mediaURL(), QUrl::fromLocalFile(second));
        QCOMPARE(job.earlier(), QList<QUrl>{QUrl::fromLocalFile(first)});
        QVERIFY(!job.retrying()); // a new picture ends the retry
        QCOMPARE(Files::read(first), QByteArray("first"));
        QCOMPARE(Files::read(second), QByteArray("second"));
    }

    // With no retry between them both songs get the same name. The second payload is shorter, 8
    // bytes against 16, so a write that did not truncate the old file would leave its tail behind
    // and fail the comparison.
    void sameNameIsOverwritten()
    {
        Job job(QStringLiteral("sing"));
        job.take(QStringLiteral("job"), {{"audio", b64("take one, longer")}});
        job.take(QStringLiteral("job"), {{"audio", b64("take two")}});
        QVERIFY(JobFixture::settle(job));
        QCOMPARE(Files::read(job.mediaURL().toLocalFile()), QByteArray("take two"));
    }

    void lastMediaOfAnEventDecides()
    {
        Job job(QStringLiteral("all of it"));
        // QJsonObject keeps its keys sorted, so the order written here does not reach the job. The
        // picture wins through the job's own order of handling, and the song and film are still
        // written to their files.
        job.take(QStringLiteral("job"), {{"url", "https://cdn.example.com/x.mp3"},
                                         {"audio", b64("song")},
                                         {"video", b64("film")},
                                         {"image", b64("picture")}});
        QVERIFY(JobFixture::settle(job));
        QCOMPARE(job.mediaKind(), std::optional<QString>(QStringLiteral("image")));
        QCOMPARE(job.mediaURL().fileName(), QStringLiteral("tamsor-picture-%1-0.png").arg(Ids::stored(job.id())));
        QVERIFY(QFile::exists(job.videoFile()));
        QVERIFY(QFile::exists(job.songFile(std::nullopt)));
    }

    // The step is the index without its fraction, plus one: 2 gives 3, and 1.7 gives 2. A missing
    // index or one sent as a string counts as 0 and gives 1. Bytes that do not decode to a picture
    // leave both preview and step untouched, even with a valid index.
    void partialPicture_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("step");
        QTest::newRow("index 2") << QJsonObject{{"partial", b64(png())}, {"index", 2}} << true << 3;
        QTest::newRow("no index") << QJsonObject{{"partial", b64(png())}} << true << 1;
        QTest::newRow("index mistyped") << QJsonObject{{"partial", b64(png())}, {"index", "2"}} << true << 1;
        QTest::newRow("index with a fraction") << QJsonObject{{"partial", b64(png())}, {"index", 1.7}} << true << 2;
        QTest::newRow("bytes that are no picture") << QJsonObject{{"partial", b64("not a picture")}, {"index", 2}} << false << 0;
        QTest::newRow("not Base64") << QJsonObject{{"partial", "%%%"}, {"index", 2}} << false << 0;
    }
    void partialPicture()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, shown);
        QFETCH(int, step);
        Job job(QStringLiteral("draw"));
        job.take(QStringLiteral("job"), data);
        QVERIFY(JobFixture::settle(job));
        QCOMPARE(!job.preview().isNull(), shown);
        QCOMPARE(job.previewStep(), step);
        QVERIFY(job.mediaURL().isEmpty()); // a preview is not the media
        // The event carries no status, and "queued" is what the job reports then, whether or not
        // the preview could be shown.
        QCOMPARE(job.mediaStatus(), std::optional<QString>(QStringLiteral("queued")));
    }

    void unwritableFileIsNotMedia_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("note");
        QTest::newRow("en") << "en" << "The picture couldn't be saved on this computer.";
        QTest::newRow("ar") << "ar" << QString::fromUtf8("تعذّر حفظ الصورة على هذا الحاسوب.");
    }
    void unwritableFileIsNotMedia()
    {
        QFETCH(QString, lang);
        QFETCH(QString, note);
        Settings::set(QStringLiteral("lang"), lang);
        Job job(QStringLiteral("draw"));
        // A folder where the file should go makes the write fail.
        const auto path = inTemp(QStringLiteral("tamsor-picture-%1-0.png").arg(Ids::stored(job.id())));
        QVERIFY(QDir().mkpath(path));
        // Puts the job into a retry first, so that the check on retrying() below shows that a
        // picture which could not be saved ends the retry too. No picture came before it, so the
        // name still carries 0.
        job.take(QStringLiteral("retry"), {{"why", "again"}});
        job.take(QStringLiteral("job"), {{"status", "completed"}, {"image", b64(png())}});
        QVERIFY(JobFixture::settle(job));
        QVERIFY(job.mediaURL().isEmpty());
        QVERIFY(!job.mediaKind());
        // Not "completed", and nothing left to wait for.
        QVERIFY(!job.mediaStatus());
        QCOMPARE(job.note(), std::optional<QString>(note));
        QVERIFY(!job.retrying());
        QDir(path).removeRecursively();
    }

    // The address in the event and the failed write are handled apart: the address stays as the
    // media and the status is "completed", while the note still tells of the failed save.
    void unwritableFileKeepsAddressFromTheSameEvent()
    {
        Job job(QStringLiteral("film"));
        QVERIFY(QDir().mkpath(job.videoFile()));
        job.take(QStringLiteral("job"), {{"url", "https://cdn.example.com/v.mp4"}, {"video", b64("film")}});
        QVERIFY(JobFixture::settle(job));
        QCOMPARE(job.mediaURL(), QUrl(QStringLiteral("https://cdn.example.com/v.mp4")));
        QCOMPARE(job.mediaStatus(), std::optional<QString>(QStringLiteral("completed")));
        QCOMPARE(job.note(), std::optional<QString>(QStringLiteral("The video couldn't be saved on this computer.")));
        QDir(job.videoFile()).removeRecursively();
    }

    // An empty string must not turn into a zero-byte song: no file appears, and the status stays
    // the one the event gave.
    void emptyPayloadIsNoMedia()
    {
        Job job(QStringLiteral("sing"));
        job.take(QStringLiteral("job"), {{"status", "working"}, {"audio", ""}});
        QVERIFY(JobFixture::settle(job));
        QVERIFY(job.mediaURL().isEmpty());
        QCOMPARE(job.mediaStatus(), std::optional<QString>(QStringLiteral("working")));
        QVERIFY(!QFile::exists(job.songFile(std::nullopt)));
    }

    // A 20 MB video is decoded and written off the main thread; what came after it waits.
    void largeMediaKeepsTheOrderOfEvents()
    {
        Job job(QStringLiteral("film"));
        QByteArray film(20 * 1024 * 1024, '\0');
        // Fills the film with a pattern that repeats every 251 bytes (0, 31, 62 and so on). As 251
        // is prime, blocks of a power-of-two size do not line up with it, so a lost or swapped
        // block would change the content.
        for (qsizetype i = 0; i < film.size(); ++i)
            film[i] = char(i * 31 % 251);
        QStringList order;
        // The signals need the same signature, since the braced list must deduce a single pair
        // type. Each one appends its name, giving one shared record across all four.
        for (auto [signal, name] : {std::pair{&Job::textChanged, "text"}, std::pair{&Job::mediaURLChanged, "mediaURL"},
                                    std::pair{&Job::doneChanged, "done"}, std::pair{&Job::pointsChanged, "points"}})
            connect(&job, signal, this, [&order, name] { order << QString::fromLatin1(name); });

        job.take(QStringLiteral("text"), {{"t", "Here is your film."}});
        job.take(QStringLiteral("job"), {{"status", "completed"}, {"video", b64(film)}});
        job.take(QStringLiteral("text"), {{"t", " Enjoy."}});
        job.take(QStringLiteral("done"), {{"points", 40}});
        // take() came back at once: the window was not held up while the video was decoded.
        QVERIFY(job.settling());
        QVERIFY(!job.done());
        // Only the text sent before the film is in place; " Enjoy." is queued behind it.
        QCOMPARE(job.text(), QStringLiteral("Here is your film."));

        // Created once the job is already settling, so it sees just the change back, hence the
        // count of 1 below.
        QSignalSpy settling(&job, &Job::settlingChanged);
        bool awaited = false;
        // Held in a variable: the coroutine refers to the lambda's captures while it runs.
        auto waitBody = [&]() -> QCoro::Task<> {
            co_await job.settled();
            awaited = true;
        };
        // A QCoro task starts running when it is called, so the body is already suspended in
        // settled() when the wait below begins to spin the event loop.
        auto wait = waitBody();
        QTRY_VERIFY_WITH_TIMEOUT(awaited, 20000);
        QVERIFY(!job.settling());
        QCOMPARE(settling.count(), 1);
        // The second text, the points and the end come after the film's address, and within the
        // last event the points are announced before done.
        QCOMPARE(order, (QStringList{"text", "mediaURL", "text", "points", "done"}));
        QCOMPARE(job.text(), QStringLiteral("Here is your film. Enjoy."));
        QVERIFY(job.done());
        QCOMPARE(Files::read(job.videoFile()), film);
    }

    void jobGoneWhileWriting()
    {
        // On the heap so it can be deleted while its film is still being handled and a further
        // event is queued. There is nothing to compare afterwards; the test passes if the process
        // survives.
        auto *job = new Job(QStringLiteral("film"));
        job->take(QStringLiteral("job"), {{"video", b64(QByteArray(4 * 1024 * 1024, 'v'))}});
        job->take(QStringLiteral("done"), {});
        delete job;
        QTest::qWait(300); // the writer finishes and finds nobody to tell
    }

    // With no work pending, settled() must not suspend: the flag is checked straight after the
    // call, with no turn of the event loop in which a suspended coroutine could resume.
    void settledWithoutWorkIsImmediate()
    {
        Job job(QStringLiteral("x"));
        bool awaited = false;
        auto waitBody = [&]() -> QCoro::Task<> {
            co_await job.settled();
            awaited = true;
        };
        auto wait = waitBody();
        QVERIFY(awaited);
    }
};

// Written out so that the organization and application names are in place before any test touches
// Settings. The application object is declared before the test and so outlives it, as the event
// loop needs.
int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QGuiApplication app(argc, argv);
    TestJobMedia test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_job_media.moc"

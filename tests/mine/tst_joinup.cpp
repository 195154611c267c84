// A job putting its song under a video (or a song under its video) with the real mixer, which
// its library hands to the job model when it loads.
#include "API.h"
#include "Files.h"
#include "Job.h"
#include "Keychain.h"
#include "MediaFixture.h"
#include "Settings.h"
#include "StandIn.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns bare file names, not paths. No match gives an empty list, so isEmpty() on the result is
// how the tests prove that nothing was left behind in the temporary folder.
QStringList tempFiles(const QString &pattern)
{
    return QDir(Files::tempDir()).entryList({pattern}, QDir::Files);
}

} // namespace

// The data rows name their media by short strings, place() turns those into addresses, and the
// test awaits joinUp() and then reads the job's properties. The fixture files are written once and
// shared by every row, so a test must not change them. The temporary folder is shared too: a
// joined file left there by joins() would fail leavesAlone().
class TestJoinUp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    StandIn s;

    QUrl file(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

    // A finished job with the given media and join; "web:<name>" serves the file from the
    // stand-in and uses its address.
    QUrl place(const QString &where)
    {
        // An empty string becomes an empty QUrl, which is how rows say "no media" or "no join".
        // Any other text without the prefix names a fixture on disk.
        if (!where.startsWith(QLatin1String("web:")))
            return where.isEmpty() ? QUrl() : file(where);
        const QString name = where.mid(4);
        // A row with both halves on the web calls place() twice before any request is made, so the
        // rules of both calls have to be in force together. The media is binary and a JSON string
        // holds text, hence the base64.
        s.script(QJsonObject{{"method", "GET"},
                             {"path", "media/" + name},
                             {"base64", QString::fromLatin1(Files::read(m_dir.filePath(name)).toBase64())}});
        return s.base().resolved(QUrl(QStringLiteral("media/") + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        API::reopenForTesting();
        // A token has to exist for the check on request headers in joins() to mean anything:
        // without one, no authorization header could turn up in the first place.
        Keychain::write(QStringLiteral("t0k"), QStringLiteral("token"));
        using namespace MediaFixture;
        // The clip has a sound track of its own. That gives the count of audio streams in joins()
        // its point: one stream means the clip's own sound was not kept beside the song.
        MediaFixture::write(m_dir.filePath("clip.mp4"), {.videoSeconds = 3, .sound = {.seconds = 3}});
        MediaFixture::write(m_dir.filePath("song.mp3"), {.format = "mp3", .sound = {.seconds = 5, .hz = 1000}});
        MediaFixture::write(m_dir.filePath("other.m4a"), {.format = "ipod", .sound = {.seconds = 5}});
    }

    void init()
    {
        s.reset();
        // The Arabic row of failureKeepsTheMedia() changes the language, and other tests compare
        // English notes.
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    }

    void joins_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("join");
        QTest::newRow("made a song, joined with the chosen video") << "song.mp3" << "audio" << "clip.mp4";
        QTest::newRow("made a video, joined with the chosen song") << "clip.mp4" << "video" << "song.mp3";
        QTest::newRow("made music") << "song.mp3" << "music" << "clip.mp4";
        QTest::newRow("a video on the web") << "web:clip.mp4" << "video" << "song.mp3";
        QTest::newRow("a song on the web, joined with a video on the web") << "web:song.mp3" << "audio"
                                                                           << "web:clip.mp4";
    }
    void joins()
    {
        QFETCH(QString, media);
        QFETCH(QString, kind);
        QFETCH(QString, join);
        Job job(QStringLiteral("a song for my clip"));
        job.setMediaURL(place(media));
        job.setMediaKind(kind);
        job.setJoin(place(join));
        QStringList notes;
        // Connected after the setters, so the list holds just what joinUp() announces. A cleared
        // note is recorded as an empty string and would show up as an extra entry.
        connect(&job, &Job::noteChanged, this, [&] { notes << job.note().value_or(QString()); });

        QCoro::waitFor(job.joinUp());
        QCOMPARE(notes, (QStringList{"Putting the song on the video…", "The song is on your video."}));
        // The kind must end as "video" even where the job began as "audio" or "music", since its
        // media is now the joined file.
        QCOMPARE(job.mediaKind(), QStringLiteral("video"));
        QVERIFY(job.joined());
        QVERIFY(job.mediaURL().isLocalFile());
        QVERIFY(job.mediaURL().fileName().startsWith(QLatin1String("tamsor-joined-")));
        const auto made = MediaFixture::read(job.mediaURL().toLocalFile());
        QCOMPARE(made.ofType("video").size(), 1);
        QCOMPARE(made.ofType("audio").size(), 1);
        // Downloaded halves went through our temporary folder and are gone again; no token
        // went with them.
        QVERIFY(tempFiles("tamsor-fetched-*").isEmpty());
        const auto asked = s.requests();
        // The sum is the number of halves on the web: 0 for two local files, 1 + 1 = 2 when both
        // are remote. A half fetched twice, or a request for a local one, breaks the equality.
        QCOMPARE(asked.size(), int(media.startsWith("web:")) + int(join.startsWith("web:")));
        for (const auto &r : asked)
            QVERIFY(!r.headers.contains(QStringLiteral("authorization")));
        QFile::remove(job.mediaURL().toLocalFile());
    }

    // Without both halves, or with media that is neither a song nor a video, nothing changes.
    void leavesAlone_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QString>("join");
        // The media here is a real song and the join a real clip, so the kind alone has to stop
        // the join.
        QTest::newRow("a picture") << "song.mp3" << QVariant("image") << "clip.mp4";
        QTest::newRow("no join") << "song.mp3" << QVariant("audio") << "";
        QTest::newRow("no media yet") << "" << QVariant("audio") << "clip.mp4";
        QTest::newRow("no kind") << "song.mp3" << QVariant() << "clip.mp4";
    }
    void leavesAlone()
    {
        QFETCH(QString, media);
        QFETCH(QVariant, kind);
        QFETCH(QString, join);
        Job job(QStringLiteral("a picture"));
        job.setMediaURL(place(media));
        job.setMediaKind(kind.isValid() ? std::optional(kind.toString()) : std::nullopt);
        job.setJoin(place(join));
        const QUrl before = job.mediaURL();
        // Counting signals also catches a note that was set and then cleared, which the check of
        // the final note would miss.
        int noted = 0;
        connect(&job, &Job::noteChanged, this, [&] { ++noted; });
        QCoro::waitFor(job.joinUp());
        QCOMPARE(noted, 0);
        QVERIFY(!job.note());
        QCOMPARE(job.mediaURL(), before);
        QVERIFY(!job.joined());
        QVERIFY(tempFiles("tamsor-joined-*").isEmpty());
    }

    // A failed join shows why and keeps the media the job had.
    void failureKeepsTheMedia_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("join");
        QTest::addColumn<QString>("note");
        QTest::newRow("a song where the video should be") << "en" << "other.m4a"
                                                          << "The song couldn't be added to the video.";
        QTest::newRow("the same, in Arabic") << "ar" << "other.m4a" << QString::fromUtf8("تعذّر وضع الأغنية على الفيديو.");
        QTest::newRow("a video the web no longer has") << "en" << "web-gone"
                                                       << "The video or the song couldn't be downloaded (HTTP 404).";
        QTest::newRow("an address the app does not fetch") << "en" << "ftp"
                                                           << "The song couldn't be added to the video.";
    }
    void failureKeepsTheMedia()
    {
        QFETCH(QString, lang);
        QFETCH(QString, join);
        QFETCH(QString, note);
        Settings::set(QStringLiteral("lang"), lang);
        Job job(QStringLiteral("a song"));
        const QUrl song = file(QStringLiteral("song.mp3"));
        job.setMediaURL(song);
        job.setMediaKind(QStringLiteral("audio"));
        if (join == QLatin1String("web-gone"))
            job.setJoin(s.base().resolved(QUrl(QStringLiteral("media/gone.mp4"))));
        else if (join == QLatin1String("ftp"))
            job.setJoin(QUrl(QStringLiteral("ftp://example.com/clip.mp4")));
        else
            job.setJoin(file(join));
        QCoro::waitFor(job.joinUp());
        QCOMPARE(job.note(), note);
        QCOMPARE(job.mediaURL(), song);
        QCOMPARE(job.mediaKind(), QStringLiteral("audio"));
        QVERIFY(!job.joined());
        // The pattern is wider than in the other tests, so it covers a downloaded half as well as
        // an unfinished joined file.
        QVERIFY(tempFiles("tamsor-*").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJoinUp)
#include "tst_joinup.moc"

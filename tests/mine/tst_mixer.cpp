/*
 * Joins generated videos and songs through Mixer::join and measures what comes out: container,
 * tracks, picture packets, and the loudness of two tones over time. initTestCase writes the shared
 * media into one temporary folder, and the later tests name those files, so it has to run first.
 * Each join goes through attempt(), which turns a thrown error into a plain Attempt, and
 * QCoro::waitFor, which runs the event loop until the join ends. The video's own sound and the
 * song use different frequencies, so each can be measured separately in the mix. The remaining
 * tests cover simultaneous joins, failures that leave no file, playlists that name an address, and
 * the error texts in two languages.
 */
#include "Files.h"
#include "MediaFixture.h"
#include "Mixer.h"
#include "Settings.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace MediaFixture;

namespace {

// The tone of the video's own sound and of the song, told apart by frequency.
constexpr double kOwnHz = 440, kSongHz = 1000, kLevel = 0.5;

// The outcome of one join. An empty failure means success, and then url is set and text is empty;
// after a failure url stays empty and text holds the description.
struct Attempt
{
    // Assigned only when the join returns, so failures() can check that it is still empty.
    QUrl url;
    QString failure; // "Failed", "MediaError" or empty
    QString text;
};

// Joins and reports the outcome instead of throwing, so a test can wait for it.
QCoro::Task<Attempt> attempt(QUrl video, QUrl song)
{
    // The two addresses are taken by value because the coroutine keeps its parameters while it is
    // suspended; references to a caller's temporaries could dangle. An exception of a type not
    // caught below still reaches whoever awaits the task.
    Attempt a;
    try {
        a.url = co_await Mixer::join(video, song);
    } catch (const Mixer::Failed &e) {
        a.failure = QStringLiteral("Failed");
        a.text = e.description();
    } catch (const Mixer::MediaError &e) {
        a.failure = QStringLiteral("MediaError");
        a.text = e.description();
    }
    co_return a;
}

// Names of the plain files in the temporary folder, sorted so that two listings can be compared
// directly. Subfolders and hidden files are not listed.
QStringList tempFiles()
{
    return QDir(Files::tempDir()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Qt Test runs initTestCase once, then calls init before each data row. The generated files are
// shared by the tests, so a test must not change or remove them; only joined output is deleted.
class TestMixer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Only builds the path; the file need not exist, which is how failures_data names a missing
    // song.
    QString at(const QString &name) const { return m_dir.filePath(name); }
    // fromLocalFile escapes the characters that have a meaning in a URL, so a name with # or %
    // still leads back to the same file.
    QUrl file(const QString &name) const { return QUrl::fromLocalFile(at(name)); }

    // QFAIL returns from make alone, so initTestCase goes on with the next file. The recorded
    // failure still makes Qt Test skip the test functions.
    void make(const QString &name, const Spec &spec)
    {
        try {
            MediaFixture::write(at(name), spec);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("fixture %1: %2").arg(name, QString::fromUtf8(e.what()))));
        }
    }

    // Takes names inside the test folder and blocks until the join ends, with events still being
    // handled. failures() calls attempt directly because one of its rows needs an address that is
    // not a local file.
    Attempt run(const QString &video, const QString &song)
    {
        return QCoro::waitFor(attempt(file(video), file(song)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The tone is asked for longer than any picture it accompanies (10, 6 and 2 s), so the own
        // sound can be expected right up to the end of the video.
        const Tone own{.seconds = 12, .hz = kOwnHz, .amplitude = kLevel};
        Spec v10{.videoSeconds = 10, .sound = own};
        make(QStringLiteral("video10.mp4"), v10);
        // Has no sound of its own. It serves both as a silent video and as a song that has nothing
        // to play.
        make(QStringLiteral("silent4.mp4"), Spec{.videoSeconds = 4});
        make(QStringLiteral("video6.mov"), Spec{.format = QStringLiteral("mov"), .videoSeconds = 6, .sound = own});
        make(QStringLiteral("upright.mp4"), Spec{.videoSeconds = 2, .rotation = 90.0, .bFrames = false});
        make(QStringLiteral("clip.mkv"), Spec{.format = QStringLiteral("matroska"), .videoSeconds = 2, .sound = own});

        // The songs differ in container, sample rate and channel count, so the joins cover 22050
        // to 48000 Hz, mono and stereo. Their lengths fall on both sides of the videos': 15 s over
        // 10 s, 6 over 4, but 2 under 6 and 3 under 4.
        const auto song = [](double seconds, int rate, int channels) {
            return Tone{.seconds = seconds, .hz = kSongHz, .amplitude = kLevel, .rate = rate, .channels = channels};
        };
        make(QStringLiteral("song15.m4a"), Spec{.format = QStringLiteral("ipod"), .sound = song(15, 48000, 2)});
        // The space, #, %20 and colon all mean something in a URL. A path that is decoded twice or
        // parsed as an address would miss this file. The cover adds a picture to the song that
        // must not end up in the joined file.
        make(QStringLiteral("song #6 %20:x.mp3"),
             Spec{.format = QStringLiteral("mp3"), .sound = song(6, 44100, 1), .coverArt = true});
        make(QStringLiteral("song2.wav"), Spec{.format = QStringLiteral("wav"), .sound = song(2, 22050, 1)});
        make(QStringLiteral("song3.aac"), Spec{.format = QStringLiteral("adts"), .sound = song(3, 44100, 2)});

        QFile garbage(at(QStringLiteral("garbage.mp4")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, '\x5a'));
        garbage.close();
        // A download cut short: the index of an MPEG-4 file is written at its end.
        const QByteArray whole = Files::read(at(QStringLiteral("video10.mp4")));
        QVERIFY(Files::writeAtomic(at(QStringLiteral("cut.mp4")), whole.left(whole.size() / 2)));
    }

    void init()
    {
        // failureTexts switches the language, so it is set again before each row and no test
        // depends on what ran earlier.
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    }

    // The song goes under the picture: picture untouched, own sound at 0.3, song at full
    // volume until it is cut or ends, faded to silence over min(quarter, 1.5 s).
    void songUnderVideo_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("song");
        QTest::addColumn<double>("length"); // of the video, and so of the new sound
        // The shorter of video and song. The fade follows from it: 10 s gives a quarter of 2.5 s,
        // capped at 1.5; 3 s gives 0.75.
        QTest::addColumn<double>("used"); // of the song
        QTest::addColumn<double>("fade");
        QTest::addColumn<bool>("ownSound");
        QTest::newRow("longer song cut at the end of a 10 s video")
            << "video10.mp4" << "song15.m4a" << 10.0 << 10.0 << 1.5 << true;
        QTest::newRow("4 s silent video fades over the last second; cover art ignored")
            << "silent4.mp4" << "song #6 %20:x.mp3" << 4.0 << 4.0 << 1.0 << false;
        QTest::newRow("shorter song ends early, own sound goes on (QuickTime, WAV)")
            << "video6.mov" << "song2.wav" << 6.0 << 2.0 << 0.5 << true;
        QTest::newRow("ADTS song shorter than a silent video")
            << "silent4.mp4" << "song3.aac" << 4.0 << 3.0 << 0.75 << false;
    }
    void songUnderVideo()
    {
        QFETCH(QString, video);
        QFETCH(QString, song);
        QFETCH(double, length);
        QFETCH(double, used);
        QFETCH(double, fade);
        QFETCH(bool, ownSound);

        const Attempt joined = run(video, song);
        QVERIFY2(joined.failure.isEmpty(), qPrintable(joined.text));
        QVERIFY(joined.url.isLocalFile());
        const QFileInfo out(joined.url.toLocalFile());
        // Both sides are absolute paths, so the comparison does not depend on how tempDir() spells
        // the folder.
        QCOMPARE(out.absolutePath(), QFileInfo(Files::tempDir()).absoluteFilePath());
        // The name ends in an upper-case UUID without braces, and the anchors rule out anything
        // before or after it.
        QVERIFY(QRegularExpression(QStringLiteral("^tamsor-joined-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.mp4$"))
                    .match(out.fileName())
                    .hasMatch());

        const Contents source = MediaFixture::read(at(video));
        const Contents made = MediaFixture::read(out.filePath());
        QVERIFY(made.format.contains(QLatin1String("mp4")));
        QCOMPARE(made.ofType(QStringLiteral("video")).size(), 1);
        QCOMPARE(made.ofType(QStringLiteral("audio")).size(), 1);
        // The total rules out a third track of another kind, which the two counts above would not
        // notice.
        QCOMPARE(made.tracks.size(), 2);
        // The very same picture packets, in the same order: copied, not re-encoded.
        QCOMPARE(made.ofType(QStringLiteral("video")).first().packets,
                 source.ofType(QStringLiteral("video")).first().packets);
        // This is the length the track gives; the decoded length is checked separately below. Both
        // must match the video even where the song is shorter, as with 2 s under 6 s.
        const double soundTrack = made.ofType(QStringLiteral("audio")).first().seconds;
        QVERIFY2(qAbs(soundTrack - length) < 0.05, qPrintable(QString::number(soundTrack)));

        const Sound sound = MediaFixture::decode(out.filePath());
        QVERIFY2(qAbs(sound.seconds() - length) < 0.05, qPrintable(QString::number(sound.seconds())));
        const auto near = [](double actual, double expected, double within) {
            return qAbs(actual - expected) <= within;
        };
        // Full volume from the start until the fade begins.
        const double early = sound.amplitude(kSongHz, 0.2, std::min(1.2, used - fade));
        // The window is 0.2 to 1.2 s in all four rows. The min matters only for a song whose fade
        // starts before 1.2 s, where faded samples would lower the result.
        QVERIFY2(near(early, kLevel, 0.06), qPrintable(QString::number(early)));
        // Ends just short of the fade, so a fade that starts too early shows up. In the 10 s row
        // the fade starts at 8.5 s and the window is 8.2 to 8.45 s.
        const double beforeFade = sound.amplitude(kSongHz, used - fade - 0.3, used - fade - 0.05);
        QVERIFY2(near(beforeFade, kLevel, 0.06), qPrintable(QString::number(beforeFade)));
        // Half way through a straight fade, half the level.
        const double midFade = sound.amplitude(kSongHz, used - fade / 2 - 0.04, used - fade / 2 + 0.04);
        // The 0.08 s window is centred on the middle of the fade, so a straight line averages to
        // its middle value. In the 10 s row that is 9.21 to 9.29 s at a level of 0.25.
        QVERIFY2(near(midFade, kLevel / 2, 0.06), qPrintable(QString::number(midFade)));
        // Next to nothing in the song's last moments, and nothing at all after it ended.
        const double lastMoments = sound.amplitude(kSongHz, used - 0.03, used);
        // In the shortest fade, 0.5 s, the level 0.03 s before the end is 0.5 * 0.03 / 0.5 = 0.03
        // and falls from there, so it stays under 0.04.
        QVERIFY2(lastMoments < 0.04, qPrintable(QString::number(lastMoments)));
        // When the song fills the video there is nothing after it, and the window would be
        // reversed: 10.15 to 9.9 s in the first row. The 2 s song gives 2.15 to 5.9 s.
        if (used < length - 0.5) {
            const double after = sound.amplitude(kSongHz, used + 0.15, length - 0.1);
            QVERIFY2(after < 0.01, qPrintable(QString::number(after)));
        }
        // The video's own sound at 0.3 from start to end, or none.
        const double ownStart = sound.amplitude(kOwnHz, 0.2, 1.0);
        // In the row with the 2 s song this window is 5.4 to 5.9 s, long after the song, so it
        // shows that the own sound neither stops nor changes level when the song does.
        const double ownEnd = sound.amplitude(kOwnHz, length - 0.6, length - 0.1);
        if (ownSound) {
            // 0.3 * 0.5 is 0.15, so levels from 0.12 to 0.18 pass.
            QVERIFY2(near(ownStart, 0.3 * kLevel, 0.03), qPrintable(QString::number(ownStart)));
            QVERIFY2(near(ownEnd, 0.3 * kLevel, 0.03), qPrintable(QString::number(ownEnd)));
        } else {
            QVERIFY(ownStart < 0.01 && ownEnd < 0.01);
            // The very end is silent.
            QVERIFY2(sound.tailRms(0.02) < 0.02, qPrintable(QString::number(sound.tailRms(0.02))));
        }
        QFile::remove(out.filePath());
    }

    void keepsTheOrientation()
    {
        const Attempt joined = run(QStringLiteral("upright.mp4"), QStringLiteral("song2.wav"));
        QVERIFY2(joined.failure.isEmpty(), qPrintable(joined.text));
        const auto before = MediaFixture::read(at(QStringLiteral("upright.mp4"))).ofType(QStringLiteral("video"));
        const auto after = MediaFixture::read(joined.url.toLocalFile()).ofType(QStringLiteral("video"));
        QCOMPARE(after.size(), 1);
        // Checked first because two missing rotations would also compare equal below. Either sign
        // is accepted here; the next comparison then requires the same sign in the joined file.
        QVERIFY(before.first().rotation.has_value() && qAbs(*before.first().rotation) == 90);
        QCOMPARE(after.first().rotation, before.first().rotation);
        QFile::remove(joined.url.toLocalFile());
    }

    void twoJoinsWriteTwoFiles()
    {
        // Both at once, as two jobs finishing together would.
        auto both = [this]() -> QCoro::Task<QList<Attempt>> {
            // A QCoro task starts running when it is called, so the second join begins before the
            // first is awaited. Awaiting each one as it is created would run them one after the
            // other.
            auto first = attempt(file(QStringLiteral("silent4.mp4")), file(QStringLiteral("song2.wav")));
            auto second = attempt(file(QStringLiteral("silent4.mp4")), file(QStringLiteral("song2.wav")));
            QList<Attempt> results;
            results << co_await first;
            results << co_await second;
            co_return results;
        };
        // The lambda's captures live in the object both, not in the coroutine, so it has to stay
        // alive until waitFor returns.
        const QList<Attempt> results = QCoro::waitFor(both());
        QVERIFY(results[0].failure.isEmpty() && results[1].failure.isEmpty());
        QVERIFY(results[0].url != results[1].url);
        for (const Attempt &a : results) {
            QVERIFY(QFileInfo::exists(a.url.toLocalFile()));
            QFile::remove(a.url.toLocalFile());
        }
    }

    // Each failure is reported, and nothing is left behind in the temporary folder.
    void failures_data()
    {
        QTest::addColumn<QUrl>("video");
        QTest::addColumn<QUrl>("song");
        QTest::addColumn<QString>("failure");
        const auto f = [this](const char *name) { return file(QString::fromUtf8(name)); };
        // "Failed" covers files that can be read but lack the needed picture or sound, and an
        // address that is not local. "MediaError" covers files that are missing, broken or of a
        // container that is not accepted.
        QTest::newRow("a song passed as the video") << f("song15.m4a") << f("song2.wav") << "Failed";
        QTest::newRow("a song whose only picture is its cover, as the video")
            << f("song #6 %20:x.mp3") << f("song2.wav") << "Failed";
        QTest::newRow("a video without sound passed as the song") << f("video10.mp4") << f("silent4.mp4") << "Failed";
        QTest::newRow("a web address") << QUrl(QStringLiteral("https://example.com/v.mp4")) << f("song2.wav")
                                       << "Failed";
        QTest::newRow("not a media file") << f("garbage.mp4") << f("song2.wav") << "MediaError";
        QTest::newRow("a video cut short") << f("cut.mp4") << f("song2.wav") << "MediaError";
        QTest::newRow("a missing song") << f("video10.mp4") << f("gone.mp3") << "MediaError";
        QTest::newRow("a container the service never sends") << f("clip.mkv") << f("song2.wav") << "MediaError";
    }
    void failures()
    {
        QFETCH(QUrl, video);
        QFETCH(QUrl, song);
        QFETCH(QString, failure);
        // Comparing with a listing taken just before the join means files already in the folder do
        // not matter.
        const QStringList before = tempFiles();
        const Attempt a = QCoro::waitFor(attempt(video, song));
        QCOMPARE(a.failure, failure);
        QVERIFY(a.url.isEmpty());
        QCOMPARE(tempFiles(), before);
    }

    // A playlist or list file naming a web address must not make the media library fetch it.
    void reachesNoNetwork_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // ADDRESS and PORT: a listening local port
        // Each of these is a small text file that sends a media reader to another place for the
        // actual data.
        QTest::newRow("HLS playlist") << "list.m3u8"
                                      << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nADDRESS/seg.ts\n#EXT-X-ENDLIST\n";
        QTest::newRow("concat list") << "list.ffconcat" << "ffconcat version 1.0\nfile 'ADDRESS/clip.mp4'\n";
        QTest::newRow("SDP description") << "stream.sdp"
                                         << "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                                            "m=audio PORT RTP/AVP 0\n";
    }
    void reachesNoNetwork()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QTcpServer server;
        // No port is given, so the system picks a free one, which is why the texts carry
        // placeholders.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] { ++connections; });
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        text.replace(QLatin1String("ADDRESS"), address).replace(QLatin1String("PORT"), QString::number(server.serverPort()));
        QVERIFY(Files::writeAtomic(at(name), text.toUtf8()));

        // The file is tried in both places, so opening the video and opening the song are each
        // covered.
        const Attempt asVideo = run(name, QStringLiteral("song2.wav"));
        const Attempt asSong = run(QStringLiteral("silent4.mp4"), name);
        QCOMPARE(asVideo.failure, QStringLiteral("MediaError"));
        QCOMPARE(asSong.failure, QStringLiteral("MediaError"));
        // newConnection is delivered by the event loop, so a connection made during the joins
        // could still be waiting to be counted.
        QTest::qWait(50);
        QCOMPARE(connections, 0);
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("failed");
        // The detail in brackets is passed through as given and stays the same in both languages.
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("unwritable");
        QTest::newRow("en") << "en" << "The song couldn't be added to the video."
                            << "The video or the song couldn't be read (End of file)."
                            << "The video with the song couldn't be written (No space left on device).";
        QTest::newRow("ar") << "ar" << "تعذّر وضع الأغنية على الفيديو."
                            << "تعذّرت قراءة الفيديو أو الأغنية (End of file)."
                            << "تعذّرت كتابة الفيديو مع الأغنية (No space left on device).";
    }
    void failureTexts()
    {
        // Made in English; the language is the one in force when the text is read.
        const Mixer::Failed failed;
        const Mixer::MediaError unreadable(QStringLiteral("End of file"));
        // The second argument selects the text about writing; without it the text is about
        // reading.
        const Mixer::MediaError unwritable(QStringLiteral("No space left on device"), true);
        QFETCH(QString, lang);
        // The language changes after the errors are made, so a text fixed at construction would
        // fail the "ar" row.
        Settings::set(QStringLiteral("lang"), lang);
        // what() returns bytes, which are read as UTF-8 for the Arabic text. QTEST compares with
        // the named column of the current row.
        QTEST(QString::fromUtf8(failed.what()), "failed");
        QTEST(QString::fromUtf8(unreadable.what()), "unreadable");
        QTEST(unwritable.description(), "unwritable");
    }
};

// Creates a QCoreApplication without a GUI, which provides the event loop that waitFor needs. The
// moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"

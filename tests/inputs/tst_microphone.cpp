// Listening for real: a private PulseAudio with a null sink whose monitor is the microphone, a
// sentence spoken by espeak-ng played into it, and a Listener on the desktop's ears (the capture
// library loaded on demand, the input opened on the listening thread, PocketSphinx decoding).
#include "Listener.h"
#include "SpokenAudio.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestMicrophone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictationFromANullSink()
    {
        const auto pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const auto pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        const auto paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        if (pulse.isEmpty() || pactl.isEmpty() || paplay.isEmpty())
            QSKIP("PulseAudio is not installed");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            QSKIP("no runtime folder for a private sound server");
        const auto said = SpokenAudio::say(QStringLiteral("hello world. the weather is good today."));
        if (!said.ok())
            QSKIP("espeak-ng is not installed");

        QProcess server;
        server.start(pulse, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                             QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=mic"), QStringLiteral("-L"),
                             QStringLiteral("module-native-protocol-unix")});
        QVERIFY(server.waitForStarted());
        const auto socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 5000);
        QCOMPARE(QProcess::execute(pactl, {QStringLiteral("set-default-source"), QStringLiteral("mic.monitor")}), 0);

        QTemporaryDir dir;
        const auto wav = dir.filePath(QStringLiteral("said.wav"));
        QProcess espeak;
        espeak.start(QStandardPaths::findExecutable(QStringLiteral("espeak-ng")),
                     {QStringLiteral("-s"), QStringLiteral("140"), QStringLiteral("-w"), wav,
                      QStringLiteral("hello world. the weather is good today.")});
        QVERIFY(espeak.waitForFinished(30000));
        {
            Listener listener;
            QVERIFY(listener.canListen(QStringLiteral("en")));
            QVERIFY(!listener.canListen(QStringLiteral("ar")));
            QSignalSpy levels(&listener, &Listener::levelChanged);
            listener.start(QStringLiteral("en"));
            QTRY_VERIFY_WITH_TIMEOUT(listener.on(), 10000);
            QVERIFY(!listener.denied());
            // Played twice, so that the words come even when the decoder loads slowly.
            for (int i = 0; i < 2 && listener.words().isEmpty(); ++i) {
                QCOMPARE(QProcess::execute(paplay, {QStringLiteral("--device=mic"), wav}), 0);
                QTRY_VERIFY_WITH_TIMEOUT(!listener.words().isEmpty(), 20000);
            }
            QVERIFY2(!listener.words().isEmpty(), "nothing was recognised");
            QVERIFY(levels.count() > 0);
            const auto words = listener.words();
            listener.stop();
            QVERIFY(!listener.on());
            QCOMPARE(listener.level(), 0.0);
            QCOMPARE(listener.words(), words);
            // Listening again works at once (the decoder was kept) and clears the words.
            listener.start(QStringLiteral("en"));
            QVERIFY(listener.words().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(listener.on(), 10000);
            listener.stop();
        }
        server.terminate();
        server.waitForFinished();
    }
};

QTEST_MAIN(TestMicrophone)
#include "tst_microphone.moc"

// The app's own start: what the process has loaded when its first frame is on screen, signed out
// (the sign-in screen) and signed in (the home screen). Web engine, media, speech and charts
// come with the first screen that shows them, never before the first frame; drawn in software,
// no OpenGL driver either.
#include "API.h"
#include "Await.h"
#include "DemoSignIn.h"
#include "Keychain.h"
#include "Settings.h"
#include "StandIn.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

    // The libraries mapped into the process at its first frame.
    static QStringList librariesAtFirstFrame()
    {
        QProcess app;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMSOR_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        app.setProcessEnvironment(env);
        app.setReadChannel(QProcess::StandardError);
        app.start(QStringLiteral(TAMSOR_APP), {});
        if (!app.waitForStarted())
            return {};
        QByteArray err;
        QDeadlineTimer deadline(60000);
        while (!err.contains("first-frame") && !deadline.hasExpired() && app.state() == QProcess::Running) {
            app.waitForReadyRead(int(deadline.remainingTime()));
            err += app.readAllStandardError();
        }
        QStringList libraries;
        if (err.contains("first-frame")) {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
            if (maps.open(QIODevice::ReadOnly)) {
                static const QRegularExpression name(QStringLiteral("[^/\\s]+\\.so[.0-9]*$"));
                for (const auto &line : QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n')))
                    if (const auto m = name.match(line); m.hasMatch() && !libraries.contains(m.captured()))
                        libraries << m.captured();
            }
        }
        app.kill();
        app.waitForFinished();
        return libraries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        Settings::set(QStringLiteral("setupDone"), true);
    }

    void nothingHeavyBeforeTheFirstFrame_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("answering"); // the demo service answers (as from the README's run)
        QTest::addColumn<QString>("screen");
        QTest::newRow("sign-in screen") << false << false << QString();
        QTest::newRow("home screen") << true << false << QStringLiteral("libtamsor_home.so");
        QTest::newRow("home screen, the demo answering") << true << true << QStringLiteral("libtamsor_home.so");
    }
    void nothingHeavyBeforeTheFirstFrame()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, answering);
        QFETCH(QString, screen);
        std::optional<StandIn> demo;
        if (answering) {
            demo.emplace(true);
            QVERIFY(demo->running());
            Settings::set(QStringLiteral("apiBase"), demo->base().toString());
            API::reopenForTesting();
            DemoSignIn::as(*demo);
        } else {
            // No service answers: the first frame must not wait for one.
            Settings::set(QStringLiteral("apiBase"), QStringLiteral("http://127.0.0.1:9/"));
            Keychain::write(signedIn ? std::optional<QString>(QStringLiteral("session-1")) : std::nullopt,
                            QStringLiteral("token"));
        }
        Settings::sync();
        const auto libraries = librariesAtFirstFrame();
        QVERIFY2(!libraries.isEmpty(), "the app showed no first frame");
        if (!screen.isEmpty())
            QVERIFY2(libraries.contains(screen), qPrintable(screen + QStringLiteral(" is not loaded: not that screen")));
        static const QRegularExpression heavy(
            QStringLiteral("^lib(Qt6WebEngine|Qt6TextToSpeech|Qt6Multimedia|Qt6Charts|av(format|codec|filter)|swresample|tesseract|pocketsphinx)"
                           // and, with the software scene graph, an OpenGL driver
                           "|^libLLVM|_dri\\.so$"));
        const auto loaded = libraries.filter(heavy);
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

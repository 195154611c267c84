// The app's own window following the desktop's light or dark preference live. A stand-in of the
// desktop's settings portal owns the portal's name on a private session bus and speaks as the
// real one does: ReadOne answers, and changes come as SettingChanged (namespace, key and the
// value in a variant). The window opens dark because the desktop prefers dark, turns light when
// the preference becomes light and dark again after; the same signal from a sender that does
// not own the portal's name changes nothing. Screenshots of both schemes go to TAMSOR_SHOTS.
// Runs once per interface language (TAMSOR_TEST_LANG).
#include "Ink.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "PortalStandIn.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestDarkLive : public QObject
{
    Q_OBJECT

    StandIn s;
    PortalStandIn portal;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // The paper of the window's menu bar, at its far end (where no menu title is drawn).
    QColor background() const
    {
        const auto image = window->grabWindow();
        return image.pixelColor(image.width() - 4, 4);
    }
    static bool near(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
    }
    void shoot(const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("dark-live-%1-%2").arg(moment, Lang::current())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run-test.sh --keyring)");
        portal.setScheme(1); // the desktop prefers dark when the app starts
        QVERIFY(portal.start());
        LiveRoad::enter(s);
        engine = std::make_unique<QQmlApplicationEngine>();
        window = TamsorAIApp::load(*engine);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void followsTheDesktopLive()
    {
        const QColor darkPaper = Ink::paperPair.in(Appearance::Scheme::Dark);
        const QColor lightPaper = Ink::paperPair.in(Appearance::Scheme::Light);
        QTRY_VERIFY2(near(background(), darkPaper), qPrintable(background().name()));
        QVERIFY(Ink::shared().dark());
        // The home screen is on, drawn dark.
        QTRY_VERIFY(LiveDrive::find(window->contentItem(), QStringLiteral("composer")));
        shoot(QStringLiteral("0-dark"));

        QVERIFY(portal.announce(2));
        QCOMPARE(portal.lastSignature(), QStringLiteral("ssv"));
        QTRY_VERIFY2(near(background(), lightPaper), qPrintable(background().name()));
        QVERIFY(!Ink::shared().dark());
        shoot(QStringLiteral("1-light"));

        // Someone else on the bus sending the same signal is not the desktop: had it counted,
        // the portal's next two words would be two more changes (back to light, then dark).
        QSignalSpy changes(&Appearance::shared(), &Appearance::darkChanged);
        PortalStandIn stranger(QStringLiteral("stranger"));
        QVERIFY(stranger.announce(1));
        QVERIFY(stranger.flush());
        QVERIFY(portal.announce(2));
        QVERIFY(portal.announce(1));
        QTRY_VERIFY2(near(background(), darkPaper), qPrintable(background().name()));
        QCOMPARE(changes.count(), 1);
        shoot(QStringLiteral("2-dark-again"));
    }

    void cleanupTestCase()
    {
        engine.reset();
        portal.stop();
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Store::shared().setLang(Lang::current());
    TamsorAIApp::applyLanguage();
    TestDarkLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_darklive.moc"

// Light or dark from the desktop: a stand-in settings portal on a private session bus says
// what the desktop prefers and announces changes; without a stated preference the palette
// decides.
#include "Appearance.h"
#include "PortalStandIn.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
const QString ns = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");
} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalStandIn> portalOwner;
    PortalStandIn &portal() { return *portalOwner; }

    void announce(const QString &space, const QString &name, const QVariant &value)
    {
        QVERIFY(portal().announce(space, name, value));
        // As the desktop's portal sends it: namespace, key and the value in a variant.
        QCOMPARE(portal().lastSignature(), QStringLiteral("ssv"));
    }
    void setPalette(bool dark)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 34) : QColor(240, 240, 240));
        palette.setColor(QPalette::WindowText, dark ? QColor(240, 240, 240) : QColor(20, 20, 20));
        QGuiApplication::setPalette(palette);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run through run-test.sh --keyring)");
        portalOwner = std::make_unique<PortalStandIn>();
    }

    void init()
    {
        qunsetenv("TAMSOR_COLOR_SCHEME");
        setPalette(false);
        portalOwner = std::make_unique<PortalStandIn>();
        QVERIFY(portal().start());
    }
    void cleanup()
    {
        portalOwner.reset();
    }

    void fromPortal_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("scheme");
        const auto wrap = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("1 prefers dark") << QVariant(1u) << int(Appearance::Scheme::Dark);
        QTest::newRow("2 prefers light") << QVariant(2u) << int(Appearance::Scheme::Light);
        QTest::newRow("0 states nothing") << QVariant(0u) << int(Appearance::Scheme::Unspecified);
        QTest::newRow("unknown number") << QVariant(7u) << int(Appearance::Scheme::Unspecified);
        QTest::newRow("signed int") << QVariant(1) << int(Appearance::Scheme::Dark);
        QTest::newRow("wrapped once") << wrap(1u) << int(Appearance::Scheme::Dark);
        QTest::newRow("wrapped twice") << wrap(wrap(2u)) << int(Appearance::Scheme::Light);
        QTest::newRow("a string") << QVariant(QStringLiteral("1")) << int(Appearance::Scheme::Unspecified);
        QTest::newRow("nothing") << QVariant() << int(Appearance::Scheme::Unspecified);
    }
    void fromPortal()
    {
        QFETCH(QVariant, value);
        QFETCH(int, scheme);
        QCOMPARE(int(Appearance::fromPortal(value)), scheme);
    }

    // Read at start and followed live, whichever way the portal answers reads: ReadOne (the
    // value once wrapped), Read alone (wrapped twice, as portals before ReadOne have it), or
    // ReadAll alone.
    void followsThePortalLive_data()
    {
        QTest::addColumn<uint>("version");
        QTest::addColumn<bool>("readAllOnly");
        QTest::newRow("ReadOne") << 2u << false;
        QTest::newRow("Read, wrapped twice") << 1u << false;
        QTest::newRow("ReadAll alone") << 1u << true;
    }
    void followsThePortalLive()
    {
        QFETCH(uint, version);
        QFETCH(bool, readAllOnly);
        portal().setVersion(version);
        portal().setReadAllOnly(readAllOnly);
        portal().setScheme(1);
        Appearance appearance(QDBusConnection::sessionBus());
        QSignalSpy changes(&appearance, &Appearance::darkChanged);
        QTRY_VERIFY(appearance.dark());
        QCOMPARE(changes.count(), 1);

        announce(ns, key, 2u);
        QTRY_VERIFY(!appearance.dark());
        QCOMPARE(changes.count(), 2);

        // Other settings and repeats change nothing: the next real change is the third.
        announce(QStringLiteral("org.gnome.desktop.interface"), key, 1u);
        announce(ns, QStringLiteral("accent-color"), 1u);
        announce(ns, key, 2u);
        announce(ns, key, 1u);
        QTRY_VERIFY(appearance.dark());
        QCOMPARE(changes.count(), 3);
    }

    // The desktop's portal is started on demand and may come up after the app, or be replaced
    // by a new process: changes announced by whoever owns the portal's name are followed.
    void followsAPortalThatComesLaterOrIsReplaced()
    {
        cleanup();
        setPalette(false);
        Appearance appearance(QDBusConnection::sessionBus());
        QVERIFY(!appearance.dark());

        // Comes up after the app started.
        portalOwner = std::make_unique<PortalStandIn>();
        QVERIFY(portal().start());
        announce(ns, key, 1u);
        QTRY_VERIFY(appearance.dark());

        // Replaced by another process, which announces the next change.
        cleanup();
        PortalStandIn second(QStringLiteral("portal2"));
        QVERIFY(second.start());
        QVERIFY(second.announce(2));
        QTRY_VERIFY(!appearance.dark());
        second.stop();
        init(); // cleanup() runs again after this test
    }

    // Only the owner of the portal's name speaks for the desktop: the same signal sent by
    // anyone else on the bus is not the desktop's preference.
    void ignoresTheSameSignalFromAnotherSender()
    {
        portal().setScheme(2);
        Appearance appearance(QDBusConnection::sessionBus());
        QSignalSpy changes(&appearance, &Appearance::darkChanged);
        QTRY_COMPARE(portal().reads(), 1);
        PortalStandIn stranger(QStringLiteral("stranger")); // never takes the name
        QVERIFY(stranger.announce(1));
        QVERIFY(stranger.flush()); // the bus has passed the stranger's signal on
        // Had it counted, these would be a second and a third change.
        announce(ns, key, 2u);
        announce(ns, key, 1u);
        QTRY_VERIFY(appearance.dark());
        QCOMPARE(changes.count(), 1);
    }

    void noPreferenceFallsBackToThePalette()
    {
        portal().setScheme(0);
        setPalette(true);
        Appearance appearance(QDBusConnection::sessionBus());
        QTRY_COMPARE(portal().reads(), 1);
        QVERIFY(appearance.dark());
        setPalette(false);
        QTRY_VERIFY(!appearance.dark());
        // A stated preference beats the palette; taking it back returns to the palette.
        announce(ns, key, 1u);
        QTRY_VERIFY(appearance.dark());
        announce(ns, key, 0u);
        QTRY_VERIFY(!appearance.dark());
    }

    void noPortalAtAll()
    {
        cleanup();
        setPalette(true);
        Appearance appearance(QDBusConnection::sessionBus());
        QVERIFY(appearance.dark());
        QTest::qWait(200);
        QVERIFY(appearance.dark());
        init(); // cleanup() runs again after this test
    }

    void noBusAtAll()
    {
        setPalette(false);
        Appearance appearance{QDBusConnection(QStringLiteral("not connected"))};
        QVERIFY(!appearance.dark());
    }

    void forcedSchemeWins()
    {
        portal().setScheme(2);
        qputenv("TAMSOR_COLOR_SCHEME", "dark");
        Appearance appearance(QDBusConnection::sessionBus());
        QCOMPARE(appearance.forced(), QStringLiteral("dark"));
        QTRY_COMPARE(portal().reads(), 1);
        QTest::qWait(100);
        QVERIFY(appearance.dark());
        appearance.setForced(QString());
        QVERIFY(!appearance.dark());
        appearance.setForced(QStringLiteral("sepia")); // not a scheme: follow the desktop
        QCOMPARE(appearance.forced(), QString());
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"

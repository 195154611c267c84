// Runs against a real secret service (a private gnome-keyring started by the test runner, whose
// login collection the last test locks), and with a scripted backend where the secret service
// cannot be made to refuse on demand.
#include "ExtraTime.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Secrets.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QWaitCondition>

namespace {

const QString service = QString::fromLatin1(Keychain::service);

// A secret service whose first call waits until `answer` (as one waits for the user at an
// unlock prompt); it is called on the store's own thread and logs every call.
class WaitingKeychain final : public Keychain::Backend
{
public:
    QHash<QString, QByteArray> items; // the default collection; touched only between calls

    bool waiting()
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }
    void answer()
    {
        QMutexLocker lock(&m_mutex);
        m_answered = true;
        m_wake.wakeAll();
    }
    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    std::optional<QByteArray> lookup(const QString &key, Keychain::Variant v) override
    {
        log(QStringLiteral("lookup ") + key);
        if (v == Keychain::Variant::Legacy || !items.contains(key))
            return std::nullopt;
        return items.value(key);
    }
    void remove(const QString &key, Keychain::Variant v) override
    {
        log(QStringLiteral("remove ") + key);
        if (v == Keychain::Variant::Default)
            items.remove(key);
    }
    bool add(const QString &key, const QByteArray &value, Keychain::Variant v) override
    {
        log(QStringLiteral("add ") + key);
        if (v == Keychain::Variant::Default)
            items.insert(key, value);
        return true;
    }

private:
    void log(const QString &call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << call;
        m_waiting = true;
        while (!m_answered)
            m_wake.wait(&m_mutex);
        m_waiting = false;
    }

    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_waiting = false;
    bool m_answered = false;
    QStringList m_calls;
};

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Keychain::setBackendForTesting(nullptr);
        Secrets::clear(service, QStringLiteral("token"));
        Secrets::clear(service, QStringLiteral("mcp"));
    }

    void roundTripThroughTheSecretService()
    {
        Keychain::write(QStringLiteral("s3cr3t-tøken"), QStringLiteral("token"));
        Keychain::settleForTesting();
        QCOMPARE(Secrets::lookup(service, QStringLiteral("token")), std::optional<QByteArray>("s3cr3t-t\xc3\xb8ken"));
        Keychain::forgetMemoryForTesting(); // as after a relaunch
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("s3cr3t-tøken")));
        QVERIFY(!Keychain::read(QStringLiteral("mcp")));
    }

    void emptyOrNoValueDeletes_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::newRow("empty string") << std::optional<QString>(QString());
        QTest::newRow("no value") << std::optional<QString>();
    }
    void emptyOrNoValueDeletes()
    {
        QFETCH(std::optional<QString>, value);
        Keychain::write(QStringLiteral("abc"), QStringLiteral("token"));
        Keychain::write(value, QStringLiteral("token"));
        QVERIFY(!Keychain::read(QStringLiteral("token")));
        Keychain::settleForTesting();
        QVERIFY(!Secrets::lookup(service, QStringLiteral("token")));
    }

    void sessionOnlyItemIsFoundThenReplaced()
    {
        QVERIFY(Secrets::store(service, QStringLiteral("token"), "old", Secrets::Collection::Session));
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("old")));
        Keychain::write(QStringLiteral("new"), QStringLiteral("token"));
        Keychain::forgetMemoryForTesting();
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("new")));
    }

    void invalidUtf8OrEmptyReadsAsAbsent()
    {
        QVERIFY(Secrets::store(service, QStringLiteral("token"), "\xff\xfe", Secrets::Collection::Default));
        QVERIFY(!Keychain::read(QStringLiteral("token")));
    }

    // The algorithm, where the real service cannot be steered. An absent key is looked up
    // once, not before every request; a write makes it present.
    void absenceIsRemembered()
    {
        MemoryKeychain fake;
        Keychain::setBackendForTesting(&fake);
        QVERIFY(!Keychain::read(QStringLiteral("mcp")));
        const int first = fake.lookups;
        QVERIFY(first > 0);
        QVERIFY(!Keychain::read(QStringLiteral("mcp")));
        QCOMPARE(fake.lookups, first);
        Keychain::write(QStringLiteral("[]"), QStringLiteral("mcp"));
        QCOMPARE(Keychain::read(QStringLiteral("mcp")), std::optional<QString>(QStringLiteral("[]")));
        QCOMPARE(fake.lookups, first);
        Keychain::setBackendForTesting(nullptr);
    }

    // A secret service that keeps its caller waiting (an unlock prompt): the main thread never
    // waits for it once the keys are loaded; the calls reach it in the order they were made,
    // and a write made while a load is out wins over what the load read.
    void waitingServiceKeepsTheMainThreadFree()
    {
        WaitingKeychain slow;
        slow.items.insert(QStringLiteral("token"), "stored");
        Keychain::setBackendForTesting(&slow);
        bool loaded = false;
        auto loading = [](bool &loaded) -> QCoro::Task<> {
            co_await Keychain::load(Keychain::appKeys());
            loaded = true;
        }(loaded);
        QTRY_VERIFY(slow.waiting()); // the lookup sits in the prompt
        Keychain::write(QStringLiteral("newer"), QStringLiteral("mcp"));
        QCOMPARE(Keychain::read(QStringLiteral("mcp")), std::optional<QString>(QStringLiteral("newer")));
        QVERIFY(!loaded);
        slow.answer();
        QTRY_VERIFY(loaded);
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("stored")));
        QCOMPARE(Keychain::read(QStringLiteral("mcp")), std::optional<QString>(QStringLiteral("newer")));
        Keychain::write(std::nullopt, QStringLiteral("token"));
        QVERIFY(!Keychain::read(QStringLiteral("token")));
        Keychain::settleForTesting();
        QCOMPARE(slow.calls(), (QStringList{"lookup token", "lookup mcp", "lookup mcp",
                                            "remove mcp", "remove mcp", "add mcp", "remove token", "remove token"}));
        QCOMPARE(slow.items.value(QStringLiteral("mcp")), QByteArray("newer"));
        QVERIFY(!slow.items.contains(QStringLiteral("token")));
        Keychain::setBackendForTesting(nullptr);
    }

    void presenceIsCachedAndLegacyItemMoves()
    {
        MemoryKeychain fake;
        Keychain::setBackendForTesting(&fake);
        fake.legacy.insert(QStringLiteral("token"), "legacy");
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("legacy")));
        const int lookups = fake.lookups;
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("legacy")));
        QCOMPARE(fake.lookups, lookups);

        Keychain::write(QStringLiteral("fresh"), QStringLiteral("token"));
        QVERIFY(!fake.legacy.contains(QStringLiteral("token")));
        QCOMPARE(fake.items.value(QStringLiteral("token")), QByteArray("fresh"));
        Keychain::setBackendForTesting(nullptr);
    }

    void refusedByDefaultFallsBackToLegacy()
    {
        MemoryKeychain fake;
        fake.refuseDefault = true;
        Keychain::setBackendForTesting(&fake);
        Keychain::write(QStringLiteral("v"), QStringLiteral("mcp"));
        QCOMPARE(fake.legacy.value(QStringLiteral("mcp")), QByteArray("v"));
        Keychain::setBackendForTesting(nullptr);
    }

    void refusedEverywhereLivesInMemory()
    {
        // Also run with no secret service at all (see CMakeLists.txt): the same must hold.
        Keychain::write(QStringLiteral("only-here"), QStringLiteral("token"));
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("only-here")));

        MemoryKeychain fake;
        fake.refuseDefault = fake.refuseLegacy = true;
        Keychain::setBackendForTesting(&fake);
        Keychain::write(QStringLiteral("mem"), QStringLiteral("token"));
        QCOMPARE(Keychain::read(QStringLiteral("token")), std::optional<QString>(QStringLiteral("mem")));
        Keychain::forgetMemoryForTesting(); // the next run starts without it
        QVERIFY(!Keychain::read(QStringLiteral("token")));
        Keychain::setBackendForTesting(nullptr);
    }

    void saysWhetherValuesOutliveTheRun()
    {
        // Also run with no secret service at all (see CMakeLists.txt): then nothing lasts.
        const bool keyring = !qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").endsWith(QLatin1String("/no-bus"));
        QCOMPARE(QCoro::waitFor(Keychain::lasting()), keyring);
        QCOMPARE(Keychain::knownLasting(), std::optional<bool>(keyring));

        // A service that answers but refuses every write keeps nothing either.
        MemoryKeychain fake;
        Keychain::setBackendForTesting(&fake);
        QVERIFY(!Keychain::knownLasting());
        QVERIFY(QCoro::waitFor(Keychain::lasting()));
        Keychain::write(QStringLiteral("kept"), QStringLiteral("mcp"));
        Keychain::settleForTesting();
        QCoreApplication::processEvents();
        QVERIFY(QCoro::waitFor(Keychain::lasting()));
        fake.refuseDefault = fake.refuseLegacy = true;
        Keychain::write(QStringLiteral("lost"), QStringLiteral("mcp"));
        QTRY_COMPARE(Keychain::knownLasting(), std::optional<bool>(false));
        QVERIFY(!QCoro::waitFor(Keychain::lasting()));
        Keychain::setBackendForTesting(nullptr);
    }

    // Where the values held live decides what the Connect screen says: a write the login
    // collection refuses but the session collection takes is kept until the user logs out, not
    // for good; one nothing takes lives until the app quits. A later write that the login
    // collection takes, and a delete, move it back; each change is told.
    void keepingFollowsWhereValuesLive_data()
    {
        QTest::addColumn<bool>("refuseLogin");
        QTest::addColumn<bool>("refuseSession");
        QTest::addColumn<Keychain::Keeping>("keeping");
        QTest::newRow("the login collection takes it") << false << false << Keychain::Keeping::Lasting;
        QTest::newRow("only the session collection") << true << false << Keychain::Keeping::UntilLogout;
        QTest::newRow("nothing takes it") << true << true << Keychain::Keeping::UntilQuit;
    }
    void keepingFollowsWhereValuesLive()
    {
        QFETCH(bool, refuseLogin);
        QFETCH(bool, refuseSession);
        QFETCH(Keychain::Keeping, keeping);
        MemoryKeychain fake;
        Keychain::setBackendForTesting(&fake);
        QCOMPARE(QCoro::waitFor(Keychain::keeping()), Keychain::Keeping::Lasting);
        QSignalSpy told(&Keychain::notes(), &KeychainNotes::keepingChanged);

        fake.refuseDefault = refuseLogin;
        fake.refuseLegacy = refuseSession;
        Keychain::write(QStringLiteral("[]"), QStringLiteral("mcp"));
        Keychain::write(QStringLiteral("t"), QStringLiteral("token"));
        QTRY_COMPARE(Keychain::knownKeeping(), std::optional<Keychain::Keeping>(keeping));
        QCOMPARE(QCoro::waitFor(Keychain::keeping()), keeping);
        QCOMPARE(QCoro::waitFor(Keychain::lasting()), keeping == Keychain::Keeping::Lasting);
        QCOMPARE(told.size(), keeping == Keychain::Keeping::Lasting ? 0 : 1);
        QCOMPARE(fake.legacy.contains(QStringLiteral("mcp")), keeping == Keychain::Keeping::UntilLogout);

        // The token goes (signed out): the list alone decides.
        Keychain::write(std::nullopt, QStringLiteral("token"));
        QCoreApplication::processEvents();
        QCOMPARE(Keychain::knownKeeping(), std::optional<Keychain::Keeping>(keeping));
        // The login collection takes the next write of the list: it lives there now.
        fake.refuseDefault = fake.refuseLegacy = false;
        Keychain::write(QStringLiteral("[{}]"), QStringLiteral("mcp"));
        QTRY_COMPARE(Keychain::knownKeeping(), std::optional<Keychain::Keeping>(Keychain::Keeping::Lasting));
        QVERIFY(!fake.legacy.contains(QStringLiteral("mcp")));
        QCOMPARE(told.size(), keeping == Keychain::Keeping::Lasting ? 0 : 2);
        Keychain::setBackendForTesting(nullptr);
    }

    // What the next run finds in the session collection only is still kept only until logout.
    void foundInTheSessionCollectionOnly()
    {
        MemoryKeychain fake;
        fake.legacy.insert(QStringLiteral("mcp"), "[]");
        fake.items.insert(QStringLiteral("token"), "t");
        Keychain::setBackendForTesting(&fake);
        QCoro::waitFor(Keychain::load(Keychain::appKeys()));
        QCOMPARE(Keychain::read(QStringLiteral("mcp")), std::optional<QString>(QStringLiteral("[]")));
        QCOMPARE(Keychain::knownKeeping(), std::optional<Keychain::Keeping>(Keychain::Keeping::UntilLogout));
        Keychain::setBackendForTesting(nullptr);
    }

    void extraTimeEndsOnce()
    {
        const int ended = ExtraTime::endedCount();
        ExtraTime grant(QStringLiteral("tamsor-job"));
        QVERIFY(grant.id() != ExtraTime::invalid);
        grant.end();
        grant.end();
        QCOMPARE(ExtraTime::endedCount(), ended + 1);
        QCOMPARE(grant.id(), ExtraTime::invalid);

        ExtraTime expired(QStringLiteral("tamsor-job"));
        expired.expire();
        expired.end();
        QCOMPARE(ExtraTime::endedCount(), ended + 2);
    }

    // The real secret service with its login collection locked (so it refuses new items, and
    // the unlock prompt cannot show): the value goes to the session collection, the store says
    // it is kept until logout, and a new run finds it there and says the same. Last: the
    // collection stays locked.
    void lockedLoginCollectionKeepsUntilLogout()
    {
        if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").endsWith(QLatin1String("/no-bus")))
            QSKIP("needs the private keyring");
        auto bus = QDBusConnection::sessionBus();
        // The keyring's unlock prompt is a program the bus starts: with no display it gives up
        // at once instead of waiting for someone to answer.
        QDBusInterface daemon(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus"), bus);
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        const QMap<QString, QString> noDisplay{{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()}};
        QDBusReply<void> env = daemon.call(QStringLiteral("UpdateActivationEnvironment"), QVariant::fromValue(noDisplay));
        QVERIFY2(env.isValid(), qPrintable(env.error().message()));
        QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                               QStringLiteral("org.freedesktop.Secret.Service"), bus);
        QDBusReply<QDBusObjectPath> login = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
        QVERIFY2(login.isValid() && login.value().path() != QLatin1String("/"), "no login collection");
        const QDBusMessage locked = secrets.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{login.value()}));
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        Keychain::forgetMemoryForTesting();
        Keychain::write(QStringLiteral("[]"), QStringLiteral("mcp"));
        Keychain::settleForTesting();
        QTRY_COMPARE(Keychain::knownKeeping(), std::optional<Keychain::Keeping>(Keychain::Keeping::UntilLogout));
        QVERIFY(!QCoro::waitFor(Keychain::lasting()));
        QCOMPARE(Secrets::lookupIn(service, QStringLiteral("mcp"), Secrets::Collection::Session), std::optional<QByteArray>("[]"));

        Keychain::forgetMemoryForTesting(); // as after a relaunch
        QCOMPARE(Keychain::read(QStringLiteral("mcp")), std::optional<QString>(QStringLiteral("[]")));
        QCOMPARE(QCoro::waitFor(Keychain::keeping()), Keychain::Keeping::UntilLogout);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"

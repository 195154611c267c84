// Runs against a real secret service (a private gnome-keyring started by the test runner), and
// with a scripted backend where the secret service cannot be made to refuse on demand.
#include "ExtraTime.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Secrets.h"

#include <QTest>

namespace {

const QString service = QString::fromLatin1(Keychain::service);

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

    // The algorithm, where the real service cannot be steered.
    void absenceIsNotCached()
    {
        MemoryKeychain fake;
        Keychain::setBackendForTesting(&fake);
        QVERIFY(!Keychain::read(QStringLiteral("token")));
        const int first = fake.lookups;
        QVERIFY(first > 0);
        QVERIFY(!Keychain::read(QStringLiteral("token")));
        QCOMPARE(fake.lookups, 2 * first);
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
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"

// Sync after the files of Mine were damaged, against the stand-in over real HTTP and real
// files: every store the sync touches is read before its pull, a store found damaged drops the
// pull's cursor (also while a pull is under way), and the pull from the beginning that follows
// brings back everything the service holds. A settings file that lost the queue of unsent
// changes has everything kept sent again.
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "MineSync.h"
#include "Pages.h"
#include "Recovery.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kOld = QStringLiteral("2025-01-01T00:00:00.000000Z");
const QString kEmail = QStringLiteral("a@x.com");

QString data(const QString &name)
{
    return QDir(Files::dataDir()).filePath(name);
}

QString madeAt(int day)
{
    return QStringLiteral("2025-02-%1T10:00:00Z").arg(day, 2, 10, QLatin1Char('0'));
}

QJsonObject pageRecord(const QUuid &id, const QString &title, int day)
{
    const QJsonObject data{{"studio", "s"}, {"text", "request"}, {"versions", QJsonArray{QJsonObject{{"title", title}}}}};
    return {{"id", Ids::wire(id)}, {"type", "page"}, {"title", title}, {"made_at", madeAt(day)}, {"data", data}};
}

QJsonObject jobRecord(const QUuid &id, const QString &title, int day)
{
    return {{"id", Ids::wire(id)}, {"type", "job"}, {"title", title}, {"made_at", madeAt(day)},
            {"data", QJsonObject{{"brief", "b"}, {"text", "answer"}}}};
}

// The service's answer to a list request from one cursor.
QJsonObject listFrom(const QString &since, const QJsonArray &items, const QString &now)
{
    return {{"path", "api/ai"}, {"query", QJsonObject{{"action", "mine_list"}, {"since", since}}}, {"status", 200},
            {"json", QJsonObject{{"items", items}, {"more", false}, {"now", now}}}};
}

// Cuts a stored file just before marker, as a write cut short would leave it.
bool cutBefore(const QString &path, const QString &marker)
{
    const QByteArray bytes = Files::read(path);
    const auto at = bytes.indexOf(marker.toUtf8());
    return at > 0 && Files::writeAtomic(path, bytes.left(at));
}

QStringList titles()
{
    QStringList out;
    for (const auto &p : Pages::shared().items())
        out << p.title;
    return out;
}

QSet<QUuid> creationIds()
{
    QSet<QUuid> out;
    for (const auto &c : Creations::shared().items())
        out.insert(c.id);
    return out;
}

bool setAside(const QString &name)
{
    return !QDir(Files::dataDir()).entryList({name + QStringLiteral(".bad-*")}).isEmpty();
}

} // namespace

class TestMineRecovery : public QObject
{
    Q_OBJECT
    StandIn s;
    MemoryKeychain keychain;

    MineSync &engine() { return MineSync::shared(); }

    // The cursors the list requests carried, in order.
    QStringList listedFrom()
    {
        QStringList out;
        for (const auto &r : s.requests()) {
            const QUrlQuery query(r.path.section(QLatin1Char('?'), 1));
            if (query.queryItemValue("action") == QLatin1String("mine_list"))
                out << query.queryItemValue("since", QUrl::FullyDecoded);
        }
        return out;
    }

    QStringList putIds()
    {
        QStringList out;
        for (const auto &r : s.requests())
            if (r.path.contains(QStringLiteral("action=mine_put")))
                out << r.json().value("id").toString();
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Keychain::setBackendForTesting(&keychain);
        // Runs that follow a run know the account from the app's state.
        Store::shared().setEmail(kEmail);
    }
    void cleanupTestCase() { Keychain::setBackendForTesting(nullptr); }

    void init()
    {
        s.reset();
        keychain.items.insert(QStringLiteral("token"), QByteArray("session-1"));
        Keychain::forgetMemoryForTesting();
        for (const auto *key : {"mine.since", "mine.pending", "mine.deleted"})
            Settings::remove(QString::fromLatin1(key));
        Settings::set(QStringLiteral("mine.owner"), kEmail);
        Settings::set(QStringLiteral("mine.firstUpload"), true);
        Settings::set(QStringLiteral("mine.pulledWhole"), true);
        Creations::shared().replaceAll({});
        Pages::shared().setItems({});
        Pages::shared().save();
        QDir folder(Files::dataDir());
        for (const auto &bad : folder.entryList({QStringLiteral("*.bad-*")}, QDir::Files))
            folder.remove(bad);
        Recovery::shared().resetForTesting();
        MineSync::setPaceForTesting({});
        MineSync::reopenForTesting();
    }

    // This device had synced the library, then a file of Mine was cut short. The service has
    // since changed one page, so a pull from the old cursor brings that page alone.
    void damagedStores_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<bool>("creations");
        QTest::addColumn<bool>("midPull"); // found damaged while the list answer is on its way
        QTest::newRow("cut pages file") << true << false << false;
        QTest::newRow("cut creations file") << false << true << false;
        QTest::newRow("both cut") << true << true << false;
        QTest::newRow("pages found cut during the pull") << true << false << true;
    }
    void damagedStores()
    {
        QFETCH(bool, pages);
        QFETCH(bool, creations);
        QFETCH(bool, midPull);
        const auto p1 = Ids::fresh(), p2 = Ids::fresh(), p3 = Ids::fresh(), c1 = Ids::fresh(), c2 = Ids::fresh();
        // Newest first in both files, so a cut keeps the first entry of each.
        for (const auto &record : {pageRecord(p1, "P1", 9), pageRecord(p2, "P2", 8), pageRecord(p3, "P3", 7),
                                   jobRecord(c1, "C1", 9), jobRecord(c2, "C2", 8)})
            QCoro::waitFor(engine().merge(record));
        Pages::shared().flush();
        Settings::set(QStringLiteral("mine.since"), kOld);

        const auto damage = [&] {
            if (pages)
                QVERIFY(cutBefore(Pages::shared().path(), Ids::stored(p2)));
            if (creations)
                QVERIFY(cutBefore(data(QStringLiteral("index.json")), Ids::stored(c2)));
            // A relaunch: each store reads its file when it is first asked for.
            if (pages)
                Pages::reopenForTesting();
            if (creations)
                Creations::reopenForTesting();
        };
        if (!midPull)
            damage();

        auto changed = listFrom(kOld, {pageRecord(p2, "P2 changed", 8)}, QStringLiteral("N-short"));
        if (midPull)
            changed.insert("hold", "damaged");
        const QJsonArray all{pageRecord(p1, "P1", 9), pageRecord(p2, "P2 changed", 8), pageRecord(p3, "P3", 7),
                             jobRecord(c1, "C1", 9), jobRecord(c2, "C2", 8)};
        s.script(QJsonArray{StandIn::answer(QStringLiteral("status"), 200, {{"mine", true}}), changed,
                            listFrom(QString(), all, QStringLiteral("N-full"))});

        auto run = engine().sync(kEmail);
        if (midPull) {
            QTRY_COMPARE(listedFrom(), QStringList{kOld});
            damage();
            QVERIFY(Pages::shared().items().size() == 1); // read now, while the pull waits
            QVERIFY(s.open(QStringLiteral("damaged")));
        }
        QCoro::waitFor(std::move(run));
        QTRY_COMPARE(Settings::string("mine.since"), std::optional<QString>(QStringLiteral("N-full")));
        QTRY_VERIFY(!engine().running());

        // Everything on the service is here again, the changed page as it is now.
        QCOMPARE(titles(), (QStringList{"P1", "P2 changed", "P3"}));
        QCOMPARE(creationIds(), (QSet<QUuid>{c1, c2}));
        QCOMPARE(listedFrom(), (midPull ? QStringList{kOld, QString()} : QStringList{QString()}));
        // What could not be read was kept aside, and the user hears of it once.
        QCOMPARE(setAside(QStringLiteral("pages.json")), pages);
        QCOMPARE(setAside(QStringLiteral("index.json")), creations);
        QVERIFY(Recovery::shared().take());
        QVERIFY(!Recovery::shared().take());
    }

    // A settings file cut short took the queue of unsent changes with it: the next sync sends
    // everything kept again, so what never reached the service is not left out for good.
    void lostQueue()
    {
        const auto x = Ids::fresh(), y = Ids::fresh();
        QCoro::waitFor(engine().merge(jobRecord(x, "X", 3)));
        QCoro::waitFor(engine().merge(pageRecord(y, "Y", 4)));
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        Settings::sync();
        const QString path = Settings::store().fileName();
        Settings::reopenForTesting();
        QVERIFY(cutBefore(path, QStringLiteral("\"mine.pending\"")));
        QVERIFY(!Settings::contains(QStringLiteral("mine.pending")));
        QCOMPARE(Settings::string("mine.owner"), std::optional<QString>(kEmail));

        s.script(QJsonArray{StandIn::answer(QStringLiteral("status"), 200, {{"mine", true}}),
                            StandIn::answer(QStringLiteral("mine_put"), 200, {}),
                            listFrom(QString(), {}, QStringLiteral("N"))});
        QCoro::waitFor(engine().sync(kEmail));
        QTRY_VERIFY(!engine().running());
        QStringList both{Ids::wire(x), Ids::wire(y)};
        both.sort();
        QCOMPARE(putIds(), both);
        QVERIFY(Settings::strings(QStringLiteral("mine.pending")).value_or(QStringList{}).isEmpty());
        // Once: the next run sends nothing again.
        s.reset();
        s.script(QJsonArray{listFrom(QStringLiteral("N"), {}, QStringLiteral("N2"))});
        QCoro::waitFor(engine().sync(kEmail));
        QTRY_VERIFY(!engine().running());
        QCOMPARE(putIds(), QStringList{});
    }
};

QTEST_MAIN(TestMineRecovery)
#include "tst_minerecovery.moc"

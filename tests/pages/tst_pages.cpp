// The kept pages store: keep, put and remove with their sync hooks, the exact bytes of
// "pages.json" and of a versions record, rebuilding a page, and damaged files that lose only
// their damaged entries.
#include "PageFixture.h"

#include "Await.h"
#include "Files.h"
#include "Ids.h"
#include "Pages.h"
#include "Recovery.h"
#include "Seams.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace PageFixture;

namespace {

QJsonObject o(std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    QJsonObject out;
    for (const auto &[k, v] : fields)
        out.insert(k, v);
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

SavedPage saved(const QString &title, double date, QUuid id = {})
{
    SavedPage p;
    p.id = id.isNull() ? Ids::fresh() : id;
    p.studio = QStringLiteral("essay");
    p.text = title;
    p.title = title;
    p.date = RefDate::toDateTime(date);
    p.versions = "[]";
    return p;
}

QStringList titles(const Pages &pages)
{
    QStringList out;
    for (const auto &p : pages.items())
        out << p.title;
    return out;
}

// A page with one version of the given blocks.
std::unique_ptr<Page> pageWith(const QList<PageBlock> &blocks, const QString &title = QStringLiteral("T"),
                               QUuid id = {})
{
    auto page = std::make_unique<Page>(studio(), QStringLiteral("request"), id.isNull() ? Ids::fresh() : id);
    page->setVersions({PageVersion{title, QStringLiteral("S"), blocks, std::nullopt}});
    return page;
}

struct Hooks final : MineSyncSeam::Engine
{
    int runs = 0;
    void watch(std::optional<QString>) override {}
    QCoro::Task<> sync(std::optional<QString>) override { co_return; }
    void touched(const QUuid &) override { ++runs; }
};

} // namespace

class TestPages : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Hooks hooks;
    QString file() const { return dir.filePath(QStringLiteral("pages.json")); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(file());
        for (const auto &bad : QDir(dir.path()).entryList({QStringLiteral("pages.json.bad-*")}))
            QFile::remove(dir.filePath(bad));
        Settings::remove(QStringLiteral("mine.pending"));
        Settings::remove(QStringLiteral("mine.deleted"));
        Settings::remove(QLatin1String(Settings::syncQueuedAll));
        hooks.runs = 0;
        MineSyncSeam::install(&hooks);
        Pages::bounds() = {};
    }
    void cleanup() { MineSyncSeam::install(nullptr); }

    // No file: an empty list, and the first keep writes one entry.
    void firstKeep()
    {
        Pages pages(file());
        QVERIFY(pages.items().isEmpty());
        const auto page = pageWith({PageBlock("text", o({{"type", "text"}, {"text", "hi"}}))});
        pages.keep(*page);
        pages.flush();
        const auto doc = QJsonDocument::fromJson(readFile(file()));
        QCOMPARE(doc.array().size(), 1);
        QCOMPARE(QFile::permissions(file()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(Settings::strings("mine.pending").value_or(QStringList()), QStringList{Ids::wire(page->id())});
        QCOMPARE(hooks.runs, 1);
    }

    // The same page twice: one record, at the front, with the newer title and every version.
    void samePageTwice()
    {
        Pages pages(file());
        const auto a = pageWith({PageBlock("text", {})}, "A");
        const auto b = pageWith({PageBlock("text", {})}, "B");
        pages.keep(*a);
        pages.keep(*b);
        a->setVersions({PageVersion{"A1", "", {PageBlock("text", {})}, std::nullopt},
                        PageVersion{"", "", {PageBlock("text", {})}, QStringLiteral("steer")}});
        a->setCurrent(0);
        QTest::qWait(5);
        pages.keep(*a);
        // The last version's title, even empty, even while the first is on screen.
        QCOMPARE(titles(pages), (QStringList{"", "B"}));
        QCOMPARE(pages.items()[0].id, a->id());
        QCOMPARE(VersionsRecord::read(*pages.items()[0].versions.whole()).size(), 2);
        QCOMPARE(Settings::strings("mine.pending")->size(), 2);
        // No versions: the request text is the title and the record is "[]".
        Page empty(studio(), QStringLiteral("just asked"), Ids::fresh());
        pages.keep(empty);
        QCOMPARE(pages.items()[0].title, QStringLiteral("just asked"));
        QCOMPARE(pages.items()[0].versions.whole(), std::optional<QByteArray>("[]"));
    }

    // No keep drops a page to make room, pushed or not: an older page may be the only copy there
    // is (the service may have refused it). Put grows the list too.
    void noPageDropped_data()
    {
        QTest::addColumn<bool>("pushed"); // every page has reached the service
        QTest::newRow("all pushed") << true;
        QTest::newRow("none pushed") << false;
    }
    void noPageDropped()
    {
        QFETCH(bool, pushed);
        Pages pages(file());
        QList<SavedPage> many;
        QStringList pending;
        for (int i = 0; i < 200; ++i) {
            many << saved(QString::number(i), 1000 - i);
            if (!pushed)
                pending << Ids::wire(many.last().id);
        }
        Settings::set(QStringLiteral("mine.pending"), pending);
        pages.setItems(many);
        const auto page = pageWith({PageBlock("text", {})}, "new");
        pages.keep(*page);
        QCOMPARE(pages.items().size(), 201);
        QCOMPARE(pages.items().first().title, QStringLiteral("new"));
        QCOMPARE(pages.items().last().title, QStringLiteral("199"));
        pages.put(saved("old", 1));
        QCOMPARE(pages.items().size(), 202);
        pages.flush();
        Pages again(file());
        QCOMPARE(again.items().size(), 202);
    }

    void put_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("older than all") << 10.0 << false << QStringList{"a", "b", "c", "in"};
        QTest::newRow("same date as the first") << 300.0 << false << QStringList{"a", "in", "b", "c"};
        QTest::newRow("between") << 250.0 << false << QStringList{"a", "in", "b", "c"};
        QTest::newRow("newest") << 400.0 << false << QStringList{"in", "a", "b", "c"};
        QTest::newRow("existing id moves") << 150.0 << true << QStringList{"b", "in", "c"};
    }
    void put()
    {
        QFETCH(double, date);
        QFETCH(bool, existing);
        QFETCH(QStringList, order);
        Pages pages(file());
        pages.setItems({saved("a", 300), saved("b", 200), saved("c", 100)});
        auto incoming = saved("in", date, existing ? pages.items()[0].id : QUuid());
        pages.put(incoming);
        QCOMPARE(titles(pages), order);
        pages.flush();
        QCOMPARE(QJsonDocument::fromJson(readFile(file())).array().size(), order.size());
        // No sync hook for what sync brings.
        QCOMPARE(hooks.runs, 0);
        QVERIFY(!Settings::contains("mine.pending"));
    }

    void remove_data()
    {
        QTest::addColumn<bool>("quietly");
        QTest::addColumn<bool>("present");
        QTest::newRow("quietly") << true << true;
        QTest::newRow("not quietly") << false << true;
        QTest::newRow("absent, not quietly") << false << false;
    }
    void remove()
    {
        QFETCH(bool, quietly);
        QFETCH(bool, present);
        Pages pages(file());
        const auto page = pageWith({PageBlock("text", {})}, "x");
        pages.keep(*page);
        pages.setItems(pages.items() + QList<SavedPage>{saved("y", 1)});
        hooks.runs = 0;
        auto gone = present ? pages.items()[0] : saved("z", 5);
        pages.remove(gone, quietly);
        QCOMPARE(titles(pages), (present ? QStringList{"y"} : QStringList{"x", "y"}));
        QCOMPARE(hooks.runs, quietly ? 0 : 1);
        if (!quietly) {
            QVERIFY(Settings::strings("mine.deleted")->contains(Ids::wire(gone.id)));
            QCOMPARE(Settings::strings("mine.pending")->contains(Ids::wire(gone.id)), false);
        }
    }

    // An equal list notifies nobody; another one does.
    void itemsSetter()
    {
        Pages pages(file());
        const auto list = QList<SavedPage>{saved("a", 1)};
        QSignalSpy spy(&pages, &Pages::itemsChanged);
        pages.setItems(list);
        pages.setItems(list);
        QCOMPARE(spy.count(), 1);
        pages.setItems({});
        QCOMPARE(spy.count(), 2);
    }

    // The exact bytes of the file and of a versions record.
    void exactBytes()
    {
        Pages pages(file());
        auto page = std::make_unique<Page>(studio(), QStringLiteral("a \"quoted\" ask"),
                                           QUuid(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}")));
        page->setVersions({PageVersion{"T", "S", {PageBlock("heading", o({{"type", "text"}, {"text", "Hi"}}))},
                                       std::nullopt},
                           PageVersion{"T2", "", {}, QStringLiteral("more")}});
        const QByteArray record = VersionsRecord::write(page->versions());
        QCOMPARE(record, QByteArray(R"([{"blocks":[{"text":"Hi","type":"heading"}],"steer":"","summary":"S","title":"T"},)"
                                    R"({"blocks":[],"steer":"more","summary":"","title":"T2"}])"));
        SavedPage s = saved("T2", 789.25);
        s.id = page->id();
        s.text = page->text();
        s.versions = record;
        pages.setItems({s});
        pages.save();
        pages.flush();
        QCOMPARE(readFile(file()),
                 QByteArray(R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","studio":"essay","text":"a \"quoted\" ask",)"
                            R"("title":"T2","date":789.25,"versions":")")
                     + record.toBase64() + "\"}]");
    }

    // Every key of a block survives a keep and a rebuild; the stored type is the block's own.
    void roundTrip()
    {
        Pages pages(file());
        const auto j = o({{"type", "text"}, {"text", "x"}, {"n", 1.5}, {"list", QJsonArray{1, "a", o({{"k", false}})}},
                          {"nested", o({{"deep", QJsonValue::Null}})}});
        const auto page = pageWith({PageBlock("heading", j), PageBlock("text", o({{"text", "y"}}))});
        pages.keep(*page);
        pages.flush();
        Pages again(file());
        QCOMPARE(again.items(), pages.items());
        std::unique_ptr<Page> back(Pages::page(again.items()[0], studio()));
        QCOMPARE(back->id(), page->id());
        QCOMPARE(back->text(), page->text());
        QCOMPARE(back->current(), 0);
        const auto blocks = back->versions()[0].blocks;
        auto expected = j;
        expected.insert("type", "heading");
        QCOMPARE(blocks[0].j, expected);
        QCOMPARE(blocks[0].type, QStringLiteral("heading"));
        QVERIFY(blocks[0].id != page->versions()[0].blocks[0].id);
        QVERIFY(!back->versions()[0].steer);
    }

    void rebuild_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("versions"); // title|summary|steer|types
        QTest::addColumn<int>("current");
        QTest::newRow("an object") << QByteArray(R"({"title":"x"})") << QStringList{} << 0;
        QTest::newRow("not JSON") << QByteArray("[{") << QStringList{} << 0;
        QTest::newRow("an array with a number") << QByteArray(R"([{"title":"a"},3])") << QStringList{} << 0;
        QTest::newRow("defaults") << QByteArray(R"([{"title":1,"steer":"","blocks":{}}])") << QStringList{"|||"} << 0;
        QTest::newRow("blocks without type dropped")
            << QByteArray(R"([{"title":"a","summary":"s","steer":"go","blocks":[{"type":"text"},{"text":"x"},{"type":3},{"type":"quote"}]},{"title":"b"}])")
            << QStringList{"a|s|go|text,quote", "b|||"} << 1;
    }
    void rebuild()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, versions);
        QFETCH(int, current);
        SavedPage s = saved("x", 1);
        s.versions = record;
        std::unique_ptr<Page> page(Pages::page(s, studio()));
        QStringList got;
        for (const auto &v : page->versions()) {
            QStringList types;
            for (const auto &b : v.blocks)
                types << b.type;
            got << QStringList{v.title, v.summary, v.steer.value_or(QString()), types.join(',')}.join('|');
        }
        QCOMPARE(got, versions);
        QCOMPARE(page->current(), current);
    }

    // Damaged files keep their good entries and are set aside once before a save replaces them.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("setAside");
        const QByteArray good1 = saved("one", 2, QUuid("{11111111-1111-4111-8111-111111111111}")).encoded();
        const QByteArray good2 = saved("two", 1, QUuid("{22222222-2222-4222-8222-222222222222}")).encoded();
        QTest::newRow("whole") << "[" + good1 + "," + good2 + "]" << QStringList{"one", "two"} << false;
        // Entries that are not pages as this store reads them are kept in the file as they are.
        QTest::newRow("an entry without versions")
            << "[" + good1 + R"(,{"id":"33333333-3333-4333-8333-333333333333","studio":"s","text":"t","title":"bad","date":1},)"
                   + good2 + "]"
            << QStringList{"one", "two"} << false;
        QTest::newRow("bad id and bad base64")
            << "[" + good1 + R"(,{"id":"nope","studio":"s","text":"t","title":"bad","date":1,"versions":"W10="},)"
                   + R"({"id":"33333333-3333-4333-8333-333333333333","studio":"s","text":"t","title":"bad","date":1,"versions":"!!"}])"
            << QStringList{"one"} << false;
        QTest::newRow("truncated") << "[" + good1 + "," + good2.left(good2.size() / 2) << QStringList{"one"} << true;
        QTest::newRow("truncated in the first entry") << "[" + good1.left(good1.size() / 2) << QStringList{} << true;
        QTest::newRow("a stray quote between entries") << "[" + good1 + ",\"," + good2 + "]" << QStringList{"one", "two"}
                                                       << true;
        QTest::newRow("one broken entry") << "[" + good1 + ",{\"id\":}," + good2 + "]" << QStringList{"one", "two"}
                                          << true;
        QTest::newRow("an object") << QByteArray(R"({"pages":[]})") << QStringList{} << true;
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage") << QStringList{} << true;
    }
    void damaged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, kept);
        QFETCH(bool, setAside);
        writeFile(file(), content);
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("2025-01-01T00:00:00Z"));
        Recovery::shared().resetForTesting();
        {
            Pages pages(file());
            QCOMPARE(titles(pages), kept);
            // Told once, and the next pull brings back what reached the service.
            QCOMPARE(Recovery::shared().take(), setAside);
            QVERIFY(!Recovery::shared().take());
            QCOMPARE(Settings::contains(QStringLiteral("mine.since")), !setAside);
            // What was read is written back at once: the next launch reads it whole.
            pages.flush();
            if (setAside)
                QCOMPARE(PagesFile::read(readFile(file()), true).items, pages.items());
            else
                QCOMPARE(readFile(file()), content);
            // Entries not read stay in the file as they were, behind those read.
            if (content.contains("\"bad\""))
                QVERIFY(!setAside);
            pages.keep(*pageWith({PageBlock("text", {})}, "new"));
            pages.keep(*pageWith({PageBlock("text", {})}, "newer"));
            pages.flush();
            QCOMPARE(titles(pages), QStringList({"newer", "new"}) + kept);
        }
        const auto aside = QDir(dir.path()).entryList({QStringLiteral("pages.json.bad-*")});
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        if (setAside)
            QCOMPARE(readFile(dir.filePath(aside[0])), content);
        Pages again(file());
        QCOMPARE(titles(again), QStringList({"newer", "new"}) + kept);
    }

    // Entries past the read bound are not read and stay in the file as they are, behind the
    // pages read: nothing is set aside or told, and once the bound allows, they read again.
    void pastTheBoundKeepsTheRest()
    {
        Pages::bounds().records = 10;
        QList<QByteArray> entries;
        QList<SavedPage> all;
        for (int i = 0; i < 30; ++i) {
            auto p = saved(QStringLiteral("p%1").arg(i), 1000 - i);
            p.versions = QByteArray("[" + QByteArray(6000, ' ') + "]");
            all << p;
            entries << p.encoded();
        }
        const QByteArray content = PagesFile::join(entries);
        writeFile(file(), content);
        Recovery::shared().resetForTesting();
        {
            Pages pages(file());
            QCOMPARE(pages.items(), all.first(10));
            QVERIFY(!Recovery::shared().take());
            pages.keep(*pageWith({PageBlock("text", {})}, "new"));
            pages.flush();
            const QByteArray after = readFile(file());
            QVERIFY(after.endsWith(content.mid(PagesFile::join(entries.first(10)).size())));
        }
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("pages.json.bad-*")}).isEmpty());
        Pages::bounds() = {};
        Pages again(file());
        QCOMPARE(again.items().size(), 31);
        QCOMPARE(again.items().mid(1), all);
    }

    // Another account's turn empties the file whole, entries it kept unread too (the account
    // switch has set the file aside first).
    void clearLeavesNothingOfTheAccount()
    {
        const QByteArray foreign = R"({"id":"nope","kind":"a newer kind"})";
        writeFile(file(), "[" + saved("one", 2).encoded() + "," + foreign + "]");
        Pages pages(file());
        QCOMPARE(titles(pages), QStringList{"one"});
        pages.save();
        pages.flush();
        QVERIFY(readFile(file()).contains(foreign));
        pages.clear();
        pages.flush();
        QCOMPARE(readFile(file()), QByteArray("[]"));
    }

    // The shared store reads the data folder once; a relaunch reads what was written.
    void sharedStore()
    {
        Pages::reopenForTesting();
        Pages::shared().keep(*pageWith({PageBlock("text", {})}, "kept"));
        Pages::reopenForTesting();
        QCOMPARE(Pages::shared().path(), QDir(Files::dataDir()).filePath("pages.json"));
        QCOMPARE(Pages::shared().items().constFirst().title, QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(TestPages)
#include "tst_pages.moc"

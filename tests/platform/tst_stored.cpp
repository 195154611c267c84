// The stores' files read and written by records: long texts kept whole where they lie and read
// back exactly (their start cut only between user-perceived characters), records past the
// bounds or not the store's written back byte for byte, and a damaged file kept aside once per
// damage.
#include "Files.h"
#include "Stored.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A small store for the tests: records {"n": number, "t": text}; any other object is not its own.
struct Item
{
    int n = 0;
    StoredText t;
};

struct Store
{
    QList<Item> items;
    Stored::Read read;

    void open(const QString &path, const Stored::Bounds &bounds = {})
    {
        items.clear();
        read = Stored::read(path, bounds, [this](const Stored::Record &r) {
            QJsonParseError error{};
            const auto doc = QJsonDocument::fromJson(QByteArray::fromRawData(r.bytes.data(), r.bytes.size()), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return Stored::Took::Broken;
            const auto o = doc.object();
            if (!o.value(QLatin1String("n")).isDouble() || !o.value(QLatin1String("t")).isString())
                return Stored::Took::Unread;
            Item item{o.value(QLatin1String("n")).toInt(), {}};
            const auto lying = r.longStrings({QStringLiteral("t")});
            if (lying.contains(QStringLiteral("t")))
                item.t = StoredText::lying(lying.value(QStringLiteral("t")), Stored::headOf(lying.value(QStringLiteral("t"))).value_or(QString()));
            else
                item.t = o.value(QLatin1String("t")).toString();
            items << item;
            return Stored::Took::Item;
        });
    }

    [[nodiscard]] Stored::Plan plan() const
    {
        Stored::Plan plan;
        plan.add("[");
        for (qsizetype i = 0; i < items.size(); ++i) {
            plan.add(i ? ",{\"n\":" : "{\"n\":");
            plan.add(QByteArray::number(items.at(i).n));
            plan.add(",\"t\":");
            plan.add(items.at(i).t);
            plan.add("}");
        }
        Stored::finish(plan, items.isEmpty(), read.unread, read.rest);
        return plan;
    }

    bool save(const QString &path) const
    {
        const auto written = Stored::write(path, plan());
        Stored::settle(written);
        return written.ok;
    }

    [[nodiscard]] QList<int> numbers() const
    {
        QList<int> out;
        for (const auto &i : items)
            out << i.n;
        return out;
    }
};

QByteArray record(int n, const QString &text)
{
    return "{\"n\":" + QByteArray::number(n) + ",\"t\":" + Stored::literal(text) + "}";
}

// Texts whose first thousand characters take many bytes, so that reading their start meets
// characters cut by the piece read, each way a character can be cut.
QString repeated(const QString &unit, qsizetype count)
{
    QString out;
    out.reserve(unit.size() * count);
    for (qsizetype i = 0; i < count; ++i)
        out += unit;
    return out;
}

} // namespace

class TestStored : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name = QStringLiteral("store.json")) const { return dir.filePath(name); }

private Q_SLOTS:
    void init()
    {
        QDir folder(dir.path());
        for (const auto &name : folder.entryList(QDir::Files | QDir::Hidden))
            folder.remove(name);
    }

    // Every text is written and read back exactly, at any length; a long one lies in its file,
    // and its start is its first thousand user-perceived characters, wherever a piece read cuts
    // the bytes.
    void textsReadBackWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lies");
        const QString family = QString::fromUtf8("👨‍👩‍👧‍👦");
        const QString thumb = QString::fromUtf8("👍🏽");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("short") << QStringLiteral("a brief") << false;
        QTest::newRow("at the held bound") << QString(int(Stored::heldMost) - 2, QLatin1Char('x')) << false;
        QTest::newRow("one past it") << QString(int(Stored::heldMost) - 1, QLatin1Char('x')) << true;
        QTest::newRow("3,000,000 characters") << QString(3'000'000, QLatin1Char('w')) << true;
        QTest::newRow("Arabic with marks") << repeated(QString::fromUtf8("مَرْحَبًا بِكُمْ "), 2000) << true;
        QTest::newRow("emoji families") << repeated(family, 3000) << true;
        QTest::newRow("skin tones") << repeated(thumb, 4000) << true;
        // A character of 2, 3 and 4 bytes after each count of single bytes, so one of them
        // straddles every cut a first read can make.
        for (int pad = 0; pad < 4; ++pad)
            QTest::newRow(qPrintable(QStringLiteral("mixed widths, %1 before").arg(pad)))
                << QString(pad, QLatin1Char('a')) + repeated(QString::fromUtf8("é€😀"), 4000) << true;
        QTest::newRow("escapes") << repeated(QStringLiteral("\"quoted\" \\ back\tslash\n\u0001\u2028"), 800) << true;
        QTest::newRow("escaped pairs") << repeated(QStringLiteral("\u0001") + QString::fromUtf8("😀"), 3000) << true;
        QTest::newRow("a lone surrogate") << repeated(QStringLiteral("x"), 5000) + QChar(0xD800) + QStringLiteral("y") << true;
    }
    void textsReadBackWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, lies);
        Store store;
        store.items = {{1, text}, {2, QStringLiteral("after")}};
        QVERIFY(store.save(path()));
        // Written as the platform's writer writes it.
        QCOMPARE(Files::read(path()), "[" + record(1, text) + "," + record(2, QStringLiteral("after")) + "]");
        // The store's own value moved to the file when it was long, and reads the same.
        QCOMPARE(store.items.first().t.lies(), lies);
        QCOMPARE(store.items.first().t.whole(), std::optional<QString>(text));

        Store again;
        again.open(path());
        QVERIFY(!again.read.damaged);
        QCOMPARE(again.numbers(), (QList<int>{1, 2}));
        const auto &t = again.items.first().t;
        QCOMPARE(t.lies(), lies);
        QCOMPARE(t.whole(), std::optional<QString>(text));
        QCOMPARE(t.head(), lies ? Text::prefixGraphemes(text, Stored::headGraphemes) : text);
        QCOMPARE(t.isEmpty(), text.isEmpty());
        QVERIFY(t == text);
        QVERIFY(t == store.items.first().t);
        // Written again unchanged: the same bytes, copied from where they lay.
        const QByteArray before = Files::read(path());
        QVERIFY(again.save(path()));
        QCOMPARE(Files::read(path()), before);
        QCOMPARE(again.items.first().t.whole(), std::optional<QString>(text));
    }

    // A text keeps reading from the file it was read from after that file is replaced, and
    // follows the store to each new file it writes.
    void textsFollowTheirFile()
    {
        const QString text = QString(20'000, QLatin1Char('q')) + QStringLiteral("end");
        writeFile(path(), "[" + record(1, text) + "]");
        Store store;
        store.open(path());
        const StoredText copy = store.items.first().t;
        const auto first = copy.span()->source;
        writeFile(path() + QStringLiteral(".other"), "[]");
        QCOMPARE(::rename(QFile::encodeName(path() + QStringLiteral(".other")).constData(), QFile::encodeName(path()).constData()), 0);
        QCOMPARE(copy.whole(), std::optional<QString>(text));
        QVERIFY(store.save(path()));
        QVERIFY(copy.span()->source != first); // every copy follows the value
        QCOMPARE(copy.whole(), std::optional<QString>(text));
        QCOMPARE(Files::read(path()), "[" + record(1, text) + "]");
    }

    // Records past the bounds, and records too large to hold, are not read and are written back
    // byte for byte after the records read; lifting the bounds reads them all again.
    void boundsLeaveTheRestAsItIs_data()
    {
        QTest::addColumn<int>("records"); // the bound on records read
        QTest::addColumn<int>("bytes"); // the bound on bytes read (0: none)
        QTest::addColumn<int>("record"); // the largest record held (0: no bound)
        QTest::addColumn<QList<int>>("read");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("rest");
        QTest::newRow("no bound met") << 100 << 0 << 0 << QList<int>{0, 1, 2, 3, 4, 5} << 0 << false;
        QTest::newRow("three records") << 3 << 0 << 0 << QList<int>{0, 1, 2} << 0 << true;
        QTest::newRow("bytes of two") << 100 << 30 << 0 << QList<int>{0, 1} << 0 << true;
        QTest::newRow("the large one held no more") << 100 << 0 << 5000 << QList<int>{0, 1, 3, 4, 5} << 1 << false;
        QTest::newRow("both") << 4 << 0 << 5000 << QList<int>{0, 1, 3} << 1 << true;
    }
    void boundsLeaveTheRestAsItIs()
    {
        QFETCH(int, records);
        QFETCH(int, bytes);
        QFETCH(int, record);
        QFETCH(QList<int>, read);
        // Six records, the third large, a record not the store's between them, blanks about.
        QList<QByteArray> parts;
        for (int n = 0; n < 6; ++n)
            parts << record_(n, n == 2 ? QString(20'000, QLatin1Char('L')) : QStringLiteral("r%1").arg(n));
        const QByteArray original = "[ " + parts[0] + ",\n" + parts[1] + "," + parts[2] + "," + parts[3] + ", " + parts[4]
            + "," + parts[5] + "]\n";
        writeFile(path(), original);
        Stored::Bounds bounds;
        bounds.records = records;
        if (bytes)
            bounds.bytes = bytes;
        if (record)
            bounds.record = record;
        Store store;
        store.open(path(), bounds);
        QVERIFY(!store.read.damaged);
        QCOMPARE(store.numbers(), read);
        QTEST(int(store.read.unread.size()), "unread");
        QTEST(store.read.rest.has_value(), "rest");
        // Nothing changed, nothing lost: written back, the file reads whole with every record.
        store.items.prepend({9, QStringLiteral("new")});
        QVERIFY(store.save(path()));
        const QByteArray after = Files::read(path());
        for (const auto &part : std::as_const(parts))
            QVERIFY2(after.contains(part), part.left(30).constData());
        Store all;
        all.open(path());
        QVERIFY(!all.read.damaged);
        QList<int> every = all.numbers();
        std::sort(every.begin(), every.end());
        QCOMPARE(every, (QList<int>{0, 1, 2, 3, 4, 5, 9}));
        QCOMPARE(all.items.first().n, 9);
    }

    // Objects that are not the store's own records are kept as they are, in their order.
    void foreignRecordsKept()
    {
        const QByteArray foreign1 = R"({"kind":"draft","n":"one"})";
        const QByteArray foreign2 = R"({"n":2})";
        writeFile(path(), "[" + record(1, QStringLiteral("a")) + "," + foreign1 + "," + foreign2 + "]");
        Store store;
        store.open(path());
        QCOMPARE(store.numbers(), QList<int>{1});
        QCOMPARE(store.read.unread.size(), 2);
        QVERIFY(!store.read.damaged);
        store.items.clear();
        QVERIFY(store.save(path()));
        QCOMPARE(Files::read(path()), "[" + foreign1 + "," + foreign2 + "]");
    }

    // Damaged bytes cost only what they touch; the file says it needs its copy aside.
    void damage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("read");
        QTest::addColumn<bool>("damaged");
        const QByteArray a = record(1, QStringLiteral("a")), b = record(2, QString(9000, QLatin1Char('b')));
        QTest::newRow("whole") << "[" + a + "," + b + "]" << QList<int>{1, 2} << false;
        QTest::newRow("empty file") << QByteArray() << QList<int>{} << false;
        QTest::newRow("cut in the long text") << "[" + a + "," + b.left(5000) << QList<int>{1} << true;
        QTest::newRow("garbage between") << "[" + a + ",\x01zz," + b + "]" << QList<int>{1, 2} << true;
        QTest::newRow("no array") << QByteArray("{\"n\":1}") << QList<int>{} << true;
        QTest::newRow("blanks only") << QByteArray("  \n") << QList<int>{} << true;
    }
    void damage()
    {
        QFETCH(QByteArray, bytes);
        writeFile(path(), bytes);
        Store store;
        store.open(path());
        QTEST(store.numbers(), "read");
        QTEST(store.read.damaged, "damaged");
        for (const auto &item : std::as_const(store.items))
            QVERIFY(item.t.whole().has_value());
    }

    // A damaged file is kept aside byte for byte once per damage: the same bytes met again
    // (the store could not be written back meanwhile) make no second copy; other bytes do.
    void asideOncePerDamage()
    {
        writeFile(path(), "[{\"n\":1},garbage");
        QCOMPARE(Files::setAside(path()), Files::Aside::Kept);
        QCOMPARE(Files::setAside(path()), Files::Aside::AlreadyKept);
        const auto copies = [this] { return QDir(dir.path()).entryList({QStringLiteral("store.json.bad-*")}); };
        QCOMPARE(copies().size(), 1);
        QCOMPARE(Files::read(dir.filePath(copies().first())), QByteArray("[{\"n\":1},garbage"));
        // The store is written over by an atomic write: its copy keeps the old bytes.
        QVERIFY(Files::writeAtomic(path(), "[]"));
        QCOMPARE(Files::read(dir.filePath(copies().first())), QByteArray("[{\"n\":1},garbage"));
        QCOMPARE(Files::setAside(path()), Files::Aside::Kept); // other bytes, another copy
        QCOMPARE(copies().size(), 2);
        QCOMPARE(Files::setAside(path()), Files::Aside::AlreadyKept);
        // A copy the same size with other bytes is no copy of this file. (Stores are only ever
        // replaced whole, never written in place: a copy may share the old file's bytes.)
        QVERIFY(Files::writeAtomic(path(), "[{\"n\":2},garbage"));
        QCOMPARE(Files::setAside(path()), Files::Aside::Kept);
        QCOMPARE(copies().size(), 3);
    }

private:
    static QByteArray record_(int n, const QString &text) { return record(n, text); }
};

QTEST_GUILESS_MAIN(TestStored)
#include "tst_stored.moc"

#include "Cancel.h"
#include "Files.h"
#include "Ids.h"
#include "Json.h"
#include "Origin.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StoreDamage.h"
#include "Text.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {
// Runs a coroutine to completion on the test's event loop; returns what it threw, if anything.
template<typename Fn>
std::exception_ptr runTask(Fn &&fn)
{
    std::exception_ptr error;
    bool finished = false;
    auto task = [&]() -> QCoro::Task<> {
        try {
            co_await fn();
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    auto t = task();
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 10000)
        QTest::qWait(5);
    return error;
}
// A reply that can say "finished" more than once, as an aborted reply does when the network
// layer had already queued an error for it.
class TwiceFinished : public QNetworkReply
{
public:
    TwiceFinished() { open(QIODevice::ReadOnly); }
    void finishNow()
    {
        setFinished(true);
        Q_EMIT finished();
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// Waits for the reply, then parks on a signal that only the test sends.
QCoro::Task<> waitThenPark(QNetworkReply *reply, QObject *gate, int *stage)
{
    co_await Async::finished(reply);
    *stage = 1;
    co_await qCoro(gate, &QObject::objectNameChanged);
    *stage = 2;
}

bool isCancelled(std::exception_ptr e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const Cancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonReadsWithTypeTestAndDefault_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("str");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("flag");
        QTest::newRow("all present") << QByteArray(R"({"s":"x","n":42,"b":true})") << "x" << qint64(42) << true;
        QTest::newRow("fraction truncates") << QByteArray(R"({"n":3.99})") << "d" << qint64(3) << false;
        QTest::newRow("negative fraction toward zero") << QByteArray(R"({"n":-2.7})") << "d" << qint64(-2) << false;
        QTest::newRow("mistyped fields take defaults")
            << QByteArray(R"({"s":12,"n":"42","b":"true"})") << "d" << qint64(-1) << false;
        QTest::newRow("null fields take defaults") << QByteArray(R"({"s":null,"n":null,"b":null})") << "d" << qint64(-1) << false;
        QTest::newRow("huge number clamps") << QByteArray(R"({"n":1e300})") << "d" << std::numeric_limits<qint64>::max() << false;
    }
    void jsonReadsWithTypeTestAndDefault()
    {
        QFETCH(QByteArray, doc);
        const auto o = Json::parseObject(doc);
        QTEST(Json::str(o, QLatin1StringView("s"), QStringLiteral("d")), "str");
        QTEST(Json::integer(o, QLatin1StringView("n"), -1), "integer");
        QTEST(Json::boolean(o, QLatin1StringView("b")), "flag");
    }

    void jsonParseObjectIsEmptyForAnythingElse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("html") << QByteArray("<html>502</html>");
        QTest::newRow("scalar") << QByteArray("\"text\"");
        QTest::newRow("truncated") << QByteArray(R"({"a":)");
    }
    void jsonParseObjectIsEmptyForAnythingElse()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(Json::parseObject(bytes).isEmpty());
    }

    void jsonListsSkipItemsOfOtherTypes()
    {
        const auto o = Json::parseObject(R"({"l":["a",1,"b",null,{"x":1}]})");
        QCOMPARE(Json::strings(o, QLatin1StringView("l")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(Json::objects(o, QLatin1StringView("l")).size(), 1);
        QVERIFY(Json::strings(o, QLatin1StringView("missing")).isEmpty());
    }

    // Our stored arrays read record by record: whole files lose nothing, damage costs only the
    // records it touches, and brackets that never close (or close only far away) are found in
    // one pass, whatever their number or depth.
    void storedRecordsKeepWhatReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("kept"); // the "n" of each record read, in order
        QTest::addColumn<bool>("whole");
        const QByteArray one = "{\"n\":1,\"text\":\"a [b] {c}\"}", two = "{\"n\":2,\"list\":[{\"x\":\"}\"}]}";
        QTest::newRow("whole") << "[" + one + ",\n " + two + "]\n" << QList<int>{1, 2} << true;
        QTest::newRow("empty") << QByteArray("[]") << QList<int>{} << true;
        QTest::newRow("not an array") << QByteArray("{\"n\":1}") << QList<int>{} << false;
        QTest::newRow("a number among them") << "[" + one + ",42," + two + "]" << QList<int>{1, 2} << false;
        QTest::newRow("a comma at the end") << "[" + one + "," + two + ",]" << QList<int>{1, 2} << false;
        QTest::newRow("cut in a record") << "[" + one + "," + two.left(9) << QList<int>{1} << false;
        QTest::newRow("garbage after the array") << "[" + one + "] x" << QList<int>{1} << false;
        QTest::newRow("a stray quote between records") << "[" + one + ",\"zz," + two + "]" << QList<int>{1, 2} << false;
        QTest::newRow("a record that loses a quote") << "[" + one + ",{\"n\":\"x}, " + two + "]" << QList<int>{1, 2}
                                                     << false;
        QTest::newRow("a record that never closes") << "[" + one + ",{\"n\":[[" + two + "]" << QList<int>{1, 2} << false;
        // Large shapes, made here: each once took minutes to read.
        QTest::newRow("a bracket and 300,000 braces") << "[" + QByteArray(300000, '{') + "," + two + "]"
                                                      << QList<int>{2} << false;
        QTest::newRow("300,000 braces that each open a key") << "[" + QByteArray("{\"").repeated(150000) + "," + two
                                                               << QList<int>{2} << false;
        QTest::newRow("records nested past any depth") << "[" + QByteArray("{\"n\":[").repeated(50000) + "x"
                                                              + QByteArray("]}").repeated(50000) + "," + one + "]"
                                                       << QList<int>{1} << false;
        QTest::newRow("nested records that fail at their core")
            << "[" + ("{\"n\":3,\"pad\":\"" + QByteArray(200, 'p') + "\",\"in\":[").repeated(900) + "x"
                   + QByteArray("]}").repeated(900) + "," + two + "]"
            << QList<int>{2} << false;
    }
    void storedRecordsKeepWhatReads()
    {
        QFETCH(QByteArray, bytes);
        const auto read = Json::records(bytes);
        QList<int> kept;
        for (const auto &o : read.objects)
            kept << int(Json::integer(o, QLatin1StringView("n")));
        QTEST(kept, "kept");
        QTEST(read.whole, "whole");
        // Handed on one by one, the same records.
        QList<QJsonObject> each;
        QCOMPARE(Json::eachRecord(bytes, [&each](QJsonObject &&o) { each << o; }), read.whole);
        QCOMPARE(each, read.objects);
    }

    // The settings file read member by member: a damaged member costs itself, reading goes on at
    // the next member line, and values that open brackets and never close are found in one pass.
    void storedMembersKeepWhatReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << QByteArray("{\n    \"a\": 1,\n    \"b\": [\"x\"]\n}\n") << QStringList{"a", "b"} << true;
        QTest::newRow("cut") << QByteArray("{\n    \"a\": 1,\n    \"b\": [\"x") << QStringList{"a"} << false;
        QTest::newRow("a value never closed") << QByteArray("{\n    \"a\": [[{\n    \"b\": 2\n}\n") << QStringList{"b"}
                                              << false;
        QTest::newRow("an inner member is no member")
            << QByteArray("{\n    \"a\": {\n        \"in\": 1,\n        x\n    },\n    \"b\": 2\n}\n") << QStringList{"b"}
            << false;
        QByteArray lines = "{\n    \"first\": 1,\n";
        for (int i = 0; lines.size() < 1400 * 1024; ++i)
            lines += "    \"key" + QByteArray::number(i) + "\": [[[[{\"a\": [1, {\"b\": [\n";
        QTest::newRow("1.4 MB of lines that open brackets") << lines + "    \"last\": 2\n}\n" << QStringList{"first", "last"}
                                                             << false;
    }
    void storedMembersKeepWhatReads()
    {
        QFETCH(QByteArray, bytes);
        const auto read = Json::members(bytes);
        QTEST(read.object.keys(), "kept");
        QTEST(read.whole, "whole");
    }

    void idsOnTheWireAreLowerCaseAndStoredUpperCase()
    {
        const auto id = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"));
        QCOMPARE(Ids::wire(id), QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
        QCOMPARE(Ids::stored(id), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
        QCOMPARE(Ids::parse(Ids::wire(id)), id);
        QVERIFY(Ids::parse(QStringLiteral("not-a-uuid")).isNull());
    }

    void storedDatesCountFrom2001()
    {
        const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(RefDate::fromDateTime(epoch), 0.0);
        QCOMPARE(RefDate::fromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())), -978307200.0);
        const auto t = QDateTime(QDate(2026, 12, 16), QTime(6, 30, 15, 250), QTimeZone::utc());
        QCOMPARE(RefDate::toDateTime(RefDate::fromDateTime(t)), t);
        QVERIFY(RefDate::distantPast() < epoch.addYears(-1000));
    }

    void graphemeCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        const QString family = QString::fromUtf8("👨‍👩‍👧");      // ZWJ sequence: one character
        const QString flag = QString::fromUtf8("🇸🇦");           // regional indicator pair
        const QString arabic = QString::fromUtf8("مَرْحَبًا"); // letters with their marks
        QTest::newRow("ascii") << QStringLiteral("hello") << 3 << QStringLiteral("hel") << 5;
        QTest::newRow("zwj family kept whole") << (family + QStringLiteral("ab")) << 1 << family << 3;
        QTest::newRow("flag kept whole") << (flag + flag) << 1 << flag << 2;
        QTest::newRow("arabic marks stay on their letter") << arabic << 2 << QString::fromUtf8("مَرْ") << 5;
        QTest::newRow("longer than text") << QStringLiteral("ab") << 10 << QStringLiteral("ab") << 2;
        QTest::newRow("zero") << QStringLiteral("ab") << 0 << QString() << 2;
        // Cut from long texts: a character that runs past the first look is still kept whole.
        const QString marked = QStringLiteral("e") + QString(300, QChar(0x0301));
        QTest::newRow("long text") << QString(5000, u'x') << 60 << QString(60, u'x') << 5000;
        QTest::newRow("a character longer than the first look")
            << (QStringLiteral("a") + marked + QStringLiteral("bc")) << 2 << (QStringLiteral("a") + marked) << 4;
        QTest::newRow("flags across the first look") << flag.repeated(300) << 70 << flag.repeated(70) << 300;
    }
    void graphemeCuts()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QTEST(Text::prefixGraphemes(text, n), "expected");
        QTEST(int(Text::graphemeCount(text)), "count");
    }

    // Titles are cut between words, with "…", within the limit.
    void shortenedTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << QStringLiteral("How should a bakery sell") << 24 << QStringLiteral("How should a bakery sell");
        QTest::newRow("cut inside a word goes back to its start")
            << QStringLiteral("How should a small bakery sell market bread") << 34 << QStringLiteral("How should a small bakery sell…");
        QTest::newRow("cut right after a word keeps it")
            << QStringLiteral("How should a small bakery sell market bread") << 31 << QStringLiteral("How should a small bakery sell…");
        QTest::newRow("no comma before the ellipsis")
            << QStringLiteral("Plan a trip, cheap and slow") << 14 << QStringLiteral("Plan a trip…");
        QTest::newRow("Arabic, its own comma dropped")
            << QString::fromUtf8("خطة رحلة، رخيصة وبطيئة جدًا") << 12 << QString::fromUtf8("خطة رحلة…");
        QTest::newRow("one long word is cut inside")
            << QStringLiteral("Supercalifragilistic") << 8 << QStringLiteral("Superca…");
        QTest::newRow("never half a character")
            << QString::fromUtf8("👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧") << 2 << QString::fromUtf8("👨‍👩‍👧…");
        QTest::newRow("zero") << QStringLiteral("ab") << 0 << QString();
    }
    void shortenedTitles()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        const auto cut = Text::shortened(text, n);
        QCOMPARE(cut, expected);
        QVERIFY(Text::graphemeCount(cut) <= n);
    }

    // A title kept before: cut mid-word at 60 from its request, it shows cut at a word.
    void shownTitles()
    {
        const QString asked = QStringLiteral("How should a small neighbourhood bakery sell market bread to offices nearby");
        const QString kept = Text::prefixGraphemes(asked, 60);
        QVERIFY(!kept.endsWith(QStringLiteral(" "))); // mid-word: "…bread to offi"
        QCOMPARE(Text::shownTitle(kept, asked, 60), Text::shortened(asked, 60));
        QVERIFY(Text::shownTitle(kept, asked, 60).endsWith(QString::fromUtf8("…")));
        // Titles that were not cut from the request stay as they are.
        QCOMPARE(Text::shownTitle(QStringLiteral("Market bread"), asked, 60), QStringLiteral("Market bread"));
        QCOMPARE(Text::shownTitle(asked.left(20), asked.left(20), 60), asked.left(20));
        QCOMPARE(Text::shownTitle(Text::shortened(asked, 60), asked, 60), Text::shortened(asked, 60));
    }

    void utf16CutsNeverSplitASurrogatePair()
    {
        const QString face = QString::fromUtf8("😀"); // two UTF-16 units
        const QString s = QStringLiteral("ab") + face + QStringLiteral("c");
        QCOMPARE(Text::prefixUtf16(s, 2), QStringLiteral("ab"));
        QCOMPARE(Text::prefixUtf16(s, 3), QStringLiteral("ab")); // would end on the high surrogate
        QCOMPARE(Text::prefixUtf16(s, 4), QStringLiteral("ab") + face);
        QCOMPARE(Text::prefixUtf16(s, 99), s);
        QCOMPARE(Text::prefixUtf16(s, -1), QString());
    }

    // Outside names go into requests on one line: controls and separators become U+FFFD;
    // other characters (bidirectional marks, emoji, Arabic) stay.
    void namesOnOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
        QTest::newRow("line feeds and a return") << QStringLiteral("a\n\nb\r.txt") << QStringLiteral("a\uFFFD\uFFFDb\uFFFD.txt");
        QTest::newRow("tab, escape, delete, C1") << QStringLiteral("a\tb\x1b\x7f\u0085.txt") << QStringLiteral("a\uFFFDb\uFFFD\uFFFD\uFFFD.txt");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\uFFFDb\uFFFDc");
        QTest::newRow("marks, emoji and Arabic stay") << QStringLiteral("\u200Eتقرير 😀.pdf") << QStringLiteral("\u200Eتقرير 😀.pdf");
    }
    void namesOnOneLine()
    {
        QFETCH(QString, name);
        QTEST(Text::oneLine(name), "expected");
    }

    void atomicWriteReplacesWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const auto path = dir.filePath(QStringLiteral("sub/pending.json"));
        QVERIFY(Files::writeAtomic(path, "first"));
        QCOMPARE(Files::read(path), QByteArray("first"));
        QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(Files::writeAtomic(path, "second"));
        QCOMPARE(Files::read(path), QByteArray("second"));

        // A write that fails part way (the file-size limit stops it, even for root) leaves the
        // old file exactly as it was and no temporary file behind.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = Files::writeAtomic(path, QByteArray(4096, 'x'));
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QCOMPARE(Files::read(path), QByteArray("second"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("pending.json")});
    }

    void privateFoldersAreUserOnly()
    {
        for (const auto &dir : {Files::tempDir(), Files::dataDir()}) {
            QVERIFY(QDir(dir).exists());
            QVERIFY(!dir.startsWith(QLatin1String("/tmp/")) || dir.contains(QLatin1String("tamsor-test")));
            const auto perms = QFileInfo(dir).permissions();
            QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
        }
    }

    void settingsKeepTheirTypesAcrossARelaunch()
    {
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        Settings::set(QStringLiteral("setupDone"), true);
        Settings::set(QStringLiteral("mine.since"), qint64(1234567890123));
        Settings::set(QStringLiteral("TamsorUpdate.lastCheck"), 12.5);
        Settings::set(QStringLiteral("mine.deleted"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        Settings::set(QStringLiteral("numberText"), QStringLiteral("42"));
        Settings::reopenForTesting();

        QCOMPARE(Settings::string(QStringLiteral("lang")), std::optional<QString>(QStringLiteral("ar")));
        QCOMPARE(Settings::boolean(QStringLiteral("setupDone")), std::optional<bool>(true));
        QCOMPARE(Settings::integer(QStringLiteral("mine.since")), std::optional<qint64>(1234567890123));
        QCOMPARE(Settings::number(QStringLiteral("TamsorUpdate.lastCheck")), std::optional<double>(12.5));
        QCOMPARE(Settings::strings(QStringLiteral("mine.deleted")), std::optional<QStringList>({QStringLiteral("a"), QStringLiteral("b")}));
        // A string that looks like a number stays a string, and is no number.
        QCOMPARE(Settings::string(QStringLiteral("numberText")), std::optional<QString>(QStringLiteral("42")));
        QVERIFY(!Settings::integer(QStringLiteral("numberText")));
        QVERIFY(!Settings::string(QStringLiteral("setupDone")));

        Settings::remove(QStringLiteral("lang"));
        Settings::reopenForTesting();
        QVERIFY(!Settings::contains(QStringLiteral("lang")));
    }

    // A damaged settings file keeps every setting that still reads, is copied aside first, and
    // reads with the opt-out of silent sign-in set (whether it was set is lost with it), and,
    // when the sync's queue of unsent changes was lost, with everything kept to be queued
    // again. What was kept is written back at once, so the next launch reads a whole file. A
    // large file of the app's own keeps every setting; one larger than settings ever are is
    // read as far as the bound and kept whole aside.
    void damagedSettingsFile_data()
    {
        QTest::addColumn<QString>("damage"); // how the written file is spoilt
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("aside");
        // The last one is the sync's queue of unsent changes.
        const QStringList all{QStringLiteral("a.lang"), QStringLiteral("b.count"), QStringLiteral("c.token"),
                              QLatin1String(Settings::syncQueue)};
        QTest::newRow("whole") << "none" << all << false;
        QTest::newRow("cut in the last setting") << "cut" << all.mid(0, 3) << true;
        QTest::newRow("one setting spoilt") << "spoil" << QStringList{QStringLiteral("a.lang"), QStringLiteral("c.token"),
                                                                      QLatin1String(Settings::syncQueue)}
                                            << true;
        QTest::newRow("no JSON at all") << "garbage" << QStringList{} << true;
        QTest::newRow("a 9 MB setting") << "large" << QStringList{QStringLiteral("a.lang"), QStringLiteral("b.count"),
                                                                  QStringLiteral("b.large"), QStringLiteral("c.token"),
                                                                  QLatin1String(Settings::syncQueue)}
                                        << false;
        QTest::newRow("a value larger than the file may be") << "huge" << all.mid(0, 2) << true;
    }
    void damagedSettingsFile()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, kept);
        QFETCH(bool, aside);
        StoreDamage::shared().resetForTesting();
        Settings::store().clear();
        Settings::set(QStringLiteral("a.lang"), QStringLiteral("ar"));
        Settings::set(QStringLiteral("b.count"), qint64(7));
        Settings::set(QStringLiteral("c.token"), QStringLiteral("bar"));
        Settings::set(QLatin1String(Settings::syncQueue), QStringList{QStringLiteral("x"), QStringLiteral("y")});
        Settings::sync();
        const auto path = Settings::store().fileName();
        Settings::reopenForTesting();
        const QDir folder = QFileInfo(path).dir();
        for (const auto &old : folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".bad-*")}))
            QFile::remove(folder.filePath(old));
        auto bytes = Files::read(path);
        if (damage == u"cut")
            bytes = bytes.left(bytes.indexOf("\"x\""));
        else if (damage == u"spoil")
            // A length of its own: the settings reader's cache takes a file of the same size and
            // time as the one it wrote for unchanged.
            bytes.replace("\"$int\": \"7\"", "\"$int\": 7xx\"");
        else if (damage == u"garbage")
            bytes = "{ not json";
        else if (damage == u"large")
            bytes.replace("\"c.token\"", "\"b.large\": \"" + QByteArray(9 * 1024 * 1024, 'x') + "\",\n    \"c.token\"");
        else if (damage == u"huge")
            bytes.replace("\"c.token\"", "\"b.large\": \"" + QByteArray(65 * 1024 * 1024, 'x') + "\",\n    \"c.token\"");
        QVERIFY(Files::writeAtomic(path, bytes));

        QStringList read;
        for (const auto &key : Settings::store().allKeys())
            if (key != QLatin1String(Settings::barOptOut) && key != QLatin1String(Settings::syncQueuedAll))
                read << key;
        read.sort();
        QCOMPARE(read, kept);
        // The user is told, and that the copy was kept.
        QCOMPARE(StoreDamage::shared().take(), aside);
        QVERIFY(!StoreDamage::shared().uncopied());
        if (kept.contains(QStringLiteral("b.count")))
            QCOMPARE(Settings::integer(QStringLiteral("b.count")), std::optional<qint64>(7));
        QCOMPARE(Settings::boolean(QLatin1String(Settings::barOptOut)).value_or(false), aside);
        // A lost queue has every kept item queued again by the next sync.
        const auto queueLost = aside && !kept.contains(QLatin1String(Settings::syncQueue));
        const auto queuedAll = queueLost ? std::optional<bool>(false) : std::nullopt;
        QCOMPARE(Settings::boolean(QLatin1String(Settings::syncQueuedAll)), queuedAll);
        const auto copies = folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".bad-*")});
        QCOMPARE(copies.size(), aside ? 1 : 0);
        if (aside)
            QCOMPARE(Files::read(folder.filePath(copies.first())), bytes);
        // Written back once: the next launch reads it whole and sets nothing more aside.
        Settings::reopenForTesting();
        QCOMPARE(Settings::store().allKeys().size(), read.size() + (aside ? 1 : 0) + (queuedAll ? 1 : 0));
        QCOMPARE(folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".bad-*")}).size(), copies.size());
        QVERIFY(Json::members(Files::read(path)).whole);
        QVERIFY(Files::read(path).size() < 64 * 1024 * 1024);

        // The next write keeps what was read, the opt-out included.
        Settings::set(QStringLiteral("e.new"), true);
        Settings::reopenForTesting();
        QCOMPARE(Settings::boolean(QStringLiteral("e.new")), std::optional<bool>(true));
        for (const auto &key : kept)
            QVERIFY2(Settings::contains(key), qPrintable(key));
        QCOMPARE(Settings::boolean(QLatin1String(Settings::barOptOut)).value_or(false), aside);
        QCOMPARE(Settings::boolean(QLatin1String(Settings::syncQueuedAll)), queuedAll);
        Settings::store().clear();
    }

    void sleepEndsOnTimeOrEarlyOnCancel()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runTask([] { return Async::sleep(50ms); }));
        QVERIFY(clock.elapsed() >= 45);

        Cancellation cancel;
        QTimer::singleShot(30, [cancel] { cancel.cancel(); });
        clock.restart();
        QVERIFY(isCancelled(runTask([cancel] { return Async::sleep(10s, cancel); })));
        QVERIFY(clock.elapsed() < 5000);

        // Already cancelled: no wait at all.
        QVERIFY(isCancelled(runTask([cancel] { return Async::sleep(10s, cancel); })));
    }

    void cancellingAbortsTheAwaitedReply()
    {
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        auto *reply = nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()))));
        Cancellation cancel;
        QTimer::singleShot(100, [cancel] { cancel.cancel(); });
        QVERIFY(isCancelled(runTask([reply, cancel] { return Async::finished(reply, cancel); })));
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        reply->deleteLater();
    }

    // Only the first "finished" resumes the wait: a second one must not wake the frame again
    // wherever it waits next (or after it has gone).
    void aReplyFinishedTwiceResumesItsWaitOnce()
    {
        TwiceFinished reply;
        QObject gate;
        int stage = 0;
        auto task = waitThenPark(&reply, &gate, &stage);
        QCOMPARE(stage, 0);
        reply.finishNow();
        QCOMPARE(stage, 1);
        reply.finishNow();
        QCOMPARE(stage, 1);
        gate.setObjectName(QStringLiteral("open"));
        QTRY_COMPARE(stage, 2);
    }

    void onCancelRunsOnceAndAtOnceWhenAlreadyCancelled()
    {
        Cancellation c;
        int calls = 0;
        QObject ctx;
        c.onCancel(&ctx, [&] { ++calls; });
        c.cancel();
        c.cancel();
        QCOMPARE(calls, 1);
        c.onCancel(&ctx, [&] { ++calls; });
        QCOMPARE(calls, 2);
        QVERIFY(c.isCancelled());
        QVERIFY_THROWS_EXCEPTION(Cancelled, c.throwIfCancelled());
    }

    void tokenGoesOnlyToHttpsOrLoopback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.example.com/" << true;
        QTest::newRow("https upper-case scheme") << "HTTPS://api.example.com/" << true;
        QTest::newRow("http remote") << "http://api.example.com/" << false;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("http 127.8.9.1") << "http://127.8.9.1/" << true;
        QTest::newRow("http ::1") << "http://[::1]:9000/" << true;
        QTest::newRow("http localhost") << "http://localhost:9000/" << true;
        QTest::newRow("http lookalike host") << "http://127.0.0.1.example.com/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
        QTest::newRow("not a url") << "api/ai" << false;
    }
    void tokenGoesOnlyToHttpsOrLoopback()
    {
        QFETCH(QString, url);
        QTEST(Origin::mayCarryToken(QUrl(url)), "allowed");
    }

    void secondInstanceRaisesTheFirstAndLeaves()
    {
        QTemporaryDir dir;
        SingleInstance first(QStringLiteral("t"), dir.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        // The second copy is another process in real life; a lock held by this process counts
        // as held, so a second object here behaves as a second launch.
        QProcess second;
        second.setProgram(QCoreApplication::applicationFilePath());
        second.setArguments({QStringLiteral("-secondinstance"), dir.path()});
        second.start();
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 10000);
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 3);
    }

    // A copy that was killed (no chance to clean up) leaves nothing that keeps the next launch
    // out, and the next launch takes its place without waiting.
    void killedCopyLeavesNoLock()
    {
        QTemporaryDir dir;
        QProcess held;
        held.setProgram(QCoreApplication::applicationFilePath());
        held.setArguments({QStringLiteral("-holdinstance"), dir.path()});
        held.start();
        QVERIFY(held.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += held.readAllStandardOutput()).contains("held"), 10000);
        {
            // Held by the running copy.
            QProcess second;
            second.setProgram(QCoreApplication::applicationFilePath());
            second.setArguments({QStringLiteral("-secondinstance"), dir.path()});
            second.start();
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitCode(), 3);
        }
        held.kill();
        QVERIFY(held.waitForFinished(10000));
        SingleInstance next(QStringLiteral("t"), dir.path());
        QVERIFY(next.claim());
    }
};

int main(int argc, char **argv)
{
    // Child mode of secondInstanceRaisesTheFirstAndLeaves: claim and report.
    if (argc == 3 && qstrcmp(argv[1], "-secondinstance") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance s(QStringLiteral("t"), QString::fromLocal8Bit(argv[2]));
        return s.claim() ? 2 : 3;
    }
    // Child mode of killedCopyLeavesNoLock: claim, say so, and run until killed.
    if (argc == 3 && qstrcmp(argv[1], "-holdinstance") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance s(QStringLiteral("t"), QString::fromLocal8Bit(argv[2]));
        if (!s.claim())
            return 3;
        fputs("held\n", stdout);
        fflush(stdout);
        return app.exec();
    }
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QCoreApplication app(argc, argv);
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"

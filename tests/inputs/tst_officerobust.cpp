// Broken and hostile packages: cut short at every length around their records, bytes flipped
// in the directory, the local headers, the DEFLATE data and the XML (a seeded, bounded set),
// and XML that tries entity expansion or outside files. Every read gives text or nothing and
// ends; run it under tools/testing/asan.sh too.
#include "DocReader.h"
#include "HostileFixture.h"
#include "Office.h"
#include "OfficeFixture.h"
#include "PeakMemory.h"
#include "Zip.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace OfficeFixture;

namespace {
enum class Kind { Word, Sheet, Slides };

// Everything the readers can do with a package; the text only has to exist.
void readAll(const QByteArray &package, Kind kind)
{
    auto zip = Zip::open(package);
    if (!zip)
        return;
    QString text;
    switch (kind) {
    case Kind::Word:
        text = Office::word(*zip, 5000);
        break;
    case Kind::Sheet:
        text = Office::sheet(*zip, 5000, false);
        break;
    case Kind::Slides:
        text = Office::slides(*zip, 5000, false);
        break;
    }
    QVERIFY(text.size() < 1'000'000);
}

struct Package
{
    const char *name;
    Kind kind;
    ZipLayout layout;
};

QList<Package> packages(bool deflate)
{
    auto pack = [deflate](QList<ZipMember> members) {
        for (ZipMember &m : members)
            m.deflate = deflate;
        return writeZip(members);
    };
    Workbook book;
    book.shared = {"Name", "When", "Ada"};
    book.cellFormats = {0, 14};
    book.sheets = {{"Data", "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                            "<row><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\"><v>45000</v></c></row>"},
                   {"More", "<row><c r=\"C3\"><v>3.5</v></c></row>"}};
    return {
        {"docx", Kind::Word,
         pack({{.name = "word/document.xml", .data = documentXml(paragraphs({"Hello", "", "World", "Third line"}))},
               {.name = "word/footnotes.xml", .data = "<w:footnotes>" + paragraphs({"Note"}) + "</w:footnotes>"}})},
        {"xlsx", Kind::Sheet, pack(xlsxMembers(book))},
        {"pptx", Kind::Slides,
         pack({{.name = "ppt/slides/slide1.xml", .data = slideXml(slideText({"One", "Two"}))},
               {.name = "ppt/slides/slide2.xml", .data = slideXml(slideText({"Three"}))}})},
    };
}
} // namespace

class TestOfficeRobust : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void truncated_data();
    void truncated();
    void flipped_data();
    void flipped();
    void hostileXml_data();
    void hostileXml();
    void costBounded_data();
    void costBounded();
};

void TestOfficeRobust::truncated_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("kind");
    for (bool deflate : {true, false}) {
        for (const Package &p : packages(deflate)) {
            QTest::newRow(qPrintable(QString::fromLatin1(p.name) + (deflate ? " deflated" : " stored")))
                << p.layout.bytes << int(p.kind);
        }
    }
}

void TestOfficeRobust::truncated()
{
    QFETCH(QByteArray, package);
    QFETCH(int, kind);
    // Every length: the packages are small, and each read is quick.
    for (qsizetype n = 0; n <= package.size(); ++n)
        readAll(package.left(n), Kind(kind));
}

void TestOfficeRobust::flipped_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<qint64>>("targets");
    for (bool deflate : {true, false}) {
        for (const Package &p : packages(deflate)) {
            // Every byte of the records and the first bytes of every member's data.
            QList<qint64> targets;
            for (qint64 at : p.layout.central)
                for (qint64 i = 0; i < 46; ++i)
                    targets << at + i;
            for (qint64 at : p.layout.local)
                for (qint64 i = 0; i < 30; ++i)
                    targets << at + i;
            for (qint64 i = 0; i < 22; ++i)
                targets << p.layout.end + i;
            for (qint64 at : p.layout.body)
                for (qint64 i = 0; i < 64; ++i)
                    targets << at + i;
            QTest::newRow(qPrintable(QString::fromLatin1(p.name) + (deflate ? " deflated" : " stored")))
                << p.layout.bytes << int(p.kind) << targets;
        }
    }
}

void TestOfficeRobust::flipped()
{
    QFETCH(QByteArray, package);
    QFETCH(int, kind);
    QFETCH(QList<qint64>, targets);
    QRandomGenerator random(20261216);
    for (qint64 at : std::as_const(targets)) {
        if (at >= package.size())
            continue;
        // Three values per byte: all ones, zero and a random one.
        for (char value : {char(0xff), char(0), char(random.bounded(256))}) {
            QByteArray broken = package;
            broken[at] = value;
            readAll(broken, Kind(kind));
        }
    }
    // And a bounded set of random flips anywhere, several at a time.
    for (int round = 0; round < 400; ++round) {
        QByteArray broken = package;
        for (int i = 0; i < 4; ++i)
            broken[random.bounded(qint64(broken.size()))] = char(random.bounded(256));
        readAll(broken, Kind(kind));
    }
}

void TestOfficeRobust::hostileXml_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"ha\">";
    const char *names = "abcdefghij";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY " + QByteArray(1, names[i]) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&" + QByteArray(1, names[i - 1]) + ";";
        laughs += "\">";
    }
    laughs += "]><w:document><w:body><w:p><w:r><w:t>before</w:t></w:r></w:p><w:p><w:r><w:t>&j;</w:t></w:r></w:p></w:body></w:document>";
    QTest::newRow("entity expansion") << laughs << "before";
    QTest::newRow("an outside entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                      "<w:document><w:body><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>")
        << "a";
    QTest::newRow("an outside DTD")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE w SYSTEM \"http://127.0.0.1:1/x.dtd\">"
                      "<w:document><w:body><w:p><w:r><w:t>still read</w:t></w:r></w:p></w:body></w:document>")
        << "still read";
    QTest::newRow("deep nesting") << QByteArray(200'000, '<') << "";
}

void TestOfficeRobust::hostileXml()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    auto zip = Zip::open(zipOf({{.name = "word/document.xml", .data = body}}));
    QVERIFY(zip);
    const QString text = Office::word(*zip);
    QVERIFY2(!text.contains(QLatin1String("haha")), "entities expanded without bound");
    QCOMPARE(text, expected);
}

// Small packages that cost gigabytes (or hours) when read naively: one entity expanded a
// hundred thousand times, elements nested millions deep, one sheet named over and over, one
// slide listed under thousands of names, one run of text or one cell as long as the allowance,
// a stream that inflates far past its declared size, millions of shared strings or
// relationships. Each read runs in a child whose added peak memory is bounded (a package that
// inflates to the allowance of 80 MB holds that once, and little more); the text, cut to the
// limit, is what was read before the first reference to an undeclared entity, or all of it.
void TestOfficeRobust::costBounded_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("mostMB");

    const QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    QByteArray refs;
    for (int i = 0; i < 100'000; ++i)
        refs += "&e;";
    const QByteArray workbook = "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

    QTest::newRow("docx: an entity in a paragraph")
        << zipOf({{.name = "word/document.xml",
                   .data = dtd + "<w:document><w:body><w:p><w:r><w:t>before</w:t></w:r></w:p><w:p><w:r><w:t>" + refs
                           + "</w:t></w:r></w:p></w:body></w:document>"}})
        << int(Kind::Word) << "before" << 100;
    QTest::newRow("xlsx: an entity in a cell")
        << zipOf({{.name = "xl/workbook.xml", .data = workbook},
                  {.name = "xl/_rels/workbook.xml.rels", .data = rels},
                  {.name = "xl/worksheets/sheet1.xml",
                   .data = dtd + "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>before</t></is></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>" + refs + "</t></is></c></row></sheetData></worksheet>"}})
        << int(Kind::Sheet) << "[Sheet S]\nbefore" << 100;
    QTest::newRow("xlsx: an entity in a shared string")
        << zipOf({{.name = "xl/workbook.xml", .data = workbook},
                  {.name = "xl/_rels/workbook.xml.rels", .data = rels},
                  {.name = "xl/sharedStrings.xml", .data = dtd + "<sst><si><t>before</t></si><si><t>" + refs + "</t></si></sst>"},
                  {.name = "xl/worksheets/sheet1.xml",
                   .data = "<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                           "</row></sheetData></worksheet>"}})
        << int(Kind::Sheet) << "[Sheet S]\nbefore" << 100;
    QTest::newRow("pptx: an entity on a slide")
        << zipOf({{.name = "ppt/slides/slide1.xml",
                   .data = dtd + "<p:sld><a:p><a:r><a:t>before</a:t></a:r></a:p><a:p><a:r><a:t>" + refs
                           + "</a:t></a:r></a:p></p:sld>"}})
        << int(Kind::Slides) << "[Slide 1]\nbefore" << 100;

    // Deeper elements fold into the one at the cap: their text is still read.
    const int deep = 3'000'000;
    QTest::newRow("docx: nested three million deep")
        << zipOf({{.name = "word/document.xml",
                   .data = "<w:document><w:body><w:p><w:r><w:t>top</w:t></w:r></w:p><w:p><w:r><w:t>"
                           + QByteArray("<a>").repeated(deep) + "deep" + QByteArray("</a>").repeated(deep)
                           + "</w:t></w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p></w:body></w:document>"}})
        << int(Kind::Word) << "top\ndeep\nafter" << 100;

    QTest::newRow("xlsx: one sheet named a hundred thousand times")
        << zipOf({{.name = "xl/workbook.xml",
                   .data = "<workbook><sheets>" + QByteArray("<sheet name=\"S\" r:id=\"rId1\"/>").repeated(100'000)
                           + "</sheets></workbook>"},
                  {.name = "xl/_rels/workbook.xml.rels", .data = rels},
                  {.name = "xl/worksheets/sheet1.xml",
                   .data = "<worksheet><sheetData><row><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>"}})
        << int(Kind::Sheet) << "[Sheet S]\n7" << 100;

    // Every record one slide's bytes: shared bytes are listed for no member at all.
    QTest::newRow("pptx: one slide listed under 2,000 names")
        << Hostile::pptxOneSlideListed(2'000, 64 << 10, 1) << int(Kind::Slides) << "(no archive)" << 100;
    const QString letters(100'000, u'a');
    QTest::newRow("docx: one run of 79 million letters")
        << Hostile::docxOneRun(79'000'000) << int(Kind::Word) << letters << 130;
    // Blanks are kept only as far as a cut can reach.
    QTest::newRow("docx: one run of 79 million blanks") << Hostile::docxOneRun(79'000'000, ' ') << int(Kind::Word) << QString() << 130;
    QTest::newRow("docx: 79 million blanks between two words")
        << Hostile::docxOneRun(79'000'000, ' ', "a", "b") << int(Kind::Word) << u"a"_s + QString(99'999, u' ') << 130;
    QTest::newRow("docx: a stream of 4 GiB declared at 80 MB")
        << Hostile::docxEndlessRun(qint64(4) << 30, 80'000'000) << int(Kind::Word) << letters << 130;
    QTest::newRow("xlsx: one cell of 79 million digits")
        << Hostile::xlsxLongCell(79'000'000) << int(Kind::Sheet) << u"[Sheet S]\n"_s + QString(100'000 - 10, u'7') << 130;
    QTest::newRow("xlsx: 15.9 million empty shared strings")
        << Hostile::xlsxSharedStrings(15'900'000, "<si/>", "last") << int(Kind::Sheet) << "[Sheet S]\nlast" << 130;
    QTest::newRow("xlsx: 4.7 million one-letter shared strings")
        << Hostile::xlsxSharedStrings(4'700'000, "<si><t>a</t></si>", "last") << int(Kind::Sheet) << "[Sheet S]\nlast"
        << 200;
    QTest::newRow("xlsx: 780,000 relationships")
        << Hostile::xlsxRelationships(780'000) << int(Kind::Sheet) << "[Sheet S]\n7" << 130;
}

void TestOfficeRobust::costBounded()
{
    QFETCH(QByteArray, package);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QFETCH(int, mostMB);
    const auto got = PeakMemory::measure([&] {
        auto zip = Zip::open(package);
        if (!zip)
            return QStringLiteral("(no archive)");
        switch (Kind(kind)) {
        case Kind::Word:
            return Office::word(*zip, 100'000);
        case Kind::Sheet:
            return Office::sheet(*zip, 100'000, false);
        case Kind::Slides:
            return Office::slides(*zip, 100'000, false);
        }
        return QString();
    });
    QVERIFY(got);
    QCOMPARE(DocReader::cut(got->text.trimmed(), 100'000), expected);
    QVERIFY2(got->addedKiB < mostMB * 1024, qPrintable(QString::number(got->addedKiB / 1024) + QStringLiteral(" MB")));
}

QTEST_GUILESS_MAIN(TestOfficeRobust)
#include "tst_officerobust.moc"

// Office text: Word paragraphs, tables and footnotes; slides in number order; sheets with
// shared strings, dates, booleans and columns; the number, column and date steps; the limit,
// whose cut result must equal the cut of the whole text at every length; and the XML reader's
// quick way, whose events must be the stream reader's for every part, well formed or not.
#include "Office.h"
#include "OfficeFixture.h"
#include "XmlEvents.h"
#include "Zip.h"

#include <QTest>

using namespace OfficeFixture;

namespace {
enum class Kind { Word, Sheet, Slides };

QString read(const QByteArray &package, Kind kind, qsizetype limit = Office::unlimited, bool arabic = false)
{
    auto zip = Zip::open(package);
    if (!zip)
        return QStringLiteral("<no archive>");
    switch (kind) {
    case Kind::Word:
        return Office::word(*zip, limit);
    case Kind::Sheet:
        return Office::sheet(*zip, limit, arabic);
    case Kind::Slides:
        return Office::slides(*zip, limit, arabic);
    }
    return {};
}

// What the document reader keeps of a text for a room: trimmed, then the first room units,
// and whether it was cut.
std::pair<QString, bool> cut(const QString &text, qsizetype room)
{
    const QString t = text.trimmed();
    return {t.left(room), t.size() > room};
}

QByteArray cell(const QByteArray &ref, const QByteArray &value, const QByteArray &attributes = {})
{
    return "<c r=\"" + ref + "\"" + attributes + "><v>" + value + "</v></c>";
}
QByteArray row(const QByteArray &cells)
{
    return "<row>" + cells + "</row>";
}
QByteArray textCell(const QByteArray &ref, const QString &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escaped(text) + "</t></is></c>";
}
} // namespace

class TestOffice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void word_data();
    void word();
    void slides_data();
    void slides();
    void sheet_data();
    void sheet();
    void column_data();
    void column();
    void isDate_data();
    void isDate();
    void date_data();
    void date();
    void numbers();
    void bare();
    void limitGivesTheSameCut_data();
    void limitGivesTheSameCut();
    void sharedStringBomb();
    void quickWayAsStreamReader_data();
    void quickWayAsStreamReader();
};

void TestOffice::word_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("footnotes");
    QTest::addColumn<QString>("expected");

    const QByteArray none;
    QTest::newRow("an empty paragraph between") << paragraphs({"Hello", "", "World"}) << none << "Hello\n\nWorld";
    QTest::newRow("five empty paragraphs: one blank line")
        << paragraphs({"Hello", "", "", "", "", "", "World"}) << none << "Hello\n\nWorld";
    QTest::newRow("a tab at line start is dropped")
        << QByteArray("<w:p><w:r><w:tab/><w:t>In</w:t><w:tab/><w:t>x</w:t></w:r></w:p>"
                      "<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/><w:tab/><w:t>c</w:t></w:r></w:p>")
        << none << "In\tx\na\nb\nc";
    QTest::newRow("deleted text and field instructions")
        << QByteArray("<w:p><w:r><w:delText>gone</w:delText><w:instrText>PAGE</w:instrText><w:t>kept</w:t></w:r></w:p>")
        << none << "kept";
    QTest::newRow("a 2 x 2 table, then a paragraph")
        << QByteArray("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc></w:tr>"
                      "<w:tr><w:tc><w:p><w:r><w:t>C</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>D</w:t></w:r></w:p></w:tc></w:tr></w:tbl>")
               + paragraphs({"End"})
        << none << "A \tB \t\nC \tD \t\nEnd";
    QTest::newRow("two paragraphs in a cell are joined by a space")
        << QByteArray("<w:tbl><w:tr><w:tc>") + paragraphs({"one", "two"}) + "</w:tc></w:tr></w:tbl>" + paragraphs({"after"})
        << none << "one two \t\nafter";
    QTest::newRow("white space runs are text")
        << QByteArray("<w:p><w:r><w:t>a</w:t><w:t xml:space=\"preserve\">  </w:t><w:t>b</w:t></w:r></w:p>") << none
        << "a  b";
    QTest::newRow("text outside t elements is not read")
        << QByteArray("<w:p><w:pPr>style</w:pPr><w:r><w:t>only</w:t></w:r></w:p>") << none << "only";
    QTest::newRow("an undeclared prefix") << QByteArray("<x:p><x:r><x:t>ok</x:t></x:r></x:p><q:p><q:t>fine</q:t></q:p>")
                                          << none << "ok\nfine";
    QTest::newRow("entities and character references")
        << QByteArray("<w:p><w:r><w:t>a &amp; b &#x645;</w:t></w:r></w:p>") << none << QStringLiteral("a & b \u0645");
    QTest::newRow("an XML error halfway keeps what came before")
        << paragraphs({"before"}) + "<w:p><w:r><w:t>broken</w:r></w:p>" + paragraphs({"after"}) << none << "before\nbroken";
    QTest::newRow("footnotes follow the body")
        << paragraphs({"Body"}) << QByteArray("<w:footnote>") + paragraphs({"Note"}) + "</w:footnote>" << "Body\n\nNote";
    QTest::newRow("only footnotes") << QByteArray() << QByteArray("<w:footnote>") + paragraphs({"Note"}) + "</w:footnote>"
                                    << "Note";
    QTest::newRow("nothing") << QByteArray() << none << "";
}

void TestOffice::word()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, footnotes);
    QFETCH(QString, expected);
    QCOMPARE(read(docx(body, footnotes), Kind::Word), expected);
}

void TestOffice::slides_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("expected");

    const QByteArray three = pptx({{10, slideXml(slideText({"Bye"}))},
                                   {1, slideXml(slideText({"Hello"}))},
                                   {2, slideXml({})}});
    QTest::newRow("slides 1, 2 (empty), 10") << three << false << "[Slide 1]\nHello\n\n[Slide 2]\n\n\n[Slide 10]\nBye";
    QTest::newRow("in Arabic") << three << true
                               << QStringLiteral("[شريحة 1]\nHello\n\n[شريحة 2]\n\n\n[شريحة 10]\nBye");
    QTest::newRow("several lines, a table")
        << pptx({{1, slideXml(slideText({"Title", "Point"})
                              + "<a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>")}})
        << false << "[Slide 1]\nTitle\nPoint\nx";
    QTest::newRow("no slides") << pptx({}) << false << "";
    QTest::newRow("names that are not numbered")
        << zipOf({{.name = "ppt/slides/slideX.xml", .data = slideXml(slideText({"no"}))},
                  {.name = "ppt/slides/slide.xml", .data = slideXml(slideText({"no"}))},
                  {.name = "ppt/slides/slide+3.xml", .data = slideXml(slideText({"three"}))},
                  {.name = "ppt/slides/slide-1.xml", .data = slideXml(slideText({"minus"}))}})
        << false << "[Slide -1]\nminus\n\n[Slide 3]\nthree";
}

void TestOffice::slides()
{
    QFETCH(QByteArray, package);
    QFETCH(bool, arabic);
    QFETCH(QString, expected);
    QCOMPARE(read(package, Kind::Slides, Office::unlimited, arabic), expected);
}

void TestOffice::sheet_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("expected");

    Workbook data;
    data.shared = {"Name", "When", "Ada"};
    data.cellFormats = {0, 14};
    data.sheets = {{"Data", row(cell("A1", "0", " t=\"s\"") + cell("B1", "1", " t=\"s\""))
                                + row(cell("A2", "2", " t=\"s\"") + cell("B2", "45000", " s=\"1\""))}};
    QTest::newRow("names and a date") << xlsx(data) << false << "[Sheet Data]\nName\tWhen\nAda\t2023-03-15";
    QTest::newRow("in Arabic") << xlsx(data) << true << QStringLiteral("[ورقة Data]\nName\tWhen\nAda\t2023-03-15");

    Workbook dates;
    dates.cellFormats = {0, 14, 22, 164, 165, 166, 2};
    dates.customFormats = {{164, "dd/mm/yyyy"}, {165, "mm:ss"}, {166, "[Red]0.00"}};
    dates.sheets = {{"D", row(cell("A1", "45000.5", " s=\"2\"") + cell("B1", "0.75", " s=\"2\"") + cell("C1", "60", " s=\"1\"")
                              + cell("D1", "61", " s=\"1\"") + cell("E1", "-1", " s=\"1\"") + cell("F1", "3000000", " s=\"1\""))
                              + row(cell("A2", "45000", " s=\"3\"") + cell("B2", "0.5", " s=\"4\"") + cell("C2", "45000", " s=\"5\"")
                                    + cell("D2", "45000", " s=\"6\"") + cell("E2", "45000", " s=\"99\"") + cell("F2", "+7", " s=\"1\"")
                                    + cell("G2", "x", " s=\"1\""))}};
    QTest::newRow("dates and times")
        << xlsx(dates) << false
        << "[Sheet D]\n2023-03-15 12:00\t18:00\t1900-02-28\t1900-03-01\t-1.0\t3000000.0\n"
           "2023-03-15\t12:00\t45000\t45000\t45000\t1900-01-06\tx";
    Workbook old = data;
    old.system1904 = true;
    old.sheets = {{"Old", row(cell("A1", "43538", " s=\"1\""))}};
    QTest::newRow("the 1904 system") << xlsx(old) << false << "[Sheet Old]\n2023-03-15";

    Workbook kinds;
    kinds.shared = {"x", "z", "two\nlines"};
    kinds.sheets = {{"K", row(cell("A1", "0", " t=\"s\"") + cell("C1", "1", " t=\"s\""))
                              + row(cell("A2", "0", " t=\"s\"") + cell("B2", "99", " t=\"s\"") + cell("C2", "1", " t=\"s\""))
                              + row(cell("A3", "0", " t=\"b\"") + cell("B3", "1", " t=\"b\"") + cell("C3", "#DIV/0!", " t=\"e\""))
                              + row("<c r=\"A4\"><f>SUM(B1:B2)</f><v>3</v></c>" + textCell("B4", "inline")
                                    + cell("C4", "2", " t=\"s\""))
                              + row(cell("B5", "late") + cell("A5", "early"))
                              + row("<c><v>1</v></c><c><v>2</v></c>")}};
    QTest::newRow("kinds of cells")
        << xlsx(kinds) << false
        << "[Sheet K]\nx\t\tz\nx\t\tz\nFALSE\tTRUE\t#DIV/0!\n3\tinline\ttwo lines\n\tlate\tearly\n1\t2";

    Workbook wide;
    wide.sheets = {{"W", row(cell("KN1", "1") + cell("KO1", "2")) + row(cell("KO2", "3")) + row(cell("A3", "end"))}};
    QTest::newRow("column KO is left out") << xlsx(wide) << false
                                           << "[Sheet W]\n" + QString(299, u'\t') + "1\nend";

    Workbook sheets;
    sheets.withWorkbook = false;
    sheets.sheets = {{"", row(cell("A1", "a"))}, {"", row(cell("A1", "b"))}, {"", "<row/>"}};
    QTest::newRow("no workbook part: sheets by number") << xlsx(sheets) << false << "[Sheet 1]\na\n\n[Sheet 2]\nb";

    Workbook empty;
    empty.sheets = {{"E", row({})}, {"F", {}}};
    QTest::newRow("no values anywhere") << xlsx(empty) << false << "";

    QList<ZipMember> broken = xlsxMembers(data);
    broken[0].data = worksheetXml(row(cell("A1", "kept")) + "<row><c r=\"A2\"><v>lost</c></row>" + row(cell("A3", "after")));
    QTest::newRow("an XML error halfway") << zipOf(broken) << false << "[Sheet Data]\nkept";

    QList<ZipMember> rich = xlsxMembers(data);
    for (ZipMember &m : rich) {
        if (m.name == "xl/sharedStrings.xml")
            m.data = "<sst><si><r><t>Ka</t></r><r><t>nji</t></r><rPh><t>phonetic</t></rPh></si><si><t>When</t></si>"
                     "<si><t>Ada</t></si></sst>";
    }
    QTest::newRow("rich text and phonetic runs") << zipOf(rich) << false << "[Sheet Data]\nKanji\tWhen\nAda\t2023-03-15";

    // Relationship targets only name members: an absolute one drops its "/", "../" stays a name.
    QList<ZipMember> targets = xlsxMembers(data);
    for (ZipMember &m : targets) {
        if (m.name == "xl/_rels/workbook.xml.rels")
            m.data = "<Relationships><Relationship Id=\"rId1\" Target=\"/xl/worksheets/sheet1.xml\"/>"
                     "<Relationship Id=\"rId2\" Target=\"../../etc/passwd\"/></Relationships>";
        if (m.name == "xl/workbook.xml")
            m.data = "<workbook><sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId2\"/>"
                     "<sheet name=\"C\" r:id=\"rId9\"/></sheets></workbook>";
    }
    QTest::newRow("relationship targets") << zipOf(targets) << false << "[Sheet A]\nName\tWhen\nAda\t2023-03-15";
}

void TestOffice::sheet()
{
    QFETCH(QByteArray, package);
    QFETCH(bool, arabic);
    QFETCH(QString, expected);
    QCOMPARE(read(package, Kind::Sheet, Office::unlimited, arabic), expected);
}

void TestOffice::column_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("expected"); // -1: nothing
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z") << "Z9" << 25;
    QTest::newRow("AA") << "AA" << 26;
    QTest::newRow("AB12") << "AB12" << 27;
    QTest::newRow("KN") << "KN1" << 299;
    QTest::newRow("KO") << "KO1" << 300;
    QTest::newRow("lower case") << "a1" << -1;
    QTest::newRow("digits only") << "12" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("stops growing") << "AAAAAAAAAAAAAAAAAAAA" << 475254;
}

void TestOffice::column()
{
    QFETCH(QString, reference);
    QFETCH(int, expected);
    QCOMPARE(Office::column(reference).value_or(-1), expected);
}

void TestOffice::isDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("expected");
    QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << true;
    QTest::newRow("mm:ss") << "mm:ss" << true;
    QTest::newRow("h:mm") << "h:mm AM/PM" << true;
    QTest::newRow("[h]:mm:ss") << "[h]:mm:ss" << true;
    QTest::newRow("[Red]0.00") << "[Red]0.00" << false;
    QTest::newRow("0.00") << "0.00" << false;
    QTest::newRow("General") << "General" << false;
    QTest::newRow("quoted day") << "0\" days\"" << false;
    QTest::newRow("escaped d") << "\\d0" << false;
    QTest::newRow("upper case") << "YYYY" << true;
    QTest::newRow("locale tag") << "[$-409]mmmm d" << true;
}

void TestOffice::isDate()
{
    QFETCH(QString, format);
    QFETCH(bool, expected);
    QCOMPARE(Office::isDate(format), expected);
}

void TestOffice::date_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("system1904");
    QTest::addColumn<QString>("expected");
    QTest::newRow("45000") << 45000.0 << false << "2023-03-15";
    QTest::newRow("45000.5") << 45000.5 << false << "2023-03-15 12:00";
    QTest::newRow("0.75") << 0.75 << false << "18:00";
    QTest::newRow("0") << 0.0 << false << "00:00";
    QTest::newRow("1904: 43538") << 43538.0 << true << "2023-03-15";
    QTest::newRow("60 (the 1900 quirk)") << 60.0 << false << "1900-02-28";
    QTest::newRow("61") << 61.0 << false << "1900-03-01";
    QTest::newRow("-1") << -1.0 << false << "-1.0";
    QTest::newRow("3000000") << 3000000.0 << false << "3000000.0";
    QTest::newRow("the last day") << 2958465.0 << false << "9999-12-31";
    QTest::newRow("one past") << 2958466.0 << false << "2958466.0";
    QTest::newRow("half a second rounds up") << 45000.0 + 30.5 / 86400 << false << "2023-03-15 00:00";
    QTest::newRow("a fraction") << -0.25 << false << "-0.25";
    QTest::newRow("huge") << 1e300 << false << "1e+300";
}

void TestOffice::date()
{
    QFETCH(double, serial);
    QFETCH(bool, system1904);
    QFETCH(QString, expected);
    QCOMPARE(Office::date(serial, system1904), expected);
}

void TestOffice::numbers()
{
    QCOMPARE(Office::wholeNumber(u"7"), 7);
    QCOMPARE(Office::wholeNumber(u"+7"), 7);
    QCOMPARE(Office::wholeNumber(u"-7"), -7);
    for (const char16_t *bad : {u"", u" 7", u"7 ", u"7a", u"+-7", u"++7", u"+", u"1.0", u"99999999999999999999", u"٧"})
        QVERIFY2(!Office::wholeNumber(bad), qPrintable(QString::fromUtf16(bad)));
    QCOMPARE(Office::decimalNumber(u"45000.5"), 45000.5);
    QCOMPARE(Office::decimalNumber(u"+1.5"), 1.5);
    QCOMPARE(Office::decimalNumber(u"1e3"), 1000.0);
    QVERIFY(!Office::decimalNumber(u"1.5x"));
    QVERIFY(!Office::decimalNumber(u""));
    QCOMPARE(Office::numberText(0.1 + 0.2), "0.30000000000000004");
    QCOMPARE(Office::numberText(-0.0), "-0.0");
}

void TestOffice::bare()
{
    QCOMPARE(XML::bare(u"w:t"), u"t");
    QCOMPARE(XML::bare(u"t"), u"t");
    QCOMPARE(XML::bare(u"a:b:c"), u"c");
    QCOMPARE(XML::bare(u"a:"), u"a");
    QCOMPARE(XML::bare(u":::"), u":::");
}

void TestOffice::limitGivesTheSameCut_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("kind");

    QTest::newRow("word") << docx(paragraphs({"  First  line ", "", "", "", "second\twith  spaces", " "})
                                      + "<w:tbl><w:tr><w:tc>" + paragraphs({"a", " b "}) + "</w:tc><w:tc/></w:tr></w:tbl>"
                                      + "<w:p><w:r><w:t xml:space=\"preserve\">   \n\n\n\n   end  </w:t></w:r></w:p>",
                                  "<w:footnote>" + paragraphs({"", "  note one  ", "note two"}) + "</w:footnote>")
                          << int(Kind::Word);
    QTest::newRow("slides") << pptx({{1, slideXml(slideText({"  Hello  ", "  "}))},
                                     {2, slideXml({})},
                                     {3, slideXml(slideText({"", " x  y ", "z"}))}})
                            << int(Kind::Slides);
    Workbook book;
    book.shared = {"  spaced  ", "", "long shared string with    gaps   ", " \n "};
    book.sheets = {{"One", row(cell("A1", "0", " t=\"s\"") + cell("C1", "2", " t=\"s\"")) + row(cell("B2", "3", " t=\"s\""))
                               + row(textCell("A3", "  tail  "))},
                   {"Two", row(cell("A1", "2", " t=\"s\"") + cell("B1", "0", " t=\"s\"") + cell("A1", "2", " t=\"s\""))}};
    QTest::newRow("sheet") << xlsx(book) << int(Kind::Sheet);
}

void TestOffice::limitGivesTheSameCut()
{
    QFETCH(QByteArray, package);
    QFETCH(int, kind);
    const QString whole = read(package, Kind(kind));
    const qsizetype length = whole.trimmed().size();
    QVERIFY(length > 20);
    // Every limit from nothing to past the end: under, at and over, with white space around
    // many of the cuts.
    for (qsizetype limit = 0; limit <= length + 2; ++limit) {
        const QString limited = read(package, Kind(kind), limit);
        QCOMPARE(cut(limited, limit), cut(whole, limit));
    }
}

void TestOffice::sharedStringBomb()
{
    // One long shared string referenced by every cell: without a limit the text would be the
    // string times the cells; with one, only the room's worth is ever made.
    const QString big = QString(1'000'000, u'w');
    QByteArray rows;
    for (int r = 1; r <= 100'000; ++r)
        rows += "<row><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
    Workbook book;
    book.shared = {big};
    book.sheets = {{"S", rows}};
    const QByteArray package = xlsx(book);
    for (qsizetype limit : {qsizetype(0), qsizetype(10), qsizetype(180'000), qsizetype(999'999), qsizetype(2'500'000)}) {
        const QString text = read(package, Kind::Sheet, limit);
        QVERIFY2(text.size() <= limit + 1'000'100, qPrintable(QString::number(text.size())));
        QString expected = QStringLiteral("[Sheet S]\n");
        while (expected.size() <= limit + 1)
            expected += big + u'\n';
        QCOMPARE(cut(text, limit), cut(expected, limit));
    }
}

void TestOffice::quickWayAsStreamReader_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<int>("stopAfter");

    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    const auto row = [](const char *name, const QByteArray &part, int stopAfter = -1) {
        QTest::newRow(name) << part << stopAfter;
    };
    row("an Office part", decl + "<w:document xmlns:w=\"urn:w\" xmlns:r=\"urn:r\"><w:body><w:p w:rsidR=\"00A1\"><w:r><w:t xml:space=\"preserve\">Hello, </w:t></w:r>"
                                 "<w:r><w:t>world</w:t><w:tab/><w:br/></w:r></w:p></w:body></w:document>");
    row("stopped halfway", decl + "<a><b>one</b><b>two</b><b>three</b></a>", 4);
    row("stopped inside an empty element", "<a><b/><b/></a>", 2);
    row("line ends in text", "<a>x\r\ny\rz\r<b/>\r\n</a>");
    row("line ends and blanks in attributes", "<a b=\"x\ty\nz\r\nw\rv\" c='&#9;&#10;&#13;'/>");
    row("references", "<a t=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x10FFFF;\">&lt;&gt;&amp;&quot;&apos;&#65;&#x1F600;&#0000065;</a>");
    row("an upper-case hexadecimal reference", "<a><b>kept</b>x&#X41;</a>");
    row("a reference to nothing", "<a><b>kept</b>&#0;</a>");
    row("a reference past Unicode", "<a><b>kept</b>&#x110000;</a>");
    row("a reference to a surrogate", "<a><b>kept</b>&#xD800;</a>");
    row("an undeclared entity", "<a><b>kept</b>&nbsp;</a>");
    row("a bare ampersand", "<a><b>kept</b>fish & chips</a>");
    row("a reference without its end", "<a><b>kept</b>&amp</a>");
    row("CDATA", "<a>x<![CDATA[<&>\r\n]]]]>y<![CDATA[]]></a>");
    row("CDATA left open", "<a>x<![CDATA[never closed</a>");
    row("comments", "<!-- before --><a><!----><!-- < & --></a><!-- after -->");
    row("a comment holding two dashes", "<a><b>kept</b><!-- a -- b --></a>");
    row("a comment ending in three dashes", "<a><b>kept</b><!-- a ---></a>");
    row("an instruction", "<a><b>kept</b><?pi data?>after</a>");
    row("a declaration late", "<a><b>kept</b><?xml version=\"1.0\"?></a>");
    row("a document type with entities", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"ee\">]><a>x&e;y</a>");
    row("a document type outside", "<!DOCTYPE a SYSTEM \"x.dtd\"><a>x</a>");
    // The shaper leaves out such a declaration to its end, here the part's: the text before it
    // is never followed by a tag.
    row("text before a declaration that never ends", "<a>x<![CDA<b>kept</b></a>");
    row("tags that don't match", "<a><b>kept</b><c>lost</d></a>");
    row("an attribute given twice", "<a><b>kept</b><c x=\"1\" x=\"2\"/></a>");
    row("attributes without a blank", "<a><b>kept</b><c x=\"1\"y=\"2\"/></a>");
    row("an attribute holding <", "<a><b>kept</b><c x=\"<\"/></a>");
    row("an attribute without quotes", "<a><b>kept</b><c x=1/></a>");
    row("seventy attributes", "<a>" + [] {
        QByteArray tag = "<c";
        for (int i = 0; i < 70; ++i)
            tag += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
        return tag + "/>";
    }() + "</a>");
    row("names of every kind", "<_a.b-c:d e_f.g-h:i='1' xmlns:x='u'><x:y/><a1/></_a.b-c:d>");
    row("a name starting with a digit", "<a><b>kept</b><1c/></a>");
    row("names with two colons", "<a><b:c>kept</b:c><d:e:f/></a>");
    row("a root named with two colons", "<a:b:c><d/></a:b:c>");
    row("a local part that isn't a name", "<a><b>kept</b><c:1/></a>");
    row("a name of 4096 letters", "<a><b>kept</b><" + QByteArray(4096, 'c') + "/></a>");
    row("a name of 4097 letters", "<a><b>kept</b><" + QByteArray(4097, 'c') + "/></a>");
    row("an attribute's name of 5000 letters", "<a><b>kept</b><c " + QByteArray(5000, 'd') + "=\"1\"/></a>");
    row("a name in Arabic", "<a><b>kept</b><\xd9\x86\xd8\xb5>x</\xd9\x86\xd8\xb5></a>");
    row("text in Arabic and beyond the first plane", "<a>\xd9\x86\xd8\xb5 \xf0\x9f\x98\x80 \xef\xb7\x90</a>");
    row("text that isn't UTF-8", "<a><b>kept</b>\xff</a>");
    row("an overlong form", "<a><b>kept</b>\xc0\xaf</a>");
    row("U+FFFE", "<a><b>kept</b>\xef\xbf\xbe</a>");
    row("a control character", "<a><b>kept</b>\x01</a>");
    row("]]> in text", "<a><b>kept</b>x]]>y</a>");
    row("a byte order mark", "\xef\xbb\xbf<a>x</a>");
    row("declarations the stream reader takes", "<?xml version='1.0' encoding='utf-8'?><a>x</a>");
    row("blanks in a declaration", "<?xml  version = \"1.0\"  encoding = \"UTF-8\"  standalone = \"no\" ?><a>x</a>");
    row("standalone before encoding", "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a>x</a>");
    row("version 1.1", "<?xml version='1.1'?><a>x</a>");
    row("standalone in capitals", "<?xml version='1.0' standalone='Yes'?><a>x</a>");
    row("the encoding in mixed case", "<?xml version='1.0' encoding='Utf-8'?><a>x</a>");
    row("another encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xe9</a>");
    row("UTF-16", QByteArray("\xff\xfe<\0a\0>\0x\0<\0/\0a\0>\0", 18));
    row("text before the root", "x<a/>");
    row("blanks and a comment before the root", " \r\n<!-- c --><a>x</a>");
    row("text after the root", "<a>x</a>y");
    row("a second root", "<a>x</a><b>y</b>");
    row("ends inside text", "<a><b>kept</b>never ended");
    row("ends inside a tag", "<a><b>kept</b><c x=\"1");
    row("ends after a start", "<a><b>kept</b>");
    row("an empty part", "");
    row("a part of three bytes", "<a>");
    row("a part of four bytes", "<ab>");
    // Less than four bytes once the shaper has left out the declaration: nothing at all.
    row("a root's start, then a declaration", "<a><!DOCTYPE a>");
    row("a root's start, a declaration and an element", "<a><!DOCTYPE a><b>x</b></a>");
    row("a root's start and a comment", "<a><!-- c --><b>x</b></a>");
    row("blanks only", " \n ");
    row("nested past the cap", "<r>" + QByteArray("<a>").repeated(XML::depthCap + 5) + "deep" + QByteArray("</a>").repeated(XML::depthCap + 5) + "after</r>");
    const QByteArray run = QByteArray("abc&amp;\xd9\x86 ").repeated(20'000);
    row("a long run", "<a>" + run + "</a>");
    row("a long run left open", "<a>" + run);
    row("a long CDATA section", "<a><![CDATA[" + run + "]]></a>");
    row("a long attribute", "<a v=\"" + run + "\">x</a>");
    row("a long comment", "<a><!--" + run + "-->x</a>");
    row("a long run stopped", "<a>" + run + "</a>", 2);
    row("a long CDATA section stopped", "<a><![CDATA[" + run + "]]></a>", 2);
    // The stream reader's way breaks a long run between the two: one line end each side.
    row("a line end across a break", "<a>" + QByteArray(65'535, 'x') + "\r\n" + QByteArray(10, 'y') + "</a>");
}

void TestOffice::quickWayAsStreamReader()
{
    QFETCH(QByteArray, part);
    QFETCH(int, stopAfter);
    QCOMPARE(xmlEvents(part, XML::Way::Quick, stopAfter), xmlEvents(part, XML::Way::StreamReader, stopAfter));
}

QTEST_GUILESS_MAIN(TestOffice)
#include "tst_office.moc"

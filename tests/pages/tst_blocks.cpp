// How block views read a block: colours, lenient readers, table rows, chart points, the quiz
// score, the code a tests card checks and the mock-up's screens and tab entries.
#include "BlockWords.h"
#include "Blocks.h"
#include "Lang.h"
#include "Store.h"

#include <QJsonDocument>
#include <QTest>
#include <QTextDocument>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// A parse error gives a null document and so an empty object, not a failed test. A slip in a JSON
// literal therefore shows up as empty text, zero or missing rows from the reader under test.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
// The type is handed over on its own as well as inside the object. JSON without a "type" string
// makes a block of empty type.
PageBlock block(const char *text)
{
    const auto j = json(text);
    return PageBlock(j.value("type").toString(), j);
}
} // namespace

// Qt Test calls the private slots in the order they stand here, and runs a slot once per row that
// its _data twin adds. What the tests share is the language in Store, which the two Arabic tests
// change and then set back to English.
class TestBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With the # signs at both ends gone, the digits are read as one hex number whose low 24 bits
    // are the colour. "#FFF" is 0x000FFF, so red 0, green 15, blue 255 and not the white of CSS;
    // "#AABBCCDD" drops its AA and leaves BB, CC, DD. Text that can't be read as a number is
    // black.
    void color_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QColor>("color");
        const QColor c(26, 43, 60), black(0, 0, 0);
        QTest::newRow("#1A2B3C") << "#1A2B3C" << c;
        QTest::newRow("lower, no #") << "1a2b3c" << c;
        QTest::newRow("## at both ends") << "##1A2B3C#" << c;
        QTest::newRow("three digits") << "#FFF" << QColor(0, 15, 255);
        QTest::newRow("eight digits") << "#AABBCCDD" << QColor(187, 204, 221);
        // 0x1AABBCCDD needs 33 bits and counts as unreadable, while the ten digits of the next row
        // still make 255: the value has to fit in 32 bits, not the number of digits.
        QTest::newRow("nine digits") << "#1AABBCCDD" << black;
        QTest::newRow("leading zeros count not") << "#00000000FF" << QColor(0, 0, 255);
        QTest::newRow("empty") << "" << black;
        QTest::newRow("only #") << "##" << black;
        // A blank is not trimmed and spoils the number. A plus is taken as its sign, but needs
        // digits after it.
        QTest::newRow("blank in front") << " #FF0000" << black;
        QTest::newRow("not hex") << "#GG0000" << black;
        QTest::newRow("plus") << "+FF0000" << QColor(255, 0, 0);
        QTest::newRow("plus alone") << "+" << black;
    }
    void color()
    {
        QFETCH(QString, hex);
        QFETCH(QColor, color);
        QCOMPARE(Blocks::color(hex), color);
    }

    // One entry of the wrong kind empties the whole list instead of being dropped: "mixed" gives
    // no texts although "a" is one, and "items" gives no objects although its first entry is one.
    // A caller so never gets a shortened list.
    void readers()
    {
        const auto o = json(R"({"t":5,"s":"x","mixed":["a",1],"list":["a","b"],"f":87.9,"n":"87","b":true,
                                "neg":-2.5,"items":[{"a":1},2],"objs":[{"a":1}]})");
        QCOMPARE(Blocks::text(o, "t"), QString());
        QCOMPARE(Blocks::text(o, "s"), QStringLiteral("x"));
        QCOMPARE(Blocks::texts(o, "mixed"), QStringList());
        QCOMPARE(Blocks::texts(o, "list"), (QStringList{"a", "b"}));
        // Fractions are cut towards zero, 87.9 to 87 and -2.5 to -2, and true counts as 1. Digits
        // inside a string are no number, so "87" reads 0 just like a missing key; the caller can't
        // tell either from a real 0.
        QCOMPARE(Blocks::integer(o, "f"), 87);
        QCOMPARE(Blocks::integer(o, "n"), 0);
        QCOMPARE(Blocks::integer(o, "b"), 1);
        QCOMPARE(Blocks::integer(o, "neg"), -2);
        QCOMPARE(Blocks::integer(o, "none"), 0);
        QCOMPARE(Blocks::objects(o, "items").size(), 0);
        QCOMPARE(Blocks::objects(o, "objs").size(), 1);
    }

    // Each row is fitted to the number of columns: with two of them, ["1"] is filled up with an
    // empty cell and ["1","2","3"] loses its "3". By the same rule a table without columns keeps
    // its row, but as an empty list. A cell that is not text, or a row that is not a list, leaves
    // the table with no rows at all.
    void rows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantList>("rows");
        // Qt Test wants the exact type of the column. A bare literal would be stored as a QString,
        // so JSON for a QByteArray column is wrapped here and carries the _ba suffix in later
        // tables.
        QTest::newRow("a number cell") << QByteArray(R"({"columns":["A","B"],"rows":[["1","2"],["3",4]]})") << QVariantList{};
        QTest::newRow("short and long")
            << QByteArray(R"({"columns":["A","B"],"rows":[["1"],["1","2","3"]]})")
            << QVariantList{QStringList{"1", ""}, QStringList{"1", "2"}};
        QTest::newRow("no columns") << QByteArray(R"({"rows":[["1","2"]]})") << QVariantList{QStringList{}};
        QTest::newRow("rows not lists") << QByteArray(R"({"columns":["A"],"rows":["1"]})") << QVariantList{};
    }
    void rows()
    {
        // This variable hides the json() helper above, so the bytes are parsed in place, as in the
        // other tests that fetch a json column.
        QFETCH(QByteArray, json);
        QFETCH(QVariantList, rows);
        QCOMPARE(Blocks::tableRows(QJsonDocument::fromJson(json).object()), rows);
    }

    // The labels set how many points there are: three labels take the first three values and the
    // 40 is dropped. The "x" reads 0 and keeps its place, because skipping it would move 30 from
    // "c" to "b". The last field of a Point is that place, 0 to 2 here.
    void points()
    {
        const auto bars = json(R"({"labels":["a","b","c"],"series":[{"values":[10,"x",30,40]}]})");
        const auto p = Blocks::points(bars);
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[0], (Blocks::Point{"a", "", 10, 0}));
        QCOMPARE(p[1], (Blocks::Point{"b", "", 0, 1}));
        QCOMPARE(p[2], (Blocks::Point{"c", "", 30, 2}));
        // Distinct names are counted, not array entries: two series without a name share the empty
        // one and count as 1, while "x" and an unnamed series count as 2.
        QCOMPARE(Blocks::seriesCount(json(R"({"labels":["a"],"series":[{"values":[1]},{"values":[2]}]})")), 1);
        QCOMPARE(Blocks::seriesCount(json(R"({"labels":["a"],"series":[{"name":"x","values":[1]},{"values":[2]}]})")), 2);
        // A label that is not text, or a series that is not an object, leaves no points at all. A
        // value of the wrong kind costs only itself, and true even reads as 1.
        QCOMPARE(Blocks::points(json(R"({"labels":["a",1],"series":[{"values":[1]}]})")).size(), 0);
        QCOMPARE(Blocks::points(json(R"({"labels":["a"],"series":[{"values":[true]},3]})")).size(), 0);
        QCOMPARE(Blocks::points(json(R"({"labels":["a"],"series":[{"values":[true]}]})"))[0].value, 1.0);
    }

    // A chart's colours go by label for a pie and by series name otherwise, each new label or
    // name in the next palette slot: a label or a name never takes two colours.
    void chartColours_data()
    {
        // A mark is written here as its key and its slot. A pie gives one mark per point, so two
        // series over a and b give four, the second pair repeating the slots of the first. The
        // other charts give one mark per distinct series name.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("pie, a label twice") << R"({"chart":"pie","labels":["Rent","Food","Rent"],"series":[{"values":[5,3,2]}]})"_ba
                                            << QStringList{"Rent 0", "Food 1", "Rent 0"};
        QTest::newRow("pie, two series over the same labels")
            << R"({"chart":"pie","labels":["a","b"],"series":[{"name":"x","values":[1,2]},{"name":"y","values":[3,4]}]})"_ba
            << QStringList{"a 0", "b 1", "a 0", "b 1"};
        // Slots count on without wrapping: the ninth label gets slot 8. Code that turns a slot
        // into a colour has to cope with numbers past the end of the palette.
        QTest::newRow("pie, more labels than colours")
            << R"({"chart":"pie","labels":["1","2","3","4","5","6","7","8","9"],"series":[{"values":[1,1,1,1,1,1,1,1,1]}]})"_ba
            << QStringList{"1 0", "2 1", "3 2", "4 3", "5 4", "6 5", "7 6", "8 7", "9 8"};
        QTest::newRow("bars, a series name twice")
            << R"({"chart":"bar","labels":["a"],"series":[{"name":"x","values":[1]},{"name":"y","values":[2]},{"name":"x","values":[3]}]})"_ba
            << QStringList{"x 0", "y 1"};
        QTest::newRow("lines by name") << R"({"chart":"line","labels":["a","b"],"series":[{"name":"B","values":[1,2]},{"name":"A","values":[2,1]}]})"_ba
                                       << QStringList{"B 0", "A 1"};
        QTest::newRow("one line") << R"({"chart":"line","labels":["a"],"series":[{"name":"A","values":[1]}]})"_ba
                                  << QStringList{"A 0"};
        // Both series have the empty name and so count as one. A single bar series gets no marks,
        // whereas the single line in the row above still gets slot 0.
        QTest::newRow("one bar series: the hue alone") << R"({"chart":"bar","labels":["a"],"series":[{"values":[1]},{"values":[2]}]})"_ba
                                                       << QStringList{};
        QTest::newRow("no series") << R"({"chart":"pie","labels":["a"]})"_ba << QStringList{};
    }
    void chartColours()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, marks);
        QStringList drawn;
        for (const auto &mark : Blocks::chartColours(QJsonDocument::fromJson(json).object())) {
            const auto m = mark.toMap();
            drawn << m.value("key").toString() + QLatin1Char(' ') + QString::number(m.value("slot").toInt());
        }
        QCOMPARE(drawn, marks);
    }

    // The legend lists each label of a pie, or each series name of a chart with several,
    // once, in the colour its marks share; one series that is not a pie has none.
    void chartLegend_data()
    {
        // Several rows use the same charts as chartColours_data and must give the same slots: were
        // Food 1 there and 2 here, the legend would show a colour that its marks don't have.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("pie, a label twice") << R"({"chart":"pie","labels":["Rent","Food","Rent"],"series":[{"values":[5,3,2]}]})"_ba
                                            << QStringList{"Rent 0", "Food 1"};
        QTest::newRow("pie, two series over the same labels")
            << R"({"chart":"pie","labels":["a","b"],"series":[{"name":"x","values":[1,2]},{"name":"y","values":[3,4]}]})"_ba
            << QStringList{"a 0", "b 1"};
        QTest::newRow("pie, one slice") << R"({"chart":"pie","labels":["All"],"series":[{"values":[1]}]})"_ba
                                        << QStringList{"All 0"};
        // "b" has no value, so no slice is drawn for it and the legend leaves it out.
        QTest::newRow("pie, a label with no value") << R"({"chart":"pie","labels":["a","b"],"series":[{"values":[1]}]})"_ba
                                                    << QStringList{"a 0"};
        QTest::newRow("bars, a series name twice")
            << R"({"chart":"bar","labels":["a"],"series":[{"name":"x","values":[1]},{"name":"y","values":[2]},{"name":"x","values":[3]}]})"_ba
            << QStringList{"x 0", "y 1"};
        QTest::newRow("lines") << R"({"chart":"line","labels":["a","b"],"series":[{"name":"B","values":[1,2]},{"name":"A","values":[2,1]}]})"_ba
                               << QStringList{"B 0", "A 1"};
        QTest::newRow("one line") << R"({"chart":"line","labels":["a"],"series":[{"name":"A","values":[1]}]})"_ba << QStringList{};
        QTest::newRow("two unnamed series are one") << R"({"chart":"bar","labels":["a"],"series":[{"values":[1]},{"values":[2]}]})"_ba
                                                    << QStringList{};
        // An unnamed series beside a named one still gets its entry, with empty text: that is the
        // blank before the 1.
        QTest::newRow("a named and an unnamed series")
            << R"({"chart":"line","labels":["a"],"series":[{"name":"x","values":[1]},{"values":[2]}]})"_ba
            << QStringList{"x 0", " 1"};
        QTest::newRow("no series") << R"({"chart":"pie","labels":["a"]})"_ba << QStringList{};
    }
    void chartLegend()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, entries);
        QStringList shown;
        for (const auto &entry : Blocks::chartLegend(QJsonDocument::fromJson(json).object())) {
            const auto m = entry.toMap();
            shown << m.value("text").toString() + QLatin1Char(' ') + QString::number(m.value("slot").toInt());
        }
        QCOMPARE(shown, entries);
    }

    // Which way a block reads: code and charts left to right, the tests card with the
    // interface, text from its first strong letter.
    void direction_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("direction");
        // The code is in Arabic letters and still reads "ltr", because the type settles it before
        // any text is looked at. An empty result means that the block sets no direction of its
        // own.
        QTest::newRow("code") << R"({"type":"code","lang":"js","code":"مرحبا"})"_ba << "ltr";
        QTest::newRow("chart") << R"({"type":"chart","labels":["أ"]})"_ba << "ltr";
        // The raw string needs its own delimiter, j, because the JSON contains a closing bracket
        // followed by a quote, which would end a plain one early.
        QTest::newRow("tests card") << R"j({"type":"code","lang":"tests","code":"it('a', () => {})"})j"_ba << "";
        QTest::newRow("tests card, any case") << R"({"type":"code","lang":"Tests","code":"x"})"_ba << "";
        QTest::newRow("Arabic text") << R"({"type":"text","text":"نص **مهم**"})"_ba << "rtl";
        QTest::newRow("English text") << R"({"type":"text","text":"Some text"})"_ba << "ltr";
        QTest::newRow("no letters") << R"({"type":"text","text":"123"})"_ba << "";
    }
    void direction()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, direction);
        const auto j = QJsonDocument::fromJson(json).object();
        QCOMPARE(Blocks::direction(j.value("type").toString(), j), direction);
    }

    // Chart texts come from the page: markup in them is shown, never obeyed.
    void chartText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Week 1" << "Week 1";
        QTest::newRow("a picture") << R"(<img src="file:///etc/passwd">)" << R"(&lt;img src=&quot;file:///etc/passwd&quot;&gt;)";
        QTest::newRow("hiding styles") << R"(<font color="white">x</font>)" << R"(&lt;font color=&quot;white&quot;&gt;x&lt;/font&gt;)";
        // The ampersand is escaped even where it already begins an entity, so the reader sees
        // "&amp;" just as typed. A text must pass through here once: a second pass would make the
        // escapes themselves visible.
        QTest::newRow("an entity as typed") << "A &amp; B" << "A &amp;amp; B";
        QTest::newRow("Arabic") << "أسبوع" << "أسبوع";
    }
    void chartText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Blocks::chartText(text), shown);
        QCOMPARE(Blocks::chartTexts({text, text}), (QStringList{shown, shown}));
        // Shown as HTML (as the chart shows it), it reads exactly as typed.
        QTextDocument document;
        // Markup that took effect would be missing from the plain text, so equality proves that
        // each character survived as text.
        document.setHtml(Blocks::chartText(text));
        QCOMPARE(document.toPlainText(), text);
        // toHtml() writes a typed angle bracket as an entity, so "<img" could appear here only
        // through a real image element.
        QVERIFY(!document.toHtml().contains("<img"));
    }

    // On a whole-number axis both ends are multiples of the step, which is 1, 2 or 5 times a power
    // of ten in these rows. A top that falls on a tick gets one step of room, so 4 ends at 5 and
    // 40 at 50, while 9 with steps of 5 just rounds up to 10. The numbers are written as doubles
    // because an int would not match the column type.
    void axis_data()
    {
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::newRow("0 to 4: ones") << 0.0 << 4.0 << true << 0.0 << 5.0 << 1.0;
        QTest::newRow("0 to 1") << 0.0 << 1.0 << true << 0.0 << 2.0 << 1.0;
        QTest::newRow("all zero") << 0.0 << 0.0 << true << 0.0 << 1.0 << 1.0;
        QTest::newRow("0 to 40: tens") << 0.0 << 40.0 << true << 0.0 << 50.0 << 10.0;
        QTest::newRow("0 to 7: twos") << 0.0 << 7.0 << true << 0.0 << 8.0 << 2.0;
        QTest::newRow("0 to 9: fives") << 0.0 << 9.0 << true << 0.0 << 10.0 << 5.0;
        QTest::newRow("0 to 18: fives") << 0.0 << 18.0 << true << 0.0 << 20.0 << 5.0;
        QTest::newRow("0 to 12345") << 0.0 << 12345.0 << true << 0.0 << 15000.0 << 5000.0;
        QTest::newRow("below zero") << -7.0 << 3.0 << true << -10.0 << 5.0 << 5.0;
        // The bottom of -30 is on a tick and stays as it is; the extra step goes to the top, from
        // -10 to 0.
        QTest::newRow("only below zero") << -30.0 << -10.0 << true << -30.0 << 0.0 << 10.0;
        // Without whole numbers the top gets a tenth more, 2.5 + 0.25 = 2.75, and the step stays
        // 0.
        QTest::newRow("fractions") << 0.0 << 2.5 << false << 0.0 << 2.75 << 0.0;
    }
    void axis()
    {
        QFETCH(double, bottom);
        QFETCH(double, top);
        QFETCH(bool, whole);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, step);
        const auto a = Blocks::axis(bottom, top, whole);
        QCOMPARE(a.whole, whole);
        QCOMPARE(a.min, min);
        QCOMPARE(a.max, max);
        QCOMPARE(a.step, step);
        // This matters for a chart of zeros, where 0 to 0 has to become 0 to 1: an axis without
        // height gives nothing to scale by.
        QVERIFY(a.max > a.min);
        // The checks below divide by the step, which is 0 on an axis of fractions. With 0 to 12345
        // they see 15000 / 5000 = 3 steps, well under the limit of 8.
        if (whole) {
            QVERIFY(a.min <= bottom && a.max >= top);
            QCOMPARE(std::fmod(a.max - a.min, a.step), 0.0);
            QVERIFY((a.max - a.min) / a.step <= 8);
        }
    }

    // A pick maps the place of the question, as text, to the place of the chosen option: {"0", 1}
    // picks "b" in the first question, which matches answer 1. A question without a pick still
    // counts in the total, hence "1 of 2 right".
    void quiz_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("picked");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("line");
        const QByteArray one = R"({"items":[{"q":"?","options":["a","b"],"answer":1}]})";
        QTest::newRow("picked right") << one << QVariantMap{{"0", 1}} << 1 << "1 of 1 right";
        QTest::newRow("picked wrong") << one << QVariantMap{{"0", 0}} << 0 << "0 of 1 right";
        // An answer given as text matches no pick, not even option 0, so it must not be read as a
        // plain 0. Likewise the 7 in the next row is not pulled back to the last option: pick 2
        // stays wrong.
        QTest::newRow("answer as text") << QByteArray(R"({"items":[{"options":["a"],"answer":"0"}]})")
                                        << QVariantMap{{"0", 0}} << 0 << "0 of 1 right";
        QTest::newRow("answer 7") << QByteArray(R"({"items":[{"options":["a","b","c"],"answer":7}]})")
                                  << QVariantMap{{"0", 2}} << 0 << "0 of 1 right";
        QTest::newRow("one of two answered")
            << QByteArray(R"({"items":[{"answer":0},{"answer":1}]})") << QVariantMap{{"1", 1}} << 1 << "1 of 2 right";
        // The key "3" belongs to no question, so it changes neither the score nor the total.
        QTest::newRow("a pick beyond the questions") << one << QVariantMap{{"3", 1}} << 0 << "0 of 1 right";
    }
    void quiz()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, picked);
        QFETCH(int, right);
        QFETCH(QString, line);
        const auto o = QJsonDocument::fromJson(json).object();
        QCOMPARE(Blocks::quizRight(o, picked), right);
        QCOMPARE(Blocks::quizLine(o, picked), line);
    }

    // The words follow the language in Store while the digits stay 1 and 2. That language holds
    // for the whole process, so it goes back to English for the tests that follow, whose expected
    // texts are English.
    void quizLineInArabic()
    {
        Store::shared().setLang(QStringLiteral("ar"));
        QCOMPARE(Blocks::quizLine(json(R"({"items":[{"answer":0},{"answer":1}]})"), QVariantMap{{"0", 0}}),
                 QStringLiteral("1 من 2 صحيحة"));
        Store::shared().setLang(QStringLiteral("en"));
    }

    // A chart read in words: its name, and every value it draws with its label.
    void chartWords_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("values");

        // The unit comes once, in brackets after the last value. The name of a lone series is left
        // out even when it has one, as with "A" in the next row.
        QTest::newRow("one series, with its unit")
            << QByteArray(R"({"chart":"bar","labels":["W1","W2","W3"],"series":[{"name":"","values":[2,4,5]}],"unit":"hours"})")
            << u"Bar chart"_s << u"W1 2, W2 4, W3 5 (hours)"_s;
        QTest::newRow("a title names it; fractions as written")
            << QByteArray(R"({"title":"Sales","chart":"line","labels":["Jan","Feb"],"series":[{"name":"A","values":[1.5,2.25]}]})")
            << u"Sales"_s << u"Jan 1.5, Feb 2.25"_s;
        QTest::newRow("several series, each by its name")
            << QByteArray(R"({"chart":"bar","labels":["Q1","Q2"],"series":[{"name":"Sales","values":[3,4]},{"name":"Costs","values":[1,2]}]})")
            << u"Bar chart"_s << u"Sales: Q1 3, Q2 4; Costs: Q1 1, Q2 2"_s;
        QTest::newRow("a pie; a value that is no number reads 0, a value without a label is not drawn")
            << QByteArray(R"({"chart":"pie","labels":["Tea","Coffee"],"series":[{"name":"","values":[70,"x",9]}]})")
            << u"Pie chart"_s << u"Tea 70, Coffee 0"_s;
        // Without any series the chart can still be named by its kind; only the values are empty.
        QTest::newRow("nothing to draw")
            << QByteArray(R"({"chart":"line","labels":["A"],"series":[]})") << u"Line chart"_s << QString();
        // The name falls back on the kind of chart, and an unknown kind such as "other" is called
        // a bar chart.
        QTest::newRow("a blank title is no title")
            << QByteArray(R"({"title":"  ","chart":"other","labels":["A"],"series":[{"values":[1]}]})")
            << u"Bar chart"_s << u"A 1"_s;
    }

    void chartWords()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, name);
        QFETCH(QString, values);
        const auto o = QJsonDocument::fromJson(block).object();
        QCOMPARE(BlockWords::chartName(o), name);
        QCOMPARE(BlockWords::chartValues(o), values);
    }

    // Labels and the unit come from the block and stay as written. The name and the comma between
    // values change with the language.
    void chartWordsInArabic()
    {
        Store::shared().setLang(QStringLiteral("ar"));
        const auto o = json(R"({"chart":"bar","labels":["W1","W2"],"series":[{"name":"","values":[2,4]}],"unit":"ساعات"})");
        QCOMPARE(BlockWords::chartName(o), QString::fromUtf8("مخطط أعمدة"));
        QCOMPARE(BlockWords::chartValues(o), QString::fromUtf8("W1 2، W2 4 (ساعات)"));
        Store::shared().setLang(QStringLiteral("en"));
    }

    // The first code block in JavaScript or TypeScript wins, whatever the case of its language:
    // "JS" comes before "javascript", so "one" is the answer. The tests card itself is passed
    // over.
    void handOver_data()
    {
        QTest::addColumn<QList<PageBlock>>("siblings");
        QTest::addColumn<QVariant>("code");
        const auto tests = block(R"j({"type":"code","lang":"tests","code":"it()"})j");
        QTest::newRow("JS in capitals first")
            << QList<PageBlock>{tests, block(R"({"type":"code","lang":"JS","code":"one"})"),
                                block(R"({"type":"code","lang":"javascript","code":"two"})")}
            << QVariant("one");
        // The search ends at the first match even if that has no code: the result is an empty
        // string and "two" is not tried.
        QTest::newRow("first match without code")
            << QList<PageBlock>{block(R"({"type":"code","lang":"ts"})"), block(R"({"type":"code","lang":"js","code":"two"})")}
            << QVariant(QString(""));
        // With no match the QVariant is invalid, which differs from the empty string of a match
        // without code. The second block names js but is of type text, so it doesn't count.
        QTest::newRow("python is not it")
            << QList<PageBlock>{block(R"({"type":"code","lang":"python","code":"x"})"),
                                block(R"({"type":"text","lang":"js","code":"x"})"), tests}
            << QVariant();
    }
    void handOver()
    {
        QFETCH(QList<PageBlock>, siblings);
        QFETCH(QVariant, code);
        QVariantList list;
        for (const auto &b : siblings)
            list << QVariant::fromValue(b);
        QCOMPARE(Blocks::testCode(list), code);
    }

    // Twin ids are kept in the list, and looking one up gives the first, so "s1" is 0 and the
    // third screen can't be reached by its id. An unknown id gives -1. One entry that is not an
    // object empties the list of screens.
    void mockUp()
    {
        const auto app = json(R"({"screens":[{"id":"s1","title":"Home"},{"id":"s2"},{"id":"s1","title":"Twin"}]})");
        QCOMPARE(Blocks::screens(app).size(), 3);
        QCOMPARE(Blocks::screenIndex(app, "s1"), 0);
        QCOMPARE(Blocks::screenIndex(app, "s2"), 1);
        QCOMPARE(Blocks::screenIndex(app, "s9"), -1);
        QCOMPARE(Blocks::screens(json(R"({"screens":[{"id":"a"},1]})")).size(), 0);
        // The entry is split at ">": the label keeps its blank, the target is trimmed, and a third
        // piece is dropped. Without a ">" there is no target key at all, rather than an empty one.
        QCOMPARE(Blocks::tabEntry("Home > s2"), (QVariantMap{{"label", "Home "}, {"target", "s2"}}));
        QCOMPARE(Blocks::tabEntry("Home"), (QVariantMap{{"label", "Home"}}));
        QCOMPARE(Blocks::tabEntry("A>\t b >c"), (QVariantMap{{"label", "A"}, {"target", "b"}}));
    }
};

QTEST_MAIN(TestBlocks)
#include "tst_blocks.moc"

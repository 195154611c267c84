// How block views read a block: colours, lenient readers, table rows, chart points, the quiz
// score, the code a tests card checks and the mock-up's screens and tab entries.
#include "Blocks.h"
#include "Lang.h"
#include "Store.h"

#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
PageBlock block(const char *text)
{
    const auto j = json(text);
    return PageBlock(j.value("type").toString(), j);
}
} // namespace

class TestBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("nine digits") << "#1AABBCCDD" << black;
        QTest::newRow("leading zeros count not") << "#00000000FF" << QColor(0, 0, 255);
        QTest::newRow("empty") << "" << black;
        QTest::newRow("only #") << "##" << black;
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

    void readers()
    {
        const auto o = json(R"({"t":5,"s":"x","mixed":["a",1],"list":["a","b"],"f":87.9,"n":"87","b":true,
                                "neg":-2.5,"items":[{"a":1},2],"objs":[{"a":1}]})");
        QCOMPARE(Blocks::text(o, "t"), QString());
        QCOMPARE(Blocks::text(o, "s"), QStringLiteral("x"));
        QCOMPARE(Blocks::texts(o, "mixed"), QStringList());
        QCOMPARE(Blocks::texts(o, "list"), (QStringList{"a", "b"}));
        QCOMPARE(Blocks::integer(o, "f"), 87);
        QCOMPARE(Blocks::integer(o, "n"), 0);
        QCOMPARE(Blocks::integer(o, "b"), 1);
        QCOMPARE(Blocks::integer(o, "neg"), -2);
        QCOMPARE(Blocks::integer(o, "none"), 0);
        QCOMPARE(Blocks::objects(o, "items").size(), 0);
        QCOMPARE(Blocks::objects(o, "objs").size(), 1);
    }

    void rows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantList>("rows");
        QTest::newRow("a number cell") << QByteArray(R"({"columns":["A","B"],"rows":[["1","2"],["3",4]]})") << QVariantList{};
        QTest::newRow("short and long")
            << QByteArray(R"({"columns":["A","B"],"rows":[["1"],["1","2","3"]]})")
            << QVariantList{QStringList{"1", ""}, QStringList{"1", "2"}};
        QTest::newRow("no columns") << QByteArray(R"({"rows":[["1","2"]]})") << QVariantList{QStringList{}};
        QTest::newRow("rows not lists") << QByteArray(R"({"columns":["A"],"rows":["1"]})") << QVariantList{};
    }
    void rows()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariantList, rows);
        QCOMPARE(Blocks::tableRows(QJsonDocument::fromJson(json).object()), rows);
    }

    void points()
    {
        const auto bars = json(R"({"labels":["a","b","c"],"series":[{"values":[10,"x",30,40]}]})");
        const auto p = Blocks::points(bars);
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[0], (Blocks::Point{"a", "", 10, 0}));
        QCOMPARE(p[1], (Blocks::Point{"b", "", 0, 1}));
        QCOMPARE(p[2], (Blocks::Point{"c", "", 30, 2}));
        QCOMPARE(Blocks::seriesCount(json(R"({"labels":["a"],"series":[{"values":[1]},{"values":[2]}]})")), 1);
        QCOMPARE(Blocks::seriesCount(json(R"({"labels":["a"],"series":[{"name":"x","values":[1]},{"values":[2]}]})")), 2);
        QCOMPARE(Blocks::points(json(R"({"labels":["a",1],"series":[{"values":[1]}]})")).size(), 0);
        QCOMPARE(Blocks::points(json(R"({"labels":["a"],"series":[{"values":[true]},3]})")).size(), 0);
        QCOMPARE(Blocks::points(json(R"({"labels":["a"],"series":[{"values":[true]}]})"))[0].value, 1.0);
    }

    void quiz_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("picked");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("line");
        const QByteArray one = R"({"items":[{"q":"?","options":["a","b"],"answer":1}]})";
        QTest::newRow("picked right") << one << QVariantMap{{"0", 1}} << 1 << "1 of 1 right";
        QTest::newRow("picked wrong") << one << QVariantMap{{"0", 0}} << 0 << "0 of 1 right";
        QTest::newRow("answer as text") << QByteArray(R"({"items":[{"options":["a"],"answer":"0"}]})")
                                        << QVariantMap{{"0", 0}} << 0 << "0 of 1 right";
        QTest::newRow("answer 7") << QByteArray(R"({"items":[{"options":["a","b","c"],"answer":7}]})")
                                  << QVariantMap{{"0", 2}} << 0 << "0 of 1 right";
        QTest::newRow("one of two answered")
            << QByteArray(R"({"items":[{"answer":0},{"answer":1}]})") << QVariantMap{{"1", 1}} << 1 << "1 of 2 right";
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

    void quizLineInArabic()
    {
        Store::shared().setLang(QStringLiteral("ar"));
        QCOMPARE(Blocks::quizLine(json(R"({"items":[{"answer":0},{"answer":1}]})"), QVariantMap{{"0", 0}}),
                 QStringLiteral("1 من 2 صحيحة"));
        Store::shared().setLang(QStringLiteral("en"));
    }

    void handOver_data()
    {
        QTest::addColumn<QList<PageBlock>>("siblings");
        QTest::addColumn<QVariant>("code");
        const auto tests = block(R"j({"type":"code","lang":"tests","code":"it()"})j");
        QTest::newRow("JS in capitals first")
            << QList<PageBlock>{tests, block(R"({"type":"code","lang":"JS","code":"one"})"),
                                block(R"({"type":"code","lang":"javascript","code":"two"})")}
            << QVariant("one");
        QTest::newRow("first match without code")
            << QList<PageBlock>{block(R"({"type":"code","lang":"ts"})"), block(R"({"type":"code","lang":"js","code":"two"})")}
            << QVariant(QString(""));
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

    void mockUp()
    {
        const auto app = json(R"({"screens":[{"id":"s1","title":"Home"},{"id":"s2"},{"id":"s1","title":"Twin"}]})");
        QCOMPARE(Blocks::screens(app).size(), 3);
        QCOMPARE(Blocks::screenIndex(app, "s1"), 0);
        QCOMPARE(Blocks::screenIndex(app, "s2"), 1);
        QCOMPARE(Blocks::screenIndex(app, "s9"), -1);
        QCOMPARE(Blocks::screens(json(R"({"screens":[{"id":"a"},1]})")).size(), 0);
        QCOMPARE(Blocks::tabEntry("Home > s2"), (QVariantMap{{"label", "Home "}, {"target", "s2"}}));
        QCOMPARE(Blocks::tabEntry("Home"), (QVariantMap{{"label", "Home"}}));
        QCOMPARE(Blocks::tabEntry("A>\t b >c"), (QVariantMap{{"label", "A"}, {"target", "b"}}));
    }
};

QTEST_GUILESS_MAIN(TestBlocks)
#include "tst_blocks.moc"

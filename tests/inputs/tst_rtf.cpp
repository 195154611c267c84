// RTF text: paragraphs and tabs, Unicode with its stand-in characters, code page bytes,
// skipped destinations, binary data and broken or deeply nested input.
#include "Rtf.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void deepNesting();
};

void TestRtf::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("paragraphs") << QByteArray("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Times;}}\\f0\\fs24 First\\par\r\nSecond\\line Third\\par}")
                                << u"First\nSecond\nThird\n"_s;
    QTest::newRow("tabs, cells and rows") << QByteArray("{\\rtf1 a\\tab b\\cell c\\cell\\row d}") << u"a\tb\tc\t\nd"_s;
    QTest::newRow("\\u with \\uc1") << QByteArray("{\\rtf1\\uc1 \\u1604?\\u1575?}") << u"\u0644\u0627"_s;
    QTest::newRow("\\u with \\uc0") << QByteArray("{\\rtf1\\uc0 \\u1604\\u1575 x}") << u"\u0644\u0627x"_s;
    QTest::newRow("\\u with a byte as stand-in") << QByteArray("{\\rtf1\\ansicpg1256\\uc1 \\u1605\\'e3 done}") << u"\u0645 done"_s;
    QTest::newRow("\\uc2 in a group only") << QByteArray("{\\rtf1 {\\uc2 \\u1604??}\\u1575?}") << u"\u0644\u0627"_s;
    QTest::newRow("a negative \\u") << QByteArray("{\\rtf1 \\u-3913?}") << u"\uF0B7"_s;
    QTest::newRow("a surrogate pair") << QByteArray("{\\rtf1\\uc1 \\u-10179?\\u-8704?}") << u"\U0001F600"_s;
    QTest::newRow("\\'e3 under \\ansicpg1256") << QByteArray("{\\rtf1\\ansi\\ansicpg1256 \\'e3\\'d1\\'cd\\'c8\\'c7}")
                                               << u"\u0645\u0631\u062D\u0628\u0627"_s;
    QTest::newRow("\\'e9 under the default page") << QByteArray("{\\rtf1\\ansi caf\\'e9}") << u"café"_s;
    QTest::newRow("code pages switched between bytes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'e0\\ansicpg1253 \\'e1\\ansicpg1251 \\'e0\\ansicpg99999 \\'e9\\ansicpg1253 \\'e1}")
        << u"\u0430\u03B1\u0430\u00E9\u03B1"_s;
    QTest::newRow("escaped characters") << QByteArray("{\\rtf1 \\{braces\\} and \\\\ back\\~space}")
                                        << u"{braces} and \\ back\u00A0space"_s;
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                      "{\\info{\\title Secret}{\\author Someone}}{\\*\\generator Writer}{\\pict\\pngblip 89504e47}"
                      "{\\*\\unknown {nested} text}Visible}")
        << u"Visible"_s;
    QTest::newRow("a field shows its result")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}") << u"link"_s;
    QTest::newRow("\\bin data holding braces")
        << QByteArray("{\\rtf1 a{\\*\\blob\\bin6 }{\\}{x}b}") << u"ab"_s;
    QTest::newRow("\\bin outside a skipped group") << QByteArray("{\\rtf1 a\\bin3 {}}b}") << u"ab"_s;
    QTest::newRow("unbalanced: missing closes") << QByteArray("{\\rtf1 open {\\b bold {more") << u"open bold more"_s;
    QTest::newRow("unbalanced: extra closes") << QByteArray("{\\rtf1 a}} b}") << u"a"_s;
    QTest::newRow("a cut control word") << QByteArray("{\\rtf1 text\\") << u"text"_s;
    QTest::newRow("a cut byte") << QByteArray("{\\rtf1 text\\'e") << u"text\u000E"_s;
    QTest::newRow("quotes and dashes") << QByteArray("{\\rtf1 \\ldblquote a\\rdblquote  \\emdash  b}")
                                       << u"\u201Ca\u201D \u2014 b"_s;
    QTest::newRow("not RTF") << QByteArray("plain words") << u""_s;
    QTest::newRow("leading white space") << QByteArray("\r\n {\\rtf1 ok}") << u"ok"_s;
    QTest::newRow("a huge parameter") << QByteArray("{\\rtf1 \\u99999999999999999999?-\\bin99999999999999999999 x}")
                                      << u"-"_s;
}

void TestRtf::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(Rtf::text(rtf), expected);
}

void TestRtf::deepNesting()
{
    // 100,000 groups deep: read without recursion, in bounded memory.
    const QByteArray rtf = "{\\rtf1 start" + QByteArray(100'000, '{') + "deep" + QByteArray(100'000, '}') + " end}";
    QCOMPARE(Rtf::text(rtf), u"startdeep end"_s);
    // Never closed.
    QCOMPARE(Rtf::text("{\\rtf1 x" + QByteArray(100'000, '{') + "y"), u"xy"_s);
}

QTEST_GUILESS_MAIN(TestRtf)
#include "tst_rtf.moc"

// Where text may be cut: graphemes found however far their bounds lie, read in windows, against
// Qt's boundary finder over the whole text; the cuts of a long paragraph, by the rules that
// nothing crosses them where the text allows; a preview's start bounded in units.
#include "TextCuts.h"

#include <QTest>
#include <QTextBoundaryFinder>

namespace {

QString marks(int count)
{
    QString out = QStringLiteral("a");
    for (int i = 0; i < count; ++i)
        out += QChar(0x0300 + i % 0x30);
    return out;
}

std::vector<bool> boundaries(const QString &text)
{
    std::vector<bool> out(std::size_t(text.size()) + 1, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        out[std::size_t(at)] = true;
    return out;
}

} // namespace

class TestTextCuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every position of texts whose graphemes reach far: the boundary there, the next and the
    // previous one, as the finder over the whole text has them.
    void graphemesAsTheWholeTextHasThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a letter and 5,000 marks") << QStringLiteral("x") + marks(5000) + QStringLiteral("y z");
        QString flags;
        for (int i = 0; i < 75; ++i)
            flags += QString::fromUtf8(i % 2 ? "🇯🇵" : "🇸🇦");
        QTest::newRow("75 flags in a row (pairs counted from the first)") << QStringLiteral("a") + flags + QStringLiteral("b");
        QTest::newRow("emoji joined, with modifiers and variation selectors")
            << QString::fromUtf8("👩‍👩‍👧‍👦👍🏽❤️‍🔥🏳️‍🌈1️⃣ x").repeated(40);
        QTest::newRow("windows line breaks") << QStringLiteral("one\r\ntwo\r\n\r\nthree\r");
        QTest::newRow("hangul jamo and devanagari") << QString::fromUtf8("ᄀᄀ각ᅡᆨ क्षत्रिय क्‍ष").repeated(30);
        QTest::newRow("a zero-width joiner before a long run of marks")
            << QString::fromUtf8("👩‍") + marks(300) + QString::fromUtf8("‍👧");
    }
    void graphemesAsTheWholeTextHasThem()
    {
        QFETCH(QString, text);
        const std::vector<bool> is = boundaries(text);
        const qsizetype n = text.size();
        for (qsizetype at = 0; at <= n; ++at) {
            QCOMPARE(TextCuts::graphemeBoundary(text, at), bool(is[std::size_t(at)]));
            qsizetype next = at + 1;
            while (next < n && !is[std::size_t(next)])
                ++next;
            QCOMPARE(TextCuts::nextGrapheme(text, at), std::min(next, n));
            qsizetype previous = at - 1;
            while (previous > 0 && !is[std::size_t(previous)])
                --previous;
            QCOMPARE(TextCuts::previousGrapheme(text, at), std::max<qsizetype>(previous, 0));
        }
    }

    // A long paragraph's cuts: ends of whole lines of graphemes, at a line-break opportunity
    // (never at a no-break space) where one is near, never between two joined letters, and
    // inside one grapheme only where it is longer than a grapheme may be shaped at once.
    void cutsWhereNothingCrosses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("atBreaks"); // every cut at a line-break opportunity
        QTest::newRow("no-break spaces") << QString::fromUtf8("about 1\u00A0km, 10\u202F% of 2\u2007000 boats ").repeated(200)
                                         << false << true;
        QTest::newRow("thai without blanks") << QString::fromUtf8("ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรค").repeated(120)
                                             << false << true;
        QTest::newRow("chinese") << QString::fromUtf8("中文句子之间没有空格，标点符号也有规则。").repeated(200) << false << true;
        QTest::newRow("an english run inside arabic")
            << QString::fromUtf8("قال ") + QStringLiteral("the harbour master came down to the quay at dawn ").repeated(100)
                   + QString::fromUtf8(" ثم عاد") << true << true;
        {
            const QString letters = QString::fromUtf8("بتثجحخسشصضطظعغفقكلمنهي");
            QString joined;
            for (int i = 0; i < 9000; ++i)
                joined += letters[(i * 7) % letters.size()];
            QTest::newRow("9,000 arabic letters without a blank") << joined << true << false;
        }
        QTest::newRow("a grapheme of 20,000 marks") << marks(20000) << false << false;
    }
    void cutsWhereNothingCrosses()
    {
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, atBreaks);
        const std::vector<bool> grapheme = boundaries(text);
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        int cuts = 0;
        for (qsizetype at = 0; at < text.size();) {
            const TextCuts::Cut cut = TextCuts::nextCut(text, 0, text.size(), rightToLeft, at, 1000);
            QVERIFY(cut.at > at);
            QVERIFY2(cut.at - at <= 3000 + TextCuts::longestCluster, qPrintable(QString::number(cut.at - at)));
            if (cut.kind == TextCuts::Kind::End) {
                QCOMPARE(cut.at, text.size());
                break;
            }
            ++cuts;
            QVERIFY2(cut.at - at >= 256 || cut.kind == TextCuts::Kind::Hard, qPrintable(QString::number(cut.at - at)));
            if (cut.kind != TextCuts::Kind::Hard)
                QVERIFY2(grapheme[std::size_t(cut.at)], qPrintable(QString::number(cut.at)));
            else
                QVERIFY(!text[cut.at].isLowSurrogate());
            if (cut.kind == TextCuts::Kind::Clean || cut.kind == TextCuts::Kind::Word) {
                lines.setPosition(cut.at);
                QVERIFY2(lines.isAtBoundary(), qPrintable(QString::number(cut.at)));
                QVERIFY(text[cut.at - 1] != QChar(0xA0) && text[cut.at - 1] != QChar(0x202F) && text[cut.at - 1] != QChar(0x2007));
            } else {
                QVERIFY2(!atBreaks, qPrintable(QStringLiteral("a cut inside a word at %1").arg(cut.at)));
            }
            if (cut.kind != TextCuts::Kind::InJoined && cut.kind != TextCuts::Kind::Hard)
                QVERIFY(!TextCuts::joins(text, cut.at));
            at = cut.at;
        }
        QVERIFY(cuts > 0);
    }

    // A preview takes whole graphemes up to its count, and no more units than its bound: one
    // grapheme too long for it is cut there, never inside a surrogate pair.
    void previewsAreBoundedInUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("graphemes");
        QTest::addColumn<qsizetype>("units");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short text whole") << QStringLiteral("abc") << qsizetype(10) << qsizetype(100) << QStringLiteral("abc");
        QTest::newRow("graphemes counted") << QString::fromUtf8("e\u0301e\u0301e\u0301") << qsizetype(2) << qsizetype(100)
                                           << QString::fromUtf8("e\u0301e\u0301");
        QTest::newRow("a long grapheme cut at the bound") << marks(100000) << qsizetype(10) << qsizetype(50) << marks(49);
        QTest::newRow("the grapheme past the bound left out") << QStringLiteral("ab") + marks(60) << qsizetype(10)
                                                              << qsizetype(20) << QStringLiteral("ab") + marks(17);
        QTest::newRow("emoji not parted") << QString::fromUtf8("😀😀😀") << qsizetype(10) << qsizetype(3)
                                          << QString::fromUtf8("😀");
    }
    void previewsAreBoundedInUnits()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, graphemes);
        QFETCH(qsizetype, units);
        QFETCH(QString, shown);
        QCOMPARE(TextCuts::shownPrefix(text, graphemes, units), shown);
    }
};

QTEST_MAIN(TestTextCuts)
#include "tst_textcuts.moc"

// A long text laid out in pieces draws exactly what one layout of each paragraph draws: every
// character on the same line, at the same place (so in the same visual order), at every width,
// whatever stands where the text is cut: a run of the other direction, no-break spaces, scripts
// written without blanks, one character of thousands of marks, a long word of joined letters,
// emoji sequences, digits inside Arabic, brackets around the other direction.
#include "OneLayout.h"
#include "TextFlow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

namespace {

// Words joined by spaces until the text is `size` long (a word is not cut).
QString words(const QStringList &list, qsizetype size, const QString &between = QStringLiteral(" "))
{
    // The separator follows the last word too, so callers can append straight after the result.
    // The size is a minimum: the text ends with the word that reaches it. The list must not be
    // empty, as the index is taken modulo its length.
    QString out;
    for (qsizetype i = 0; out.size() < size; ++i)
        out += list[i % list.size()] + between;
    return out;
}

// The size is a minimum here as well: for the stem "w" and a size of 8 the loop adds "w1 ", "w2 "
// and "w3 " and stops at 9 characters. No two words are alike, so text taken from the wrong place
// shows.
QString numbered(const QString &stem, qsizetype size)
{
    QString out;
    for (int n = 1; out.size() < size; ++n)
        out += stem + QString::number(n) + QLatin1Char(' ');
    return out;
}

// Words in both sentences are parted by single blanks, because split() cuts at each blank and two
// in a row would give an empty word.
const QString arabic = QString::fromUtf8("هذه جملة عربية عن الميناء عند الفجر حيث تعود القوارب محملة بالسمك");
const QString english = QStringLiteral("The boats come in at dawn with their nets full and the gulls follow them");

QStringList split(const QString &s)
{
    return s.split(QLatin1Char(' '));
}

// A long word of joined Arabic letters (no blank in it).
QString joinedLetters(int count)
{
    // These 22 letters all join on both sides; letters that do not join to the next one, such as
    // alef or waw, are left out because they would end the joined run. Stepping by 7, which shares
    // no factor with 22, goes through all of them before one repeats: 0, 7, 14, 21, 6, 13.
    const QString letters = QString::fromUtf8("بتثجحخسشصضطظعغفقكلمنهي");
    QString out;
    for (int i = 0; i < count; ++i)
        out += letters[(i * 7) % letters.size()];
    return out;
}

// The result is count + 1 units long but one character to a reader: the marks run from U+0300 to
// U+032F and start over, and each combines with the letter before it. No line break or cursor stop
// belongs inside it.
QString marks(int count)
{
    QString out = QStringLiteral("a");
    for (int i = 0; i < count; ++i)
        out += QChar(0x0300 + i % 0x30);
    return out;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// made there, so the two names must change together.
class TestOneLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesDrawAsOneLayout_data()
    {
        QTest::addColumn<QString>("text");
        const QString arabicWords = words(split(arabic), 400);
        // The first strong letter is Arabic, so the whole paragraph reads right to left although
        // nearly all of it is Latin. A piece that begins among the Latin words must still take its
        // direction from the paragraph's start.
        QTest::newRow("arabic instruction, then a pasted english text")
            << QString::fromUtf8("لخّص هذا النص في ثلاث نقاط قصيرة: ") + numbered(QStringLiteral("w"), 3480);
        QTest::newRow("a long english paste after arabic, 50,000")
            << QString::fromUtf8("ترجم هذا: ") + words(split(english), 50000);
        {
            // An English name every few hundred characters, one of them at 1,485.
            QString text = words(split(arabic), 1485 - 20);
            text.truncate(1485);
            // The words before it end at 1,467 (22 rounds of 66 characters, then three words of
            // 15), so the name with its blanks covers 1,467 to 1,486 and position 1,485 falls on
            // its last letter.
            text += QStringLiteral(" Visual Studio Code ");
            // Each turn adds 264 characters of Arabic and a name of 17, so four turns take the
            // text from 1,487 to 2,611.
            while (text.size() < 2445)
                text += words(split(arabic), 260) + QStringLiteral("GitHub Copilot 2 ");
            QTest::newRow("arabic answer naming an editor") << text;
        }
        // U+00A0, U+202F and U+2007 count as spaces for QChar::isSpace, yet no line may break at
        // them. Cutting at whatever looks like a space would part a number from its unit.
        QTest::newRow("no-break spaces")
            << words({QStringLiteral("about"), QString::fromUtf8("1\u00A0km"), QStringLiteral("away,"),
                      QString::fromUtf8("10\u202F%"), QStringLiteral("of"), QString::fromUtf8("2\u2007000"),
                      QStringLiteral("boats"), QString::fromUtf8("M.\u00A0Dupont")},
                     6000);
        // The empty separator joins the copies directly, leaving no blank in 6,000 characters to
        // cut at.
        QTest::newRow("thai without blanks")
            << words({QString::fromUtf8("ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรคระหว่างคำในประโยคเดียวกัน")}, 6000, QString());
        QTest::newRow("khmer without blanks")
            << words({QString::fromUtf8("ភាសាខ្មែរមិនប្រើដកឃ្លារវាងពាក្យនៅក្នុងប្រយោគតែមួយទេ")}, 6000, QString());
        // Breaks are allowed between most of these characters, but a closing bracket or full stop
        // may not begin a line, so a cut has to respect what stands on both sides of it.
        QTest::newRow("chinese and japanese without blanks")
            << words({QString::fromUtf8("中文句子之间没有空格，标点符号也有规则。"),
                      QString::fromUtf8("日本語はひらがなとカタカナと漢字を使います。「括弧」もあります。")},
                     6000, QString());
        // The second character of marks has no blank after it: the next word follows its last mark
        // directly.
        QTest::newRow("one character of 2,100 marks")
            << words(split(english), 900) + marks(2100) + QLatin1Char(' ') + words(split(english), 2500)
                   + marks(1200) + words(split(english), 900);
        // The 1,800 letters run on into the first word of the Arabic after them, so that word is
        // longer still. Letters on both sides of a cut must keep their joined shapes.
        QTest::newRow("2,500 arabic letters without a blank")
            << arabicWords + joinedLetters(2500) + QLatin1Char(' ') + arabicWords + joinedLetters(1800) + arabicWords;
        // The five flags are ten regional indicators in a row, paired from the start of the run. A
        // cut after an odd number of them would pair the rest wrongly and show other flags.
        QTest::newRow("emoji sequences")
            << words({QString::fromUtf8("👩‍👩‍👧‍👦"), QStringLiteral("family"), QString::fromUtf8("👍🏽👍🏿"),
                      QString::fromUtf8("🇸🇦🇯🇵🇫🇷🇧🇷🇮🇳"), QString::fromUtf8("1️⃣2️⃣"), QString::fromUtf8("🏳️‍🌈"),
                      QStringLiteral("and"), QString::fromUtf8("❤️‍🔥")},
                     7000);
        // Digits are ordered by the last strong letter before them, so a piece that starts with a
        // number needs to know what came earlier. The spaced number is one item whose groups can
        // be parted by a cut.
        QTest::newRow("digits inside arabic")
            << words({QString::fromUtf8("العدد"), QStringLiteral("12345"), QString::fromUtf8("والنسبة"),
                      QString::fromUtf8("3.14٪"), QString::fromUtf8("والتاريخ"), QStringLiteral("2024-05-01"),
                      QString::fromUtf8("و٤٥٦"), QString::fromUtf8("ثم"), QStringLiteral("+966 50 123 4567")},
                     6000);
        QTest::newRow("hebrew with english and numbers")
            << words({QString::fromUtf8("שלום"), QString::fromUtf8("עולם,"), QString::fromUtf8("זה"),
                      QString::fromUtf8("טקסט"), QString::fromUtf8("בעברית"), QStringLiteral("with Visual Studio Code"),
                      QString::fromUtf8("ו-123"), QString::fromUtf8("גרסה"), QStringLiteral("3.2.1")},
                     6000);
        // The script changes at nearly every blank, and with it the shaping and often the font.
        // The Arabic and Hebrew words are neighbours and make one right-to-left run of two
        // scripts.
        QTest::newRow("mixed scripts")
            << words({QStringLiteral("harbour"), QString::fromUtf8("λιμάνι"), QString::fromUtf8("гавань"),
                      QString::fromUtf8("बंदरगाह"), QString::fromUtf8("ميناء"), QString::fromUtf8("נמל"),
                      QString::fromUtf8("港口"), QString::fromUtf8("ท่าเรือ")},
                     8000);
        QTest::newRow("a long address without blanks")
            << words(split(english), 1200) + QStringLiteral("https://example.com/")
                   + words({QStringLiteral("path"), QStringLiteral("to"), QStringLiteral("a-file")}, 3000, QStringLiteral("/"))
                   + QLatin1Char(' ') + words(split(english), 1500);
        // The opening and closing brackets stand in different items with an Arabic word between
        // them, so a cut can fall between the halves of a pair whose direction is worked out
        // together.
        QTest::newRow("brackets around the other direction")
            << words({QString::fromUtf8("قال"), QStringLiteral("(the harbour master, who"), QString::fromUtf8("يعرف"),
                      QStringLiteral("every boat)"), QString::fromUtf8("إن"), QStringLiteral("[see"),
                      QString::fromUtf8("الصفحة"), QStringLiteral("12]"), QString::fromUtf8("ثم")},
                     6000);
        {
            // Everything above in one paragraph, many times over.
            QString text;
            const QStringList parts{numbered(QStringLiteral("w"), 1900), words(split(arabic), 1700),
                                    QString::fromUtf8("1\u00A0km "), words({QString::fromUtf8("ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรค")}, 900, QString()),
                                    marks(700) + QLatin1Char(' '), joinedLetters(1600) + QLatin1Char(' '),
                                    QString::fromUtf8("👩‍👩‍👧‍👦 🇸🇦🇯🇵 "), QStringLiteral("12345 "),
                                    words(split(english), 1300), QString::fromUtf8("中文句子之间没有空格。"),
                                    QStringLiteral("(Visual Studio Code) ")};
            // A step of 5 through 11 parts reaches each of them before repeating, in the order 0,
            // 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, so that parts meet other neighbours than in the list.
            for (int i = 0; text.size() < 50000; ++i)
                text += parts[(i * 5) % parts.size()];
            QTest::newRow("everything, 50,000 characters") << text;
            // The same text began with a Latin letter; the Arabic word in front turns the whole
            // paragraph right to left.
            QTest::newRow("everything, arabic first, 50,000 characters") << QString::fromUtf8("ملاحظة: ") + text;
        }
        {
            // Many short paragraphs of both directions, some empty.
            QString text;
            for (int i = 0; text.size() < 30000; ++i) {
                // Case 2 adds nothing and leaves an empty paragraph, and case 3 has no strong
                // letter to give a direction. The default case opens with a bracket, which is
                // neutral, so the Arabic after it decides.
                switch (i % 5) {
                case 0: text += arabic.left(10 + i % 40); break;
                case 1: text += english.left(5 + i % 60); break;
                case 2: break;
                case 3: text += QStringLiteral("12 34"); break;
                default: text += QStringLiteral("(") + arabic.left(i % 30) + QStringLiteral(") ok"); break;
                }
                text += QLatin1Char('\n');
            }
            QTest::newRow("many short paragraphs") << text;
        }
    }
    void piecesDrawAsOneLayout()
    {
        QFETCH(QString, text);
        const std::vector<qsizetype> positions = OneLayout::characterStarts(text);
        // The reference is told the direction by the first strong letter; a paragraph without one,
        // or an empty one, counts as left to right.
        const auto directionOf = [](const QString &p) { return p.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight; };
        struct Look
        {
            int pixels;
            qreal spacing;
        };
        // Failures are gathered and reported together at the end, so one run shows all the widths
        // and fonts that go wrong for a row.
        QStringList wrongs;
        for (const Look look : {Look{19, 0}, Look{16, 3}}) {
            QFont font;
            font.setPixelSize(look.pixels);
            for (const qreal width : {250.0, 333.0, 417.0, 500.0, 611.0, 800.0}) {
                TextFlow flow;
                flow.setFont(font);
                flow.setLineSpacing(look.spacing);
                flow.setWidth(width);
                flow.setText(text);
                // The range is far taller than the text, so that all pieces are laid out before
                // their places are compared.
                flow.layOut(0, 1e12);
                const auto expected = OneLayout::places(text, font, width, look.spacing, directionOf, positions);
                qsizetype first = -1;
                OneLayout::Place got;
                const int wrong = OneLayout::differences(flow, positions, expected, &first, &got);
                const auto where = [&] {
                    if (first < 0)
                        return QString();
                    // The places in expected run parallel to positions, so the text position is
                    // turned into an index by a binary search, which needs positions in ascending
                    // order.
                    const auto i = std::lower_bound(positions.begin(), positions.end(), first) - positions.begin();
                    return QStringLiteral("; first at %1 (…%2…): y %3 x %4, one layout y %5 x %6")
                        .arg(first)
                        .arg(text.mid(std::max<qsizetype>(0, first - 12), 24))
                        .arg(got.y)
                        .arg(got.x)
                        .arg(expected[std::size_t(i)].y)
                        .arg(expected[std::size_t(i)].x);
                };
                // Misalignment fails the check even when no character is elsewhere; first is then
                // still -1 and where() adds nothing.
                if (wrong || flow.misaligned())
                    wrongs << QStringLiteral("%1 of %2 characters elsewhere at width %3, %4 px (misaligned %6)%5")
                                  .arg(wrong)
                                  .arg(positions.size())
                                  .arg(width)
                                  .arg(look.pixels)
                                  .arg(where())
                                  .arg(flow.misaligned());
                // Drawn in bands as the text item paints them, every line inked where one layout
                // inks it.
                const QStringList ink =
                    OneLayout::drawnDifferences(flow, OneLayout::paragraphsOf(text, directionOf), font, width, look.spacing);
                if (!ink.isEmpty())
                    wrongs << QStringLiteral("%1 lines drawn otherwise at width %2, %3 px; %4")
                                  .arg(ink.size())
                                  .arg(width)
                                  .arg(look.pixels)
                                  .arg(ink.mid(0, 3).join(QStringLiteral("; ")));
            }
        }
        QVERIFY2(wrongs.isEmpty(), qPrintable(wrongs.join(QLatin1Char('\n'))));
    }

    // Edits cut again only the pieces they touch, and the view measures the rest as it stands:
    // once every piece is measured the text reads as one layout of it again, after each edit,
    // whether the view was where the edit was or far from it.
    void editsKeepDrawingAsOneLayout_data()
    {
        QTest::addColumn<qreal>("viewAt"); // where the view stands, as a share of the text's height
        QTest::newRow("the view at the top") << 0.0;
        QTest::newRow("the view in the middle") << 0.5;
        QTest::newRow("the view at the end") << 1.0;
    }
    void editsKeepDrawingAsOneLayout()
    {
        QFETCH(qreal, viewAt);
        // There is no line break in this text: it is one right-to-left paragraph until an edit
        // changes that.
        QString text = QString::fromUtf8("ملاحظة: ") + numbered(QStringLiteral("w"), 6000) + words(split(arabic), 6000)
            + words(split(english), 6000) + joinedLetters(1500) + QLatin1Char(' ') + words(split(english), 3000);
        struct Edit
        {
            const char *what;
            double at;       // where, as a share of the text (-1: the first line break; -2: just
                             // before the fourth piece)
            qsizetype taken; // characters taken out there
            QString put;     // and put in
        };
        // The edits build on one another, so their order matters: the break taken out is the one
        // typed two edits before. "Hello " at the start also changes the first strong letter, and
        // so the direction of the whole paragraph.
        const QList<Edit> edits{
            {"a letter typed", 0.5, 0, QStringLiteral("x")},
            {"a word typed at the start", 0.0, 0, QStringLiteral("Hello ")},
            {"three pieces taken out", 0.3, 2500, QString()},
            {"a line break typed", 0.45, 0, QStringLiteral("\n")},
            {"arabic pasted into english", 0.7, 0, words(split(arabic), 3000)},
            {"the line break taken out", -1, 1, QString()},
            {"the first letters taken out", 0.0, 12, QString()},
            {"a long word typed", 0.9, 0, QString(2500, QLatin1Char('z'))},
            {"a character of marks typed", 0.2, 0, marks(300)},
            // Just before where a piece starts: the line going on into it reads otherwise.
            {"a wide letter for a narrow one before a cut", -2, 1, QStringLiteral("W")},
            {"a word taken out before a cut", -2, 6, QString()},
        };
        QFont font;
        font.setPixelSize(17);
        for (const qreal width : {250.0, 500.0, 800.0}) {
            TextFlow flow;
            flow.setFont(font);
            flow.setLineSpacing(2);
            flow.setWidth(width);
            flow.setText(text);
            QString now = text;
            flow.layOut(0, 1e12);
            for (const Edit &edit : edits) {
                // The piece index is held to the last piece in case there are fewer than four.
                // Starting three characters before the cut, taking 1 stays in front of it, while
                // taking 6 reaches three past it.
                qsizetype at = edit.at == -1 ? now.indexOf(QLatin1Char('\n'))
                    : edit.at == -2         ? flow.pieceStart(std::min(3, flow.pieceCount() - 1)) - 3
                                            : qsizetype(edit.at * now.size());
                // A share of the length can land inside a character of several units; the edit
                // then starts at a cursor stop instead.
                at = flow.cursorStop(at, false);
                // The flow takes an end position where QString takes a length. Both get the same
                // start, so the plain string stays a true copy to compare with.
                flow.replace(at, at + edit.taken, edit.put);
                now.replace(at, edit.taken, edit.put);
                QCOMPARE(flow.text(), now);
                // The height is read after the edit, since the edit may have changed it. At a
                // share of 1 the view starts at the text's foot.
                const qreal top = viewAt * flow.height();
                flow.layOut(top, top + 600);
                // The work is done in the condition, which holds while there is more to measure.
                // Comparing sooner would read places that rest on unmeasured pieces.
                while (flow.measureSome(1, top, top + 600)) {
                }
                const std::vector<qsizetype> positions = OneLayout::characterStarts(now);
                const auto expected = OneLayout::places(
                    now, font, width, 2, [](const QString &p) { return p.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight; },
                    positions);
                qsizetype first = -1;
                const int wrong = OneLayout::differences(flow, positions, expected, &first);
                // A failure ends the row here, as the later edits start from this state.
                QVERIFY2(wrong == 0, qPrintable(QStringLiteral("after %1 at width %2: %3 characters elsewhere, first at %4")
                                                    .arg(QLatin1String(edit.what))
                                                    .arg(width)
                                                    .arg(wrong)
                                                    .arg(first)));
                QCOMPARE(flow.misaligned(), 0u);
                const QStringList ink = OneLayout::drawnDifferences(
                    flow, OneLayout::paragraphsOf(now, [](const QString &p) { return p.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight; }),
                    font, width, 2);
                QVERIFY2(ink.isEmpty(), qPrintable(QStringLiteral("after %1 at width %2: %3 lines drawn otherwise; %4")
                                                       .arg(QLatin1String(edit.what))
                                                       .arg(width)
                                                       .arg(ink.size())
                                                       .arg(ink.mid(0, 3).join(QStringLiteral("; ")))));
            }
        }
    }
};

QTEST_MAIN(TestOneLayout)
#include "tst_onelayout.moc"

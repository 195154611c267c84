// An answer's long paragraph, streamed in rows of inline Markdown and laid out by the text item's
// flow, draws exactly what one layout of the whole paragraph draws: every character on the same
// line, at the same place, at every width, whatever stands where the rows or the layout's pieces
// are cut (an English name inside Arabic, emphasis and code across a cut, digits inside Arabic,
// emoji sequences, a character of many marks, a long run of joined letters).
#include "MarkdownPieces.h"
#include "OneLayout.h"
#include "TextBox.h"
#include "TextFlow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Goes round the parts, adding each one whole, until `size` is reached, so the result can run past
// `size` by less than one part. The list must not be empty and must hold some text, or the index
// has nothing to divide by or the loop never ends.
QString repeated(const QStringList &parts, qsizetype size)
{
    QString out;
    for (qsizetype i = 0; out.size() < size; ++i)
        out += parts[i % parts.size()];
    return out;
}

// Shows `pieces`' rows in `flow` as the text item does: rows set as they are, the rest dropped.
void follow(TextFlow &flow, const MarkdownPieces &pieces)
{
    for (int row = 0; row < pieces.rowCount(); ++row) {
        const QModelIndex at = pieces.index(row);
        flow.setPiece(row, pieces.data(at, MarkdownPieces::PlainRole).toString(),
                      TextBox::formatsOf(pieces.data(at, MarkdownPieces::SpansRole).value<TextSpans>(), Qt::blue));
    }
    // Without this, rows past the present count would stay in the flow from an earlier call
    // whenever a later one gives fewer rows.
    flow.truncate(pieces.rowCount());
}

// A paragraph without a direction of its own counts as left to right, in the flow and in the
// reference layout alike.
Qt::LayoutDirection directionOf(const MarkdownPieces &pieces)
{
    return pieces.direction() == Markdown::Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

// The paragraph as one layout: its rows' text and formats together.
OneLayout::Paragraph wholeOf(const MarkdownPieces &pieces)
{
    OneLayout::Paragraph whole;
    whole.direction = directionOf(pieces);
    for (int row = 0; row < pieces.rowCount(); ++row) {
        const QModelIndex at = pieces.index(row);
        // Formats count from the start of their own row, so each start moves on by the text
        // already gathered: after 2,000 characters, a range starting at 5 starts at 2,005. The
        // offset has to be read before this row's text is added.
        const qsizetype offset = whole.text.size();
        whole.text += pieces.data(at, MarkdownPieces::PlainRole).toString();
        for (QTextLayout::FormatRange range :
             TextBox::formatsOf(pieces.data(at, MarkdownPieces::SpansRole).value<TextSpans>(), Qt::blue)) {
            range.start += int(offset);
            whole.formats.append(range);
        }
    }
    return whole;
}

} // namespace

// Compares streamed text with OneLayout, which lays the same paragraph out in one go. The first
// test drives TextFlow directly and compares character places; the second goes through a TextBox
// in a real window and compares the picture it draws.
class TestLongAnswer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streamedParagraphDrawsAsOneLayout_data()
    {
        QTest::addColumn<QString>("source");
        const QString arabic = QString::fromUtf8("هذه جملة عربية عن **الميناء** عند الفجر حيث تعود القوارب محملة بالسمك. ");
        {
            // An Arabic answer of 2,445 characters naming an editor at character 1,485.
            QString text = repeated({arabic}, 1485);
            // repeated() may overshoot, so the text is cut to exactly 1,485 to put the name at a
            // fixed place. The cut may fall inside a word or an emphasis, which the test has to
            // stand as well.
            text.truncate(1485);
            text += QStringLiteral(" Visual Studio Code ");
            while (text.size() < 2445)
                text += repeated({arabic}, 300) + QStringLiteral("GitHub Copilot `settings.json` ");
            QTest::newRow("arabic answer naming an editor") << text;
        }
        QTest::newRow("arabic instruction, then english")
            << QString::fromUtf8("لخّص هذا النص: ")
                   + repeated({QStringLiteral("The boats come in at dawn with **their nets** full, "),
                               QStringLiteral("and the gulls follow them to the `quay` where [buyers](https://e.com) wait. ")},
                              9000);
        QTest::newRow("english with emphasis, code and links")
            << repeated({QStringLiteral("Sentence with **strong** and _light_ words, "), QStringLiteral("`code spans` and "),
                         QStringLiteral("a [link](https://example.com/a) in it. ")},
                        12000);
        QTest::newRow("digits and names inside arabic")
            << repeated({arabic, QStringLiteral("12345 "), QString::fromUtf8("و٤٥٦ "), QStringLiteral("Python 3.12 "),
                         QString::fromUtf8("(انظر الصفحة 12) ")},
                        8000);
        QTest::newRow("emoji sequences and no-break spaces")
            << repeated({QString::fromUtf8("👩‍👩‍👧‍👦 family "), QString::fromUtf8("👍🏽 "), QString::fromUtf8("🇸🇦🇯🇵 "),
                         QString::fromUtf8("1\u00A0km away, "), QStringLiteral("**bold ") + QString::fromUtf8("🏳️‍🌈** ")},
                        7000);
        {
            // The marks run through the 48 code points from U+0300 to U+032F again and again. They
            // all attach to the one letter, so no place within the 2,101 code units is a boundary
            // between characters.
            QString marks = QStringLiteral("a");
            for (int i = 0; i < 2100; ++i)
                marks += QChar(0x0300 + i % 0x30);
            QTest::newRow("a character of 2,100 marks")
                << repeated({QStringLiteral("Words before the mark, ")}, 1400) + marks + QStringLiteral(" and words after it, ")
                       + repeated({QStringLiteral("more words "), QStringLiteral("**strong** ")}, 2500);
        }
        {
            // These 22 letters all join on both sides, so the run has no break in its shaping. A
            // step of 7 shares no factor with 22 and so visits every letter before repeating:
            // places 0, 7, 14, 21, then 28 % 22 = 6.
            const QString letters = QString::fromUtf8("بتثجحخسشصضطظعغفقكلمنهي");
            QString joined;
            for (int i = 0; i < 2500; ++i)
                joined += letters[(i * 7) % letters.size()];
            QTest::newRow("2,500 arabic letters without a blank")
                << repeated({arabic}, 900) + joined + QLatin1Char(' ') + repeated({arabic}, 1500);
        }
    }
    void streamedParagraphDrawsAsOneLayout()
    {
        QFETCH(QString, source);
        MarkdownPieces pieces;
        TextFlow flow;
        QFont font;
        font.setPixelSize(16);
        flow.setFont(font);
        flow.setLineSpacing(3);
        // Streamed as the service sends it, the flow following each step.
        for (qsizetype at = 0; at < source.size(); at += 733) {
            // The last step is cut to the text's end: 2,000 characters would be shown up to 733,
            // 1,466 and 2,000. The steps take no notice of words or marks, so a step can end in
            // the middle of either.
            const qsizetype shown = std::min(source.size(), at + 733);
            pieces.show(source.first(shown), shown);
            follow(flow, pieces);
        }
        pieces.show(source, source.size());
        follow(flow, pieces);
        // With a single row there would be no cut to check, and the comparison below would prove
        // little.
        QVERIFY(pieces.rowCount() > 1);
        // The direction is read once the text is complete, and has to be set before the flow is
        // laid out below, since the reference uses the same one.
        flow.setDirection(directionOf(pieces));
        const OneLayout::Paragraph whole = wholeOf(pieces);
        // The places compared below are indexes into this text, so they mean the same thing on
        // both sides only if the two texts are equal.
        QCOMPARE(flow.text(), whole.text);
        const std::vector<qsizetype> positions = OneLayout::characterStarts(whole.text);
        QStringList wrongs;
        for (const qreal width : {250.0, 333.0, 417.0, 500.0, 611.0, 800.0}) {
            flow.setWidth(width);
            flow.layOut(0, 1e12);
            std::vector<OneLayout::Place> expected;
            // The font and the spacing of 3 repeat what the flow was given above. A change to one
            // side alone would show up as characters out of place.
            OneLayout::place(whole, font, width, 3, 0, positions, expected);
            qsizetype first = -1;
            const int wrong = OneLayout::differences(flow, positions, expected, &first);
            // Failures are gathered over all widths and reported together at the end. The excerpt
            // is 24 characters starting 12 before the first difference; a first difference at 5
            // would give a negative start, so it is held at 0.
            if (wrong || flow.misaligned())
                wrongs << QStringLiteral("%1 of %2 characters elsewhere at width %3, first at %4 (…%5…)")
                              .arg(wrong)
                              .arg(positions.size())
                              .arg(width)
                              .arg(first)
                              .arg(whole.text.mid(std::max<qsizetype>(0, first - 12), 24));
        }
        QVERIFY2(wrongs.isEmpty(), qPrintable(wrongs.join(QLatin1Char('\n'))));
    }

    // In a window, streamed in flushes and measured in the background, the text item shows every
    // line of the paragraph, each where one layout of it draws it: at the top, in the middle
    // and at the end of the answer, at several widths.
    void streamedParagraphShowsWhole_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("width");
        const QString english = repeated({QStringLiteral("Sentence with **strong** and _light_ words, "),
                                          QStringLiteral("`code spans` and "),
                                          QStringLiteral("a [link](https://example.com/a) in it. ")},
                                         9000);
        const QString arabic = repeated({QString::fromUtf8("هذه جملة عربية عن **الميناء** عند الفجر حيث تعود القوارب. "),
                                         QStringLiteral("Visual Studio Code "), QString::fromUtf8("و٤٥٦ "),
                                         QString::fromUtf8("[رابط](https://example.com/b) ")},
                                        9000);
        for (const int width : {300, 457, 640}) {
            QTest::addRow("english, %d px", width) << english << width;
            QTest::addRow("arabic, %d px", width) << arabic << width;
        }
    }
    void streamedParagraphShowsWhole()
    {
        QFETCH(QString, source);
        QFETCH(int, width);
        constexpr int shownHeight = 600;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Tamsor.Text\n"
                                         "Window { width: %1 + 20; height: %2; visible: true; color: \"white\"\n"
                                         "  Item { objectName: \"sheet\"; width: parent.width\n"
                                         "    TextBox { objectName: \"box\"; x: 10; width: %1; readOnly: true;"
                                         " color: \"black\"; linkColor: \"blue\"; font.pixelSize: 16; lineSpacing: 3 } } }")
                              .arg(width)
                              .arg(shownHeight)
                              .toUtf8(),
                          QUrl(QStringLiteral("answer.qml")));
        // A root that is not a window gives null here, which the next line reports. The window is
        // declared after the engine and therefore goes before it.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *box = window->findChild<TextBox *>(QStringLiteral("box"));
        auto *sheet = window->findChild<QQuickItem *>(QStringLiteral("sheet"));
        QVERIFY(box && sheet);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MarkdownPieces pieces;
        box->setShownFrom(0);
        box->setShownTo(shownHeight);
        box->setPieces(&pieces);
        // Flushes as the service sends them, each drawn before the next comes.
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        for (qsizetype at = 0; at < source.size(); at += 700) {
            const qsizetype shown = std::min(source.size(), at + 700);
            pieces.show(source.first(shown), shown);
            box->setDirection(directionOf(pieces) == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
            // The count is read after the new text is set and just before waiting, so it takes a
            // frame swapped later to end the wait. Without the wait several flushes could share
            // one frame.
            const qsizetype seen = frames.size();
            QTRY_VERIFY(frames.size() > seen);
        }
        QVERIFY(box->pieceCount() >= 4);
        const OneLayout::Paragraph whole = wholeOf(pieces);
        QCOMPARE(box->text(), whole.text);
        // The scroll positions below come from the box's height, so the background measuring has
        // to be finished first.
        QTRY_VERIFY(!box->measuring());
        QFont font = box->font();
        // The top, the middle and the end of the answer, as a view scrolled there shows it.
        for (const qreal share : {0.0, 0.5, 1.0}) {
            // A box 3,000 high in the 600 shown scrolls to 0, 1,200 and 2,400. Whole pixels keep
            // the lines on the same pixel grid as the reference, and a box shorter than the window
            // stays at 0.
            const qreal scroll = std::floor(share * std::max<qreal>(0, box->height() - shownHeight));
            sheet->setY(-scroll);
            // The shown range is in the box's own coordinates and must match the sheet's move: at
            // a scroll of 1,200 the sheet sits at -1,200 and the box shows 1,200 to 1,800. A new
            // range may start measuring again, hence the second wait.
            box->setShownFrom(scroll);
            box->setShownTo(scroll + shownHeight);
            QTRY_VERIFY(!box->measuring());
            const QImage shot = window->grabWindow();
            // The text starts at x 10, as the box does in the QML above, and is moved up by the
            // scroll. The rectangle limits the comparison to the box's column within the window.
            const QStringList wrong = OneLayout::shownDifferences(shot, {whole}, font, width, 3, QPointF(10, -scroll),
                                                                  QRect(10, 0, width, shownHeight));
            if (!wrong.isEmpty() && !qEnvironmentVariableIsEmpty("TAMSOR_SHOTS"))
                shot.save(QStringLiteral("%1/longanswer-%2.png").arg(qEnvironmentVariable("TAMSOR_SHOTS")).arg(QTest::currentDataTag()));
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("scrolled to %1 of %2: %3 lines shown otherwise; %4")
                                                     .arg(scroll)
                                                     .arg(box->height())
                                                     .arg(wrong.size())
                                                     .arg(wrong.mid(0, 3).join(QStringLiteral("; ")))));
        }
    }
};

// The second test opens a window, so this needs the main function that creates a GUI application.
QTEST_MAIN(TestLongAnswer)
#include "tst_longanswer.moc"

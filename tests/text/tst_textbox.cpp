// The text item every field of the user's text is made of, and its layout: editing keys,
// undo, the text kept exactly, an input method's composing text, the direction of a mixed
// paragraph, what a long text keeps laid out, mouse selection and scrolling; Qt's own editors
// drawing only their view once long, and the caret resting.
#include "CaretRest.h"
#include "OneLayout.h"
#include "TextBox.h"
#include "TextFlow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

namespace {

struct Keys
{
    QList<QKeySequence> sequence;
};

// A window with one TextBox (`box`), focused, its keys and clicks delivered as the window's.
class Boxed
{
public:
    explicit Boxed(const QString &properties = QString(), int width = 400, int height = 120)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Tamsor.Text\n"
                                         "Window { width: %2 + 20; height: %3 + 20; visible: true\n"
                                         "  TextBox { objectName: \"box\"; x: 10; y: 10; width: %2; height: %3;"
                                         " scrolls: true; font.pixelSize: 16; %1 } }")
                              .arg(properties)
                              .arg(width)
                              .arg(height)
                              .toUtf8(),
                          QUrl(QStringLiteral("box.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        box = window->findChild<TextBox *>(QStringLiteral("box"));
        window->requestActivate();
        box->forceActiveFocus();
    }
    bool ready() const { return window && box && QTest::qWaitForWindowExposed(window.get()); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    TextBox *box = nullptr;
};

QString longLine(qsizetype length)
{
    QString text;
    int n = 0;
    while (text.size() < length)
        text += QStringLiteral("Sentence %1 tells of the harbour at dawn, where the boats come in. ").arg(++n);
    text.truncate(length);
    return text;
}

// Types text as the keyboard does, a key with its text for each character.
void type(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QPoint pointOf(TextBox *box, int position)
{
    const QRectF at = box->positionToRectangle(position);
    return box->mapToScene(at.center()).toPoint();
}

} // namespace

class TestTextBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QGuiApplication::clipboard()->clear();
    }

    // The keys of a desktop editor, each row from a text and a cursor (and an anchor).
    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const QString arabic = QString::fromUtf8("مرحبا");
        QTest::newRow("typing into an empty field") << "" << 0 << 0 << "" << "abc" << "abc" << 3 << 3;
        QTest::newRow("backspace takes a letter") << "abc" << 3 << 3 << "Backspace" << "" << "ab" << 2 << 2;
        QTest::newRow("backspace takes an accent alone") << QString::fromUtf8("e\u0301") << 2 << 2 << "Backspace" << ""
                                                          << "e" << 1 << 1;
        QTest::newRow("backspace takes a line break of two") << "a\r\nb" << 3 << 3 << "Backspace" << "" << "ab" << 1 << 1;
        QTest::newRow("backspace takes an emoji whole") << QString::fromUtf8("a😀") << 3 << 3 << "Backspace" << "" << "a"
                                                        << 1 << 1;
        QTest::newRow("delete takes a whole character") << QString::fromUtf8("e\u0301x") << 0 << 0 << "Del" << "" << "x"
                                                        << 0 << 0;
        QTest::newRow("ctrl+backspace takes a word") << "hello world" << 11 << 11 << "Ctrl+Backspace" << ""
                                                     << "hello " << 6 << 6;
        QTest::newRow("ctrl+delete takes a word") << "hello world" << 0 << 0 << "Ctrl+Del" << "" << "world" << 0 << 0;
        QTest::newRow("shift+home selects to the line's start") << "hello world" << 11 << 11 << "Shift+Home" << ""
                                                                << "hello world" << 0 << 11;
        QTest::newRow("select all and type over it") << "hello" << 2 << 2 << "Ctrl+A" << "x" << "x" << 1 << 1;
        QTest::newRow("typing replaces the selection") << "hello" << 1 << 4 << "" << "E" << "hEo" << 2 << 2;
        QTest::newRow("right reads back in a right-to-left paragraph") << arabic << 5 << 5 << "Right" << "" << arabic << 4
                                                                       << 4;
        QTest::newRow("left reads on in a right-to-left paragraph") << arabic << 1 << 1 << "Left" << "" << arabic << 2
                                                                    << 2;
        QTest::newRow("left ends a selection at its start") << "hello" << 1 << 4 << "Left" << "" << "hello" << 1 << 1;
        QTest::newRow("shift+right grows a selection") << "hello" << 1 << 1 << "Shift+Right,Shift+Right" << ""
                                                       << "hello" << 1 << 3;
        QTest::newRow("ctrl+right to the next word") << "one two three" << 0 << 0 << "Ctrl+Right" << "" << "one two three"
                                                     << 4 << 4;
        QTest::newRow("ctrl+left to the word's start") << "one two three" << 6 << 6 << "Ctrl+Left" << ""
                                                       << "one two three" << 4 << 4;
        QTest::newRow("shift+return makes a line") << "ab" << 1 << 1 << "Shift+Return" << "" << "a\nb" << 2 << 2;
        QTest::newRow("return makes a line") << "ab" << 2 << 2 << "Return" << "" << "ab\n" << 3 << 3;
        QTest::newRow("down to the next line") << "one\ntwo" << 1 << 1 << "Down" << "" << "one\ntwo" << 5 << 5;
        QTest::newRow("up on the first line to its start") << "one\ntwo" << 2 << 2 << "Up" << "" << "one\ntwo" << 0 << 0;
        QTest::newRow("up keeps the column") << "one\ntwo" << 6 << 6 << "Up" << "" << "one\ntwo" << 2 << 2;
        QTest::newRow("ctrl+end to the end") << "one\ntwo" << 0 << 0 << "Ctrl+End" << "" << "one\ntwo" << 7 << 7;
        QTest::newRow("end of a line before its break") << "one\ntwo" << 0 << 0 << "End" << "" << "one\ntwo" << 3 << 3;
        QTest::newRow("tab is not typed") << "ab" << 2 << 2 << "Tab" << "" << "ab" << 2 << 2;
        // One character of a letter and 2,100 marks: the cursor and Delete take it whole.
        QString marks = QStringLiteral("a");
        for (int i = 0; i < 2100; ++i)
            marks += QChar(0x0300 + i % 0x30);
        const QString marked = QStringLiteral("x") + marks + QStringLiteral("y");
        QTest::newRow("right steps over a character of 2,100 marks") << marked << 1 << 1 << "Right" << "" << marked << 2102
                                                                      << 2102;
        QTest::newRow("left steps back over it") << marked << 2102 << 2102 << "Left" << "" << marked << 1 << 1;
        QTest::newRow("delete takes it whole") << marked << 1 << 1 << "Del" << "" << QStringLiteral("xy") << 1 << 1;
        QTest::newRow("shift+right selects it whole") << marked << 1 << 1 << "Shift+Right" << "" << marked << 1 << 2102;
        QTest::newRow("a cursor put inside it stops before it") << marked << 1000 << 1000 << "" << "" << marked << 1 << 1;
        QTest::newRow("a no-break space is one character") << QString::fromUtf8("1\u00A0km") << 1 << 1 << "Del" << ""
                                                           << QStringLiteral("1km") << 1 << 1;
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, from);
        QFETCH(int, to);
        Boxed f;
        QVERIFY(f.ready());
        f.box->setText(text);
        f.box->select(anchor, cursor);
        QTRY_VERIFY(f.box->hasActiveFocus());
        for (const QString &key : keys.split(QLatin1Char(','), Qt::SkipEmptyParts))
            QTest::keySequence(f.window.get(), QKeySequence(key));
        if (!typed.isEmpty())
            type(f.window.get(), typed);
        QCOMPARE(f.box->text(), expected);
        QCOMPARE(f.box->selectionStart(), from);
        QCOMPARE(f.box->selectionEnd(), to);
    }

    // Undo takes back a typed word at a time, a run of deletions at once, a paste whole; redo
    // puts them back; a new edit ends what redo had; text set from outside starts afresh.
    void undoAndRedo()
    {
        Boxed f;
        QVERIFY(f.ready());
        QTRY_VERIFY(f.box->hasActiveFocus());
        type(f.window.get(), QStringLiteral("hello world"));
        QVERIFY(f.box->canUndo());
        QTest::keySequence(f.window.get(), QKeySequence::Undo);
        QCOMPARE(f.box->text(), QStringLiteral("hello"));
        QTest::keySequence(f.window.get(), QKeySequence::Undo);
        QCOMPARE(f.box->text(), QString());
        QVERIFY(!f.box->canUndo());
        QTest::keySequence(f.window.get(), QKeySequence::Redo);
        QCOMPARE(f.box->text(), QStringLiteral("hello"));
        QCOMPARE(f.box->cursorPosition(), 5);
        QTest::keyClick(f.window.get(), Qt::Key_Backspace);
        QTest::keyClick(f.window.get(), Qt::Key_Backspace);
        QCOMPARE(f.box->text(), QStringLiteral("hel"));
        QVERIFY(!f.box->canRedo());
        QTest::keySequence(f.window.get(), QKeySequence::Undo);
        QCOMPARE(f.box->text(), QStringLiteral("hello"));

        const QString pasted = longLine(50000);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keySequence(f.window.get(), QKeySequence::Paste);
        QCOMPARE(f.box->text(), QStringLiteral("hello") + pasted);
        QTest::keySequence(f.window.get(), QKeySequence::SelectAll);
        QTest::keyClick(f.window.get(), Qt::Key_Delete);
        QCOMPARE(f.box->text(), QString());
        QTest::keySequence(f.window.get(), QKeySequence::Undo);
        QCOMPARE(f.box->text(), QStringLiteral("hello") + pasted);
        QTest::keySequence(f.window.get(), QKeySequence::Undo);
        QCOMPARE(f.box->text(), QStringLiteral("hello"));

        f.box->setText(QStringLiteral("from outside"));
        QVERIFY(!f.box->canUndo());
        QCOMPARE(f.box->cursorPosition(), 12);
    }

    // What goes in comes out as it was: set, copied and pasted, whatever line breaks, spaces
    // and characters it holds.
    void textStaysExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("windows line breaks") << QStringLiteral("one\r\ntwo\r\n\r\nthree") << 400;
        QTest::newRow("a lone carriage return") << QStringLiteral("one\rtwo") << 400;
        QTest::newRow("no-break and thin spaces, tabs") << QString::fromUtf8("a\u00A0b\u2009c\td") << 400;
        QTest::newRow("line and paragraph separators") << QString::fromUtf8("a\u2028b\u2029c") << 400;
        QTest::newRow("joined emoji and marks") << QString::fromUtf8("👩‍💻 e\u0301 ﷺ") << 400;
        QTest::newRow("direction marks") << QString::fromUtf8("\u200Fabc\u200E مرحبا") << 400;
        QTest::newRow("a long line without breaks") << QString(120000, QLatin1Char('x')) << 200;
        QTest::newRow("a long mixed line") << longLine(90000) + QString::fromUtf8(" عربي") << 400;
        QTest::newRow("ends with a line break") << QStringLiteral("last\n") << 400;
    }
    void textStaysExact()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        Boxed f(QString(), width);
        QVERIFY(f.ready());
        f.box->setText(text);
        QCOMPARE(f.box->text(), text);
        QCOMPARE(f.box->length(), text.size());
        f.box->selectAll();
        f.box->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        f.box->remove(0, f.box->length());
        QCOMPARE(f.box->text(), QString());
        f.box->paste();
        QCOMPARE(f.box->text(), text);
        // Typed around and taken out again: the rest is as it was.
        f.box->setCursorPosition(int(text.size() / 2));
        const int at = f.box->cursorPosition();
        type(f.window.get(), QStringLiteral("zz"));
        QTest::keyClick(f.window.get(), Qt::Key_Backspace);
        QTest::keyClick(f.window.get(), Qt::Key_Backspace);
        QCOMPARE(f.box->text(), text);
        QCOMPARE(f.box->cursorPosition(), at);
    }

    // An input method's composing text shows where it is typed (the cursor after it), is not
    // the text until committed, and is replaced by what it commits.
    void composingText()
    {
        Boxed f;
        QVERIFY(f.ready());
        f.box->setText(QStringLiteral("abcd"));
        f.box->setCursorPosition(2);
        QTRY_VERIFY(f.box->hasActiveFocus());
        const qreal before = f.box->cursorRectangle().x();
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QInputMethodEvent composing(QStringLiteral("nihao"), {{QInputMethodEvent::TextFormat, 0, 5, underline},
                                                              {QInputMethodEvent::Cursor, 5, 1, QVariant()}});
        QCoreApplication::sendEvent(f.box, &composing);
        QCOMPARE(f.box->preeditText(), QStringLiteral("nihao"));
        QCOMPARE(f.box->text(), QStringLiteral("abcd"));
        QVERIFY2(f.box->cursorRectangle().x() > before + 20,
                 qPrintable(QStringLiteral("%1 after %2").arg(f.box->cursorRectangle().x()).arg(before)));
        // The composing cursor inside the composed text.
        QInputMethodEvent inside(QStringLiteral("nihao"), {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
        QCoreApplication::sendEvent(f.box, &inside);
        QVERIFY(f.box->cursorRectangle().x() > before && f.box->cursorRectangle().x() < before + 40);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("你好"));
        QCoreApplication::sendEvent(f.box, &commit);
        QCOMPARE(f.box->preeditText(), QString());
        QCOMPARE(f.box->text(), QString::fromUtf8("ab你好cd"));
        QCOMPARE(f.box->cursorPosition(), 4);
        // A commit that replaces what is before the cursor (a correction).
        QInputMethodEvent correction;
        correction.setCommitString(QStringLiteral("X"), -2, 2);
        QCoreApplication::sendEvent(f.box, &correction);
        QCOMPARE(f.box->text(), QStringLiteral("abXcd"));
        // Composing in an empty field, then leaving it: the composed text goes, the text stays.
        f.box->setText(QString());
        QInputMethodEvent again(QStringLiteral("ka"), {});
        QCoreApplication::sendEvent(f.box, &again);
        QCOMPARE(f.box->preeditText(), QStringLiteral("ka"));
        f.box->setFocus(false);
        QTRY_VERIFY(!f.box->hasActiveFocus());
        QCOMPARE(f.box->preeditText(), QString());
        QCOMPARE(f.box->text(), QString());
    }

    // An input method is told of the text around the cursor, never the whole of a long text.
    void inputMethodSeesAroundTheCursor()
    {
        Boxed f;
        QVERIFY(f.ready());
        const QString text = longLine(300000);
        f.box->setText(text);
        f.box->setCursorPosition(150000);
        const QString around = f.box->inputMethodQuery(Qt::ImSurroundingText).toString();
        const int cursor = f.box->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY(around.size() <= 4096);
        QCOMPARE(around.left(cursor), text.mid(150000 - cursor, cursor));
        QCOMPARE(around.mid(cursor, 20), text.mid(150000, 20));
        QVERIFY(f.box->inputMethodQuery(Qt::ImEnabled).toBool());
        f.box->setReadOnly(true);
        QVERIFY(!f.box->inputMethodQuery(Qt::ImEnabled).toBool());
    }

    // One grapheme of a million units (a letter and its marks) is shown in short parts, each
    // shaped only when it shows; the caret still steps over all of it at once, and the text
    // given back is whole.
    void aMillionMarksAreShownInParts()
    {
        QString text = QStringLiteral("x a");
        for (int i = 0; i < 1000000; ++i)
            text += QChar(0x0301);
        text += QStringLiteral(" y");
        TextFlow flow;
        flow.setWidth(400);
        flow.setText(text);
        QVERIFY(flow.pieceCount() > 1000000 / 300);
        flow.layOut(0, 400);
        // The parts a view of 400 points shows (a line each), not the thousands after them.
        QVERIFY2(flow.laidOut() <= 3 * 400 / flow.lineHeight(), qPrintable(QString::number(flow.laidOut())));
        // Measured in the background: nothing inside the grapheme waits to be shaped.
        int turns = 0;
        while (flow.measureSome(1, 0, 400))
            ++turns;
        QVERIFY2(turns <= 4, qPrintable(QString::number(turns)));
        QCOMPARE(flow.nextCharacter(2), text.size() - 2);
        QCOMPARE(flow.previousCharacter(text.size() - 2), 2);
        QCOMPARE(flow.cursorStop(500000, false), 2);
        QCOMPARE(flow.text(), text);
        // The caret at its end shows (its part laid out where it shows).
        const QRectF end = flow.cursorRect(text.size());
        QVERIFY(end.height() > 0);
    }

    // A paragraph reads in the direction of its first strong letter in every piece, also where
    // a piece begins with a word of the other direction; a paragraph without letters reads as
    // told.
    void mixedParagraphKeepsItsDirection_data()
    {
        QTest::addColumn<bool>("arabicFirst");
        QTest::newRow("arabic with a long english run") << true;
        QTest::newRow("english with a long arabic run") << false;
    }
    void mixedParagraphKeepsItsDirection()
    {
        QFETCH(bool, arabicFirst);
        const QString arabic = QString::fromUtf8("هذه جملة عربية عن الميناء عند الفجر. ");
        const QString english = QStringLiteral("The boats come in with their nets full. ");
        const QString first = arabicFirst ? arabic : english, other = arabicFirst ? english : arabic;
        // The other direction's run is long enough that a piece has to begin inside it.
        QString text = first.repeated(3) + other.repeated(int(3 * TextFlow::pieceLength / other.size())) + first;
        TextFlow flow;
        QFont font;
        font.setPixelSize(16);
        flow.setFont(font);
        flow.setWidth(500);
        flow.setText(text);
        QVERIFY(flow.pieceCount() >= 2);
        flow.layOut(0, 1e9);
        for (qsizetype p = 0; p < text.size(); p += 97)
            QVERIFY2(flow.rightToLeftAt(p) == arabicFirst, qPrintable(QString::number(p)));
        // A piece begins inside the run, with a word of the other direction.
        const qsizetype runFrom = 3 * first.size(), runTo = text.size() - first.size();
        bool insideRun = false;
        for (int k = 1; k < flow.pieceCount(); ++k)
            insideRun = insideRun || (flow.pieceStart(k) > runFrom && flow.pieceStart(k) < runTo);
        QVERIFY(insideRun);
        // Where the run meets the paragraph's own direction again, the run stands on the side
        // the paragraph's direction gives it: right of what follows in a right-to-left
        // paragraph, left of it in a left-to-right one.
        int met = 0;
        for (const qsizetype meet : {runFrom, runTo}) {
            // Inside the words on either side, away from the blank and the full stop between.
            const QRectF before = flow.cursorRect(meet - 4);
            const QRectF after = flow.cursorRect(meet + 5);
            if (before.y() != after.y())
                continue;
            ++met;
            const bool runBefore = meet == runTo;
            const bool leftOfAfter = before.x() < after.x();
            // In an Arabic paragraph whatever comes first stands to the right.
            QVERIFY2(leftOfAfter != arabicFirst,
                     qPrintable(QStringLiteral("at %1 (%2): %3 then %4").arg(meet).arg(runBefore).arg(before.x()).arg(after.x())));
        }
        QVERIFY(met > 0);
        TextFlow empty;
        empty.setFont(font);
        empty.setWidth(500);
        empty.setText(QStringLiteral("123"));
        empty.setFallbackRightToLeft(true);
        QVERIFY(empty.rightToLeftAt(0));
        QVERIFY(empty.cursorRect(0).x() > 450);
    }

    // Only the pieces near what shows hold a layout, however long the line and wherever the
    // view is; a key lays out again only the piece it changed; clearing lets everything go.
    void onlyWhatShowsIsLaidOut()
    {
        Boxed f;
        QVERIFY(f.ready());
        const QString text = longLine(200000);
        f.box->setText(text);
        QVERIFY(f.box->pieceCount() > 100);
        QVERIFY2(f.box->laidOutPieces() <= 4, qPrintable(QString::number(f.box->laidOutPieces())));
        f.box->setCursorPosition(text.size());
        QTRY_VERIFY(f.box->contentY() > 0);
        QVERIFY2(f.box->laidOutPieces() <= 5, qPrintable(QString::number(f.box->laidOutPieces())));
        QVERIFY(f.box->cursorRectangle().bottom() <= f.box->height() + 0.5 && f.box->cursorRectangle().top() >= -0.5);
        f.box->setCursorPosition(100000);
        QTest::keyClick(f.window.get(), Qt::Key_Z);
        QCOMPARE(f.box->text().mid(100000, 1), QStringLiteral("z"));
        QVERIFY2(f.box->laidOutPieces() <= 5, qPrintable(QString::number(f.box->laidOutPieces())));
        f.box->selectAll();
        QTest::keyClick(f.window.get(), Qt::Key_Delete);
        QCOMPARE(f.box->pieceCount(), 1);
        QVERIFY(f.box->laidOutPieces() <= 1);
        QCOMPARE(f.box->contentY(), 0.0);

        TextFlow flow;
        flow.setWidth(400);
        flow.setText(text);
        flow.layOut(20000, 20200);
        const int held = flow.laidOut();
        QVERIFY2(held <= 4, qPrintable(QString::number(held)));
        const quint64 made = flow.layoutsMade();
        const qsizetype at = flow.positionAt(QPointF(100, 20100));
        flow.replace(at, at, QStringLiteral("x"));
        flow.layOut(20000, 20200);
        QVERIFY2(flow.layoutsMade() - made <= 2, qPrintable(QString::number(flow.layoutsMade() - made)));
        QCOMPARE(flow.text().size(), text.size() + 1);
    }

    // A field holding long paragraphs shows every line where one layout of each paragraph draws
    // it, once what it measures in the background is measured: at the top, in the middle and at
    // the end, and after typing, a deletion and a paste, in both directions, at three widths.
    void longParagraphsShowWhole_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("width");
        const QString english = QStringLiteral("The boats come in at dawn with their nets full, and the gulls follow. ");
        const QString arabic = QString::fromUtf8("هذه جملة عربية عن الميناء عند الفجر حيث تعود القوارب (Visual Studio Code) محملة. ");
        for (const int width : {300, 457, 640}) {
            QTest::addRow("english, %d px", width) << english << arabic << width;
            QTest::addRow("arabic, %d px", width) << arabic << english << width;
        }
    }
    void longParagraphsShowWhole()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, pasted);
        QFETCH(int, width);
        constexpr int height = 400;
        constexpr qreal padding = 8;
        Boxed f(QStringLiteral("padding: 8; lineSpacing: 3; color: \"black\""), width, height);
        QVERIFY(f.ready());
        f.window->setColor(Qt::white);
        f.box->setText(sentence.repeated(150) + QStringLiteral("\nA short one.\n") + sentence.repeated(60));
        QVERIFY(f.box->pieceCount() >= 10);
        const auto directionOf = [](const QString &p) { return p.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight; };
        const QRect inside(10 + int(padding), 10 + int(padding), width - 2 * int(padding), height - 2 * int(padding));
        const auto check = [&](const QString &when) {
            QTRY_VERIFY(!f.box->measuring());
            const QImage shot = f.window->grabWindow();
            const QStringList wrong = OneLayout::shownDifferences(
                shot, OneLayout::paragraphsOf(f.box->text(), directionOf), f.box->font(), width - 2 * padding, 3,
                QPointF(10 + padding, 10 + padding - f.box->contentY()), inside);
            if (!wrong.isEmpty() && !qEnvironmentVariableIsEmpty("TAMSOR_SHOTS"))
                shot.save(QStringLiteral("%1/longfield-%2.png").arg(qEnvironmentVariable("TAMSOR_SHOTS")).arg(QTest::currentDataTag()));
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1, scrolled to %2 of %3: %4 lines shown otherwise; %5")
                                                     .arg(when)
                                                     .arg(f.box->contentY())
                                                     .arg(f.box->contentHeight())
                                                     .arg(wrong.size())
                                                     .arg(wrong.mid(0, 3).join(QStringLiteral("; ")))));
        };
        const auto scrollTo = [&](qreal share) {
            QTRY_VERIFY(!f.box->measuring());
            f.box->setContentY(std::floor(share * (f.box->contentHeight() - height)));
        };
        for (const qreal share : {0.0, 0.5, 1.0}) {
            scrollTo(share);
            check(QStringLiteral("set"));
            if (QTest::currentTestFailed())
                return;
        }
        // Typed in the middle of the first paragraph: the view follows the caret.
        f.box->setCursorPosition(int(sentence.size() * 70 + 5));
        type(f.window.get(), QStringLiteral("more words typed here "));
        check(QStringLiteral("typed"));
        if (QTest::currentTestFailed())
            return;
        // A deletion across several pieces, then a paste in the other direction.
        f.box->remove(int(sentence.size() * 20), int(sentence.size() * 45));
        f.box->ensureCursorVisible();
        check(QStringLiteral("deleted"));
        if (QTest::currentTestFailed())
            return;
        f.box->insert(int(sentence.size() * 30 + 3), pasted.repeated(40));
        scrollTo(0.3);
        check(QStringLiteral("pasted"));
    }

    // An item as tall as its text (an answer's paragraph) lays out only what its view shows.
    void tallItemLaysOutWhatShows()
    {
        Boxed f(QStringLiteral("readOnly: true"), 400, 100);
        QVERIFY(f.ready());
        f.box->setScrolls(false);
        f.box->setShownFrom(0);
        f.box->setShownTo(300);
        f.box->setText(longLine(100000));
        QVERIFY(f.box->implicitHeight() > 10000);
        QVERIFY2(f.box->laidOutPieces() <= 3, qPrintable(QString::number(f.box->laidOutPieces())));
        f.box->setShownFrom(20000);
        f.box->setShownTo(20300);
        QVERIFY2(f.box->laidOutPieces() <= 3, qPrintable(QString::number(f.box->laidOutPieces())));
    }

    // The mouse selects: a drag from one character to another, a double click a word, a
    // triple click the paragraph, Shift+click up to the click.
    void mouseSelects()
    {
        Boxed f;
        QVERIFY(f.ready());
        f.box->setText(QStringLiteral("alpha beta gamma\ndelta"));
        QTest::mousePress(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 2));
        QTest::mouseMove(f.window.get(), pointOf(f.box, 5));
        QTest::mouseMove(f.window.get(), pointOf(f.box, 9));
        QTest::mouseRelease(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 9));
        QCOMPARE(f.box->selectionStart(), 2);
        QCOMPARE(f.box->selectionEnd(), 9);
        QCOMPARE(f.box->selectedText(), QStringLiteral("pha bet"));
        QTest::mouseDClick(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 8));
        QCOMPARE(f.box->selectedText(), QStringLiteral("beta"));
        QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 1));
        QTest::mouseClick(f.window.get(), Qt::LeftButton, Qt::ShiftModifier, pointOf(f.box, 12));
        QCOMPARE(f.box->selectedText(), QStringLiteral("lpha beta g"));
        QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 13));
        QTest::mouseDClick(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 13));
        QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, pointOf(f.box, 13));
        QCOMPARE(f.box->selectedText(), QStringLiteral("alpha beta gamma"));
    }

    // A text taller than the field scrolls: the cursor stays in view as it moves, the wheel
    // scrolls without moving it, and at the ends the wheel goes on to the view around.
    void scrollsWithTheCursor()
    {
        Boxed f;
        QVERIFY(f.ready());
        QString text;
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        f.box->setText(text);
        f.box->setCursorPosition(0);
        QCOMPARE(f.box->contentY(), 0.0);
        QTest::keySequence(f.window.get(), QKeySequence::MoveToEndOfDocument);
        QVERIFY(f.box->contentY() > 0);
        const auto inView = [&] {
            const QRectF c = f.box->cursorRectangle();
            return c.top() >= -0.5 && c.bottom() <= f.box->height() + 0.5;
        };
        QVERIFY(inView());
        QTest::keySequence(f.window.get(), QKeySequence::MoveToPreviousPage);
        QVERIFY(inView());
        QVERIFY(f.box->cursorPosition() < text.size() - 20);
        const qreal y = f.box->contentY();
        const int cursor = f.box->cursorPosition();
        QWheelEvent wheel(QPointF(50, 50), f.box->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.box, &wheel);
        QVERIFY(wheel.isAccepted());
        QVERIFY(f.box->contentY() < y);
        QCOMPARE(f.box->cursorPosition(), cursor);
        f.box->setContentY(0);
        QWheelEvent past(QPointF(50, 50), f.box->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.box, &past);
        QVERIFY(!past.isAccepted());
    }

    // A selection is drawn as one band: every line it spans is filled from where it starts on
    // the line to the line's far edge and down to the next line, across the places where the
    // paragraph is cut into pieces, and the selected text is drawn in its own colour.
    void selectionIsOneBand_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void selectionIsOneBand()
    {
        QFETCH(bool, arabic);
        const QString sentence = arabic ? QString::fromUtf8("هذه جملة عربية عن الميناء عند الفجر. ")
                                        : QStringLiteral("The boats come in at dawn with nets full. ");
        const QString text = sentence.repeated(int(4 * TextFlow::pieceLength / sentence.size()));
        TextFlow flow;
        QFont font;
        font.setPixelSize(16);
        flow.setFont(font);
        flow.setLineSpacing(4);
        flow.setWidth(300);
        flow.setText(text);
        flow.layOut(0, 1e9);
        QVERIFY(flow.pieceCount() >= 3);
        // From inside the first piece to inside the third.
        // Ending inside a line (one that ends at a line's end draws no band past it).
        const qsizetype from = flow.pieceStart(1) - 200;
        qsizetype to = flow.pieceStart(2) + 200;
        while (flow.lineBounds(to).first >= to - 2)
            to += 3;
        const QRectF first = flow.cursorRect(from), last = flow.cursorRect(to);
        QImage image(300, int(flow.height()) + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QColor band(0, 0, 255), ink(0, 0, 0), selectedInk(255, 255, 0);
        flow.draw(&painter, QPointF(0, 0), QRectF(0, 0, 300, image.height()), from, to, {ink, band, selectedInk});
        painter.end();
        // At the far edge of every line the band runs unbroken from the first line's top to the
        // last line's top (a selected letter may stand there): through the spacing between lines
        // and over every cut.
        const int edge = arabic ? 1 : 298;
        const auto selectedInkAt = [&](const QColor &c) { return c.red() > 120 && c.green() > 120 && c.blue() < 160; };
        for (int y = int(std::ceil(first.top())) + 1; y < int(last.top()) - 1; ++y) {
            const QColor c = image.pixelColor(edge, y);
            QVERIFY2(c == band || selectedInkAt(c), qPrintable(QStringLiteral("no band at y %1 (from %2 to %3)")
                                                                   .arg(y)
                                                                   .arg(first.top())
                                                                   .arg(last.top())));
        }
        // Before the selection and after it, nothing is filled.
        QCOMPARE(image.pixelColor(edge, int(first.top()) - 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(edge, int(last.bottom()) + 2), QColor(Qt::white));
        // The selected text is drawn in its own colour, none of it in the text's.
        bool selectedDrawn = false;
        for (int y = int(first.bottom()) + 2; y < int(last.top()) - 2; ++y)
            for (int x = 0; x < 300; ++x) {
                const QColor c = image.pixelColor(x, y);
                QVERIFY(c != ink);
                selectedDrawn = selectedDrawn || (c.red() > 200 && c.green() > 200 && c.blue() < 60);
            }
        QVERIFY(selectedDrawn);
    }

    // A field that scrolls shows its text inside its padding where more of it lies beyond: no
    // sliver of the line above in the top padding, nor of the line below in the bottom one.
    void scrolledTextStaysInsideThePadding()
    {
        Boxed f(QStringLiteral("padding: 14; color: \"black\""), 300, 120);
        QVERIFY(f.ready());
        f.window->setColor(Qt::white);
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("Line %1 with words on it\n").arg(i);
        f.box->setText(text);
        // Half a line past a line's top: that line is cut at the padding.
        f.box->setContentY(5 * f.box->lineHeight() + f.box->lineHeight() / 2);
        QVERIFY(f.box->contentY() > 0);
        const auto inked = [](const QImage &image, const QRect &area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 160)
                        return true;
            return false;
        };
        QImage shot;
        QTRY_VERIFY((shot = f.window->grabWindow(), inked(shot, QRect(10, 10 + 14, 300, 120 - 28))));
        QVERIFY2(!inked(shot, QRect(10, 10, 300, 13)), "text in the top padding");
        QVERIFY2(!inked(shot, QRect(10, 10 + 120 - 13, 300, 13)), "text in the bottom padding");
        // At the top of its text the first line shows whole under the padding.
        f.box->setContentY(0);
        QTRY_VERIFY((shot = f.window->grabWindow(), inked(shot, QRect(10, 10 + 14, 300, 10))));
    }

    // A field that grows to some lines is as tall as its first lines are laid out: three Arabic
    // lines (a font of other heights than the field's) show whole, none cut at the field's edge
    // and no fourth in part.
    void growsToItsFirstLines_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::newRow("english") << QStringLiteral("The boats come in at dawn with their nets full. ");
        QTest::newRow("arabic") << QString::fromUtf8("أسئلة الإمام عن الميناء عند الفجر وأين تذهب القوارب؟ ");
    }
    void growsToItsFirstLines()
    {
        QFETCH(QString, sentence);
        Boxed f(QStringLiteral("topPadding: 6; bottomPadding: 6; maximumLines: 3"), 300, 200);
        QVERIFY(f.ready());
        f.box->setText(sentence.repeated(8));
        f.box->setCursorPosition(0);
        QVERIFY(f.box->lineCount() > 3);
        // The first three lines' bottom, and the fourth's top.
        qreal bottom = 0;
        int lines = 0;
        qreal lastTop = -1;
        for (int p = 0; p < f.box->length() && lines <= 3; ++p) {
            const QRectF at = f.box->positionToRectangle(p);
            if (at.top() > lastTop + 0.5) {
                ++lines;
                lastTop = at.top();
                if (lines <= 3)
                    bottom = at.bottom();
            }
        }
        QCOMPARE(lines, 4);
        // Told once worked out (after the change that asked for it).
        QTRY_VERIFY2(std::abs(f.box->maximumLinesHeight() - (bottom + 6)) < 0.5,
                     qPrintable(QStringLiteral("%1 against %2").arg(f.box->maximumLinesHeight()).arg(bottom + 6)));
    }

    // The caret's blink follows the desktop's flash time as it is when it starts blinking, also
    // in a field made while the caret rested (the flash time then 0).
    void blinkFollowsTheFlashTime()
    {
        auto *hints = QGuiApplication::styleHints();
        const int was = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
        Boxed f;
        QVERIFY(f.ready());
        auto *blink = f.box->findChild<QTimer *>(QStringLiteral("caretBlink"));
        QVERIFY(blink);
        hints->setCursorFlashTime(1000);
        QTRY_VERIFY(f.box->hasActiveFocus());
        type(f.window.get(), QStringLiteral("a"));
        QVERIFY(blink->isActive());
        QCOMPARE(blink->interval(), 500);
        hints->setCursorFlashTime(600);
        type(f.window.get(), QStringLiteral("b"));
        QCOMPARE(blink->interval(), 300);
        // At rest (no flash time) it stops, the caret shown.
        hints->setCursorFlashTime(0);
        QVERIFY(!blink->isActive());
        hints->setCursorFlashTime(was);
    }

    // A text editor that follows its view draws only the paragraphs near it once its text is
    // long, however the text came: Qt decides so only when `text` is set, so a long paste or
    // typing used to leave every line of it drawn. Text added as an editor's paste adds it
    // (insert at the cursor); the decision follows the text down again.
    void longTextFollowsTheView_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("follows");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("culled");
        const QString edit = QStringLiteral("TextEdit");
        const QString area = QStringLiteral("TextArea");
        QTest::newRow("long paste") << edit << true << 20000 << true;
        QTest::newRow("long paste into a text area") << area << true << 20000 << true;
        QTest::newRow("short paste") << edit << true << 9000 << false;
        QTest::newRow("not asked") << edit << false << 20000 << false;
    }
    void longTextFollowsTheView()
    {
        QFETCH(QString, editor);
        QFETCH(bool, follows);
        QFETCH(int, length);
        QFETCH(bool, culled);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Tamsor.Text\n"
                                         "%1 { width: 300; height: 100; LongText.followsView: %2 }")
                              .arg(editor, follows ? QStringLiteral("true") : QStringLiteral("false"))
                              .toUtf8(),
                          QUrl(QStringLiteral("editor.qml")));
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(field, qPrintable(component.errorString()));
        const auto drawsOnlyTheView = [&] { return field->flags().testFlag(QQuickItem::ItemObservesViewport); };
        QVERIFY(!drawsOnlyTheView());
        QString text;
        while (text.size() < length)
            text += QStringLiteral("A line of the pasted document.\n");
        text.truncate(length);
        QVERIFY(QMetaObject::invokeMethod(field.get(), "insert", Q_ARG(int, 0), Q_ARG(QString, text)));
        QCOMPARE(field->property("length").toInt(), length);
        QCOMPARE(drawsOnlyTheView(), culled);
        QVERIFY(QMetaObject::invokeMethod(field.get(), "remove", Q_ARG(int, 0), Q_ARG(int, length - 100)));
        QVERIFY(!drawsOnlyTheView());
    }


    // The text cursor rests (no blinking) once nothing has been done for a while, and blinks
    // again at the next key, with the desktop's flash time.
    void textCursorRestsAfterInput()
    {
        auto *rest = CaretRest::shared();
        QVERIFY(rest);
        auto *hints = QGuiApplication::styleHints();
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &shift);
        QVERIFY(!rest->resting());
        // A platform that reports no blinking is left as it is; this one is made to blink.
        if (hints->cursorFlashTime() <= 0)
            hints->setCursorFlashTime(1000);
        const int flash = hints->cursorFlashTime();
        rest->setAfter(std::chrono::milliseconds(50));
        QTRY_VERIFY_WITH_TIMEOUT(rest->resting(), 20000);
        QCOMPARE(hints->cursorFlashTime(), 0);
        QSignalSpy woken(rest, &CaretRest::restingChanged);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(this, &key);
        QCOMPARE(woken.count(), 1);
        QVERIFY(!rest->resting());
        QCOMPARE(hints->cursorFlashTime(), flash);
        // Resting again after the next quiet spell.
        QTRY_VERIFY_WITH_TIMEOUT(rest->resting(), 20000);
        rest->setAfter(std::chrono::seconds(10));
    }
};

QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"

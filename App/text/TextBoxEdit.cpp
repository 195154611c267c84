// TextBox: editing, keys, the mouse, the input method, undo and the clipboard.
#include "TextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QStyleHints>
#include <QTextCharFormat>

namespace {

// Undo keeps at most this many steps and this much text (the oldest go first).
constexpr std::size_t mostSteps = 500;
// Counted in UTF-16 code units over the removed and inserted text of the steps together, so
// 8,388,608 units take about 16 MB.
constexpr qsizetype mostKept = 8 * 1024 * 1024;
// How much text around the cursor an input method is told of.
constexpr qsizetype surrounding = 1024;
// Text taken out at once past which the freed memory is handed back to the system.
constexpr qsizetype bigRelease = 64 * 1024;

// Decides whether a key press puts its text into the box. keyEdits asks it last, after the editing
// keys, and handlesShortcut asks it to claim the same keys ahead of shortcuts.
bool typeable(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const auto mods = event->modifiers();
    // With Ctrl, Meta or Alt held the key is a command, even when the event carries text. Shift is
    // not in the list, since it takes part in ordinary typing.
    if (mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    const QChar c = text.at(0);
    // isPrint() is false for format and private use characters, so without this a zero width
    // joiner typed from the keyboard would be dropped.
    if (c.category() == QChar::Other_Format || c.category() == QChar::Other_PrivateUse)
        return true;
    // A character beyond U+FFFF comes as two units, and isPrint() refuses a lone surrogate. The
    // pair is let through here; a high surrogate without its partner falls to the last test and is
    // refused.
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return true;
    return c.isPrint();
}

// One rule shared by all boxes, kept in a function static and handed out by reference so that
// setTabRule can write it. It is null until set, and then Tab is not typed anywhere.
TextBox::TabRule &tabRule()
{
    static TextBox::TabRule rule = nullptr;
    return rule;
}

// Tab types a tab only in an editor that says it takes them; elsewhere it moves the focus on.
bool typesTab(const QQuickItem *box, const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Tab || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return tabRule() && tabRule()(box);
}

bool blank(QChar c)
{
    // isSpace() also covers tabs, line breaks and the no-break space, so those end a run of typing
    // in the undo history just as a space does.
    return c.isSpace();
}

} // namespace

void TextBox::setTabRule(TabRule rule)
{
    tabRule() = rule;
}

// --- editing ---

void TextBox::apply(qsizetype from, qsizetype to, const QString &with)
{
    // Asked before the replacement, because afterwards the flow may no longer hold the composed
    // text, and the listeners must still hear that it went.
    const bool composing = !m_flow.preedit().isEmpty();
    m_flow.replace(from, to, with);
    // A long text taken out freed many small blocks (its pieces, their layouts): the pages they
    // sat in go back to the system once the work around it is done.
    if (to - from - with.size() >= bigRelease && !m_trim.isActive())
        m_trim.start();
    if (composing) {
        m_preeditCursor = -1;
        Q_EMIT preeditTextChanged();
    }
    // The column remembered for Up and Down belongs to the old text, so the next vertical move
    // measures it afresh.
    m_goalX = -1;
    m_keepCursorInView = true;
    changed(true);
    Q_EMIT textChanged();
}

// Replaces a range and records it for undo, either as a new step or by growing the last one. The
// range is clamped, and an empty range with nothing to insert leaves the text, the history and the
// redo steps alone. The cursor ends up after the inserted text with nothing selected.
void TextBox::edit(qsizetype from, qsizetype to, const QString &with, Step::Kind kind)
{
    const qsizetype size = m_flow.text().size();
    from = std::clamp<qsizetype>(from, 0, size);
    to = std::clamp<qsizetype>(to, from, size);
    if (from == to && with.isEmpty())
        return;
    // Copied out before apply changes the text, since undo needs it to put the old text back.
    const QString removed = m_flow.text().mid(from, to - from);
    bool merged = false;
    // m_mergeable is false after a cursor move, an undo or redo, a loss of focus or an edit of
    // kind Other, so only an unbroken run of like edits grows one step.
    if (m_mergeable && !m_undo.empty()) {
        Step &last = m_undo.back();
        // Typing joins when it goes on exactly where the last step ended: "ab" put in at 5 ends at
        // 7, so "c" at 7 joins. A single blank after a non-blank starts a new step, so "hello
        // world" typed by letters becomes "hello" and " world", and one undo takes back a word.
        if (kind == Step::Typing && last.kind == Step::Typing && removed.isEmpty()
            && last.at + last.inserted.size() == from
            && !(with.size() == 1 && blank(with[0]) && !last.inserted.isEmpty() && !blank(last.inserted.back()))) {
            last.inserted += with;
            // A merged step keeps its first cursorBefore and anchorBefore, so undoing it returns
            // to where the whole run began.
            merged = true;
        } else if (kind == Step::DeletingBack && last.kind == Step::DeletingBack && with.isEmpty() && last.inserted.isEmpty()
                   && to == last.at) {
            // Backspacing walks to the left, so the text goes in front and the start moves along.
            // Deleting "c" at 2 from "abc" and then "b" at 1 gives one step at 1 that removed
            // "bc".
            last.removed.prepend(removed);
            last.at = from;
            merged = true;
        } else if (kind == Step::DeletingForward && last.kind == Step::DeletingForward && with.isEmpty()
                   && last.inserted.isEmpty() && from == last.at) {
            // Deleting forward leaves the cursor in place and pulls later text to it, so the start
            // stays and each new piece goes at the end.
            last.removed += removed;
            merged = true;
        }
    }
    if (!merged) {
        Step step;
        step.at = from;
        step.removed = removed;
        step.inserted = with;
        step.cursorBefore = m_cursor;
        step.anchorBefore = m_anchor;
        step.kind = kind;
        m_undo.push_back(std::move(step));
        // Old steps go once there are too many or they hold too much.
        qsizetype kept = 0;
        // The total is counted afresh when a step is added, because merging makes the last step
        // grow without any running count.
        for (const Step &s : m_undo)
            kept += s.removed.size() + s.inserted.size();
        std::size_t drop = 0;
        // The newest step stays even when it alone is over the size limit, so the latest edit can
        // be undone. With 501 small steps, drop becomes 1 and the oldest goes.
        while (drop + 1 < m_undo.size() && (m_undo.size() - drop > mostSteps || kept > mostKept)) {
            kept -= m_undo[drop].removed.size() + m_undo[drop].inserted.size();
            ++drop;
        }
        // The old steps are erased together in one go, so the remaining ones are shifted only
        // once.
        m_undo.erase(m_undo.begin(), m_undo.begin() + qsizetype(drop));
    }
    const bool hadRedo = !m_redo.empty();
    // Undone steps hold positions in the text as it was before this edit, so they could not be
    // replayed on the new text.
    m_redo.clear();
    const qsizetype oldCursor = m_cursor, oldAnchor = m_anchor;
    // Set before apply, which emits textChanged: a listener would otherwise see a cursor that may
    // lie past the end of a shortened text.
    m_cursor = m_anchor = from + with.size();
    apply(from, to, with);
    m_mergeable = kind != Step::Other;
    if (!merged || hadRedo)
        Q_EMIT undoChanged();
    if (m_cursor != oldCursor)
        Q_EMIT cursorPositionChanged();
    // The edit leaves nothing selected, so the selection has changed only if there was one before.
    if (oldCursor != oldAnchor)
        Q_EMIT selectionChanged();
    updateInputMethod();
}

// Puts text in place of the selection, or at the cursor when nothing is selected. The cursor can
// lie before the anchor after a backward selection, hence the min and max. Read-only boxes are
// refused here, while insert and remove do not ask about that.
void TextBox::replaceSelection(const QString &with, Step::Kind kind)
{
    if (m_readOnly || m_flow.given())
        return;
    edit(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), with, kind);
}

void TextBox::insert(int position, const QString &text)
{
    if (m_flow.given() || text.isEmpty())
        return;
    // The position is clamped and then moved to a place where the flow lets a cursor stand, so the
    // text does not go in at a spot the cursor could not reach.
    const qsizetype at = m_flow.cursorStop(std::clamp<qsizetype>(position, 0, m_flow.text().size()), false);
    // Worked out beforehand, because edit moves the cursor to the end of the new text. With three
    // characters put in at 5, a cursor at 5 or 8 goes to 8 or 11, and one at 4 stays.
    const qsizetype cursor = m_cursor >= at ? m_cursor + text.size() : m_cursor;
    const qsizetype anchor = m_anchor >= at ? m_anchor + text.size() : m_anchor;
    edit(at, at, text, Step::Other);
    setSelection(anchor, cursor);
}

// Takes the two ends in either order and clamps both. The user's cursor and selection are kept on
// the text they were on, as far as that text remains.
void TextBox::remove(int start, int end)
{
    if (m_flow.given())
        return;
    const qsizetype size = m_flow.text().size();
    const qsizetype from = std::clamp<qsizetype>(std::min(start, end), 0, size);
    const qsizetype to = std::clamp<qsizetype>(std::max(start, end), 0, size);
    if (from == to)
        return;
    // Where a position lands once the range is gone. With 3 to 6 removed, 8 becomes 5, 4 falls
    // back to 3 and 2 stays.
    const auto after = [&](qsizetype p) { return p >= to ? p - (to - from) : p > from ? from : p; };
    const qsizetype cursor = after(m_cursor), anchor = after(m_anchor);
    edit(from, to, QString(), Step::Other);
    setSelection(anchor, cursor);
}

void TextBox::clear()
{
    remove(0, length());
}

// Turns the last step around: its inserted text is replaced by what it removed. The step then goes
// to the redo list unchanged, since the same record serves both directions.
void TextBox::undo()
{
    if (m_undo.empty() || m_readOnly)
        return;
    // The composed text is thrown away, not committed: a commit would be an edit of its own,
    // adding a step and clearing the redo list.
    dropPreedit();
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    const qsizetype size = m_flow.text().size();
    // The upper limit is the length the text will have after the undo. With 10 characters of which
    // the step inserted 3 and removed none, it is 7.
    const qsizetype cursor = std::clamp<qsizetype>(step.cursorBefore, 0, size - step.inserted.size() + step.removed.size());
    const qsizetype anchor = std::clamp<qsizetype>(step.anchorBefore, 0, size - step.inserted.size() + step.removed.size());
    m_cursor = cursor;
    m_anchor = anchor;
    apply(step.at, step.at + step.inserted.size(), step.removed);
    m_redo.push_back(std::move(step));
    // Without this, typing right after an undo could grow an older step that is meant to be
    // finished.
    m_mergeable = false;
    Q_EMIT undoChanged();
    Q_EMIT cursorPositionChanged();
    Q_EMIT selectionChanged();
    updateInputMethod();
}

// Replays the step in its first direction. The cursor goes after the inserted text with nothing
// selected, just as edit left it; the history limits are not checked again, as the step only moves
// between the two lists.
void TextBox::redo()
{
    if (m_redo.empty() || m_readOnly)
        return;
    dropPreedit();
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_cursor = m_anchor = step.at + step.inserted.size();
    apply(step.at, step.at + step.removed.size(), step.inserted);
    m_undo.push_back(std::move(step));
    m_mergeable = false;
    Q_EMIT undoChanged();
    Q_EMIT cursorPositionChanged();
    Q_EMIT selectionChanged();
    updateInputMethod();
}

// --- the cursor and the selection ---

void TextBox::setSelection(qsizetype anchor, qsizetype cursor)
{
    const qsizetype size = m_flow.text().size();
    anchor = m_flow.cursorStop(std::clamp<qsizetype>(anchor, 0, size), false);
    cursor = m_flow.cursorStop(std::clamp<qsizetype>(cursor, 0, size), false);
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    // What shows selected changes only when either selection has something in it.
    const bool shownChanged = m_anchor != m_cursor || anchor != cursor;
    const bool cursorMoved = cursor != m_cursor;
    m_anchor = anchor;
    m_cursor = cursor;
    // Moving the cursor ends the run, so letters typed after going away and coming back form an
    // undo step of their own.
    m_mergeable = false;
    m_keepCursorInView = true;
    changed(shownChanged);
    if (cursorMoved)
        Q_EMIT cursorPositionChanged();
    // Sent for a plain cursor move as well, since the anchor and cursor that make up the selection
    // have moved even if it is empty.
    Q_EMIT selectionChanged();
    startBlinking();
    updateInputMethod();
}

void TextBox::moveCursor(qsizetype position, bool select)
{
    setSelection(select ? m_anchor : position, position);
}

void TextBox::select(int start, int end)
{
    setSelection(start, end);
}

void TextBox::selectAll()
{
    setSelection(0, m_flow.text().size());
    offerSelection();
}

void TextBox::deselect()
{
    setSelection(m_cursor, m_cursor);
}

// Finds the position one line up or down; only the sign of lines counts. It looks just past the
// edge of the current line, so a line of any height is crossed in one step. Above the first line
// it gives the start of the text, below the last one the end.
qsizetype TextBox::lineMove(qsizetype from, int lines)
{
    const QRectF at = m_flow.cursorRect(from);
    // The x of the first vertical move is kept for the following ones, so the cursor returns to
    // its column after passing through a shorter line.
    if (m_goalX < 0)
        m_goalX = at.x();
    const qreal y = lines < 0 ? at.top() - 1 : at.bottom() + m_lineSpacing + 1;
    if (y < 0)
        return 0;
    if (y >= m_flow.height())
        return m_flow.text().size();
    return m_flow.positionAt(QPointF(m_goalX, y));
}

qsizetype TextBox::pageMove(qsizetype from, int pages)
{
    // One line less than the view, so a line of the old page stays in sight, but at least one
    // line. A view 200 high with lines of 20 moves by 180; a box that does not scroll itself moves
    // by nine lines.
    const qreal page = std::max<qreal>(m_flow.lineHeight(), (m_scrolls ? height() : 10 * m_flow.lineHeight()) - m_flow.lineHeight());
    const QRectF at = m_flow.cursorRect(from);
    if (m_goalX < 0)
        m_goalX = at.x();
    // The view is scrolled by the same distance as the cursor, so the cursor keeps its height on
    // the screen where there is room to scroll.
    if (m_scrolls)
        setContentY(m_contentY + pages * page);
    const qreal y = at.center().y() + pages * page;
    if (y < 0)
        return 0;
    if (y >= m_flow.height())
        return m_flow.text().size();
    return m_flow.positionAt(QPointF(m_goalX, y));
}

// Handles the keys that select, copy or move, and returns true when it took the key. Select all
// and copy come before the read-only test so that they work in a box that cannot be edited; cursor
// moves do not.
bool TextBox::keyMoves(QKeyEvent *event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return true;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return true;
    }
    if (m_readOnly || m_flow.given())
        return false;
    const bool rtl = m_flow.rightToLeftAt(m_cursor);
    const qsizetype from = std::min(m_cursor, m_anchor), to = std::max(m_cursor, m_anchor);
    const bool selected = from != to;
    struct Move
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        int what;
    };
    enum { Right, Left, WordRight, WordLeft, LineStart, LineEnd, Start, End, Down, Up, PageDown, PageUp };
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Right},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Left},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, WordRight},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, WordLeft},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, LineStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, LineEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, End},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Down},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Up},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, PageDown},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PageUp},
    };
    for (const Move &m : moves) {
        const bool moving = event == m.move;
        const bool selecting = event == m.select;
        if (!moving && !selecting)
            continue;
        // Committing can insert text and move the cursor, so the target below starts from the
        // cursor as it stands afterwards.
        commitPreedit();
        const bool vertical = m.what == Down || m.what == Up || m.what == PageDown || m.what == PageUp;
        // A sideways move chooses a new column, so the next Up or Down must measure it again.
        if (!vertical)
            m_goalX = -1;
        qsizetype target = m_cursor;
        switch (m.what) {
        case Right:
        case Left: {
            // Right reads on in a left-to-right paragraph, back in a right-to-left one.
            const bool forward = (m.what == Right) != rtl;
            // A plain arrow with a selection goes to its edge instead of one character on. With 3
            // to 7 selected in left-to-right text, Right gives 7 and Left gives 3; in
            // right-to-left text it is the other way round.
            if (moving && selected)
                target = forward ? to : from;
            else
                target = forward ? m_flow.nextCharacter(m_cursor) : m_flow.previousCharacter(m_cursor);
            break;
        }
        case WordRight:
        case WordLeft: {
            const bool forward = (m.what == WordRight) != rtl;
            target = forward ? m_flow.nextWord(m_cursor) : m_flow.previousWord(m_cursor);
            break;
        }
        case LineStart:
            target = m_flow.lineBounds(m_cursor).first;
            break;
        case LineEnd:
            target = m_flow.lineBounds(m_cursor).second;
            break;
        case Start:
            target = 0;
            break;
        case End:
            target = m_flow.text().size();
            break;
        case Down:
        case Up: {
            const qreal goal = m_goalX;
            target = lineMove(m_cursor, m.what == Down ? 1 : -1);
            m_goalX = goal < 0 ? m_goalX : goal;
            break;
        }
        case PageDown:
        case PageUp:
            target = pageMove(m_cursor, m.what == PageDown ? 1 : -1);
            break;
        }
        // Put back after the cursor move, so that nothing run by it, such as a listener to its
        // signals, loses the column a series of vertical moves aims at.
        const qreal goal = m_goalX;
        moveCursor(target, selecting);
        if (vertical)
            m_goalX = goal;
        if (selecting)
            offerSelection();
        return true;
    }
    return false;
}

// Handles the keys that change the text. The named key sequences come first and plain typing last,
// and false lets the key go on to the items around. A new key here also needs a place in
// handlesShortcut if a shortcut could take it first.
bool TextBox::keyEdits(QKeyEvent *event)
{
    if (m_readOnly || m_flow.given())
        return false;
    if (event == QKeySequence::Cut) {
        cut();
        return true;
    }
    if (event == QKeySequence::Paste) {
        paste();
        return true;
    }
    if (event == QKeySequence::Undo) {
        undo();
        return true;
    }
    if (event == QKeySequence::Redo) {
        redo();
        return true;
    }
    const bool selected = m_cursor != m_anchor;
    if (event == QKeySequence::DeleteStartOfWord) {
        if (selected)
            replaceSelection(QString(), Step::Other);
        else
            edit(m_flow.previousWord(m_cursor), m_cursor, QString(), Step::DeletingBack);
        return true;
    }
    if (event == QKeySequence::DeleteEndOfWord) {
        if (selected)
            replaceSelection(QString(), Step::Other);
        else
            edit(m_cursor, m_flow.nextWord(m_cursor), QString(), Step::DeletingForward);
        return true;
    }
    // Shift and the keypad flag are ignored, so Shift with Backspace or Return, and Enter on the
    // keypad, act like the plain keys.
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        if (selected) {
            replaceSelection(QString(), Step::DeletingBack);
        } else if (m_cursor > 0) {
            // One letter back: an accent typed after a letter goes alone, as it came.
            qsizetype from = m_cursor - 1;
            const QString &text = m_flow.text();
            // A surrogate pair or a "\r\n" counts as one letter and goes whole; taking one unit
            // would leave half a character or a stray line break.
            if (text[from].isLowSurrogate() && from > 0 && text[from - 1].isHighSurrogate())
                --from;
            else if (text[from] == u'\n' && from > 0 && text[from - 1] == u'\r')
                --from;
            edit(from, m_cursor, QString(), Step::DeletingBack);
        }
        // The key counts as handled even at the start of the text, so Backspace there does not
        // reach the items around and set off something else.
        return true;
    }
    if (event == QKeySequence::Delete || (event->key() == Qt::Key_Delete && mods == Qt::NoModifier)) {
        if (selected)
            replaceSelection(QString(), Step::DeletingForward);
        else if (m_cursor < m_flow.text().size())
            edit(m_cursor, m_flow.nextCharacter(m_cursor), QString(), Step::DeletingForward);
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // A line break is of kind Other, so it is a step by itself and the text typed after it
        // begins a new one.
        replaceSelection(QStringLiteral("\n"), Step::Other);
        return true;
    }
    if (typesTab(this, event)) {
        replaceSelection(QStringLiteral("\t"), Step::Typing);
        return true;
    }
    if (typeable(event)) {
        replaceSelection(event->text(), Step::Typing);
        return true;
    }
    return false;
}

// Tells which keys the box wants for itself before shortcuts get them. It has to agree with
// keyMoves and keyEdits: a key they handle that is absent here can be taken by a shortcut of the
// window and not arrive.
bool TextBox::handlesShortcut(QKeyEvent *event) const
{
    if (event == QKeySequence::SelectAll || event == QKeySequence::Copy)
        return true;
    if (m_readOnly || m_flow.given())
        return false;
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar, QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine, QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument, QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine, QKeySequence::SelectNextLine, QKeySequence::SelectPreviousLine,
        QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage, QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,
    };
    for (const auto key : keys)
        if (event == key)
            return true;
    const int key = event->key();
    // These four are claimed with whatever modifiers are held, beyond the combinations that the
    // standard keys above name on this platform.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Home || key == Qt::Key_End)
        return true;
    return typeable(event) || typesTab(this, event);
}

bool TextBox::event(QEvent *event)
{
    // Qt sends this event before it runs a shortcut. Accepting it cancels the shortcut, and the
    // key then comes as an ordinary press to keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handlesShortcut(key)) {
            key->accept();
            return true;
        }
    }
    return QQuickItem::event(event);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (keyMoves(event) || keyEdits(event)) {
        event->accept();
        // Restarting the blink after each handled key keeps the cursor visible while the user
        // types or moves, even when the key changed nothing.
        startBlinking();
        return;
    }
    event->ignore();
}

void TextBox::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

// --- the clipboard ---

void TextBox::copy()
{
    // With nothing selected the clipboard keeps what it had, instead of being overwritten with
    // empty text.
    if (m_cursor == m_anchor)
        return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void TextBox::cut()
{
    if (m_readOnly || m_flow.given() || m_cursor == m_anchor)
        return;
    // Must come before the removal, since it reads the selected text from the box.
    copy();
    replaceSelection(QString(), Step::Other);
}

void TextBox::paste()
{
    if (m_readOnly || m_flow.given())
        return;
    // The composed text is settled first, so the paste goes after it and not into an unfinished
    // composition.
    commitPreedit();
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text, such as one holding only an image, leaves the selection as it is
    // instead of deleting it.
    if (!text.isEmpty())
        replaceSelection(text, Step::Other);
}

// Fills the selection clipboard, which X11 has and many platforms lack, and from which a middle
// click pastes. An empty selection does not overwrite what is there.
void TextBox::offerSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_cursor != m_anchor && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// --- the mouse ---

void TextBox::mousePressEvent(QMouseEvent *event)
{
    const bool editable = !m_readOnly && !m_flow.given();
    if (event->button() == Qt::MiddleButton) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!editable || !clipboard->supportsSelection()) {
            event->ignore();
            return;
        }
        // Done before the click is turned into a position, because the commit can change the text
        // and shift what lies under the pointer.
        commitPreedit();
        forceActiveFocus(Qt::MouseFocusReason);
        const QString text = clipboard->text(QClipboard::Selection);
        // Moving without selecting drops any selection, so the text goes in at the click and
        // replaces nothing.
        moveCursor(m_flow.positionAt(toFlow(event->position())), false);
        if (!text.isEmpty())
            replaceSelection(text, Step::Other);
        event->accept();
        return;
    }
    // A box that can be neither edited nor selected in leaves the press to the items below.
    if (!m_selectByMouse && !editable) {
        event->ignore();
        return;
    }
    commitPreedit();
    forceActiveFocus(Qt::MouseFocusReason);
    settle();
    const qsizetype at = m_flow.positionAt(toFlow(event->position()));
    m_pressAt = event->position();
    m_pressed = true;
    m_dragged = false;
    m_goalX = -1;
    // A third click where the double click was, soon after it, takes the paragraph.
    const bool triple = m_lastDoubleClick.isValid()
        && m_lastDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (event->position() - m_doubleClickAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    // Cleared on every press that gets this far, so a fourth quick click counts as a plain click
    // and not as another triple.
    m_lastDoubleClick.invalidate();
    if (triple) {
        const auto [from, to] = m_flow.paragraphBounds(at);
        m_grain = Grain::Paragraph;
        m_grainFrom = from;
        m_grainTo = to;
        setSelection(from, to);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        m_grain = Grain::Character;
        // Shift keeps the anchor and stretches the selection to the click.
        setSelection(m_anchor, at);
    } else {
        m_grain = Grain::Character;
        setSelection(at, at);
    }
    event->accept();
}

// Selects the word and sets up the same press state as mousePressEvent, so that a drag from here
// goes on by whole words. It also starts the clock by which a following press is taken for a
// triple click.
void TextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || (!m_selectByMouse && (m_readOnly || m_flow.given()))) {
        event->ignore();
        return;
    }
    const qsizetype at = m_flow.positionAt(toFlow(event->position()));
    const auto [from, to] = m_flow.wordAt(at);
    m_grain = Grain::Word;
    m_grainFrom = from;
    m_grainTo = to;
    m_pressed = true;
    m_dragged = false;
    m_pressAt = event->position();
    m_doubleClickAt = event->position();
    m_lastDoubleClick.start();
    setSelection(from, to);
    event->accept();
}

void TextBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    // Until the pointer has moved far enough this is still a click, so a slightly shaky hand
    // neither selects text nor spoils a click on a link.
    if (!m_dragged
        && (event->position() - m_pressAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
        event->accept();
        return;
    }
    m_dragged = true;
    // Keeps a flickable item around the box from taking over the drag and scrolling in place of
    // selecting.
    setKeepMouseGrab(true);
    m_dragPoint = event->position();
    dragScroll();
    // A pointer held still outside the view sends no more move events, so a timer runs for as long
    // as it is out there.
    if (m_scrolls && (m_dragPoint.y() < 0 || m_dragPoint.y() > height()))
        m_dragScroll.start();
    else
        m_dragScroll.stop();
    event->accept();
}

// Stretches the selection to the drag point, scrolling first if the point is above or below the
// view. The selection grows by characters, words or paragraphs, as the press decided.
void TextBox::dragScroll()
{
    if (m_scrolls) {
        const qreal y = m_dragPoint.y();
        // The further out the pointer, the faster the scroll, up to three lines at a time. With
        // lines of 20, a pointer 10 above the view scrolls by 10 and one 100 above by 60.
        if (y < 0)
            scrollBy(std::max<qreal>(y, -3 * m_flow.lineHeight()));
        else if (y > height())
            scrollBy(std::min<qreal>(y - height(), 3 * m_flow.lineHeight()));
    }
    // Taken after the scroll, so that the selection reaches the text now under the pointer.
    const qsizetype at = m_flow.positionAt(toFlow(m_dragPoint));
    switch (m_grain) {
    case Grain::Character:
        setSelection(m_anchor, at);
        break;
    case Grain::Word: {
        const auto [from, to] = m_flow.wordAt(at);
        // The word first chosen stays selected in both directions. With 10 to 15 double-clicked,
        // dragging back into a word at 3 to 6 puts the anchor at 15 and the cursor at 3; dragging
        // on into 18 to 22 selects 10 to 22.
        if (at < m_grainFrom)
            setSelection(m_grainTo, from);
        else
            setSelection(m_grainFrom, std::max(to, m_grainTo));
        break;
    }
    case Grain::Paragraph: {
        const auto [from, to] = m_flow.paragraphBounds(at);
        if (at < m_grainFrom)
            setSelection(m_grainTo, from);
        else
            setSelection(m_grainFrom, std::max(to, m_grainTo));
        break;
    }
    }
}

void TextBox::scrollBy(qreal dy)
{
    setContentY(m_contentY + dy);
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    m_dragScroll.stop();
    setKeepMouseGrab(false);
    // Offered once at the end of the press, not at each move, so the selection clipboard is not
    // rewritten all through a drag.
    offerSelection();
    if (!m_dragged && event->button() == Qt::LeftButton && m_flow.given()) {
        const QString link = linkAt(m_pressAt.x(), m_pressAt.y());
        // The press and the release must be on the same link, so sliding off it before letting go
        // cancels the click.
        if (!link.isEmpty() && link == linkAt(event->position().x(), event->position().y()))
            Q_EMIT linkActivated(link);
    }
    event->accept();
}

void TextBox::wheelEvent(QWheelEvent *event)
{
    if (!m_scrolls) {
        event->ignore();
        return;
    }
    qreal dy = event->pixelDelta().y();
    // Without pixel steps, as with a plain wheel, 120 units make one notch and a notch scrolls
    // three lines. With a line height of 18 and a spacing of 2, that is 60.
    if (dy == 0)
        dy = event->angleDelta().y() / 120.0 * 3 * (m_flow.lineHeight() + m_lineSpacing);
    const qreal before = m_contentY;
    setContentY(m_contentY - dy);
    // At either end the wheel goes on to the view around.
    if (m_contentY == before)
        event->ignore();
    else
        event->accept();
}

// --- focus and the cursor ---

void TextBox::startBlinking()
{
    m_since.restart();
    m_cursorShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    const bool blinks = hasActiveFocus() && !m_readOnly && !m_flow.given() && flash > 0;
    // The flash time is a whole cycle, so the timer gets half of it: 1000 ms switches every 500
    // ms. A time of zero means no blinking, and the cursor stays shown.
    if (blinks)
        m_blink.start(std::max(50, flash / 2));
    else
        m_blink.stop();
    update();
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    startBlinking();
    changed(true);
    // The input method knows nothing of this box yet, so it is told to ask for everything.
    updateInputMethod(Qt::ImQueryAll);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    // Committed while the selection still stands, because the committed text may have to replace
    // it.
    commitPreedit();
    m_blink.stop();
    // Text typed after coming back starts a new undo step.
    m_mergeable = false;
    // Another item took the keys: the selection goes (not when the window or a menu did).
    const auto reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_cursor != m_anchor)
        setSelection(m_cursor, m_cursor);
    changed(true);
}

// --- the input method ---

void TextBox::updateInputMethod(Qt::InputMethodQueries queries)
{
    // The input method asks the focused item, so news from any other box would only make it query
    // the wrong one.
    if (hasActiveFocus())
        QGuiApplication::inputMethod()->update(queries);
}

// Ends a composition and keeps its text: the input method is asked to send it as a commit, which
// comes in through inputMethodEvent as an edit. Whatever is still composed after that is dropped.
void TextBox::commitPreedit()
{
    if (m_flow.preedit().isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    dropPreedit();
}

// Ends a composition and discards its text, which was never part of the flow's own text. The input
// method is reset too, or it would go on composing letters the box no longer shows.
void TextBox::dropPreedit()
{
    if (m_flow.preedit().isEmpty())
        return;
    m_flow.setPreedit(-1, QString(), {});
    m_preeditCursor = -1;
    Q_EMIT preeditTextChanged();
    if (hasActiveFocus())
        QGuiApplication::inputMethod()->reset();
    changed(true);
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return inputMethodQuery(query, QVariant());
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query, const QVariant &argument) const
{
    // The text around the cursor the input method reads: the cursor's paragraph, or a part of
    // it around the cursor; positions are counted from its start.
    const QString &text = m_flow.text();
    const auto [paragraphFrom, paragraphTo] = m_flow.paragraphBounds(m_cursor);
    // With a paragraph from 0 to 5000 and the cursor at 3000, the part runs from 1976 to 4024 and
    // the cursor is reported at 1024. inputMethodEvent works out the same start to turn positions
    // back.
    const qsizetype from = std::max(paragraphFrom, m_cursor - surrounding);
    const qsizetype to = std::min(paragraphTo, m_cursor + surrounding);
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly && !m_flow.given() && isEnabled();
    case Qt::ImHints:
        return int(m_hints | Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return m_cursorRect;
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorPosition:
        return int(m_cursor - from);
    case Qt::ImAnchorPosition:
        // An anchor outside the part is reported at its nearer edge, so the position always fits
        // the surrounding text handed over.
        return int(std::clamp(m_anchor, from, to) - from);
    case Qt::ImSurroundingText:
        return text.mid(from, to - from);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImAbsolutePosition:
        return int(m_cursor);
    case Qt::ImTextBeforeCursor:
        return text.mid(from, m_cursor - from);
    case Qt::ImTextAfterCursor:
        return text.mid(m_cursor, to - m_cursor);
    case Qt::ImReadOnly:
        return m_readOnly || m_flow.given();
    case Qt::ImMaximumTextLength:
        // An empty value means there is no limit on the length.
        return QVariant();
    default:
        break;
    }
    (void)argument;
    return QQuickItem::inputMethodQuery(query);
}

// Takes in order the committed text, the attributes, and the new composed text. The order matters,
// as the composed text is placed at the cursor that the first two leave behind.
void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_readOnly || m_flow.given()) {
        event->ignore();
        return;
    }
    const auto [paragraphFrom, paragraphTo] = m_flow.paragraphBounds(m_cursor);
    // Computed before the commit moves the cursor, since a Selection attribute below counts from
    // the start of the part the input method was last given.
    const qsizetype windowFrom = std::max(paragraphFrom, m_cursor - surrounding);
    (void)paragraphTo;
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // A plain commit over a selection replaces it in one undo step. If the commit also
        // replaces text around the cursor, the selection is removed first, as a step of its own.
        if (m_cursor != m_anchor && event->replacementLength() == 0) {
            replaceSelection(event->commitString(), Step::Typing);
        } else {
            if (m_cursor != m_anchor)
                replaceSelection(QString(), Step::Other);
            // The start is relative to the cursor and is often negative. With the cursor at 10, a
            // start of -3 and a length of 3, the commit replaces 7 to 10, as when a word is
            // corrected.
            const qsizetype from = std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_flow.text().size());
            const qsizetype to = std::clamp<qsizetype>(from + event->replacementLength(), from, m_flow.text().size());
            edit(from, to, event->commitString(), Step::Typing);
        }
    }
    QList<QTextLayout::FormatRange> formats;
    // Unless an attribute says otherwise, the cursor is shown at the end of the composed text.
    int preeditCursor = int(event->preeditString().size());
    bool cursorShown = true;
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        switch (a.type) {
        case QInputMethodEvent::Selection:
            // The cursor goes to the far end, so a negative length gives a selection made
            // backwards.
            setSelection(windowFrom + a.start, windowFrom + a.start + a.length);
            break;
        case QInputMethodEvent::Cursor:
            preeditCursor = a.start;
            // A length of zero asks for the cursor to be hidden while composing.
            cursorShown = a.length != 0;
            break;
        case QInputMethodEvent::TextFormat: {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid() && a.length > 0)
                formats.append({a.start, a.length, format});
            break;
        }
        default:
            break;
        }
    }
    const QString preedit = event->preeditString();
    const bool preeditChanged = preedit != m_flow.preedit();
    // With no composed text the value is -1, the same as dropPreedit and apply leave.
    m_preeditCursor = preedit.isEmpty() ? -1 : preeditCursor;
    m_preeditCursorShown = cursorShown;
    m_flow.setPreedit(m_cursor, preedit, formats);
    m_keepCursorInView = true;
    changed(true);
    if (preeditChanged)
        Q_EMIT preeditTextChanged();
    startBlinking();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImCursorPosition | Qt::ImSurroundingText);
    event->accept();
}

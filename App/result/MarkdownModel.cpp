/*
 * Keeps one row per Markdown block in step with a text that is replaced by setText() or grows by
 * append(). Both pass the text through the ceiling, feed the stream parser and hand its closed and
 * open blocks to apply(), which starts at the first block that was still open and updates, adds or
 * removes rows. Ordinary text is rendered into the row itself, while long paragraphs and tables
 * live in child objects that change in place, so their row can stay untouched. A running count of
 * table cells passes from row to row and limits what later tables show.
 */
#include "MarkdownModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace {

// MarkdownAccessible compares against these exact strings, so a changed name must be changed there
// too.
QString kindName(Markdown::Block::Kind kind)
{
    switch (kind) {
    case Markdown::Block::Kind::Heading:
        return QStringLiteral("heading");
    case Markdown::Block::Kind::Para:
        return QStringLiteral("para");
    case Markdown::Block::Kind::Bullet:
        return QStringLiteral("bullet");
    case Markdown::Block::Kind::Code:
        return QStringLiteral("code");
    case Markdown::Block::Kind::Table:
        return QStringLiteral("table");
    case Markdown::Block::Kind::Rule:
        return QStringLiteral("rule");
    }
    return {};
}

// Measured on the Markdown source in UTF-16 units, not on the shown text; a paragraph of exactly
// pieceLength is still rendered whole.
bool longParagraph(const Markdown::Block &block)
{
    return block.kind == Markdown::Block::Kind::Para && block.text.size() > MarkdownPieces::pieceLength;
}

// How far around a cut the text is read to find where a user-perceived character begins.
constexpr qsizetype wholeReach = 64;

// Where `text` may end near `at` without cutting a user-perceived character (a surrogate pair,
// a letter and its marks, an emoji sequence): the last boundary at or before `at`, or, when the
// character there began in `before` (the text shown already), the first one after it. A cluster
// longer than wholeReach (no real one is) is cut at `at`, never inside a surrogate pair.
qsizetype wholeCharacters(QStringView before, QStringView text, qsizetype at)
{
    if (at >= text.size() || (at <= 0 && before.isEmpty()))
        return std::max<qsizetype>(at, 0);
    const qsizetype from = std::max<qsizetype>(0, at - wholeReach);
    const qsizetype to = std::min(text.size(), at + wholeReach);
    QString window;
    // Only a window that reaches the start of `text` can be joined to what came before it. With at
    // = 10 and 64 characters of `before`, offset is 64 and the finder looks at 74. With at = 100
    // the window starts at 36, offset is -36 and the finder looks at 64.
    if (from == 0)
        window += before.last(std::min(before.size(), wholeReach));
    const qsizetype offset = window.size() - from; // a place in text is this much further in window
    window += text.sliced(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(at + offset);
    if (finder.isAtBoundary())
        return at;
    // The window's own ends are no boundaries of the text unless the text ends there.
    const qsizetype back = finder.toPreviousBoundary();
    // A negative place means the character began in `before`, which is already shown and cannot be
    // taken back. A boundary at 0 of a window that starts inside `text` is only where the window
    // was cut, so it does not count.
    if (back - offset >= 0 && (back > 0 || from == 0))
        return back - offset;
    // The search backwards moved the finder, so it is put back before looking ahead.
    finder.setPosition(at + offset);
    const qsizetype ahead = finder.toNextBoundary();
    if (ahead > 0 && ahead < window.size())
        return ahead - offset;
    return text[at].isLowSurrogate() ? at - 1 : at;
}

} // namespace

MarkdownModel::MarkdownModel(QObject *parent) : QAbstractListModel(parent) {}

MarkdownModel::~MarkdownModel() = default;

// Takes as much of `more` as still fits and counts it, so it must be called once for each piece of
// text. Text that fills the limit exactly does not make it full; the next text that does not fit
// does, and from then on nothing is taken. The last part may end a little before or after the
// limit to keep a character whole.
qsizetype MarkdownModel::Ceiling::fit(QStringView before, QStringView more)
{
    if (m_full)
        return 0;
    if (m_used + more.size() <= shownMost) {
        m_used += more.size();
        return more.size();
    }
    m_full = true;
    const qsizetype fits = wholeCharacters(before, more, shownMost - m_used);
    m_used = shownMost;
    return fits;
}

// The result is a view into the caller's text, valid only as long as that text lives.
QStringView MarkdownModel::shown(QStringView more)
{
    const qsizetype fits = m_ceiling.fit(lastOfText(wholeReach), more);
    return more.first(fits);
}

// Collects from the newest part backwards, so the parts need not be joined for a short look back.
// With m_text "abc", parts "de" and "f" and n = 4 it builds "f", "def", "cdef".
QString MarkdownModel::lastOfText(qsizetype n) const
{
    QString out;
    for (auto it = m_more.crbegin(); it != m_more.crend() && out.size() < n; ++it)
        out.prepend(it->right(n - out.size()));
    if (out.size() < n)
        out.prepend(m_text.right(n - out.size()));
    return out;
}

// Text is held back by the ceiling or by at least one table cut short, so this has to run after
// apply() has updated m_cutTables.
void MarkdownModel::tellHeldBack()
{
    const bool held = m_ceiling.full() || m_cutTables > 0;
    if (held == m_heldBack)
        return;
    m_heldBack = held;
    Q_EMIT heldBackChanged();
}

QString MarkdownModel::text() const
{
    // Appended parts are joined only when someone asks for the text, with one reservation for all
    // of them, so a stream of small parts does not copy the whole text each time.
    if (!m_more.empty()) {
        qsizetype size = m_text.size();
        for (const QString &more : m_more)
            size += more.size();
        m_text.reserve(size);
        for (const QString &more : m_more)
            m_text += more;
        m_more.clear();
    }
    return m_text;
}

void MarkdownModel::setText(const QString &whole)
{
    // Counting starts anew because the given text replaces everything, including what earlier
    // calls had used up.
    Ceiling ceiling;
    const qsizetype fits = ceiling.fit({}, whole);
    const QString text = fits == whole.size() ? whole : whole.first(fits);
    const QString current = this->text();
    m_ceiling = ceiling;
    // The shown text can be equal while the ceiling is not, as when only text beyond the limit was
    // added, so the held-back state is still told.
    if (text == current) {
        tellHeldBack();
        return;
    }
    // Lines already read stay valid only if the new text still begins with them.
    const qsizetype seen = m_stream.consumed();
    // With current text "a\nbc" two characters are consumed. New text "a\nxyz" shares them, so
    // only "bc" is forgotten and "xyz" is read; "b\nbc" does not, and everything is read again.
    const bool grows = text.size() >= seen && QStringView(text).first(seen) == QStringView(current).first(seen);
    qsizetype firstOpen = m_stream.closed().size();
    if (grows) {
        m_stream.rewindLine();
    } else {
        m_stream.reset();
        firstOpen = 0;
    }
    m_text = text;
    // After a reset consumed() is 0 and the whole text is fed; after rewindLine() only what
    // follows the last ended line.
    m_stream.feed(QStringView(text).sliced(m_stream.consumed()));
    apply(firstOpen, m_stream.closed(), m_stream.tail(), m_stream.settledParagraph());
    tellHeldBack();
    Q_EMIT textChanged();
}

void MarkdownModel::append(const QString &more)
{
    if (more.isEmpty() || m_ceiling.full())
        return;
    // Must come before the part is stored, since the ceiling looks at the end of the earlier text
    // to see whether a character continues into this one.
    const QStringView part = shown(more);
    // The ceiling may have become full on this very call without taking anything, which changes
    // the held-back state though no row does.
    if (part.isEmpty()) {
        tellHeldBack();
        return;
    }
    // Taken before feeding, because feed() closes blocks whose rows still show their open form and
    // must be updated.
    const qsizetype firstOpen = m_stream.closed().size();
    m_more.push_back(part.size() == more.size() ? more : part.toString());
    m_stream.feed(part);
    apply(firstOpen, m_stream.closed(), m_stream.tail(), m_stream.settledParagraph());
    tellHeldBack();
    Q_EMIT textChanged();
}

MarkdownModel::Row MarkdownModel::render(const Markdown::Block &block, qsizetype cellsBefore)
{
    Row row{block, {}, Markdown::Direction::Neutral};
    row.cellsBefore = cellsBefore;
    switch (block.kind) {
    case Markdown::Block::Kind::Heading:
    case Markdown::Block::Kind::Para:
    case Markdown::Block::Kind::Bullet: {
        const InlineText shown = inlineMarkdownText(block.text);
        row.html = shown.richText();
        // Judged by the plain text, so letters in a link's address do not decide the direction.
        row.direction = Markdown::direction(shown.plain);
        break;
    }
    case Markdown::Block::Kind::Table:
        row.table = new TableRows(this);
        showRows(row, {}, block);
        break;
    case Markdown::Block::Kind::Code:
        // Code always reads left to right, also among Arabic text.
        row.direction = Markdown::Direction::LeftToRight;
        break;
    case Markdown::Block::Kind::Rule:
        break;
    }
    return row;
}

// Renders only rows from the first that differs from `before`, and does the accounting of cells
// and cut tables for the row.
void MarkdownModel::showRows(Row &row, const QList<QStringList> &before, const Markdown::Block &block)
{
    const QList<QStringList> &rows = block.rows;
    // Whole rows, as many as the table's share of cells takes.
    const qsizetype room = std::max<qsizetype>(0, std::min(tableCellsMost, cellsMost - row.cellsBefore));
    qsizetype shown = 0;
    qsizetype cells = 0;
    // With room for 5 cells and rows of 2, two rows are shown and 4 cells used; the third would
    // make 6. A row is never shown in part.
    while (shown < rows.size() && cells + rows.at(shown).size() <= room)
        cells += rows.at(shown++).size();
    qsizetype same = 0;
    // Bounded by the table's own rows too: rows in `before` that were cut for lack of room were
    // never rendered and cannot be kept.
    const qsizetype kept = std::min<qsizetype>({before.size(), shown, row.table->rowCount()});
    while (same < kept && before.at(same) == rows.at(same))
        ++same;
    row.rowDirections.resize(shown);
    for (qsizetype r = same; r < shown; ++r) {
        QStringList html;
        html.reserve(rows.at(r).size());
        Markdown::Direction direction = Markdown::Direction::Neutral;
        for (const QString &cell : rows.at(r)) {
            const InlineText text = inlineMarkdownText(cell);
            html.append(text.richText());
            if (direction == Markdown::Direction::Neutral)
                direction = Markdown::direction(text.plain);
        }
        row.rowDirections[r] = direction;
        row.table->put(int(r), html);
    }
    row.table->keep(int(shown));
    row.cells = cells;
    const bool cut = shown < rows.size();
    // m_cutTables changes only when this table's state does, so showing the same cut table
    // repeatedly counts it once.
    if (cut != row.cut) {
        row.cut = cut;
        m_cutTables += cut ? 1 : -1;
    }
    row.direction = Markdown::Direction::Neutral;
    for (const Markdown::Direction direction : std::as_const(row.rowDirections)) {
        if (direction != Markdown::Direction::Neutral) {
            row.direction = direction;
            break;
        }
    }
}

// For a long paragraph the row's html stays empty and the pieces carry the text; readers of the
// model must look at PiecesRole first.
MarkdownModel::Row MarkdownModel::make(const Markdown::Block &block, qsizetype settled, qsizetype cellsBefore)
{
    if (!longParagraph(block))
        return render(block, cellsBefore);
    Row row{block, {}, Markdown::Direction::Neutral, new MarkdownPieces(this)};
    row.cellsBefore = cellsBefore;
    row.pieces->show(block.text, settled);
    row.direction = row.pieces->direction();
    return row;
}

void MarkdownModel::drop(Row &row)
{
    // The view may still hold the pieces or rows until it has let go of the row.
    if (row.pieces)
        row.pieces->deleteLater();
    if (row.table)
        row.table->deleteLater();
    row.pieces = nullptr;
    row.table = nullptr;
    // Keeps m_cutTables equal to the number of cut tables among the rows; clearing the flag stops
    // a second drop from counting again.
    if (row.cut)
        --m_cutTables;
    row.cut = false;
}

// Returns whether the row itself changed and needs dataChanged. Changes inside pieces or table
// rows return false unless the direction changes too.
bool MarkdownModel::update(qsizetype i, const Markdown::Block &block, qsizetype settled, qsizetype cellsBefore)
{
    Row &row = m_rows[i];
    // A table's share of cells moves with the tables before it.
    const bool moved = std::exchange(row.cellsBefore, cellsBefore) != cellsBefore && row.table;
    // The new cellsBefore is stored by now even if nothing else changed, because apply() later
    // reads it to resume the count. Only a table has to be laid out again for it.
    if (row.block == block && !moved)
        return false;
    if (row.pieces && longParagraph(block)) {
        // Only the pieces change (the last one, as a rule); the row itself stays as it is.
        row.block = block;
        row.pieces->show(block.text, settled);
        const Markdown::Direction was = std::exchange(row.direction, row.pieces->direction());
        return was != row.direction;
    }
    if (row.table && block.kind == Markdown::Block::Kind::Table) {
        // Only the rows that differ change (the last one, as a rule).
        const QList<QStringList> before = std::exchange(row.block, block).rows;
        const Markdown::Direction was = row.direction;
        showRows(row, before, block);
        return was != row.direction;
    }
    // Reached when the kind changes, when a paragraph crosses the length limit, or for plain text
    // that is rendered afresh. The old row is dropped first so its child object and its share of
    // m_cutTables do not outlive it.
    drop(row);
    row = make(block, settled, cellsBefore);
    return true;
}

// Brings rows from `from` on in line with the closed blocks followed by the tail. Rows before
// `from` must already match their blocks, since they are not looked at.
void MarkdownModel::apply(qsizetype from, const QList<Markdown::Block> &closed, const QList<Markdown::Block> &tail,
                          qsizetype settled)
{
    const qsizetype total = closed.size() + tail.size();
    const auto blockAt = [&](qsizetype i) -> const Markdown::Block & {
        return i < closed.size() ? closed[i] : tail[i - closed.size()];
    };
    // A closed paragraph is final whole; the one among the tail as far as the stream says.
    const auto settledAt = [&](qsizetype i) { return i < closed.size() ? blockAt(i).text.size() : settled; };
    const qsizetype before = m_rows.size();
    const qsizetype common = std::min(before, total);
    // Rows before `from` do not change: the table cells they show are counted already.
    qsizetype cells = 0;
    if (from > 0 && from <= before)
        cells = m_rows[from - 1].cellsBefore + m_rows[from - 1].cells;
    for (qsizetype i = from; i < common; ++i) {
        if (update(i, blockAt(i), settledAt(i), cells))
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        // Added after the update, so the next table gets its room from what this one shows now.
        cells += m_rows[i].cells;
    }
    if (total > before) {
        // Blocks are added or removed only at the end. With 3 rows and 5 blocks the new rows are 3
        // to 4, both ends included.
        beginInsertRows({}, int(before), int(total - 1));
        for (qsizetype i = before; i < total; ++i) {
            m_rows.append(make(blockAt(i), settledAt(i), cells));
            cells += m_rows.constLast().cells;
        }
        endInsertRows();
    } else if (total < before) {
        beginRemoveRows({}, int(total), int(before - 1));
        for (qsizetype i = total; i < before; ++i)
            drop(m_rows[i]);
        m_rows.resize(total);
        endRemoveRows();
    }
    if (total != before)
        Q_EMIT countChanged();
}

// The blocks as parsed, so a table has all its rows here even when fewer are shown.
QList<Markdown::Block> MarkdownModel::blocks() const
{
    QList<Markdown::Block> out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.append(row.block);
    return out;
}

int MarkdownModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return kindName(row.block.kind);
    case HtmlRole:
        return row.html;
    case CodeRole:
        return row.block.kind == Markdown::Block::Kind::Code ? row.block.text : QString();
    case LevelRole:
        return row.block.level;
    case MarkerRole:
        return row.block.marker;
    // Built anew on every call from the rows shown, as rich text; RowsRole gives the table object
    // itself without copying.
    case CellsRole: {
        QVariantList rows;
        for (int r = 0; row.table && r < row.table->rowCount(); ++r)
            rows.append(row.table->at(r));
        return rows;
    }
    case DirectionRole:
        switch (row.direction) {
        case Markdown::Direction::LeftToRight:
            return QStringLiteral("ltr");
        case Markdown::Direction::RightToLeft:
            return QStringLiteral("rtl");
        case Markdown::Direction::Neutral:
            return QString();
        }
        return QString();
    case PiecesRole:
        // Holds a null pointer for rows without pieces. The object belongs to the model and is
        // deleted some time after its row is dropped, so a holder must not count on it staying.
        return QVariant::fromValue<QObject *>(row.pieces);
    case RowsRole:
        return QVariant::fromValue<QObject *>(row.table);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownModel::roleNames() const
{
    return {
        {KindRole, "kind"},     {HtmlRole, "html"},   {CodeRole, "code"},           {LevelRole, "level"},
        {MarkerRole, "marker"}, {CellsRole, "cells"}, {DirectionRole, "direction"}, {PiecesRole, "pieces"},
        {RowsRole, "rows"},
    };
}

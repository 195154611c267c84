#include "MarkdownPieces.h"

#include "TextBox.h"

namespace {
// A piece is not cut shorter than this, so a paragraph of many short sentences does not turn
// into many tiny pieces.
constexpr qsizetype shortestPiece = MarkdownPieces::pieceLength / 3;
// Something left open (a bracket, backticks, emphasis partly used) holds the cuts back until it
// closes; once this much has settled after the last cut and it still has not, it is given up
// (it stays text) and the paragraph is cut anyway, so a flush never costs more than this much.
constexpr qsizetype givenUpAfter = 4 * MarkdownPieces::pieceLength;

// The cut among the places from `from` on (ascending, `done` before the text that is left):
// the longest piece up to the usual length, else the shortest one longer; 0 when there is none.
// `whole(at)` says whether a place will do.
template<typename Whole>
qsizetype pick(QList<qsizetype>::const_iterator from, QList<qsizetype>::const_iterator to, qsizetype done, Whole whole)
{
    qsizetype cut = 0;
    for (; from != to; ++from) {
        const qsizetype at = *from - done;
        if (at < shortestPiece)
            continue;
        if (!whole(at))
            break;
        if (cut != 0 && at > MarkdownPieces::pieceLength)
            break;
        cut = at;
    }
    return cut;
}
} // namespace

MarkdownPieces::MarkdownPieces(QObject *parent) : QAbstractListModel(parent) {}

MarkdownPieces::Piece MarkdownPieces::piece(const InlineText &shown)
{
    Piece piece;
    piece.html = shown.richText();
    piece.plain = shown.plain;
    piece.spans = shown.spans;
    piece.direction = Markdown::direction(shown.plain);
    return piece;
}

void MarkdownPieces::put(int row, const InlineText &shown)
{
    put(row, piece(shown));
}

void MarkdownPieces::put(int row, Piece piece)
{
    if (row >= m_pieces.size()) {
        beginInsertRows({}, int(m_pieces.size()), int(m_pieces.size()));
        m_pieces.append(std::move(piece));
        endInsertRows();
        return;
    }
    if (m_pieces[row] == piece)
        return;
    m_pieces[row] = std::move(piece);
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

void MarkdownPieces::clear()
{
    beginResetModel();
    m_cut.clear();
    m_carry.clear();
    m_cutRows = 0;
    m_pieces.clear();
    endResetModel();
}

void MarkdownPieces::show(const QString &text, qsizetype settled)
{
    if (!QStringView(text).startsWith(m_cut))
        clear();
    QStringView open = QStringView(text).sliced(m_cut.size());
    // The bet on what the cut pieces left open is lost: they read differently now.
    if (!m_carry.isEmpty() && inlineCutsPast(m_carry, open).carryPaired) {
        clear();
        open = QStringView(text);
    }
    qsizetype openSettled = std::min(settled, text.size()) - m_cut.size();
    if (open.size() > pieceLength && openSettled > shortestPiece) {
        // One reading of what has settled gives every place to cut it; `done` of it is cut.
        const InlineCutPlan plan = inlineCutsPast(m_carry, open.first(openSettled));
        qsizetype done = 0;
        auto cuts = plan.cuts.cbegin();
        auto forced = plan.forced.cbegin();
        while (open.size() > pieceLength && openSettled > shortestPiece) {
            while (cuts != plan.cuts.cend() && *cuts <= done)
                ++cuts;
            while (forced != plan.forced.cend() && *forced <= done)
                ++forced;
            qsizetype cut = pick(cuts, plan.cuts.cend(), done, [](qsizetype) { return true; });
            std::optional<QString> carry;
            if (cut != 0)
                carry = inlineCarry(m_carry, open.first(cut));
            if (!carry) {
                if (openSettled < givenUpAfter)
                    break;
                // Held back too long: what is still open stays text.
                cut = pick(forced, plan.forced.cend(), done, [](qsizetype) { return true; });
                if (cut == 0)
                    break;
                carry = QString();
            }
            for (const InlineText &row : inlineMarkdownPieces(open.first(cut).toString(), pieceLength))
                put(m_cutRows++, row);
            m_carry = *carry;
            m_cut = text.first(m_cut.size() + cut);
            open = open.sliced(cut);
            openSettled -= cut;
            done += cut;
        }
    }
    // The open part, in rows of about a piece: only the rows whose text changed are told.
    const auto rows = inlineMarkdownPieces(open.toString(), pieceLength);
    for (int i = 0; i < rows.size(); ++i)
        put(m_cutRows + i, rows.at(i));
    const int keep = m_cutRows + int(rows.size());
    if (m_pieces.size() > keep) {
        beginRemoveRows({}, keep, int(m_pieces.size()) - 1);
        m_pieces.resize(keep);
        endRemoveRows();
    }
}

Markdown::Direction MarkdownPieces::direction() const
{
    for (const Piece &piece : m_pieces)
        if (piece.direction != Markdown::Direction::Neutral)
            return piece.direction;
    return Markdown::Direction::Neutral;
}

int MarkdownPieces::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pieces.size());
}

QVariant MarkdownPieces::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Piece &piece = m_pieces[index.row()];
    switch (role) {
    case HtmlRole:
        return piece.html;
    case PlainRole:
        return piece.plain;
    case SpansRole: {
        TextSpans spans;
        spans.reserve(piece.spans.size());
        for (const InlineSpan &span : piece.spans)
            spans.append({span.start, span.length, span.style, span.href});
        return QVariant::fromValue(spans);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownPieces::roleNames() const
{
    return {{HtmlRole, "rich"}, {PlainRole, "plain"}, {SpansRole, "spans"}};
}

#include "MarkdownPieces.h"

namespace {
// A piece is not cut shorter than this, so a paragraph of many short sentences does not turn
// into many tiny pieces.
constexpr qsizetype shortestPiece = MarkdownPieces::pieceLength / 3;

bool blank(QChar c)
{
    return c.isSpace();
}
} // namespace

MarkdownPieces::MarkdownPieces(QObject *parent) : QAbstractListModel(parent) {}

MarkdownPieces::Piece MarkdownPieces::render(const QString &source)
{
    const InlineText shown = inlineMarkdownText(source);
    Piece piece;
    piece.html = shown.richText();
    qsizetype lead = 0;
    while (lead < shown.plain.size() && !blank(shown.plain[lead]))
        ++lead;
    piece.lead = int(lead);
    piece.direction = Markdown::direction(shown.plain);
    return piece;
}

void MarkdownPieces::put(Piece piece, bool newRow)
{
    if (newRow || m_pieces.isEmpty()) {
        beginInsertRows({}, int(m_pieces.size()), int(m_pieces.size()));
        m_pieces.append(std::move(piece));
        endInsertRows();
        return;
    }
    if (m_pieces.last() == piece)
        return;
    m_pieces.last() = std::move(piece);
    const QModelIndex at = index(int(m_pieces.size() - 1));
    Q_EMIT dataChanged(at, at);
}

void MarkdownPieces::show(const QString &text, qsizetype settled)
{
    if (!QStringView(text).startsWith(m_cut)) {
        beginResetModel();
        m_cut.clear();
        m_pieces.clear();
        endResetModel();
    }
    QStringView open = QStringView(text).sliced(m_cut.size());
    qsizetype openSettled = std::min(settled, text.size()) - m_cut.size();
    bool newRow = false;
    while (open.size() > pieceLength && openSettled > shortestPiece) {
        // The longest piece up to the usual length, else the shortest one longer: the first
        // word after the cut must be whole, so the view can tell whether it fits on the line.
        qsizetype cut = 0;
        for (const qsizetype at : inlineCuts(open.first(openSettled))) {
            if (at < shortestPiece)
                continue;
            const bool wordWhole = std::any_of(open.begin() + at, open.begin() + openSettled, blank);
            if (!wordWhole)
                break;
            if (cut != 0 && at > pieceLength)
                break;
            cut = at;
        }
        if (cut == 0)
            break;
        put(render(open.first(cut).toString()), newRow);
        newRow = true; // the rest is a piece of its own
        m_cut = text.first(m_cut.size() + cut);
        open = open.sliced(cut);
        openSettled -= cut;
    }
    put(render(open.toString()), newRow);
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
    case LeadRole:
        return piece.lead;
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownPieces::roleNames() const
{
    return {{HtmlRole, "rich"}, {LeadRole, "lead"}};
}

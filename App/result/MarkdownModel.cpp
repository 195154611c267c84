#include "MarkdownModel.h"

#include <utility>

namespace {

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

bool longParagraph(const Markdown::Block &block)
{
    return block.kind == Markdown::Block::Kind::Para && block.text.size() > MarkdownPieces::pieceLength;
}

} // namespace

MarkdownModel::MarkdownModel(QObject *parent) : QAbstractListModel(parent) {}

MarkdownModel::~MarkdownModel() = default;

QString MarkdownModel::text() const
{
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

void MarkdownModel::setText(const QString &text)
{
    const QString current = this->text();
    if (text == current)
        return;
    // Lines already read stay valid only if the new text still begins with them.
    const qsizetype seen = m_stream.consumed();
    const bool grows = text.size() >= seen && QStringView(text).first(seen) == QStringView(current).first(seen);
    qsizetype firstOpen = m_stream.closed().size();
    if (grows) {
        m_stream.rewindLine();
    } else {
        m_stream.reset();
        firstOpen = 0;
    }
    m_text = text;
    m_stream.feed(QStringView(text).sliced(m_stream.consumed()));
    apply(firstOpen, m_stream.closed(), m_stream.tail(), m_stream.settledParagraph());
    Q_EMIT textChanged();
}

void MarkdownModel::append(const QString &more)
{
    if (more.isEmpty())
        return;
    const qsizetype firstOpen = m_stream.closed().size();
    m_more.push_back(more);
    m_stream.feed(more);
    apply(firstOpen, m_stream.closed(), m_stream.tail(), m_stream.settledParagraph());
    Q_EMIT textChanged();
}

MarkdownModel::Row MarkdownModel::render(const Markdown::Block &block)
{
    Row row{block, {}, {}, Markdown::Direction::Neutral};
    switch (block.kind) {
    case Markdown::Block::Kind::Heading:
    case Markdown::Block::Kind::Para:
    case Markdown::Block::Kind::Bullet: {
        const InlineText shown = inlineMarkdownText(block.text);
        row.html = shown.richText();
        row.direction = Markdown::direction(shown.plain);
        break;
    }
    case Markdown::Block::Kind::Table:
        for (const QStringList &cells : block.rows) {
            QStringList html;
            html.reserve(cells.size());
            for (const QString &cell : cells) {
                const InlineText shown = inlineMarkdownText(cell);
                html.append(shown.richText());
                if (row.direction == Markdown::Direction::Neutral)
                    row.direction = Markdown::direction(shown.plain);
            }
            row.cells.append(html);
        }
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

MarkdownModel::Row MarkdownModel::make(const Markdown::Block &block, qsizetype settled)
{
    if (!longParagraph(block))
        return render(block);
    Row row{block, {}, {}, Markdown::Direction::Neutral, new MarkdownPieces(this)};
    row.pieces->show(block.text, settled);
    row.direction = row.pieces->direction();
    return row;
}

void MarkdownModel::drop(Row &row)
{
    // The view may still hold the pieces until it has let go of the row.
    if (row.pieces)
        row.pieces->deleteLater();
    row.pieces = nullptr;
}

bool MarkdownModel::update(qsizetype i, const Markdown::Block &block, qsizetype settled)
{
    Row &row = m_rows[i];
    if (row.block == block)
        return false;
    if (row.pieces && longParagraph(block)) {
        // Only the pieces change (the last one, as a rule); the row itself stays as it is.
        row.block = block;
        row.pieces->show(block.text, settled);
        const Markdown::Direction was = std::exchange(row.direction, row.pieces->direction());
        return was != row.direction;
    }
    drop(row);
    row = make(block, settled);
    return true;
}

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
    for (qsizetype i = from; i < common; ++i) {
        if (update(i, blockAt(i), settledAt(i)))
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (total > before) {
        beginInsertRows({}, int(before), int(total - 1));
        for (qsizetype i = before; i < total; ++i)
            m_rows.append(make(blockAt(i), settledAt(i)));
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
    case CellsRole: {
        QVariantList rows;
        rows.reserve(row.cells.size());
        for (const QStringList &cells : row.cells)
            rows.append(cells);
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
        return QVariant::fromValue<QObject *>(row.pieces);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownModel::roleNames() const
{
    return {
        {KindRole, "kind"},     {HtmlRole, "html"},   {CodeRole, "code"},           {LevelRole, "level"},
        {MarkerRole, "marker"}, {CellsRole, "cells"}, {DirectionRole, "direction"}, {PiecesRole, "pieces"},
    };
}

#include "PageModels.h"

BlockList::BlockList(QObject *parent) : QAbstractListModel(parent) {}

int BlockList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant BlockList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_blocks.size())
        return {};
    const auto &b = m_blocks.at(index.row());
    switch (role) {
    case BlockRole:
        return QVariant::fromValue(b);
    case TypeRole:
        return b.type;
    case JRole:
        return b.j;
    default:
        return {};
    }
}

QHash<int, QByteArray> BlockList::roleNames() const
{
    return {{BlockRole, "block"}, {TypeRole, "type"}, {JRole, "j"}};
}

PageBlock BlockList::at(int row) const
{
    return row >= 0 && row < m_blocks.size() ? m_blocks.at(row) : PageBlock();
}

QVariantList BlockList::all() const
{
    QVariantList out;
    out.reserve(m_blocks.size());
    for (const auto &b : m_blocks)
        out << QVariant::fromValue(b);
    return out;
}

void BlockList::append(const PageBlock &block)
{
    const int row = int(m_blocks.size());
    beginInsertRows({}, row, row);
    m_blocks.append(block);
    endInsertRows();
    Q_EMIT countChanged();
}

void BlockList::setBlocks(const QList<PageBlock> &blocks)
{
    beginResetModel();
    m_blocks = blocks;
    endResetModel();
    Q_EMIT countChanged();
}

VersionItem::VersionItem(const PageVersion &value, QObject *parent)
    : QObject(parent), m_title(value.title), m_summary(value.summary), m_steer(value.steer), m_blocks(new BlockList(this))
{
    if (!value.blocks.isEmpty())
        m_blocks->setBlocks(value.blocks);
}

PageVersion VersionItem::value() const
{
    return {m_title, m_summary, m_blocks->blocks(), m_steer};
}

void VersionItem::setTitle(const QString &title)
{
    if (m_title != title) {
        m_title = title;
        Q_EMIT titleChanged();
    }
}

void VersionItem::setSummary(const QString &summary)
{
    if (m_summary != summary) {
        m_summary = summary;
        Q_EMIT summaryChanged();
    }
}

VersionList::VersionList(QObject *parent) : QAbstractListModel(parent) {}

int VersionList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant VersionList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    auto *v = m_items.at(index.row());
    switch (role) {
    case VersionRole:
        return QVariant::fromValue(v);
    case TitleRole:
        return v->title();
    case SummaryRole:
        return v->summary();
    case SteerRole:
        return v->steerValue();
    default:
        return {};
    }
}

QHash<int, QByteArray> VersionList::roleNames() const
{
    return {{VersionRole, "version"}, {TitleRole, "title"}, {SummaryRole, "summary"}, {SteerRole, "steer"}};
}

VersionItem *VersionList::at(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr;
}

QList<PageVersion> VersionList::values() const
{
    QList<PageVersion> out;
    out.reserve(m_items.size());
    for (auto *v : m_items)
        out << v->value();
    return out;
}

void VersionList::watch(VersionItem *item)
{
    // The title and summary rows follow the version's own changes.
    auto changed = [this, item](int role) {
        const int row = int(m_items.indexOf(item));
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {role});
    };
    connect(item, &VersionItem::titleChanged, this, [changed] { changed(TitleRole); });
    connect(item, &VersionItem::summaryChanged, this, [changed] { changed(SummaryRole); });
}

VersionItem *VersionList::append(const PageVersion &value)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    auto *item = new VersionItem(value, this);
    watch(item);
    m_items.append(item);
    endInsertRows();
    Q_EMIT countChanged();
    return item;
}

void VersionList::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    auto *item = m_items.takeAt(row);
    endRemoveRows();
    item->deleteLater();
    Q_EMIT countChanged();
}

void VersionList::setValues(const QList<PageVersion> &values)
{
    beginResetModel();
    for (auto *item : std::as_const(m_items))
        item->deleteLater();
    m_items.clear();
    for (const auto &v : values) {
        auto *item = new VersionItem(v, this);
        watch(item);
        m_items.append(item);
    }
    endResetModel();
    Q_EMIT countChanged();
}

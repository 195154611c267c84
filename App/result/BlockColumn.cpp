#include "BlockColumn.h"

#include <algorithm>

BlockColumn::BlockColumn(QQuickItem *parent) : QQuickItem(parent) {}

BlockColumn::~BlockColumn()
{
    // QQuickItem's destructor takes the blocks off one by one, and a block signals its new
    // height as it goes: by then the list of blocks is gone.
    for (auto *child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

void BlockColumn::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    relayoutFrom(0);
    Q_EMIT spacingChanged();
}

void BlockColumn::setShownFrom(qreal from)
{
    if (from == m_shownFrom)
        return;
    m_shownFrom = from;
    m_shownChanged = true;
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::setShownTo(qreal to)
{
    if (to == m_shownTo)
        return;
    m_shownTo = to;
    m_shownChanged = true;
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::setReach(qreal reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    m_shownChanged = true;
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::setTail(int tail)
{
    if (tail == m_tail)
        return;
    m_tail = tail;
    m_shownChanged = true;
    // The blocks that join or leave the tail are among the last ones.
    relayoutFrom(std::max<qsizetype>(0, m_items.size() - std::max(tail, m_tail)));
    Q_EMIT shownChanged();
}

void BlockColumn::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange && !data.item->inherits("QQuickRepeater")) {
        QQuickItem *child = data.item;
        connect(child, &QQuickItem::heightChanged, this, [this, child] { childResized(child); });
        m_childrenChanged = true;
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        m_childrenChanged = true;
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void BlockColumn::componentComplete()
{
    QQuickItem::componentComplete();
    // Made with its blocks (a view created with its text): laid out at once, so whoever places
    // the view sees its height from the start.
    updatePolish();
}

void BlockColumn::relayoutFrom(qsizetype from)
{
    m_dirtyFrom = std::min(m_dirtyFrom, from);
    polish();
}

void BlockColumn::childResized(QQuickItem *child)
{
    // A streamed answer changes at its end: look from there.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i] == child) {
            relayoutFrom(i + 1);
            return;
        }
    }
    m_childrenChanged = true;
    polish();
}

qsizetype BlockColumn::firstReaching(qreal y) const
{
    const auto found = std::partition_point(m_items.cbegin(), m_items.cend(), [y](const QPointer<QQuickItem> &item) {
        return item && item->y() + item->height() < y;
    });
    return found - m_items.cbegin();
}

QQuickItem *BlockColumn::blockAt(qreal x, qreal y) const
{
    const qsizetype i = firstReaching(y);
    QQuickItem *item = i < m_items.size() ? m_items.at(i).data() : nullptr;
    if (!item || !item->isVisible() || y < item->y() || x < item->x() || x >= item->x() + item->width())
        return nullptr;
    return item;
}

bool BlockColumn::shown(qsizetype i) const
{
    return (i >= m_firstShown && i < m_endShown) || i >= m_items.size() - m_tail;
}

void BlockColumn::show(qsizetype from, qsizetype to)
{
    for (qsizetype i = std::max<qsizetype>(0, from); i < to; ++i) {
        if (QQuickItem *item = m_items[i])
            item->setVisible(shown(i));
    }
}

void BlockColumn::updatePolish()
{
    if (m_childrenChanged) {
        m_childrenChanged = false;
        QList<QQuickItem *> children = childItems();
        // The repeater that makes the blocks is no block.
        children.removeIf([](QQuickItem *child) { return child->inherits("QQuickRepeater"); });
        qsizetype same = 0;
        while (same < children.size() && same < m_items.size() && m_items[same] == children[same])
            ++same;
        m_items.resize(same);
        for (qsizetype i = same; i < children.size(); ++i)
            m_items.append(children[i]);
        m_dirtyFrom = std::min(m_dirtyFrom, same);
    }
    const qsizetype count = m_items.size();
    m_dirtyFrom = std::min(m_dirtyFrom, count);

    // Places the blocks that moved: those after the first one that changed.
    qreal y = 0;
    for (qsizetype i = m_dirtyFrom - 1; i >= 0; --i) {
        if (QQuickItem *item = m_items[i]) {
            y = item->y() + item->height() + m_spacing;
            break;
        }
    }
    for (qsizetype i = m_dirtyFrom; i < count; ++i) {
        QQuickItem *item = m_items[i];
        if (!item)
            continue;
        item->setY(y);
        y += item->height() + m_spacing;
    }
    qreal bottom = 0;
    for (qsizetype i = count - 1; i >= 0; --i) {
        if (QQuickItem *item = m_items[i]) {
            bottom = item->y() + item->height();
            break;
        }
    }
    setImplicitHeight(bottom);

    // Shows the blocks near the part on screen and hides the rest. Only blocks that moved, and
    // those that entered or left that part, are touched.
    const qsizetype wasFirst = std::min(m_firstShown, m_dirtyFrom);
    const qsizetype wasEnd = std::min(m_endShown, m_dirtyFrom);
    const qreal top = m_shownFrom - m_reach, end = m_shownTo + m_reach;
    m_firstShown = firstReaching(top);
    m_endShown = std::partition_point(m_items.cbegin(), m_items.cend(),
                                      [end](const QPointer<QQuickItem> &item) { return !item || item->y() <= end; })
                 - m_items.cbegin();
    m_endShown = std::max(m_endShown, m_firstShown);
    if (m_shownChanged || m_dirtyFrom < count || m_laidOut != count) {
        // Before the blocks that moved and the tail, old or new: the difference between the
        // old part and the new.
        const qsizetype limit = std::max<qsizetype>(0, std::min({m_dirtyFrom, m_laidOut - m_tail, count - m_tail}));
        show(std::min(wasFirst, std::min(m_firstShown, limit)), std::min(std::max(wasFirst, m_firstShown), limit));
        show(std::min(std::min(wasEnd, m_endShown), limit), std::min(std::max(wasEnd, m_endShown), limit));
        show(limit, count);
    }
    m_shownChanged = false;
    m_dirtyFrom = count;
    m_laidOut = count;
    int hidden = 0;
    if (count > 0) {
        const qsizetype tailFrom = std::max<qsizetype>(0, count - m_tail);
        hidden = int(std::min(m_firstShown, tailFrom) + std::max<qsizetype>(0, tailFrom - m_endShown));
    }
    if (hidden != m_hiddenCount) {
        m_hiddenCount = hidden;
        Q_EMIT hiddenCountChanged();
    }
}

#include "BlockColumn.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <algorithm>

namespace {
// Passes of making the views near the screen and placing the blocks again in one polish: a view
// made there may be taller or shorter than the height kept for its block, which moves the
// blocks after it (and so what is near). Two settle any answer; the bound only ends a polish.
constexpr int settlePasses = 4;
} // namespace

BlockColumn::BlockColumn(QQuickItem *parent) : QQuickItem(parent) {}

BlockColumn::~BlockColumn()
{
    forgetModel();
    // The views go now, each taken off while the column is still whole (a view signals its new
    // height as it leaves).
    endViews();
}

void BlockColumn::forgetModel()
{
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
}

void BlockColumn::endViews()
{
    for (Block &block : m_blocks) {
        if (QQuickItem *item = std::exchange(block.item, nullptr)) {
            disconnect(item, nullptr, this, nullptr);
            delete item;
        }
    }
    m_madeCount = 0;
}

void BlockColumn::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    forgetModel();
    m_model = model;
    m_rolesLearned = false;
    if (model) {
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        if (!parent.isValid())
                            inserted(first, last);
                    }),
            connect(model, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        if (!parent.isValid())
                            removed(first, last);
                    }),
            connect(model, &QAbstractItemModel::dataChanged, this, &BlockColumn::changed),
            connect(model, &QAbstractItemModel::modelReset, this, &BlockColumn::reset),
            connect(model, &QAbstractItemModel::layoutChanged, this, &BlockColumn::reset),
            connect(model, &QAbstractItemModel::rowsMoved, this, &BlockColumn::reset),
            // The views may hold what the model owns (a paragraph's pieces, a table's rows), which
            // goes with it: the views go first.
            connect(model, &QObject::destroyed, this,
                    [this] {
                        endViews();
                        m_blocks.clear();
                        Q_EMIT countChanged();
                        Q_EMIT madeCountChanged();
                    }),
        };
    }
    reset();
    Q_EMIT modelChanged();
}

void BlockColumn::setDelegate(QQmlComponent *delegate)
{
    if (delegate == m_delegate)
        return;
    m_delegate = delegate;
    m_rolesLearned = false;
    reset();
    Q_EMIT delegateChanged();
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
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::setShownTo(qreal to)
{
    if (to == m_shownTo)
        return;
    m_shownTo = to;
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::setReach(qreal reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::setTail(int tail)
{
    if (tail == m_tail)
        return;
    m_tail = std::max(0, tail);
    polish();
    Q_EMIT shownChanged();
}

void BlockColumn::reset()
{
    for (Block &block : m_blocks)
        letGo(block);
    const qsizetype rows = m_model && m_delegate ? m_model->rowCount() : 0;
    const bool counted = qsizetype(m_blocks.size()) != rows;
    m_blocks.assign(std::size_t(rows), Block{});
    m_dirtyFrom = 0;
    polish();
    if (counted)
        Q_EMIT countChanged();
}

void BlockColumn::inserted(int first, int last)
{
    if (!m_delegate)
        return;
    m_blocks.insert(m_blocks.begin() + first, std::size_t(last - first + 1), Block{});
    relayoutFrom(first);
    Q_EMIT countChanged();
}

void BlockColumn::removed(int first, int last)
{
    if (!m_delegate || first >= qsizetype(m_blocks.size()))
        return;
    last = std::min(last, int(m_blocks.size()) - 1);
    for (int row = first; row <= last; ++row)
        letGo(m_blocks[std::size_t(row)]);
    m_blocks.erase(m_blocks.begin() + first, m_blocks.begin() + last + 1);
    relayoutFrom(first);
    Q_EMIT countChanged();
}

void BlockColumn::changed(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles)
{
    if (!m_model || from.parent().isValid())
        return;
    const int end = std::min(to.row(), int(m_blocks.size()) - 1);
    for (int row = std::max(0, from.row()); row <= end; ++row) {
        Block &block = m_blocks[std::size_t(row)];
        if (!block.item) {
            // Measured again when it has no view to follow its new content.
            block.measured = false;
            continue;
        }
        const QModelIndex index = m_model->index(row, 0);
        for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it) {
            if (roles.isEmpty() || roles.contains(it.key()))
                block.item->setProperty(it.value().constData(), m_model->data(index, it.key()));
        }
    }
    polish();
}

void BlockColumn::remeasure()
{
    for (Block &block : m_blocks) {
        if (!block.item)
            block.measured = false;
    }
    polish();
}

void BlockColumn::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // A view kept for having the keyboard goes once the keyboard has left it.
    if (change == ItemSceneChange) {
        disconnect(m_focusWatch);
        if (data.window)
            m_focusWatch = connect(data.window, &QQuickWindow::activeFocusItemChanged, this, &QQuickItem::polish);
    }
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

void BlockColumn::itemResized(QQuickItem *item)
{
    // A streamed answer changes at its end: look from there.
    for (qsizetype row = qsizetype(m_blocks.size()) - 1; row >= 0; --row) {
        Block &block = m_blocks[std::size_t(row)];
        if (block.item == item) {
            block.height = item->height();
            relayoutFrom(row + 1);
            return;
        }
    }
}

void BlockColumn::learnRoles(const QObject *view)
{
    m_roles.clear();
    const QHash<int, QByteArray> names = m_model->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (view->metaObject()->indexOfProperty(it.value().constData()) >= 0)
            m_roles.insert(it.key(), it.value());
    }
    m_rolesLearned = true;
}

QVariantMap BlockColumn::initialValues(qsizetype row) const
{
    QVariantMap values;
    const QModelIndex index = m_model->index(int(row), 0);
    for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it)
        values.insert(QString::fromLatin1(it.value()), m_model->data(index, it.key()));
    return values;
}

bool BlockColumn::make(qsizetype row)
{
    if (m_blocks[std::size_t(row)].item)
        return true;
    QQmlContext *context = m_delegate->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject *object = m_delegate->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (object)
            m_delegate->completeCreate();
        delete object;
        qWarning() << "BlockColumn: the delegate makes no item" << m_delegate->errors();
        return false;
    }
    if (!m_rolesLearned)
        learnRoles(item);
    m_delegate->setInitialProperties(item, initialValues(row));
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    m_delegate->completeCreate();
    Block &now = m_blocks[std::size_t(row)];
    // In its block's place (a block placed already is not placed again unless it moves).
    item->setPosition(QPointF(0, now.y));
    now.item = item;
    now.height = item->height();
    now.measured = true;
    connect(item, &QQuickItem::heightChanged, this, [this, item] { itemResized(item); });
    ++m_madeCount;
    return true;
}

void BlockColumn::letGo(Block &block)
{
    QQuickItem *item = std::exchange(block.item, nullptr);
    if (!item)
        return;
    disconnect(item, nullptr, this, nullptr);
    item->setVisible(false);
    item->setParentItem(nullptr);
    // Later: this may run while the view is still signalling.
    item->deleteLater();
    --m_madeCount;
}

qsizetype BlockColumn::firstReaching(qreal y) const
{
    const auto found = std::partition_point(m_blocks.cbegin(), m_blocks.cend(),
                                            [y](const Block &block) { return block.y + block.height < y; });
    return found - m_blocks.cbegin();
}

std::pair<qsizetype, qsizetype> BlockColumn::nearRange() const
{
    const qreal top = m_shownFrom - m_reach, bottom = m_shownTo + m_reach;
    const qsizetype first = firstReaching(top);
    const qsizetype end = std::partition_point(m_blocks.cbegin(), m_blocks.cend(),
                                               [bottom](const Block &block) { return block.y <= bottom; })
                          - m_blocks.cbegin();
    return {first, std::max(first, end)};
}

bool BlockColumn::inTail(qsizetype row) const
{
    return row >= qsizetype(m_blocks.size()) - m_tail;
}

void BlockColumn::place()
{
    const qsizetype count = qsizetype(m_blocks.size());
    m_dirtyFrom = std::min(m_dirtyFrom, count);
    qreal y = m_dirtyFrom > 0 ? m_blocks[std::size_t(m_dirtyFrom - 1)].y + m_blocks[std::size_t(m_dirtyFrom - 1)].height + m_spacing
                              : 0;
    for (qsizetype row = m_dirtyFrom; row < count; ++row) {
        Block &block = m_blocks[std::size_t(row)];
        block.y = y;
        if (block.item) {
            block.item->setX(0);
            block.item->setY(y);
        }
        y += block.height + m_spacing;
    }
    m_dirtyFrom = count;
    setImplicitHeight(count > 0 ? m_blocks.back().y + m_blocks.back().height : 0);
}

void BlockColumn::updatePolish()
{
    if (!m_model || !m_delegate)
        return;
    const int madeBefore = m_madeCount;
    const qsizetype count = qsizetype(m_blocks.size());
    // Blocks whose height is not known are measured by making their views; those far from the
    // screen go again below.
    for (qsizetype row = 0; row < count; ++row) {
        if (m_blocks[std::size_t(row)].measured)
            continue;
        if (!make(row))
            m_blocks[std::size_t(row)] = Block{nullptr, 0, 0, true};
        m_dirtyFrom = std::min(m_dirtyFrom, row);
    }
    // The blocks near the part on screen, and the last ones, get their views; one made there
    // may move the blocks after it.
    for (int pass = 0; pass < settlePasses; ++pass) {
        place();
        const auto [first, end] = nearRange();
        const qsizetype tailFrom = std::max<qsizetype>(first, count - m_tail);
        bool moved = false;
        for (const auto &[from, to] : {std::pair{first, end}, std::pair{tailFrom, count}}) {
            for (qsizetype row = from; row < to; ++row) {
                Block &block = m_blocks[std::size_t(row)];
                if (block.item)
                    continue;
                const qreal kept = block.height;
                if (make(row) && m_blocks[std::size_t(row)].height != kept) {
                    m_dirtyFrom = std::min(m_dirtyFrom, row + 1);
                    moved = true;
                }
            }
        }
        if (!moved)
            break;
    }
    place();
    // Views far from the part on screen go; their blocks keep place and height. The one that
    // has the keyboard (text clicked to select, then scrolled away from) stays, selection and
    // all, until the keyboard leaves it.
    const auto [first, end] = nearRange();
    QQuickItem *focused = window() ? window()->activeFocusItem() : nullptr;
    for (qsizetype row = 0; row < count; ++row) {
        Block &block = m_blocks[std::size_t(row)];
        if (block.item && (row < first || row >= end) && !inTail(row)
            && !(focused && (focused == block.item || block.item->isAncestorOf(focused))))
            letGo(block);
    }
    if (m_madeCount != madeBefore)
        Q_EMIT madeCountChanged();
}

QQuickItem *BlockColumn::blockAt(qreal x, qreal y) const
{
    const qsizetype row = firstReaching(y);
    if (row >= qsizetype(m_blocks.size()))
        return nullptr;
    const Block &block = m_blocks[std::size_t(row)];
    QQuickItem *item = block.item;
    if (!item || !item->isVisible() || y < block.y || x < item->x() || x >= item->x() + item->width())
        return nullptr;
    return item;
}

QQuickItem *BlockColumn::itemAt(int row) const
{
    return row >= 0 && row < int(m_blocks.size()) ? m_blocks[std::size_t(row)].item : nullptr;
}

qreal BlockColumn::blockY(int row) const
{
    return row >= 0 && row < int(m_blocks.size()) ? m_blocks[std::size_t(row)].y : 0;
}

qreal BlockColumn::blockHeight(int row) const
{
    return row >= 0 && row < int(m_blocks.size()) ? m_blocks[std::size_t(row)].height : 0;
}

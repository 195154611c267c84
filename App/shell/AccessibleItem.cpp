/*
 * Gives a screen reader a tree of nodes below one Quick item, although those nodes are neither
 * items nor objects. The item's interface makes a node's interface when its path is first asked
 * for and hands out the same one afterwards. A path lists child indexes from the item down, so {1,
 * 4} is the fifth child of the second top node. Nodes keep what the item told them, so the item
 * has to report changes: nodeChanged() has kept content read again, and nodesReplaced() deletes
 * interfaces and announces the new ones. Presses go the other way, from node to item.
 */
#include "AccessibleItem.h"
#include "Accessibility.h"

#include <QAccessibleObject>
#include <QPointer>
#include <QQuickWindow>

#include <map>
#include <optional>
#include <tuple>

// Declared ahead because the tree stores and returns pointers to it. Members that turn one into a
// QAccessibleInterface, such as child(), need the full class and are defined after it.
class NodeInterface;

// The item's own interface; it holds the interfaces of the nodes under the item that a reader
// asked for, by path, and drops them when the item says they are other nodes now.
class AccessibleTree : public QAccessibleObject
{
public:
    explicit AccessibleTree(AccessibleItem *item)
        : QAccessibleObject(item)
        , m_item(item)
    {
    }
    ~AccessibleTree() override;

    [[nodiscard]] AccessibleItem *item() const { return m_item; }
    [[nodiscard]] NodeInterface *node(const AccessibleItem::Path &path);
    [[nodiscard]] NodeInterface *known(const AccessibleItem::Path &path) const
    {
        const auto it = m_nodes.find(path);
        return it == m_nodes.end() ? nullptr : it->second;
    }
    void changed(const AccessibleItem::Path &path);
    void replaced(const AccessibleItem::Path &parent, int from);
    [[nodiscard]] QRect placeOf(const QRectF &area) const;

    // QAccessibleInterface
    [[nodiscard]] QWindow *window() const override { return m_item ? m_item->window() : nullptr; }
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return m_item ? Accessibility::parentOf(m_item) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    // The empty path stands for the item itself, so this counts the top nodes. Counts are asked of
    // the item each time and are not kept.
    [[nodiscard]] int childCount() const override { return m_item ? m_item->nodeCount({}) : 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QRect rect() const override { return m_item ? Accessibility::screenRect(m_item) : QRect(); }
    [[nodiscard]] QAccessible::Role role() const override
    {
        return m_item ? m_item->self().role : QAccessible::NoRole;
    }
    [[nodiscard]] QAccessible::State state() const override;

private:
    // Becomes null if the item is destroyed first, so it is tested before the item is asked
    // anything.
    QPointer<AccessibleItem> m_item;
    // The nodes belong to the tree, which deletes them through QAccessible. The sorted order
    // matters: changed() relies on a path being followed directly by the paths below it.
    std::map<AccessibleItem::Path, NodeInterface *> m_nodes;
};

// One node under the item, with no object of its own; what it says is asked of the item once
// and kept until the item says it changed.
class NodeInterface : public QAccessibleInterface,
                      public QAccessibleTextInterface,
                      public QAccessibleTableInterface,
                      public QAccessibleTableCellInterface,
                      public QAccessibleActionInterface
{
public:
    NodeInterface(AccessibleTree *tree, AccessibleItem::Path path)
        : m_tree(tree)
        , m_path(std::move(path))
    {
    }

    [[nodiscard]] const AccessibleItem::Path &path() const { return m_path; }
    // The reference points into the kept content, so it must not be held across forget(). Once the
    // item is gone a default Node is kept instead, and the getters answer from that.
    [[nodiscard]] const AccessibleItem::Node &data() const
    {
        if (!m_data)
            m_data = m_tree->item() ? m_tree->item()->node(m_path) : AccessibleItem::Node{};
        return *m_data;
    }
    void forget() { m_data.reset(); }
    [[nodiscard]] AccessibleItem::Path childPath(int index) const
    {
        AccessibleItem::Path p = m_path;
        p.append(index);
        return p;
    }

    // QAccessibleInterface
    [[nodiscard]] bool isValid() const override { return m_tree->item() != nullptr; }
    // With no object to name, an event about a node has to be built from its interface, as
    // Accessibility::tell() does.
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QWindow *window() const override { return m_tree->window(); }
    // A path of one index, such as {2}, hangs directly under the item. The parent of {2, 0, 5} is
    // {2, 0}, whose interface is made now if nobody had asked for it.
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        if (m_path.size() <= 1)
            return m_tree;
        return m_tree->node(m_path.first(m_path.size() - 1));
    }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        // node() makes an interface for whatever path it is given, so the range is checked before
        // it is called.
        if (index < 0 || index >= childCount())
            return nullptr;
        return m_tree->node(childPath(index));
    }
    [[nodiscard]] int childCount() const override
    {
        return m_tree->item() ? m_tree->item()->nodeCount(m_path) : 0;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *node = dynamic_cast<const NodeInterface *>(child);
        // The child must be in the same tree, one index longer than this node, and begin with this
        // node's path. For node {2}, the child {2, 4} gives 4, while {2, 4, 0} and {3, 4} give -1.
        if (!node || node->m_tree != m_tree || node->m_path.size() != m_path.size() + 1
            || node->m_path.first(m_path.size()) != m_path)
            return -1;
        return node->m_path.last();
    }
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0, n = childCount(); i < n; ++i) {
            QAccessibleInterface *c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return data().name;
        case QAccessible::Description:
            return data().description;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    // The fallback climbs until a node has an area; above a top node it reaches the item's own
    // rectangle.
    [[nodiscard]] QRect rect() const override
    {
        const auto &area = data().area;
        if (!area.isEmpty())
            return m_tree->placeOf(area);
        // A node without a place of its own (a cell) is where the node it is in is.
        return parent() ? parent()->rect() : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override { return data().role; }
    [[nodiscard]] QAccessible::State state() const override
    {
        // Starts from the item's state so that a node is invisible whenever the item is. The flags
        // below are then set again, because the item's own focus and read-only state say nothing
        // about one node.
        QAccessible::State s = m_tree->state();
        s.focusable = data().acts;
        s.focused = false;
        s.readOnly = data().hasText;
        s.selectableText = data().hasText;
        return s;
    }
    [[nodiscard]] void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a void pointer and casts it back to the interface it asked for. Each
        // base sits at its own address inside this object, so the cast to the exact base has to
        // happen here; returning plain this would give a wrong pointer.
        switch (type) {
        case QAccessible::TextInterface:
            return data().hasText ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        case QAccessible::TableInterface:
            return data().columns > 0 ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
        case QAccessible::TableCellInterface:
            return tableNode() ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
        case QAccessible::ActionInterface:
            return data().acts ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
        default:
            return nullptr;
        }
    }

    // QAccessibleTextInterface: the node's text, read only, without a caret or a selection.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        const QString &all = data().text;
        // Both offsets are brought into the text, and a negative end means up to its end. With 10
        // characters, (8, 20) gives the last two, (8, -1) gives the same, and (4, 2) gives nothing
        // because the end is not let before the start.
        const int start = qBound(0, startOffset, int(all.size()));
        const int end = endOffset < 0 ? int(all.size()) : qBound(start, endOffset, int(all.size()));
        return all.mid(start, end - start);
    }
    [[nodiscard]] int characterCount() const override { return int(data().text.size()); }
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is one run without attributes. The end is at least the offset asked for, so
    // the run does not end before it.
    [[nodiscard]] QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = qMax(offset, characterCount());
        return {};
    }

    // QAccessibleTableInterface: the cells are the children, row by row, after the column
    // headers.
    [[nodiscard]] QAccessibleInterface *caption() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *summary() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *cellAt(int row, int column) const override
    {
        const auto &d = data();
        if (row < 0 || column < 0 || row >= d.rows || column >= d.columns)
            return nullptr;
        // In a headed table of 3 columns, row 1 and column 2 is child 3 + 1 * 3 + 2 = 8. Rows are
        // counted without the headers, so row 0 starts at child 3.
        return child(headCells() + row * d.columns + column);
    }
    [[nodiscard]] int selectedCellCount() const override { return 0; }
    [[nodiscard]] QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    [[nodiscard]] QString columnDescription(int column) const override
    {
        QAccessibleInterface *head = headCells() > 0 && column >= 0 && column < data().columns ? child(column) : nullptr;
        return head ? head->text(QAccessible::Name) : QString();
    }
    [[nodiscard]] QString rowDescription(int) const override { return {}; }
    [[nodiscard]] int selectedColumnCount() const override { return 0; }
    [[nodiscard]] int selectedRowCount() const override { return 0; }
    [[nodiscard]] int columnCount() const override { return data().columns; }
    [[nodiscard]] int rowCount() const override { return data().rows; }
    [[nodiscard]] QList<int> selectedColumns() const override { return {}; }
    [[nodiscard]] QList<int> selectedRows() const override { return {}; }
    [[nodiscard]] bool isColumnSelected(int) const override { return false; }
    [[nodiscard]] bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    // QAccessibleTableCellInterface: a child of a table node.
    [[nodiscard]] bool isSelected() const override { return false; }
    [[nodiscard]] QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        NodeInterface *table = tableNode();
        // A header cell has row -1 and gets no header of its own.
        if (!table || table->headCells() == 0 || rowIndex() < 0)
            return {};
        if (QAccessibleInterface *head = table->child(columnIndex()))
            return {head};
        return {};
    }
    [[nodiscard]] QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    [[nodiscard]] int columnIndex() const override
    {
        NodeInterface *table = tableNode();
        // The headers fill exactly one row's worth of children, so the remainder is right for them
        // and for cells alike: with 3 columns, child 8 and header 2 are both in column 2.
        // tableNode() has made sure that the divisor is above zero.
        return table ? m_path.last() % table->data().columns : -1;
    }
    // -1 for a column header, which is outside the rows.
    [[nodiscard]] int rowIndex() const override
    {
        NodeInterface *table = tableNode();
        if (!table)
            return -1;
        // With 3 headers, child 8 gives (8 - 3) / 3 = 1. The negative case is tested before
        // dividing, since -2 / 3 would round to 0 and put a header in the first row.
        const int i = m_path.last() - table->headCells();
        return i < 0 ? -1 : i / table->data().columns;
    }
    [[nodiscard]] int columnExtent() const override { return 1; }
    [[nodiscard]] int rowExtent() const override { return 1; }
    [[nodiscard]] QAccessibleInterface *table() const override { return tableNode(); }

    // QAccessibleActionInterface
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // Other action names are ignored. The node has nothing to press itself, so the item is
        // told which path was meant.
        if (action == pressAction() && m_tree->item())
            m_tree->item()->press(m_path);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // How many column headers come before the cells of this table node.
    [[nodiscard]] int headCells() const { return data().headed ? data().columns : 0; }
    [[nodiscard]] NodeInterface *tableNode() const
    {
        // The parent of a top node is the item, which is not a table, so at least two indexes are
        // needed.
        if (m_path.size() < 2)
            return nullptr;
        NodeInterface *up = m_tree->node(m_path.first(m_path.size() - 1));
        return up && up->data().columns > 0 ? up : nullptr;
    }

    // Not owned; the tree's destructor deletes its nodes.
    AccessibleTree *m_tree;
    AccessibleItem::Path m_path;
    // Empty until first asked for and again after forget(). Mutable because the const getters fill
    // it.
    mutable std::optional<AccessibleItem::Node> m_data;
};

namespace {

// Whether a path lies below the child of parent numbered from, or below a later one, those
// children included. With parent {1} and from 2, {1, 2} and {1, 3, 0} match, while {1}, {1, 1} and
// {2, 5} do not.
bool under(const AccessibleItem::Path &path, const AccessibleItem::Path &parent, int from)
{
    return path.size() > parent.size() && path.first(parent.size()) == parent && path.at(parent.size()) >= from;
}

} // namespace

AccessibleTree::~AccessibleTree()
{
    // The item may live on, and its nodeChanged() must not reach a deleted tree.
    if (m_item)
        m_item->m_tree = nullptr;
    // The map is emptied before anything is deleted, so known() cannot return a node that is
    // already gone.
    const auto nodes = std::exchange(m_nodes, {});
    for (const auto &[path, node] : nodes)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(node));
}

NodeInterface *AccessibleTree::node(const AccessibleItem::Path &path)
{
    if (auto *found = known(path))
        return found;
    // Stored before it is returned, so that asking again gives the same pointer; indexOfChild()
    // compares pointers.
    auto *made = new NodeInterface(this, path);
    m_nodes.emplace(path, made);
    return made;
}

QAccessibleInterface *AccessibleTree::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Looking at a child may add it to the map, which changes nothing a reader can see.
    return const_cast<AccessibleTree *>(this)->node({index});
}

int AccessibleTree::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *node = dynamic_cast<const NodeInterface *>(child);
    // A node of another tree can have the same path, so the pointer must also be the one held
    // here.
    if (!node || node->path().size() != 1 || known(node->path()) != node)
        return -1;
    return node->path().first();
}

QAccessibleInterface *AccessibleTree::childAt(int x, int y) const
{
    for (int i = 0, n = childCount(); i < n; ++i) {
        QAccessibleInterface *c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QString AccessibleTree::text(QAccessible::Text t) const
{
    if (!m_item)
        return {};
    switch (t) {
    case QAccessible::Name:
        // Unlike a node's content, the item's own name and description are asked for each time, so
        // they need no report of a change.
        return m_item->self().name;
    case QAccessible::Description:
        return m_item->self().description;
    default:
        return {};
    }
}

QAccessible::State AccessibleTree::state() const
{
    QAccessible::State s;
    // A hidden item reports nothing but that it is invisible, so it is not offered as focusable.
    if (!m_item || !Accessibility::shows(m_item)) {
        s.invisible = true;
        return s;
    }
    s.readOnly = true;
    if (m_item->activeFocusOnTab())
        s.focusable = true;
    if (m_item->hasActiveFocus())
        s.focused = true;
    return s;
}

QRect AccessibleTree::placeOf(const QRectF &area) const
{
    // An item that shows also has a window, which the mapping below uses without a further test.
    if (!m_item || !Accessibility::shows(m_item))
        return {};
    const QRectF scene = m_item->mapRectToScene(area);
    return QRect(m_item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

void AccessibleTree::changed(const AccessibleItem::Path &path)
{
    // Paths sort index by index, with a shorter path before those that extend it, so the node and
    // all below it are neighbours. For {2} this visits {2}, {2, 0}, {2, 0, 1} and {2, 1} and stops
    // at {3}. The length is limited because first() cannot take more than a path has. An empty
    // path matches every node.
    for (auto it = m_nodes.lower_bound(path); it != m_nodes.end() && it->first.first(qMin(it->first.size(), path.size())) == path; ++it)
        it->second->forget();
}

void AccessibleTree::replaced(const AccessibleItem::Path &parent, int from)
{
    // Collected first, because erasing from the map or making nodes while walking it would disturb
    // the walk.
    QList<NodeInterface *> gone;
    for (const auto &[path, node] : m_nodes)
        if (under(path, parent, from))
            gone.append(node);
    // Told while the tree still holds them, so a reader finding their parents finds the same
    // interfaces; then they go.
    for (auto *node : std::as_const(gone))
        Accessibility::tell(node, QAccessible::ObjectDestroyed);
    for (auto *node : std::as_const(gone)) {
        // Erased before the deletion, since the key is read from the node itself.
        m_nodes.erase(node->path());
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(node));
    }
    if (!m_item || !QAccessible::isActive())
        return;
    // A reader that knows the parent hears of each new node (never of what it says).
    if (!parent.isEmpty() && !known(parent))
        return;
    // What the parent says may depend on its children, such as a table's number of rows, so it is
    // asked for again.
    if (auto *p = known(parent))
        p->forget();
    const int count = m_item->nodeCount(parent);
    // With parent {1}, from 2 and a count of 5, this makes and announces {1, 2}, {1, 3} and {1,
    // 4}. Their own children are made when asked for.
    for (int i = qMax(0, from); i < count; ++i) {
        AccessibleItem::Path p = parent;
        p.append(i);
        Accessibility::tell(node(p), QAccessible::ObjectCreated);
    }
}

AccessibleItem::AccessibleItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

AccessibleItem::~AccessibleItem() = default;

// Does nothing by default; an item whose nodes act overrides it.
void AccessibleItem::press(const Path &) {}

// Called by the factory that Accessibility::install() sets up. The item's pointer serves to report
// changes and does not own the tree, whose destructor clears it.
QAccessibleInterface *AccessibleItem::makeInterface(AccessibleItem *item)
{
    auto *tree = new AccessibleTree(item);
    item->m_tree = tree;
    return tree;
}

// Covers the node and everything below it. Without a tree no content has been kept, so there is
// nothing to drop. The content is read again when next asked for, and no event is sent from here.
void AccessibleItem::nodeChanged(const Path &path)
{
    if (m_tree)
        m_tree->changed(path);
}

// For children of parent that were added, removed or exchanged, starting at index from. Earlier
// children keep their interfaces and their kept content. The item's nodeCount() must already give
// the new number, because the new nodes are announced up to it.
void AccessibleItem::nodesReplaced(const Path &parent, int from)
{
    if (m_tree)
        m_tree->replaced(parent, from);
}

// The attachment is made whether or not accessibility is on, so the item is already listed if a
// reader starts later.
void AccessibleItem::componentComplete()
{
    QQuickItem::componentComplete();
    // Qt Quick lists an item among its parent's children only once it has an attachment.
    std::ignore = Accessibility::attachment(this, true);
}

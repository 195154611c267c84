#pragma once
// An item that says itself what a screen reader finds under it, instead of Qt Quick reading its
// child items: for content that is not kept as items (an answer whose blocks far from the view
// let their content go) or whose items do not say what it means. The item is a node of the tree
// (its `self()`); under it, nodes are addressed by their path of child positions and asked of
// the item when a reader wants them (`nodeCount`, `node`), so nothing is copied before a reader
// asks, and a node's interface is kept only while its content stays the same.
// - A node with text is read through the text interface, whole.
// - A node with `columns` is a table: its children are its cells, row by row: `columns` column
//   headers first when it is `headed` (they are outside the rows, as a table view's header
//   is), then `rows` × `columns` cells.
// - A node that `acts` can be pressed (`press`).
// The item tells what changed: `nodeChanged` (the same node says something else), and
// `nodesReplaced` (the children of a node from a position on are other nodes now; new ones are
// announced to the reader, nothing is pushed of their text, so a growing answer does not flood
// it). Main thread only.
#include <QAccessible>
#include <QList>
#include <QQuickItem>
#include <QRectF>

class QAccessibleInterface;

class AccessibleItem : public QQuickItem
{
    Q_OBJECT

public:
    using Path = QList<int>;

    // What one node is.
    struct Node
    {
        QAccessible::Role role = QAccessible::StaticText;
        // What it is called (a control, a table); text nodes read their text instead.
        QString name;
        QString description;
        // Read through the text interface.
        bool hasText = false;
        QString text;
        // A table: the number of rows and columns of its cells, and whether column headers come
        // before them.
        int rows = 0;
        int columns = 0;
        bool headed = false;
        // It can be pressed.
        bool acts = false;
        // Where it is, in the item's coordinates; empty for the item's own place.
        QRectF area;
    };

    explicit AccessibleItem(QQuickItem *parent = nullptr);
    ~AccessibleItem() override;

    // What the item itself is.
    [[nodiscard]] virtual Node self() const = 0;
    // How many nodes hang under the node at `path` ({} for the item).
    [[nodiscard]] virtual int nodeCount(const Path &path) const = 0;
    // The node at `path` (never empty).
    [[nodiscard]] virtual Node node(const Path &path) const = 0;
    // The node at `path` was pressed by a reader.
    virtual void press(const Path &path);

    // The interface Qt's accessibility asks for (the library's factory calls it).
    [[nodiscard]] static QAccessibleInterface *makeInterface(AccessibleItem *item);

protected:
    // A reader has asked for the item's interface (until then nothing needs telling).
    [[nodiscard]] bool isRead() const { return m_tree != nullptr; }
    // The node at `path` (and what is under it) says something else now (its text grew): it is read again when asked.
    void nodeChanged(const Path &path);
    // The nodes under `parent` from position `from` on are other nodes now (added, removed or
    // of another kind): their interfaces go, and those there now are announced.
    void nodesReplaced(const Path &parent, int from);
    // Everything under the item is new.
    void nodesReset() { nodesReplaced({}, 0); }

    void componentComplete() override;

private:
    friend class AccessibleTree;
    class AccessibleTree *m_tree = nullptr;
};

#pragma once
// The blocks of an answer one under another, `spacing` apart, at the column's left edge: one
// row of `model` each, shown by a view made from `delegate`. Only the blocks near the part on
// screen have a view: a block farther than `reach` from [shownFrom, shownTo] has none, and the
// column keeps its place and its height (measured once by making its view, which goes again at
// once). So a long answer holds the items, bindings and scene-graph nodes of the part near the
// screen only, however long it is, and neither a frame nor the pointer walks through the rest.
// The last `tail` blocks, those a streamed answer still changes, always have their views.
// It lays out again only from the first block that changed: a streamed answer grows at its end,
// so a flush moves nothing above it.
//
// A view gets its row's data as initial properties named after the model's roles (only the
// roles it has properties for), and new values of those properties when the row changes.
// Main thread only.
#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <vector>

class BlockColumn : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The blocks, one row each.
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    // What a block's view is made from.
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The part on screen, in the column's coordinates (all of it unless told).
    Q_PROPERTY(qreal shownFrom READ shownFrom WRITE setShownFrom NOTIFY shownChanged)
    Q_PROPERTY(qreal shownTo READ shownTo WRITE setShownTo NOTIFY shownChanged)
    // How far beyond that part blocks keep their views, so scrolling never shows a gap.
    Q_PROPERTY(qreal reach READ reach WRITE setReach NOTIFY shownChanged)
    // How many blocks at the end keep their views wherever they are.
    Q_PROPERTY(int tail READ tail WRITE setTail NOTIFY shownChanged)
    // Number of blocks, and of those that have a view now.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int madeCount READ madeCount NOTIFY madeCountChanged)

public:
    explicit BlockColumn(QQuickItem *parent = nullptr);
    ~BlockColumn() override;

    [[nodiscard]] QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    [[nodiscard]] QQmlComponent *delegate() const { return m_delegate; }
    void setDelegate(QQmlComponent *delegate);
    [[nodiscard]] qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    [[nodiscard]] qreal shownFrom() const { return m_shownFrom; }
    void setShownFrom(qreal from);
    [[nodiscard]] qreal shownTo() const { return m_shownTo; }
    void setShownTo(qreal to);
    [[nodiscard]] qreal reach() const { return m_reach; }
    void setReach(qreal reach);
    [[nodiscard]] int tail() const { return m_tail; }
    void setTail(int tail);
    [[nodiscard]] int count() const { return int(m_blocks.size()); }
    [[nodiscard]] int madeCount() const { return m_madeCount; }

    // The view of the block shown under a point of the column, or null: a binary search over
    // the laid-out blocks.
    Q_INVOKABLE QQuickItem *blockAt(qreal x, qreal y) const;
    // The view of block `row` when it has one, else null.
    Q_INVOKABLE QQuickItem *itemAt(int row) const;
    // Where block `row` is and how tall, with or without a view.
    Q_INVOKABLE qreal blockY(int row) const;
    Q_INVOKABLE qreal blockHeight(int row) const;
    // Measures again every block without a view (the width changed): each is made once more.
    Q_INVOKABLE void remeasure();

Q_SIGNALS:
    void modelChanged();
    void delegateChanged();
    void spacingChanged();
    void shownChanged();
    void countChanged();
    void madeCountChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void componentComplete() override;
    void updatePolish() override;

private:
    struct Block
    {
        QQuickItem *item = nullptr;
        qreal y = 0;
        qreal height = 0;
        // The height is that of the block's present content at the present width.
        bool measured = false;
    };

    void forgetModel();
    // Ends every view at once.
    void endViews();
    void reset();
    void inserted(int first, int last);
    void removed(int first, int last);
    void changed(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles);
    // Lays out again from block `from` on, at the next polish.
    void relayoutFrom(qsizetype from);
    void itemResized(QQuickItem *item);

    // Makes the view of block `row`; false when it could not be made.
    bool make(qsizetype row);
    void letGo(Block &block);
    // The roles a view takes, by the index of the property each one sets.
    void learnRoles(const QObject *view);
    [[nodiscard]] QVariantMap initialValues(qsizetype row) const;

    // Places the blocks from m_dirtyFrom on; the height of the whole.
    void place();
    // The first block whose bottom reaches y (blocks are in order, so a binary search).
    [[nodiscard]] qsizetype firstReaching(qreal y) const;
    // The blocks near the part on screen: [first, end).
    [[nodiscard]] std::pair<qsizetype, qsizetype> nearRange() const;
    [[nodiscard]] bool inTail(qsizetype row) const;

    QPointer<QAbstractItemModel> m_model;
    QPointer<QQmlComponent> m_delegate;
    QList<QMetaObject::Connection> m_modelConnections;
    QMetaObject::Connection m_focusWatch;
    // Role number → property name, for the properties the views have.
    QHash<int, QByteArray> m_roles;
    bool m_rolesLearned = false;

    std::vector<Block> m_blocks;
    qreal m_spacing = 0;
    qreal m_shownFrom = -qInf();
    qreal m_shownTo = qInf();
    qreal m_reach = 1000;
    int m_tail = 0;
    // Blocks from here on need placing.
    qsizetype m_dirtyFrom = 0;
    int m_madeCount = 0;
    // Inside updatePolish: views are made and let go there only.
    bool m_polishing = false;
};

#pragma once
// The blocks of an answer one under another, `spacing` apart, each at the column's left edge
// and in the order of its children. Unlike a Column it lays out again only from the first block
// that changed (a streamed answer grows at its end, so a flush moves nothing above it), and it
// takes blocks well outside the part on screen out of the scene: a block farther than `reach`
// from [shownFrom, shownTo] is hidden (it keeps its place and size), so neither drawing a frame
// nor delivering the pointer walks through the whole of a long answer. The last `tail` blocks,
// those a streamed answer still changes, are always shown. Every child is a block: the column
// owns their visibility (a repeater among them is left alone).
#include <QPointer>
#include <QQuickItem>
#include <QVector>

class BlockColumn : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The part on screen, in the column's coordinates (all of it unless told).
    Q_PROPERTY(qreal shownFrom READ shownFrom WRITE setShownFrom NOTIFY shownChanged)
    Q_PROPERTY(qreal shownTo READ shownTo WRITE setShownTo NOTIFY shownChanged)
    // How far beyond that part blocks stay in the scene, so scrolling never shows a gap.
    Q_PROPERTY(qreal reach READ reach WRITE setReach NOTIFY shownChanged)
    // How many blocks at the end are shown wherever they are.
    Q_PROPERTY(int tail READ tail WRITE setTail NOTIFY shownChanged)
    // Number of blocks hidden for being far from the part on screen.
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY hiddenCountChanged)

public:
    explicit BlockColumn(QQuickItem *parent = nullptr);
    ~BlockColumn() override;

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
    [[nodiscard]] int hiddenCount() const { return m_hiddenCount; }
    // The block shown under a point of the column, or null: a binary search over the laid-out
    // blocks, where the column's childAt would map the point into every block in turn.
    Q_INVOKABLE QQuickItem *blockAt(qreal x, qreal y) const;

Q_SIGNALS:
    void spacingChanged();
    void shownChanged();
    void hiddenCountChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void componentComplete() override;
    void updatePolish() override;

private:
    // Lays out again from block `from` on, at the next polish.
    void relayoutFrom(qsizetype from);
    void childResized(QQuickItem *child);
    [[nodiscard]] bool near(QQuickItem *child) const;
    // The first block whose bottom reaches y (blocks are in order, so a binary search).
    [[nodiscard]] qsizetype firstReaching(qreal y) const;
    void show(qsizetype from, qsizetype to);
    [[nodiscard]] bool shown(qsizetype i) const;

    QVector<QPointer<QQuickItem>> m_items;
    qreal m_spacing = 0;
    qreal m_shownFrom = -qInf();
    qreal m_shownTo = qInf();
    qreal m_reach = 1000;
    int m_tail = 0;
    // Blocks from here on need placing; the list of children needs reading again.
    qsizetype m_dirtyFrom = 0;
    bool m_childrenChanged = false;
    bool m_shownChanged = false;
    // The number of blocks at the last layout.
    qsizetype m_laidOut = 0;
    // The blocks shown at the last layout: [m_firstShown, m_endShown).
    qsizetype m_firstShown = 0;
    qsizetype m_endShown = 0;
    int m_hiddenCount = 0;
};

#pragma once
// The card elevation: two soft black shadows under a rounded shape the size of this item
// (a strong wide one 12 points down and, in the light appearance, a faint tight one 1 point
// down). Put it behind the shape; it draws outside its own bounds. Shadows are made once per
// shape and stretched (nine slices), so resizing a card stays cheap.
#include <QQuickItem>

class Lift : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // Corner radius of the lifted shape (half the height for a capsule).
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit Lift(QQuickItem *parent = nullptr);

    [[nodiscard]] double radius() const { return m_radius; }
    void setRadius(double radius);

    struct Shadow
    {
        double opacityLight;
        double opacityDark;
        double blur;
        double dy;
    };
    static constexpr Shadow first{0.09, 0.45, 22, 12};
    static constexpr Shadow second{0.04, 0.0, 3, 1};

Q_SIGNALS:
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &now, const QRectF &before) override;
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    // Starts making this shape's shadow images on a worker.
    void prepare();

    double m_radius = 0;
};

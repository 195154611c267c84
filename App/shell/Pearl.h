#pragma once
// The orb's pearl: a disc filling the item, shaded by a radial gradient lit from its upper
// left (white, pale mint, `color`, teal, deep blue). Drawn once per size and colour into an
// image at the screen's pixel density, so it needs no shape renderer and no offscreen pass.
#include <QColor>
#include <QImage>
#include <QQuickItem>

class Pearl : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The middle of the gradient (the pearl's own colour).
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit Pearl(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The pearl of `diameter` pixels in `color`.
    [[nodiscard]] static QImage image(int diameter, const QColor &color);

Q_SIGNALS:
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &now, const QRectF &before) override;

private:
    QColor m_color = QColor(0x5E, 0xC4, 0xA8);
    QString m_drawn; // key of the image the node shows
};

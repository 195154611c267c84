#pragma once
// A blurred disc: a soft glow of one colour, drawn from an image made once per size, colour
// and blur. The disc fills the item's smaller side, centred; its soft edge reaches beyond the
// item. Used by the aura's blobs and the orb's glow.
#include <QColor>
#include <QQuickItem>

class SoftDisc : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The disc's colour (its opacity counts too).
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Blur radius in points (0 draws a crisp disc).
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY blurChanged)

public:
    explicit SoftDisc(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] double blur() const { return m_blur; }
    void setBlur(double blur);

Q_SIGNALS:
    void colorChanged();
    void blurChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &now, const QRectF &before) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void componentComplete() override;

private:
    // The image's diameter, how many times it is stretched, and whether by the software
    // renderer (pixel by pixel).
    struct Cut
    {
        int diameter;
        int coarse;
        bool software;
    };
    [[nodiscard]] Cut cut() const;
    void prepare();

    QColor m_color = Qt::white;
    double m_blur = 0;
    QString m_drawn; // key of the image the node shows
};

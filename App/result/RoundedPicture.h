#pragma once
// A picture held in memory (a job's attached photo), scaled to fill the item and clipped to a
// rounded rectangle.
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

class RoundedPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The picture (a QImage); nothing is drawn for anything else.
    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
    // Corner radius of the clip.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedPicture(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariant image() const { return QVariant::fromValue(m_image); }
    void setImage(const QVariant &image);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void radiusChanged();

private:
    QImage m_image;
    qreal m_radius = 0;
};

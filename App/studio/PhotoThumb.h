#pragma once
// One attached photo drawn from its record (mime, data, preview): the preview image when it
// has one, else the JPEG decoded once, filling the item and clipped to a rounded square.
// Main thread only.
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

class PhotoThumb : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The photo record.
    Q_PROPERTY(QVariant photo READ photo WRITE setPhoto NOTIFY photoChanged)
    // Corner radius.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit PhotoThumb(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariant photo() const { return m_photo; }
    void setPhoto(const QVariant &photo);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The picture of a photo record: its preview, else its decoded data.
    [[nodiscard]] static QImage pictureOf(const QVariant &photo);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void photoChanged();
    void radiusChanged();

private:
    QVariant m_photo;
    QImage m_image;
    qreal m_radius = 14;
};

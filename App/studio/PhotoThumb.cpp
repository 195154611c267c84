#include "PhotoThumb.h"

#include "AttachedPhoto.h"
#include "Picture.h"

#include <QPainter>
#include <QPainterPath>

PhotoThumb::PhotoThumb(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QImage PhotoThumb::pictureOf(const QVariant &photo)
{
    const auto map = photo.toMap();
    const auto preview = map.value(QStringLiteral("preview"));
    if (preview.metaType() == QMetaType::fromType<QImage>() && !preview.value<QImage>().isNull())
        return preview.value<QImage>();
    // A photo without its drawn preview: its JPEG, read as any outside picture is.
    return Picture::readBytes(QByteArray::fromBase64(map.value(QStringLiteral("data")).toString().toLatin1()), kPhotoSide).image;
}

void PhotoThumb::setPhoto(const QVariant &photo)
{
    m_photo = photo;
    m_image = pictureOf(photo);
    Q_EMIT photoChanged();
    update();
}

void PhotoThumb::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void PhotoThumb::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // Fill the square, cropping the longer side.
    const QSizeF size = m_image.size();
    const qreal scale = std::max(box.width() / size.width(), box.height() / size.height());
    const QSizeF drawn = size * scale;
    const QRectF target((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(), drawn.height());
    painter->drawImage(target, m_image);
}

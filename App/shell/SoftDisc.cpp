#include "SoftDisc.h"

#include "Soft.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <cmath>

SoftDisc::SoftDisc(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void SoftDisc::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SoftDisc::setBlur(double blur)
{
    if (blur == m_blur)
        return;
    m_blur = blur;
    Q_EMIT blurChanged();
    update();
}

void SoftDisc::geometryChange(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size())
        update();
}

QSGNode *SoftDisc::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    // Whole pixels: the image is made for one size and drawn unscaled.
    const int diameter = int(std::lround(std::min(width(), height())));
    if (diameter <= 0 || m_color.alpha() == 0) {
        delete node;
        m_drawn.clear();
        return nullptr;
    }
    const QString key = QStringLiteral("%1/%2/%3").arg(m_color.rgba()).arg(diameter).arg(m_blur);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_drawn.clear();
    }
    const QImage image = Soft::disc(m_color, diameter, m_blur);
    if (key != m_drawn) {
        node->setTexture(window()->createTextureFromImage(image));
        m_drawn = key;
    }
    const double x = std::round((width() - image.width()) / 2.0);
    const double y = std::round((height() - image.height()) / 2.0);
    node->setRect(QRectF(x, y, image.width(), image.height()));
    node->setSourceRect(QRectF(0, 0, image.width(), image.height()));
    return node;
}

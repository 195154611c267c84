/*
 * Paints the pearl into an image and shows it through one scene graph image node. A change of
 * colour or size asks for an update; updatePaintNode() then compares a key of pixel diameter and
 * colour with the one last drawn, and makes a new texture just when they differ.
 */
#include "Pearl.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>
#include <cmath>

Pearl::Pearl(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void Pearl::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void Pearl::geometryChange(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChange(now, before);
    // A mere move keeps the node's content valid, so only a new size asks for a repaint.
    if (now.size() != before.size())
        update();
}

QImage Pearl::image(int diameter, const QColor &color)
{
    QImage image(diameter, diameter, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double d = diameter;
    // The light falls from the upper left: the gradient's centre and focus sit there, and it
    // reaches three quarters of the way across.
    const QPointF light(0.34 * d, 0.28 * d);
    QRadialGradient shade(light, 0.75 * d, light);
    shade.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    shade.setColorAt(0.25, QColor(0xD6, 0xF7, 0xEC));
    shade.setColorAt(0.5, color);
    shade.setColorAt(0.75, QColor(0x3E, 0x8C, 0x86));
    shade.setColorAt(1.0, QColor(0x25, 0x40, 0x5A));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(0, 0, d, d));
    return image;
}

QSGNode *Pearl::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const double side = std::min(width(), height());
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The image is measured in device pixels: a side of 40 at ratio 1.5 gives 60.
    const int diameter = int(std::lround(side * ratio));
    if (diameter <= 0) {
        delete node;
        m_drawn.clear();
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when it is given another or destroyed, so replaced images
        // don't pile up.
        node->setOwnsTexture(true);
        // Smooth when the orb breathes (scaled a little).
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet; a key left from an earlier node would make the upload
        // below be skipped.
        m_drawn.clear();
    }
    const QString key = QStringLiteral("%1/%2").arg(diameter).arg(m_color.rgba());
    if (key != m_drawn) {
        const QImage made = image(diameter, m_color);
        node->setTexture(window()->createTextureFromImage(made));
        node->setSourceRect(QRectF(0, 0, made.width(), made.height()));
        m_drawn = key;
    }
    node->setRect(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
    return node;
}

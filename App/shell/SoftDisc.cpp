#include "SoftDisc.h"

#include "Soft.h"
#include "TamsorAIApp.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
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
    prepare();
    update();
}

void SoftDisc::setBlur(double blur)
{
    if (blur == m_blur)
        return;
    m_blur = blur;
    Q_EMIT blurChanged();
    prepare();
    update();
}

void SoftDisc::geometryChange(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) {
        prepare();
        update();
    }
}

void SoftDisc::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // A disc not shown keeps no texture (the aura's glow of the colour it blended from, the glows
    // of a screen left behind); shown again, it takes its image from the cache.
    if (change == ItemVisibleHasChanged)
        update();
}

void SoftDisc::componentComplete()
{
    QQuickItem::componentComplete();
    prepare();
}

SoftDisc::Cut SoftDisc::cut() const
{
    // Whole pixels: the image is made for one size and drawn unscaled, or, for a wide blur,
    // smaller and stretched over it: such a glow has no detail that fine, and a window-sized
    // one would otherwise hold megabytes twice over (the image and its texture). Stretched
    // smoothly (texture units), a fourth of the size shows the same glow. The software
    // renderer stretches pixel by pixel (smoothly would cost every frame the glow moves): a
    // half then, where one pixel's step of the glow is below what a screen shows.
    const bool software = window() ? window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                                   : TamsorAIApp::softwareSceneGraph();
    const int coarse = std::max(1, int(m_blur / (software ? 40 : 20)));
    return {int(std::lround(std::min(width(), height()) / coarse)), coarse, software};
}

void SoftDisc::prepare()
{
    // Made on a worker while the rest of the screen is built, rather than by the render thread
    // while the window waits for its first frame. Not while properties are still being set,
    // nor once the window is on screen: a window being resized would queue a glow for every
    // size it passes through; the render thread makes the one it draws.
    if (!isComponentComplete() || m_color.alpha() == 0 || (window() && window()->isExposed()))
        return;
    const Cut c = cut();
    if (c.diameter > 0)
        Soft::prepareDisc(m_color, c.diameter, m_blur / c.coarse, c.coarse > 1);
}

QSGNode *SoftDisc::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const auto [diameter, coarse, software] = cut();
    if (diameter <= 0 || m_color.alpha() == 0 || !isVisible()) {
        delete node;
        m_drawn.clear();
        return nullptr;
    }
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(m_color.rgba()).arg(diameter).arg(m_blur).arg(coarse);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_drawn.clear();
    }
    const QImage image = Soft::disc(m_color, diameter, m_blur / coarse, coarse > 1);
    if (key != m_drawn) {
        node->setTexture(window()->createTextureFromImage(image));
        // The software renderer stretches an image smoothly at every frame it moves (over most
        // of the window, for the aura): there it is stretched pixel by pixel instead, which looks
        // the same for a glow this soft (its dither is made for that) and costs a step of the
        // aura two thirds of what a smooth stretch does. Other renderers stretch smoothly in their
        // texture units.
        node->setFiltering(software && coarse > 1 ? QSGTexture::Nearest : QSGTexture::Linear);
        m_drawn = key;
    }
    const double w = double(image.width()) * coarse, h = double(image.height()) * coarse;
    node->setRect(QRectF(std::round((width() - w) / 2.0), std::round((height() - h) / 2.0), w, h));
    node->setSourceRect(QRectF(0, 0, image.width(), image.height()));
    return node;
}

#include "Lift.h"

#include "Appearance.h"
#include "Soft.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <cmath>

namespace {

// One axis of a nine-slice: source spans of the shadow image and where they go.
struct Span
{
    double from, length, to, toLength;
};

QList<Span> spans(int canonical, int target, int reach, int border)
{
    const int image = canonical + 2 * reach;
    const int drawn = target + 2 * reach;
    if (canonical >= target)
        return {{0, double(image), 0, double(drawn)}};
    return {{0, double(border), 0, double(border)},
            {double(border), double(image - 2 * border), double(border), double(drawn - 2 * border)},
            {double(image - border), double(border), double(drawn - border), double(border)}};
}

// The smallest shape whose edges already look like the target's: straight runs in the middle
// of each side are the same all along and can be stretched.
QSize canonical(int w, int h, double radius, int reach)
{
    const int rounded = int(std::ceil(radius));
    return {std::min(w, 2 * rounded + 2 * reach + 2), std::min(h, 2 * rounded + 2 * reach + 2)};
}

// The shadows' nodes and the shape they were drawn for.
class LiftNode : public QSGNode
{
public:
    QString key;
};

} // namespace

Lift::Lift(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, &QQuickItem::update);
}

void Lift::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    prepare();
    update();
}

void Lift::geometryChange(const QRectF &now, const QRectF &before)
{
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) {
        prepare();
        update();
    }
}

void Lift::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        prepare();
}

void Lift::componentComplete()
{
    QQuickItem::componentComplete();
    prepare();
}

void Lift::prepare()
{
    // Made on a worker while the rest of the screen is built, not by the render thread while
    // the window waits for its first frame (and not once it is on screen, as for SoftDisc).
    // Nor for a shape that is not shown: a closed menu's card is made with the window, and its
    // sizes while it is laid out are never drawn.
    const int w = int(std::lround(width())), h = int(std::lround(height()));
    if (!isComponentComplete() || w <= 0 || h <= 0 || !window() || !isVisible() || window()->isExposed())
        return;
    const bool dark = Appearance::shared().dark();
    const double r = std::clamp(m_radius, 0.0, std::min(w, h) / 2.0);
    for (const Shadow &shadow : {first, second}) {
        const double opacity = dark ? shadow.opacityDark : shadow.opacityLight;
        if (opacity > 0)
            Soft::prepareShadow(canonical(w, h, r, Soft::reach(shadow.blur)), r, shadow.blur, opacity);
    }
}

QSGNode *Lift::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const int w = int(std::lround(width())), h = int(std::lround(height()));
    if (w <= 0 || h <= 0) {
        delete old;
        return nullptr;
    }
    const bool dark = Appearance::shared().dark();
    const double r = std::clamp(m_radius, 0.0, std::min(w, h) / 2.0);
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(w).arg(h).arg(r).arg(dark);
    if (old && static_cast<LiftNode *>(old)->key == key)
        return old;
    // A new shape gets a new root rather than new pieces under the old one: the software
    // renderer places an added node from the state it noted for the node's parent, and it notes
    // none for plain nodes, so pieces added later under one are drawn at the window's corner.
    delete old;
    auto *root = new LiftNode;
    root->key = key;
    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;

    for (const Shadow &shadow : {first, second}) {
        const double opacity = dark ? shadow.opacityDark : shadow.opacityLight;
        if (opacity <= 0)
            continue;

        const int e = Soft::reach(shadow.blur);
        const QSize shape = canonical(w, h, r, e);
        const int cw = shape.width(), ch = shape.height();
        const int border = int(std::ceil(r)) + 2 * e;
        const QImage image = Soft::shadow(shape, r, shadow.blur, opacity);
        QSGTexture *texture = window()->createTextureFromImage(image);
        bool owner = true;
        const QPointF origin(-e, -e + shadow.dy);
        for (const Span &ys : spans(ch, h, e, border)) {
            for (const Span &xs : spans(cw, w, e, border)) {
                const QRectF to(origin.x() + xs.to, origin.y() + ys.to, xs.toLength, ys.toLength);
                if (xs.length == 2 && ys.length == 2 && xs.toLength > 2 && ys.toLength > 2) {
                    // The middle is one flat tone: a plain fill is cheaper than a stretched image.
                    auto *fill = window()->createRectangleNode();
                    fill->setColor(QColor(0, 0, 0, image.pixelColor(int(xs.from), int(ys.from)).alpha()));
                    fill->setRect(to);
                    root->appendChildNode(fill);
                    continue;
                }
                auto *piece = window()->createImageNode();
                piece->setTexture(texture);
                piece->setOwnsTexture(owner);
                owner = false;
                // A piece is drawn as it is or stretched along a side, where the shadow is the
                // same all along: nothing to smooth. The software renderer smooths a stretch over
                // pooled threads at every frame it repaints the piece (an aura's step behind it).
                piece->setFiltering(software ? QSGTexture::Nearest : QSGTexture::Linear);
                piece->setSourceRect(QRectF(xs.from, ys.from, xs.length, ys.length));
                piece->setRect(to);
                root->appendChildNode(piece);
            }
        }
        if (owner)
            delete texture;
    }
    return root;
}

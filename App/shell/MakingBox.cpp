/*
 * Paints an animated rounded box in one pass, from back to front: fill, faint photo, drifting
 * colour blobs, preview with a moving sheen, five pulsing dots, outline. It keeps no clock of its
 * own: the motion is computed from m_t, so the same t and properties give the same frame. Setters
 * store their value through set(), and the changed signal schedules a repaint. Pictures and discs
 * come from Soft, and a null picture just leaves its layer out.
 */
#include "MakingBox.h"

#include "Soft.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {
// The blob layer is so soft that a quarter of the resolution looks the same and costs 1/16.
constexpr int coarse = 4;
} // namespace

MakingBox::MakingBox(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &MakingBox::changed, this, [this] { update(); });
}

void MakingBox::setT(double t) { set(m_t, t); }
void MakingBox::setPhoto(const QUrl &photo) { set(m_photo, photo); }
void MakingBox::setPreview(const QUrl &preview)
{
    if (preview == m_preview)
        return;
    // Measured only for a new URL, and before set(), so whatever set() triggers already finds the
    // size that belongs to the new preview.
    m_previewSize = Soft::pictureSize(preview);
    set(m_preview, preview);
}
void MakingBox::setSharp(double sharp) { set(m_sharp, std::clamp(sharp, 0.0, 1.0)); }
void MakingBox::setPreviewOpacity(double opacity) { set(m_previewOpacity, std::clamp(opacity, 0.0, 1.0)); }
void MakingBox::setBlobOpacity(double opacity) { set(m_blobOpacity, std::clamp(opacity, 0.0, 1.0)); }

void MakingBox::paint(QPainter *p)
{
    const double W = width(), H = height();
    if (W <= 0 || H <= 0)
        return;
    const QRectF box(0, 0, W, H);
    const QSize size(int(std::ceil(W)), int(std::ceil(H)));
    const double t = m_t;
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);

    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    p->save();
    // Holds until the restore before the outline, so blobs, sheen and dots may run past the
    // rounded edge.
    p->setClipPath(shape);
    p->fillRect(box, m_fill);

    if (!m_photo.isEmpty()) {
        const QImage photo = Soft::picture(m_photo, size, 26);
        if (!photo.isNull()) {
            p->setOpacity(0.55);
            p->drawImage(box, photo);
            p->setOpacity(1);
        }
    }

    // Four blobs on their own small layer, then stretched over the box.
    if (m_blobOpacity > 0 && !m_blobs.isEmpty()) {
        // At least one pixel each way: a box 3 wide would give 3 / 4 = 0 and a null layer.
        const QSize small(std::max(1, size.width() / coarse), std::max(1, size.height() / coarse));
        QImage layer(small, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            // The inner block ends this painter before the layer is drawn into the box.
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::SmoothPixmapTransform);
            const double sw = small.width(), sh = small.height(), s = std::min(sw, sh);
            // 0.42 is the largest radius factor below (0.34 + 0.08), so a disc is only ever
            // shrunk, and its requested size stays the same while t moves.
            const int maxDiameter = std::max(1, int(std::ceil(2 * 0.42 * s)));
            for (int i = 0; i < 4; ++i) {
                // Colours repeat when there are fewer than four: with three, the last blob takes
                // the first colour again. The check for an empty list above also keeps this modulo
                // from dividing by zero.
                QColor c = m_blobs.value(i % m_blobs.size());
                c.setAlphaF(0.5f * c.alphaF());
                const double a = 1.7 * i + (0.35 + 0.09 * i) * t;
                const double r = (0.34 + 0.08 * std::sin(0.8 * t + i)) * s;
                const QPointF centre(sw / 2 + 0.24 * sw * std::cos(a), sh / 2 + 0.24 * sh * std::sin(1.3 * a));
                // The blur is given in layer pixels: 46 / 4 = 11.5, which is about 46 again once
                // stretched over the box.
                const QImage disc = Soft::disc(c, maxDiameter, 46.0 / coarse);
                const double scale = 2 * r / maxDiameter;
                const QSizeF drawn(disc.width() * scale, disc.height() * scale);
                lp.drawImage(QRectF(centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), disc);
            }
        }
        p->setOpacity(m_blobOpacity);
        p->drawImage(box, layer);
        p->setOpacity(1);
    }

    if (!m_preview.isEmpty() && m_previewOpacity > 0) {
        const QImage soft = Soft::picture(m_preview, size, 14);
        const QImage clearer = Soft::picture(m_preview, size, 4);
        if (!soft.isNull()) {
            p->setOpacity(m_previewOpacity);
            p->drawImage(box, soft);
            if (m_sharp > 0 && !clearer.isNull()) {
                // Laid over the soft picture, which stays underneath: with opacity 0.8 and sharp
                // 0.5 it is drawn at 0.4.
                p->setOpacity(m_previewOpacity * m_sharp);
                p->drawImage(box, clearer);
            }
            // The sheen: a soft white band leaning 18 degrees, swinging across.
            p->setOpacity(m_previewOpacity);
            p->save();
            p->translate(W / 2 + 260 * std::sin(0.9 * t), H / 2);
            p->rotate(18);
            QLinearGradient band(-70, 0, 70, 0);
            band.setColorAt(0, QColor(255, 255, 255, 0));
            band.setColorAt(0.5, QColor(255, 255, 255, int(0.22 * 255)));
            band.setColorAt(1, QColor(255, 255, 255, 0));
            p->setCompositionMode(QPainter::CompositionMode_Plus);
            p->fillRect(QRectF(-70, -H / 2, 140, H), band);
            // Undoes the shift, the tilt and the additive mode, but brings back the preview's
            // opacity, hence the reset that follows.
            p->restore();
            p->setOpacity(1);
        }
    }

    // Five dots breathing in turn.
    const double dot = 9, gap = 7;
    const double rowWidth = 5 * dot + 4 * gap;
    p->setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // The negative half of the sine is cut to 0, so a dot rests between pulses; each trails
        // the one before by 0.2 of t.
        const double k = std::max(0.0, std::sin(3 * t - 0.6 * i));
        // Runs from 3.15 to 4.95, so dots with centres 16 apart never touch.
        const double radius = dot / 2 * (0.7 + 0.4 * k);
        const QPointF centre(W / 2 - rowWidth / 2 + dot / 2 + i * (dot + gap), H / 2);
        p->setBrush(QColor(255, 255, 255, int(std::lround(255 * (0.35 + 0.6 * k)))));
        p->drawEllipse(centre, radius, radius);
    }
    // Drops the clip too, which would otherwise trim the outline's edge.
    p->restore();

    QPen pen(m_outline, 1);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the one-unit line lies wholly inside the box.
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5, corner - 0.5);
}

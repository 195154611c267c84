#pragma once
// Soft shapes drawn once on the CPU and reused: Qt 6.4 has no blur effect, and a per-frame blur
// pass would cost too much under software rendering. A blur of radius r here is a Gaussian
// with a standard deviation of r / 2 that reaches about 3 standard deviations out.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QUrl>

namespace Soft {
// Standard deviation of a blur radius, and how far a blurred edge reaches beyond the shape.
[[nodiscard]] double sigma(double blurRadius);
[[nodiscard]] int reach(double blurRadius);

// The image blurred (three box passes, close to Gaussian). Outside the image counts as
// transparent, or with clampEdges as its own edge pixels.
[[nodiscard]] QImage blurred(const QImage &image, double blurRadius, bool clampEdges = false);

// A disc of the given diameter and colour, blurred: the image is diameter + 2·reach square and
// the disc's centre is the image's centre. Cached. Dithered in a fine regular pattern, or,
// when the image is to be stretched (where that pattern would show), in noise.
// Safe from any thread.
[[nodiscard]] QImage disc(const QColor &color, int diameter, double blurRadius, bool stretched = false);
// Starts making that disc on a worker, so a later disc() with the same arguments finds it made
// or waits only for the rest. Call on the main thread.
void prepareDisc(const QColor &color, int diameter, double blurRadius, bool stretched = false);

// The image `factor` times larger, each pixel repeated: a soft image made small, for a
// renderer that would otherwise stretch it again at every frame it moves.
[[nodiscard]] QImage enlarged(const QImage &image, int factor);

// A rounded rectangle of the given size and corner radius in black at the given opacity,
// blurred: the image is size + 2·reach on each axis. Cached.
// Safe from any thread; prepareShadow starts making one on a worker, as prepareDisc does.
[[nodiscard]] QImage shadow(QSize size, double cornerRadius, double blurRadius, double opacity);
void prepareShadow(QSize size, double cornerRadius, double blurRadius, double opacity);

// A picture read from a local file, qrc or data URL, scaled to cover `cover` (cropping the
// rest, centred) and blurred; a null image when it cannot be read. Cached.
[[nodiscard]] QImage picture(const QUrl &url, QSize cover, double blurRadius);
// The pixel size of such a picture without decoding it; invalid when it cannot be read.
[[nodiscard]] QSize pictureSize(const QUrl &url);
} // namespace Soft

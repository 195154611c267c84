#include "Soft.h"

#include "Workers.h"

#include <array>

#include <QBuffer>
#include <QCache>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <cmath>
#include <cstring>

namespace Soft {

double sigma(double blurRadius)
{
    return std::max(0.0, blurRadius) / 2.0;
}

int reach(double blurRadius)
{
    return int(std::ceil(3.0 * sigma(blurRadius)));
}

namespace {

// One horizontal or vertical box pass of width 2r+1 over premultiplied ARGB. Beyond the
// image is transparent, or (clampEdges) a repeat of the edge pixels, so a photo keeps its edges.
void boxPass(QImage &img, int r, bool horizontal, bool clampEdges)
{
    if (r <= 0)
        return;
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    if (len <= 0)
        return;
    // The pixels once (a scan line asked for per pixel checks for sharing every time); bytes
    // from one pixel of a line to the next, and from one line to the next.
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const qsizetype along = horizontal ? 4 : stride;
    const qsizetype across = horizontal ? stride : 4;
    std::vector<quint32> line(static_cast<size_t>(len));
    // Sums are divided by the window as a multiplication: exact for sums this small.
    const quint64 window = quint64(2 * r + 1);
    const quint64 inverse = ((quint64(1) << 32) + window - 1) / window;
    const auto mean = [inverse](quint32 sum) { return quint32((quint64(sum) * inverse) >> 32); };
    for (int l = 0; l < lines; ++l) {
        uchar *first = bits + across * l;
        for (int i = 0; i < len; ++i)
            line[size_t(i)] = *reinterpret_cast<const quint32 *>(first + along * i);
        const auto pixel = [&](int i) -> quint32 {
            if (i >= 0 && i < len)
                return line[size_t(i)];
            return clampEdges ? line[size_t(std::clamp(i, 0, len - 1))] : 0;
        };
        quint32 a = 0, red = 0, green = 0, blue = 0;
        const auto add = [&](quint32 p) {
            a += p >> 24;
            red += (p >> 16) & 0xFF;
            green += (p >> 8) & 0xFF;
            blue += p & 0xFF;
        };
        const auto take = [&](quint32 p) {
            a -= p >> 24;
            red -= (p >> 16) & 0xFF;
            green -= (p >> 8) & 0xFF;
            blue -= p & 0xFF;
        };
        for (int i = -r; i < r; ++i)
            add(pixel(i));
        for (int i = 0; i < len; ++i) {
            add(pixel(i + r));
            *reinterpret_cast<quint32 *>(first + along * i) =
                (mean(a) << 24) | (mean(red) << 16) | (mean(green) << 8) | mean(blue);
            take(pixel(i - r));
        }
    }
}

// Box widths whose three passes approximate a Gaussian of standard deviation s.
int boxRadius(double s)
{
    const double ideal = std::sqrt(12.0 * s * s / 3.0 + 1.0);
    return std::max(0, int(std::lround((ideal - 1.0) / 2.0)));
}

} // namespace

QImage blurred(const QImage &image, double blurRadius, bool clampEdges)
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int r = boxRadius(sigma(blurRadius));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, r, true, clampEdges);
        boxPass(img, r, false, clampEdges);
    }
    return img;
}

namespace {
// A fixed value in [0, 1) for each pixel, without pattern.
float noise(int x, int y)
{
    quint32 h = quint32(x) * 0x8da6b343u ^ quint32(y) * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return float(h & 0xFFFFu) / 65536.0f;
}
} // namespace

namespace {

QImage makeDisc(const QColor &color, int diameter, double blurRadius, bool stretched)
{
    const int e = reach(blurRadius);
    const int side = diameter + 2 * e;
    const double radius = diameter / 2.0;
    const double s = sigma(blurRadius);
    const double centre = side / 2.0;

    // Strength by distance from the centre, in quarter points. Far from the centre
    // (radius >> σ) a blurred disc falls off like a blurred straight edge (erfc); a small disc
    // never reaches full strength in its middle.
    const double peak = s > 0.01 ? std::erf(radius / (std::sqrt(2.0) * s)) : 1.0;
    const int steps = int(std::ceil((radius + e + 2) * 4));
    std::vector<float> profile(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double d = i / 4.0;
        const double a = s > 0.01 ? peak * 0.5 * std::erfc((d - radius) / (std::sqrt(2.0) * s))
                                  : std::clamp(radius - d + 0.5, 0.0, 1.0);
        profile[size_t(i)] = float(a * color.alphaF());
    }

    // Faint glows have few alpha levels to step through and show rings; an ordered dither
    // spreads each step over neighbouring pixels.
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The strength is worked out for one quarter of the image (pixels x and side - 1 - x are
    // as far from the centre); each pixel then gets its own dither.
    const int half = (side + 1) / 2;
    std::vector<float> strength(size_t(half) * size_t(half));
    for (int y = 0; y < half; ++y) {
        const double dy = y + 0.5 - centre;
        for (int x = 0; x < half; ++x) {
            const double dx = x + 0.5 - centre;
            const double at = std::sqrt(dx * dx + dy * dy) * 4;
            const int i = int(at);
            float a = 0;
            if (i < steps) {
                const float f = float(at - i);
                a = profile[size_t(i)] * (1 - f) + profile[size_t(i) + 1] * f;
            }
            strength[size_t(y) * size_t(half) + size_t(x)] = a * 255.0f;
        }
    }
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // The colour premultiplied by each of the 256 strengths, worked out once.
    std::array<quint32, 256> shades{};
    for (int level = 0; level < 256; ++level)
        shades[size_t(level)] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), level));
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    // The dither is worked out for the upper left quarter too, and mirrored with it: a pattern
    // this faint (one level) shows no symmetry.
    for (int y = 0; y < half; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + stride * y);
        const float *row = strength.data() + size_t(y) * size_t(half);
        for (int x = 0; x < half; ++x) {
            const float dither = stretched ? noise(x, y) : (float(bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
            const int level = std::clamp(int(row[x] + dither), 0, 255);
            line[x] = line[side - 1 - x] = shades[size_t(level)];
        }
    }
    for (int y = half; y < side; ++y)
        std::memcpy(bits + stride * y, bits + stride * (side - 1 - y), size_t(side) * sizeof(quint32));
    return img;
}


// Images made once and kept by key, up to a size; some are made ahead on a worker. Drawn by
// the render thread, prepared from the main one.
class Made
{
public:
    explicit Made(qsizetype kib) : m_made(kib) {}

    // The image of `key`, made by `make` unless kept or being made (then waited for). Ahead:
    // started on a worker instead, and a null image returned.
    QImage get(const QString &key, const std::function<QImage()> &make, bool ahead)
    {
        QFuture<QImage> pending;
        {
            QMutexLocker locked(&m_lock);
            if (auto *hit = m_made.object(key))
                return ahead ? QImage() : *hit;
            pending = m_making.value(key);
            if (ahead) {
                if (!pending.isValid())
                    m_making.insert(key, QtConcurrent::run(pool(), [this, key, make] {
                                        const QImage image = make();
                                        QMutexLocker done(&m_lock);
                                        keep(key, image);
                                        m_making.remove(key);
                                        return image;
                                    }));
                return {};
            }
        }
        if (pending.isValid())
            return pending.result();
        const QImage image = make();
        QMutexLocker locked(&m_lock);
        keep(key, image);
        return image;
    }

private:
    static QThreadPool *pool()
    {
        // Two: the aura's two glows are made side by side.
        static Workers workers(2);
        return workers.get();
    }
    void keep(const QString &key, const QImage &image)
    {
        m_made.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    }

    QMutex m_lock;
    QCache<QString, QImage> m_made;
    QHash<QString, QFuture<QImage>> m_making;
};

QImage discMade(const QColor &color, int diameter, double blurRadius, bool stretched, bool ahead)
{
    static Made discs(64 * 1024);
    diameter = std::max(1, diameter);
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(color.rgba()).arg(diameter).arg(blurRadius).arg(stretched);
    return discs.get(key, [=] { return makeDisc(color, diameter, blurRadius, stretched); }, ahead);
}

} // namespace

QImage disc(const QColor &color, int diameter, double blurRadius, bool stretched)
{
    return discMade(color, diameter, blurRadius, stretched, false);
}

void prepareDisc(const QColor &color, int diameter, double blurRadius, bool stretched)
{
    (void)discMade(color, diameter, blurRadius, stretched, true);
}

QImage enlarged(const QImage &image, int factor)
{
    if (factor <= 1 || image.isNull())
        return image;
    const QImage from = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(from.width() * factor, from.height() * factor, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(from.constScanLine(y / factor));
        auto *line = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = in[x / factor];
    }
    return out;
}

namespace {

QImage makeShadow(QSize size, double cornerRadius, double blurRadius, double opacity)
{
    const int e = reach(blurRadius);
    QImage img(size.width() + 2 * e, size.height() + 2 * e, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(std::lround(255 * std::clamp(opacity, 0.0, 1.0)))));
        p.drawRoundedRect(QRectF(e, e, size.width(), size.height()), cornerRadius, cornerRadius);
    }
    return blurred(img, blurRadius);
}

QImage shadowMade(QSize size, double cornerRadius, double blurRadius, double opacity, bool ahead)
{
    static Made shadows(16 * 1024);
    const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                            .arg(size.width()).arg(size.height()).arg(cornerRadius).arg(blurRadius).arg(opacity);
    return shadows.get(key, [=] { return makeShadow(size, cornerRadius, blurRadius, opacity); }, ahead);
}

} // namespace

QImage shadow(QSize size, double cornerRadius, double blurRadius, double opacity)
{
    return shadowMade(size, cornerRadius, blurRadius, opacity, false);
}

void prepareShadow(QSize size, double cornerRadius, double blurRadius, double opacity)
{
    (void)shadowMade(size, cornerRadius, blurRadius, opacity, true);
}

namespace {
// Where a picture's bytes come from: a file (path) or memory (bytes, from a data URL).
bool source(const QUrl &url, QString &path, QByteArray &bytes)
{
    if (url.scheme() == QLatin1String("data")) {
        const auto text = url.toString(QUrl::FullyEncoded).toLatin1();
        const auto comma = text.indexOf(',');
        if (comma < 0)
            return false;
        const auto head = text.left(comma);
        const auto body = QByteArray::fromPercentEncoding(text.mid(comma + 1));
        bytes = head.endsWith(";base64") ? QByteArray::fromBase64(body) : body;
        return true;
    }
    if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path();
    else if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme().isEmpty())
        path = url.path();
    else
        return false; // remote pictures are fetched to files before they are shown
    return true;
}
} // namespace

QSize pictureSize(const QUrl &url)
{
    QString path;
    QByteArray bytes;
    if (url.isEmpty() || !source(url, path, bytes))
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader;
    if (path.isEmpty())
        reader.setDevice(&buffer);
    else
        reader.setFileName(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // Pictures turned a quarter by their orientation tag show the other way round.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QImage picture(const QUrl &url, QSize cover, double blurRadius)
{
    static QCache<QString, QImage> cache(32 * 1024); // KiB
    if (url.isEmpty() || cover.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(url.toString()).arg(cover.width()).arg(cover.height()).arg(blurRadius);
    if (auto *hit = cache.object(key))
        return *hit;

    QByteArray bytes;
    QString path;
    if (!source(url, path, bytes))
        return {};

    QBuffer buffer(&bytes);
    QImageReader reader;
    if (path.isEmpty())
        reader.setDevice(&buffer);
    else
        reader.setFileName(path);
    reader.setAutoTransform(true);
    // Blurred pictures need little detail: decode small, which is also much faster.
    const QSize full = reader.size();
    const double shrink = std::max(1.0, blurRadius / 3.0);
    const QSize target(std::max(1, int(cover.width() / shrink)), std::max(1, int(cover.height() / shrink)));
    if (full.isValid() && !full.isEmpty())
        reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
    QImage img = reader.read();
    if (img.isNull())
        return {};
    img = img.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    img = img.copy((img.width() - target.width()) / 2, (img.height() - target.height()) / 2, target.width(), target.height());
    if (blurRadius > 0)
        img = blurred(img, blurRadius / shrink, true);
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache.insert(key, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
    return img;
}

} // namespace Soft

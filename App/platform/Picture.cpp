#include "Picture.h"
#include "PictureFacts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace Picture {

using namespace detail;

namespace {

// How large a picture is shown: at most `longest` on its longer side, or within `box` once
// upright (a side of 0 or less doesn't bound). Never enlarged.
struct Fit
{
    int longest = 0;
    QSize box;
};

QSize fitted(QSize full, const Fit &fit)
{
    if (!full.isValid() || full.isEmpty())
        return full;
    double f = 1;
    if (fit.longest > 0)
        f = std::min(f, double(fit.longest) / std::max(full.width(), full.height()));
    if (fit.box.width() > 0)
        f = std::min(f, double(fit.box.width()) / full.width());
    if (fit.box.height() > 0)
        f = std::min(f, double(fit.box.height()) / full.height());
    if (f >= 1)
        return full;
    return QSize(std::max(1, int(std::lround(full.width() * f))), std::max(1, int(std::lround(full.height() * f))));
}

// The size stored in the file for one shown upright (a quarter turn swaps the sides).
QSize stored(QSize upright, QImageIOHandler::Transformations how)
{
    return how & QImageIOHandler::TransformationRotate90 ? upright.transposed() : upright;
}

// A drawn picture's size, within a number of pixels as well.
QSize within(QSize size, qint64 pixels)
{
    const double have = double(size.width()) * size.height();
    if (have <= double(pixels))
        return size;
    const double f = std::sqrt(double(pixels) / have);
    return QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
}

// The picture turned as its orientation tag says (the same steps as Qt's own reader).
QImage turned(QImage image, QImageIOHandler::Transformations how)
{
    if (how == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    image = std::move(image).mirrored(how & QImageIOHandler::TransformationMirror, how & QImageIOHandler::TransformationFlip);
    if (how & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// A large picture made small by averaging every pixel into the one it falls in (each source
// pixel shared by the two it straddles), a band of rows at a time: never more than one band is
// held at 32 bits, whatever depth the picture has. Grey pictures stay grey.
QImage shrunk(const QImage &source, QSize to)
{
    const int sw = source.width(), sh = source.height();
    const int tw = std::clamp(to.width(), 1, sw), th = std::clamp(to.height(), 1, sh);
    const bool grey = source.isGrayscale() && !source.hasAlphaChannel();
    const int channels = grey ? 1 : 4;
    const QImage::Format band = grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied;
    QImage out(tw, th,
               grey                       ? QImage::Format_Grayscale8
               : source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                          : QImage::Format_RGB32);
    if (out.isNull())
        return {};

    // Where each source column (and row) falls: the first target it touches and its share there;
    // the rest of it goes to the next one.
    struct Share
    {
        int to;
        float first;
    };
    const auto shares = [](int from, int into) {
        std::vector<Share> out(static_cast<std::size_t>(from));
        const double step = double(into) / from;
        for (int i = 0; i < from; ++i) {
            const double a = i * step, b = (i + 1) * step;
            const int t = std::min(int(a), into - 1);
            const double edge = t + 1;
            out[std::size_t(i)] = {t, float(b <= edge || t + 1 >= into ? 1.0 : (edge - a) / step)};
        }
        return out;
    };
    const std::vector<Share> across = shares(sw, tw), down = shares(sh, th);
    std::vector<float> columnWeight(std::size_t(tw), 0.f);
    for (const Share &s : across) {
        columnWeight[std::size_t(s.to)] += s.first;
        if (s.first < 1.f)
            columnWeight[std::size_t(s.to) + 1] += 1.f - s.first;
    }

    const std::size_t rowFloats = std::size_t(tw) * std::size_t(channels);
    std::vector<float> row(rowFloats), now(rowFloats, 0.f), next(rowFloats, 0.f);
    float nowWeight = 0.f, nextWeight = 0.f;
    int current = 0; // the target row being gathered

    const auto put = [&](int y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < tw; ++x) {
            const float w = columnWeight[std::size_t(x)] * nowWeight;
            const float *v = &now[std::size_t(x) * std::size_t(channels)];
            const auto level = [w](float sum) { return int(std::clamp(std::lround(sum / w), 0L, 255L)); };
            if (grey) {
                line[x] = uchar(level(v[0]));
            } else {
                reinterpret_cast<QRgb *>(line)[x] = qRgba(level(v[1]), level(v[2]), level(v[3]), level(v[0]));
            }
        }
    };

    const int bandRows = std::max(1, int((4 << 20) / (qint64(sw) * 4)));
    for (int y0 = 0; y0 < sh; y0 += bandRows) {
        const QImage rows = source.copy(0, y0, sw, std::min(bandRows, sh - y0)).convertToFormat(band);
        for (int r = 0; r < rows.height(); ++r) {
            const Share share = down[std::size_t(y0 + r)];
            while (current < share.to) {
                put(current++);
                now.swap(next);
                std::fill(next.begin(), next.end(), 0.f);
                nowWeight = nextWeight;
                nextWeight = 0.f;
            }
            std::fill(row.begin(), row.end(), 0.f);
            const uchar *line = rows.constScanLine(r);
            for (int x = 0; x < sw; ++x) {
                const Share s = across[std::size_t(x)];
                float *a = &row[std::size_t(s.to) * std::size_t(channels)];
                if (grey) {
                    const float v = line[x];
                    a[0] += v * s.first;
                    if (s.first < 1.f)
                        a[1] += v * (1.f - s.first);
                } else {
                    const QRgb p = reinterpret_cast<const QRgb *>(line)[x];
                    const float v[4] = {float(qAlpha(p)), float(qRed(p)), float(qGreen(p)), float(qBlue(p))};
                    for (int c = 0; c < 4; ++c) {
                        a[c] += v[c] * s.first;
                        if (s.first < 1.f)
                            a[4 + c] += v[c] * (1.f - s.first);
                    }
                }
            }
            for (std::size_t i = 0; i < rowFloats; ++i) {
                now[i] += row[i] * share.first;
                if (share.first < 1.f)
                    next[i] += row[i] * (1.f - share.first);
            }
            nowWeight += share.first;
            if (share.first < 1.f)
                nextWeight += 1.f - share.first;
        }
    }
    while (current < th) {
        put(current++);
        now.swap(next);
        std::fill(next.begin(), next.end(), 0.f);
        nowWeight = std::max(nextWeight, 1e-6f);
        nextWeight = 0.f;
    }
    return out;
}

// The decoders' allocation limit is one for the whole process (Qt keeps it in a static). While
// pictures are decoded on several workers at once it stays at what the largest of them needs,
// so a large scan is never refused because a small picture was started beside it; with none
// being decoded it is what a whole decode may take.
class Allowance
{
public:
    explicit Allowance(int megabytes)
        : m_megabytes(megabytes)
    {
        const QMutexLocker lock(&guard());
        active().insert(m_megabytes);
        apply();
    }
    ~Allowance()
    {
        const QMutexLocker lock(&guard());
        active().erase(active().find(m_megabytes));
        apply();
    }
    Allowance(const Allowance &) = delete;
    Allowance &operator=(const Allowance &) = delete;

private:
    static QMutex &guard()
    {
        static QMutex mutex;
        return mutex;
    }
    static std::multiset<int> &active()
    {
        static std::multiset<int> megabytes;
        return megabytes;
    }
    static void apply()
    {
        QImageReader::setAllocationLimit(active().empty() ? int(mostWholeBytes >> 20) + 1 : *active().rbegin());
    }

    int m_megabytes;
};

// A reader for exactly one decoder: no other decoder is asked, whatever it would claim. Whatever
// the header said, no decoder may allocate a picture larger than it (the reader's limit counts
// four bytes a pixel, whatever the depth) or than a whole decode may take. The limit holds while
// the allowance returned lives.
[[nodiscard]] Allowance pin(QImageReader &reader, QSize said = {})
{
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const qint64 at32 = said.isValid() ? qint64(said.width()) * said.height() * 4 : 0;
    return Allowance(int(std::max(mostWholeBytes, at32) >> 20) + 1);
}

Read raster(QIODevice *device, const Facts &f, const Fit &fit)
{
    const QSize full = f.size;
    if (qint64(full.width()) * full.height() > mostPixels)
        return {QImage(), true};
    QImageReader reader(device, f.format);
    const Allowance allowed = pin(reader, f.size);
    const QImageIOHandler::Transformations how = reader.transformation();
    const QSize target = stored(fitted(stored(full, how), fit), how);
    if (cost(f, target) > mostWholeBytes)
        return {QImage(), true};
    if (f.way == Way::Scaled || f.way == Way::Dct) {
        reader.setAutoTransform(true);
        if (target != full)
            reader.setScaledSize(target);
        return {reader.read(), false};
    }
    // Whole at its own depth, made small here, and turned upright once small.
    reader.setAutoTransform(false);
    QImage whole = reader.read();
    if (whole.isNull())
        return {};
    const QSize small = stored(fitted(stored(whole.size(), how), fit), how);
    if (small != whole.size())
        whole = shrunk(whole, small);
    return {turned(std::move(whole), how), false};
}

Read drawn(QIODevice *device, const Fit &fit)
{
    const Svg svg = vetSvg(device->read(mostSvgBytes + 1), mostWholeBytes);
    if (!svg.picture)
        return {QImage(), svg.refused};
    QByteArray bytes = svg.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    const Allowance allowed = pin(reader);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    // Drawn at the size shown, or at its own; the pictures it holds stay in memory meanwhile.
    const QSize size = within(fitted(full, fit), (mostWholeBytes - svg.held) / 8);
    if (size != full)
        reader.setScaledSize(size);
    return {reader.read(), false};
}

} // namespace

Header inspect(QIODevice *device, Take take)
{
    const Facts f = facts(device, take);
    return {f.format, f.size};
}

namespace {

Read readFitted(QIODevice *device, const Fit &fit, Take take)
{
    if (!device || !device->isReadable() || device->isSequential())
        return {};
    const Facts f = facts(device, take);
    switch (f.way) {
    case Way::None:
        return {};
    case Way::Drawn:
        return drawn(device, fit);
    default:
        return raster(device, f, fit);
    }
}

Read fileFitted(const QString &path, const Fit &fit)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readFitted(&file, fit, Take::Photos);
}

} // namespace

Read read(QIODevice *device, int longest, Take take)
{
    return readFitted(device, Fit{longest, {}}, take);
}

Read read(QIODevice *device, QSize box, Take take)
{
    return readFitted(device, Fit{0, box}, take);
}

Read readFile(const QString &path, int longest)
{
    return fileFitted(path, Fit{longest, {}});
}

Read readFile(const QString &path, QSize box)
{
    return fileFitted(path, Fit{0, box});
}

Read readBytes(const QByteArray &bytes, int longest, Take take)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, longest, take);
}

} // namespace Picture

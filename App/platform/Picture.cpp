#include "Picture.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace Picture {

namespace {

// How far into a file its header is looked for (JPEG metadata can come before the frame).
constexpr qint64 kHeaderBytes = qint64(256) << 10;

quint32 be16(QByteArrayView b, qsizetype at)
{
    return quint32(uchar(b[at])) << 8 | quint32(uchar(b[at + 1]));
}

quint32 be32(QByteArrayView b, qsizetype at)
{
    return be16(b, at) << 16 | be16(b, at + 2);
}

// PNG: the IHDR chunk comes first. Interlaced and 16-bit pictures are decoded whole.
bool png(QByteArrayView b, Header &h)
{
    if (!b.startsWith("\x89PNG\r\n\x1a\n") || b.size() < 33 || b.sliced(12, 4) != "IHDR")
        return false;
    h.format = "png";
    const quint32 width = be32(b, 16), height = be32(b, 20);
    if (width > 0 && height > 0 && width <= 0x7fffffff && height <= 0x7fffffff)
        h.size = QSize(int(width), int(height));
    const int depth = uchar(b[24]);
    const bool interlaced = uchar(b[28]) != 0;
    h.whole = interlaced || depth > 8;
    h.bytesPerPixel = depth > 8 ? 8 : 4;
    return true;
}

// JPEG: the frame header (SOFn) gives the size and the coding. Only sequential pictures
// (SOF0, SOF1) are decoded already shrunk; the others keep the coefficients of the whole
// picture, two bytes each per component.
bool jpeg(QByteArrayView b, Header &h)
{
    if (!b.startsWith("\xFF\xD8"))
        return false;
    h.format = "jpeg";
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (uchar(b[i]) != 0xFF) {
            ++i;
            continue;
        }
        const uchar marker = uchar(b[i + 1]);
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            break; // no frame before the image data
        const qsizetype length = be16(b, i + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && i + 10 <= b.size()) {
            const int height = int(be16(b, i + 5)), width = int(be16(b, i + 7));
            const int components = uchar(b[i + 9]);
            if (width > 0 && height > 0)
                h.size = QSize(width, height);
            h.whole = marker != 0xC0 && marker != 0xC1;
            h.bytesPerPixel = h.whole ? 2 * std::max(components, 1) + 1 : 4;
            return true;
        }
        i += 2 + length;
    }
    return true; // a JPEG whose frame wasn't found: its size comes from the decoder
}

bool isGzip(QByteArrayView b)
{
    return b.startsWith("\x1F\x8B");
}

// A gzip stream inflated to at most most + 1 bytes; empty when damaged.
QByteArray gunzip(const QByteArray &in, qint64 most)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out(qsizetype(most + 1), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const qsizetype written = qsizetype(z.total_out);
    inflateEnd(&z);
    if (result != Z_STREAM_END && result != Z_BUF_ERROR && result != Z_OK)
        return {};
    out.resize(written);
    return out;
}

// The size a picture of full size is decoded at: longest on its longer side (never enlarged)
// and, for pictures drawn at any size (SVG), no more than mostPixels.
QSize target(QSize full, int longest, bool drawn)
{
    if (!full.isValid() || full.isEmpty())
        return full;
    double f = 1;
    const int side = std::max(full.width(), full.height());
    if (longest > 0 && side > longest)
        f = double(longest) / side;
    const double pixels = double(full.width()) * full.height() * f * f;
    if (drawn && pixels > double(mostPixels))
        f *= std::sqrt(double(mostPixels) / pixels);
    if (f >= 1)
        return full;
    return QSize(std::max(1, int(std::lround(full.width() * f))), std::max(1, int(std::lround(full.height() * f))));
}

Read decode(QIODevice *device, const QByteArray &format, const Header &h, int longest)
{
    QImageReader reader(device, format);
    reader.setAutoTransform(true);
    // Whatever the header said, no decoder may allocate more than a whole decode may take.
    reader.setAllocationLimit(int(mostWholeBytes >> 20));
    const QSize full = h.size.isValid() ? h.size : reader.size();
    const bool drawn = format == "svg";
    if (full.isValid() && !drawn) {
        const qint64 pixels = qint64(full.width()) * full.height();
        if (pixels > mostPixels || (h.whole && pixels * h.bytesPerPixel > mostWholeBytes))
            return {QImage(), true};
    }
    const QSize size = target(full, longest, drawn);
    if (size.isValid() && size != full)
        reader.setScaledSize(size);
    return {reader.read(), false};
}

// SVG: read whole (it is text, at most mostSvgBytes), and refused when it declares a document
// type: entities are how a few hundred kilobytes expand to gigabytes in the SVG reader.
Read svg(QIODevice *device, int longest)
{
    QByteArray bytes = device->read(mostSvgBytes + 1);
    if (isGzip(bytes))
        bytes = gunzip(bytes, mostSvgBytes);
    if (bytes.size() > mostSvgBytes || bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY"))
        return {QImage(), true};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Header h;
    h.format = "svg";
    h.whole = false;
    return decode(&buffer, "svg", h, longest);
}

} // namespace

Header inspect(QIODevice *device)
{
    Header h;
    const QByteArray start = device->peek(kHeaderBytes);
    if (png(start, h) || jpeg(start, h))
        return h;
    h.format = QImageReader::imageFormat(device);
    if (h.format == "svgz")
        h.format = "svg";
    if (h.format == "svg" || h.format.isEmpty())
        return h;
    const qint64 at = device->pos();
    {
        QImageReader reader(device, h.format);
        h.size = reader.size();
        // WebP is decoded already shrunk; the others here are decoded whole.
        h.whole = h.format != "webp";
    }
    if (device->pos() != at)
        device->seek(at);
    return h;
}

Read read(QIODevice *device, int longest)
{
    if (!device || !device->isReadable())
        return {};
    const Header h = inspect(device);
    if (h.format == "svg")
        return svg(device, longest);
    return decode(device, h.format, h, longest);
}

Read readFile(const QString &path, int longest)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(&file, longest);
}

Read readBytes(const QByteArray &bytes, int longest)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, longest);
}

} // namespace Picture

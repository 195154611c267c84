// The headers of the formats a picture may take, and what decoding each would hold. The sizes
// and depths here are those Qt 6.4's decoders give; where a header can't tell, the larger case
// is assumed.
#include "PictureFacts.h"

#include <QIODevice>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace Picture::detail {

namespace {

quint32 be16(QByteArrayView b, qsizetype at)
{
    return quint32(uchar(b[at])) << 8 | quint32(uchar(b[at + 1]));
}

quint32 be32(QByteArrayView b, qsizetype at)
{
    return be16(b, at) << 16 | be16(b, at + 2);
}

quint32 le16(QByteArrayView b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}

quint32 le32(QByteArrayView b, qsizetype at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

quint32 le24(QByteArrayView b, qsizetype at)
{
    return le16(b, at) | quint32(uchar(b[at + 2])) << 16;
}

// Bytes at a place in the device (fewer at its end).
QByteArray bytesAt(QIODevice *device, qint64 at, qint64 count)
{
    if (at < 0 || !device->seek(at))
        return {};
    return device->read(count);
}

QSize sizeOf(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
        return {};
    return QSize(int(width), int(height));
}

qint64 rowBytes(qint64 width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// --- PNG ---

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The IHDR chunk comes first. Qt reads 8-bit RGB, RGBA and grey-with-alpha pictures that aren't
// interlaced row by row at the size asked for; every other kind whole, at its own depth (1-bit as
// one bit a pixel, grey and palette pictures as one byte, 16-bit grey as two, 16-bit colour as
// eight), and shrinks afterwards.
bool png(QByteArrayView head, Facts &f)
{
    if (head.size() < 29 || !head.startsWith(kPngSignature) || head.sliced(12, 4) != "IHDR")
        return false;
    f.format = "png";
    f.size = sizeOf(be32(head, 16), be32(head, 20));
    const int depth = uchar(head[24]), colour = uchar(head[25]);
    const bool interlaced = uchar(head[28]) != 0;
    const bool colourful = colour == 2 || colour == 4 || colour == 6;
    if (colourful && depth == 8 && !interlaced) {
        f.way = Way::Scaled;
        return true;
    }
    f.way = Way::Whole;
    if (colour == 0 || colour == 3)
        f.bits = depth == 1 ? 1 : depth == 16 ? 16 : 8;
    else
        f.bits = depth == 16 ? 64 : 32;
    return true;
}

// --- JPEG, through the JPEG library's own reading of the markers ---

struct JpegSource
{
    jpeg_source_mgr pub;
    QIODevice *device;
    JOCTET buffer[4096];
};

struct JpegErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jpegInit(j_decompress_ptr) {}
void jpegTerm(j_decompress_ptr) {}

boolean jpegFill(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<JpegSource *>(info->src);
    qint64 n = source->device->read(reinterpret_cast<char *>(source->buffer), sizeof source->buffer);
    if (n <= 0) {
        // The end: the library is told the picture ends here, as it does for a cut file.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        n = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

// Segments the library doesn't need (colour profiles, thumbnails, comments) are passed over by
// seeking, so a frame header after megabytes of them is found without reading them.
void jpegSkip(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<JpegSource *>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    const qint64 ahead = qint64(count) - qint64(source->pub.bytes_in_buffer);
    source->pub.bytes_in_buffer = 0;
    QIODevice *device = source->device;
    device->seek(std::min(device->pos() + ahead, device->size()));
}

[[noreturn]] void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}
void jpegQuietOutput(j_common_ptr) {}

struct JpegFrame
{
    int width = 0, height = 0;
    int components = 0;
    std::array<int, MAX_COMPONENTS> h{}, v{};
    int hmax = 1, vmax = 1;
    bool wholeFirst = false; // progressive, or its first scan lacks a component
};

// The frame as the JPEG library reads it, up to the first scan. No C++ object lives in this
// function across the library's calls, which may leave it by a long jump.
bool jpegFrame(QIODevice *device, JpegFrame &out)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegSource source;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegFail;
    errors.pub.emit_message = jpegQuiet;
    errors.pub.output_message = jpegQuietOutput;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.device = device;
    source.pub.init_source = jpegInit;
    source.pub.fill_input_buffer = jpegFill;
    source.pub.skip_input_data = jpegSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = jpegTerm;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    info.src = &source.pub;
    const bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    if (ok) {
        out.width = int(info.image_width);
        out.height = int(info.image_height);
        out.components = std::clamp(info.num_components, 0, MAX_COMPONENTS);
        for (int c = 0; c < out.components; ++c) {
            out.h[std::size_t(c)] = info.comp_info[c].h_samp_factor;
            out.v[std::size_t(c)] = info.comp_info[c].v_samp_factor;
        }
        out.hmax = std::max(1, info.max_h_samp_factor);
        out.vmax = std::max(1, info.max_v_samp_factor);
        out.wholeFirst = info.progressive_mode || info.comps_in_scan < info.num_components;
    }
    jpeg_destroy_decompress(&info);
    return ok;
}

qint64 divUp(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

// A JPEG that must be read whole first keeps the coefficients of every component: 64 of two
// bytes for each block of 8 × 8 samples, components subsampled taking fewer blocks.
bool jpeg(QIODevice *device, Facts &f)
{
    f.format = "jpeg";
    f.way = Way::Dct;
    JpegFrame frame;
    if (!jpegFrame(device, frame) || frame.components < 1) {
        f.way = Way::None; // no frame the decoder would read: no picture
        return true;
    }
    f.size = sizeOf(frame.width, frame.height);
    if (frame.wholeFirst) {
        for (int c = 0; c < frame.components; ++c) {
            const qint64 h = std::max(1, frame.h[std::size_t(c)]), v = std::max(1, frame.v[std::size_t(c)]);
            const qint64 across = divUp(divUp(qint64(frame.width) * h, qint64(frame.hmax) * 8), h) * h;
            const qint64 down = divUp(divUp(qint64(frame.height) * v, qint64(frame.vmax) * 8), v) * v;
            f.extra += across * down * 128;
        }
    }
    return true;
}

// --- GIF: the logical screen is what the decoder sets up, with as much again kept aside for
// frames that restore what was under them. ---

bool gif(QByteArrayView head, Facts &f)
{
    if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return false;
    f.format = "gif";
    f.way = Way::Whole;
    f.size = sizeOf(le16(head, 6), le16(head, 8));
    f.extra = f.size.isValid() ? qint64(f.size.width()) * f.size.height() * 4 : 0;
    return true;
}

// --- WebP: decoded whole; a lossless or animated picture keeps a canvas of its own besides. ---

bool webp(QByteArrayView head, Facts &f)
{
    if (head.size() < 30 || !head.startsWith("RIFF") || head.sliced(8, 4) != "WEBP")
        return false;
    f.format = "webp";
    f.way = Way::Whole;
    const QByteArrayView chunk = head.sliced(12, 4);
    bool more = true;
    if (chunk == "VP8X") {
        f.size = sizeOf(qint64(le24(head, 24)) + 1, qint64(le24(head, 27)) + 1);
    } else if (chunk == "VP8L") {
        const quint32 bits = le32(head, 21);
        f.size = sizeOf(qint64(bits & 0x3fff) + 1, qint64((bits >> 14) & 0x3fff) + 1);
    } else if (chunk == "VP8 ") {
        f.size = sizeOf(le16(head, 26) & 0x3fff, le16(head, 28) & 0x3fff);
        more = false;
    }
    if (f.size.isValid())
        f.extra = qint64(f.size.width()) * f.size.height() * (more ? 8 : 1);
    return true;
}

// --- BMP ---

bool bmp(QByteArrayView head, Facts &f)
{
    if (head.size() < 30 || !head.startsWith("BM"))
        return false;
    const quint32 header = le32(head, 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    if (header == 12) {
        width = le16(head, 18);
        height = le16(head, 20);
        bits = int(le16(head, 24));
    } else if (header >= 40 && header <= 124) {
        width = qint32(le32(head, 18));
        height = std::abs(qint64(qint32(le32(head, 22))));
        bits = int(le16(head, 28));
    } else {
        return false;
    }
    f.format = "bmp";
    f.way = Way::Whole;
    f.size = sizeOf(width, height);
    f.bits = bits == 1 ? 1 : bits <= 8 ? 8 : 32;
    return true;
}

// --- TIFF: the first directory's tags. Its strip (or tile) is read whole into the decoder's
// buffer; a picture of one strip holds itself twice. ---

bool tiff(QIODevice *device, qint64 start, QByteArrayView head, Facts &f)
{
    const bool little = head.startsWith(QByteArrayView("II*\0", 4));
    if (head.size() < 8 || !(little || head.startsWith(QByteArrayView("MM\0*", 4))))
        return false;
    f.format = "tiff";
    f.way = Way::Whole;
    const auto u16 = [little](QByteArrayView b, qsizetype at) { return little ? le16(b, at) : be16(b, at); };
    const auto u32 = [little](QByteArrayView b, qsizetype at) { return little ? le32(b, at) : be32(b, at); };
    const qint64 directory = start + u32(head, 4);
    const QByteArray count = bytesAt(device, directory, 2);
    if (count.size() < 2)
        return true;
    const int entries = int(std::min<quint32>(u16(count, 0), 1024));
    const QByteArray table = bytesAt(device, directory + 2, qint64(entries) * 12);
    qint64 width = 0, height = 0, perStrip = -1, tileWidth = 0, tileHeight = 0;
    int bitsPerSample = 1, samples = 1;
    for (int i = 0; i < entries && (i + 1) * 12 <= table.size(); ++i) {
        const qsizetype at = qsizetype(i) * 12;
        const quint32 tag = u16(table, at), type = u16(table, at + 2), n = u32(table, at + 4);
        // A SHORT value sits in the first half of the value field, a LONG fills it.
        quint32 value = type == 3 ? u16(table, at + 8) : u32(table, at + 8);
        if (tag == 258 && n > (type == 3 ? 2u : 1u)) {
            const QByteArray first = bytesAt(device, start + u32(table, at + 8), 4);
            value = first.size() < 4 ? 16 : type == 3 ? u16(first, 0) : u32(first, 0);
        }
        switch (tag) {
        case 256: width = value; break;
        case 257: height = value; break;
        case 258: bitsPerSample = int(std::min<quint32>(value, 64)); break;
        case 277: samples = int(std::min<quint32>(value, 64)); break;
        case 278: perStrip = value; break;
        case 322: tileWidth = value; break;
        case 323: tileHeight = value; break;
        default: break;
        }
    }
    f.size = sizeOf(width, height);
    if (samples <= 1)
        f.bits = bitsPerSample == 1 ? 1 : bitsPerSample <= 8 ? 8 : bitsPerSample <= 16 ? 16 : 128;
    else
        f.bits = bitsPerSample <= 8 ? 32 : bitsPerSample <= 16 ? 64 : 128;
    if (f.size.isValid()) {
        const qint64 rows = tileWidth > 0 && tileHeight > 0 ? tileHeight
                            : perStrip > 0               ? std::min<qint64>(perStrip, height)
                                                         : height;
        const qint64 across = tileWidth > 0 && tileHeight > 0 ? tileWidth : width;
        f.extra = std::min<qint64>(across, 1 << 20) * std::min<qint64>(rows, 1 << 20) * samples * std::max(bitsPerSample, 8) / 8;
    }
    return true;
}

// --- ICO: the decoder reads the first picture of the directory. Its size is that picture's own
// (a PNG inside is read whole at its own depth), whatever the directory says. ---

bool ico(QIODevice *device, qint64 start, QByteArrayView head, Facts &f)
{
    if (head.size() < 22 || le16(head, 0) != 0 || le16(head, 2) != 1 || le16(head, 4) == 0)
        return false;
    f.format = "ico";
    f.way = Way::Whole;
    const QByteArray inner = bytesAt(device, start + le32(head, 18), 40);
    Facts held;
    if (png(inner, held)) {
        f.size = held.size;
        f.bits = held.bits;
        return true;
    }
    if (inner.size() >= 16 && le32(inner, 0) >= 40) {
        // A device-independent bitmap: its height counts the picture and its mask.
        f.size = sizeOf(qint32(le32(inner, 4)), std::abs(qint64(qint32(le32(inner, 8)))) / 2);
        f.bits = 32;
        f.extra = f.size.isValid() ? qint64(f.size.width()) * f.size.height() : 0;
        return true;
    }
    f.size = QSize(uchar(head[6]) ? int(uchar(head[6])) : 256, uchar(head[7]) ? int(uchar(head[7])) : 256);
    return true;
}

} // namespace

bool looksLikeSvg(const QByteArray &start)
{
    if (start.startsWith("\x1F\x8B"))
        return true;
    QByteArrayView b(start);
    // After a byte order mark, or in text of two or four bytes a character, the first character
    // other than a blank is read from where it sits: markup starts with "<".
    int step = 1, at = 0;
    if (b.startsWith("\xEF\xBB\xBF")) {
        at = 3;
    } else if (b.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || b.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        step = at = 4;
    } else if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) {
        step = at = 2;
    } else if (b.size() >= 4 && ((b[0] == 0 && b[1] == 0) || (b[1] == 0 && b[2] == 0 && b[3] == 0))) {
        step = 4;
    } else if (b.size() >= 2 && (b[0] == 0 || b[1] == 0)) {
        step = 2;
    }
    for (; at + step <= b.size(); at += step) {
        char c = 0;
        for (char byte : b.sliced(at, step)) {
            if (byte != 0 && c != 0)
                return false; // not a character of the ASCII range
            c = byte != 0 ? byte : c;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

Facts facts(QIODevice *device, Take take)
{
    Facts f;
    if (!device || device->isSequential())
        return f;
    const qint64 at = device->pos();
    const QByteArray head = device->peek(64);
    if (png(head, f) || gif(head, f) || webp(head, f) || bmp(head, f)) {
    } else if (head.startsWith("\xFF\xD8\xFF")) {
        jpeg(device, f);
    } else if (tiff(device, at, head, f)) {
    } else if (take == Take::Icons && ico(device, at, head, f)) {
    } else if (looksLikeSvg(head)) {
        f.format = "svg";
        f.way = Way::Drawn;
    }
    device->seek(at);
    if (f.way != Way::Drawn && f.way != Way::None && !f.size.isValid())
        f.way = Way::None; // a header without a size: nothing its decoder would draw
    if (f.way == Way::None)
        f.format.clear();
    return f;
}

qint64 cost(const Facts &f, QSize target)
{
    if (!f.size.isValid())
        return 0;
    const qint64 w = f.size.width(), h = f.size.height();
    const qint64 shown = target.isValid() ? qint64(target.width()) * target.height() * 4 : w * h * 4;
    switch (f.way) {
    case Way::Scaled:
        return shown * 2;
    case Way::Dct: {
        // The decoder shrinks by n/8 to no less than the size asked for, then smoothly to it.
        int n = 8;
        if (target.isValid() && target.width() > 0 && target.height() > 0) {
            const double by = std::min(double(w) / target.width(), double(h) / target.height());
            n = std::clamp(int(std::ceil(8 / by - 1e-9)), 1, 8);
        }
        return f.extra + divUp(w * n, 8) * divUp(h * n, 8) * 4 + shown * 2;
    }
    case Way::Whole:
        return rowBytes(w, f.bits) * h + f.extra + (target.isValid() && target != f.size ? shown : 0);
    case Way::Drawn:
    case Way::None:
        break;
    }
    return shown;
}

qint64 costWhole(const Facts &f)
{
    if (!f.size.isValid())
        return 0;
    const qint64 w = f.size.width(), h = f.size.height();
    switch (f.way) {
    case Way::Scaled:
        return w * h * 4;
    case Way::Dct:
        return f.extra + w * h * 4;
    case Way::Whole:
        // Drawn from a 32-bit copy unless it is one already.
        return rowBytes(w, f.bits) * h + f.extra + (f.bits == 32 ? 0 : w * h * 4);
    case Way::Drawn:
    case Way::None:
        break;
    }
    return w * h * 4;
}

} // namespace Picture::detail

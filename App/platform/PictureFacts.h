#pragma once
// Inside the picture reader (Picture.h): what a picture's header says about decoding it, and the
// SVG check. Not for use elsewhere.
#include "Picture.h"

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace Picture::detail {

// How a picture's decoder reads it.
enum class Way {
    None,   // not a picture taken
    Scaled, // decoded straight at the size asked for (sequential JPEG rows, 8-bit RGB PNG)
    Dct,    // JPEG: the decoder shrinks by eighths while decoding, then to the size asked for
    Whole,  // decoded whole at its own depth first
    Drawn,  // SVG, drawn at any size
};

struct Facts
{
    QByteArray format;
    QSize size;             // as decoded, before any orientation tag
    Way way = Way::None;
    int bits = 32;          // bits a pixel takes as the decoder gives it whole
    qint64 extra = 0;       // what the decoder holds besides the picture (coefficients, strips)
};

// The facts of the picture on a seekable device; its position is left where it was.
[[nodiscard]] Facts facts(QIODevice *device, Take take);

// Bytes a picture with these facts holds while it is decoded at `target` (the size asked for, or
// its own size), and when a renderer decodes it whole and draws it (a picture inside an SVG).
[[nodiscard]] qint64 cost(const Facts &f, QSize target);
[[nodiscard]] qint64 costWhole(const Facts &f);

// An SVG document checked for the renderer (see Picture.h), the pictures it holds included.
struct Svg
{
    QByteArray bytes;    // UTF-8, safe to hand to the renderer; empty unless `picture`
    bool picture = false; // an SVG document that can be read
    bool refused = false; // an SVG, but too large to read
    qint64 held = 0;     // what the pictures it holds take when the renderer decodes them
};
// `bytes` as they came (gzip allowed, at most mostSvgBytes); the pictures held may take at most
// `room` bytes. `nested`: an SVG inside another, which may hold no SVG of its own.
[[nodiscard]] Svg vetSvg(QByteArray bytes, qint64 room, bool nested = false);

// Whether the bytes start like an SVG document (XML text in any encoding, or gzip).
[[nodiscard]] bool looksLikeSvg(const QByteArray &start);

} // namespace Picture::detail

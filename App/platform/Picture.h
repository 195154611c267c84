#pragma once
// Pictures from outside (picked, kept, sent by the service) decoded within a bound: the header
// is read first, and a picture is refused when it has more than mostPixels pixels, or when it
// can only be decoded whole before it is shrunk (progressive JPEG, interlaced or 16-bit PNG,
// most other formats) and that whole would take more than mostWholeBytes. What remains is
// decoded already shrunk to the size it is shown at, where the decoder can do that. SVG is read
// only without a document type declaration (its entities would expand without bound) and up to
// mostSvgBytes. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace Picture {

inline constexpr qint64 mostPixels = 100'000'000;
inline constexpr qint64 mostWholeBytes = qint64(160) << 20;
inline constexpr qint64 mostSvgBytes = qint64(16) << 20;

// What the first bytes of a picture say about decoding it.
struct Header
{
    QByteArray format;   // as QImageReader names it ("png", "jpeg", "svg", …); empty when unknown
    QSize size;          // in pixels, before any orientation tag; invalid when unknown
    bool whole = true;   // decoded at full size before it can be shrunk
    int bytesPerPixel = 4; // what a whole decode takes per pixel
};

// The header of the picture on the device (its position is not moved).
[[nodiscard]] Header inspect(QIODevice *device);

struct Read
{
    QImage image;        // upright; null when refused or not a picture
    bool refused = false; // too large (or an SVG with declarations) rather than unreadable
};

// The picture on the device, shrunk so that its longer side is at most longest pixels (never
// enlarged; 0 keeps its size).
[[nodiscard]] Read read(QIODevice *device, int longest);
// The same for a file (regular files only) and for bytes in memory.
[[nodiscard]] Read readFile(const QString &path, int longest);
[[nodiscard]] Read readBytes(const QByteArray &bytes, int longest);

} // namespace Picture

#pragma once
// Pictures from outside (picked, kept, sent by the service, fetched from the web) decoded within
// a bound. The format is chosen from the picture's own first bytes among those the app means to
// take (JPEG, PNG, WebP, GIF, BMP, TIFF and SVG; the icon format too where asked), and only that
// format's decoder is used: bytes of any other kind are no picture, whatever their name says and
// whichever installed decoder would claim them.
//
// The header is read first, following the picture's own structure as far as its frame (a JPEG's
// segments, a PNG's IHDR, an icon's directory and the picture it holds), and what the decode
// would hold is worked out from it: the picture at the depth its decoder gives (1-bit and grey
// pictures stay small), a JPEG's coefficients when it must be read whole before it can be shown
// (progressive and multi-scan files, counted per component, so chroma subsampling is taken into
// account), a decoder's own buffers. A picture with more than mostPixels pixels, or whose decode
// would hold more than mostWholeBytes, is refused. What remains is decoded already shrunk to the
// size it is shown at where its decoder can do that, else at its own depth and shrunk here a band
// of rows at a time.
//
// SVG is checked on the parsed document, in whatever encoding it is written: its declarations
// may not expand it beyond mostSvgText characters, it may hold at most mostSvgElements elements,
// and every picture it holds (a `data:` address) is checked by the same rules as a file, all of
// them within one mostWholeBytes. The renderer is handed the document written out again without
// its document type, entities or processing instructions, and without any picture it would fetch
// from elsewhere (other files are never read on a picture's behalf). Safe on any thread; never
// decode on the window's thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace Picture {

inline constexpr qint64 mostPixels = 100'000'000;
inline constexpr qint64 mostWholeBytes = qint64(192) << 20;
inline constexpr qint64 mostSvgBytes = qint64(16) << 20;
// The text of an SVG (its markup, with every entity it refers to expanded; the pictures it holds
// not counted), in characters, and its elements.
inline constexpr qint64 mostSvgText = qint64(2) << 20;
inline constexpr int mostSvgElements = 20'000;

// The formats a reader takes: the ones the pickers offer, or those and the icon format (.ico),
// which the web's site icons use.
enum class Take { Photos, Icons };

// What the first bytes of a picture say about it.
struct Header
{
    QByteArray format; // the decoder's name ("png", "jpeg", "svg", …); empty when not a picture taken
    QSize size;        // in pixels, before any orientation tag; for an icon, the picture it holds;
                       // invalid when only the decoder can tell (SVG)
};

// The header of the picture on the device (its position is not moved).
[[nodiscard]] Header inspect(QIODevice *device, Take take = Take::Photos);

struct Read
{
    QImage image;         // upright; null when refused or not a picture
    bool refused = false; // a picture, but too large to read (or holding one that is)
};

// The picture on the device, shrunk so that its longer side is at most longest pixels (never
// enlarged; 0 keeps its size). The device must allow seeking.
[[nodiscard]] Read read(QIODevice *device, int longest, Take take = Take::Photos);
// The same, shrunk to fit a box once upright (a side of 0 or less doesn't bound; never enlarged).
[[nodiscard]] Read read(QIODevice *device, QSize box, Take take = Take::Photos);
// The same for a file (regular files only) and for bytes in memory.
[[nodiscard]] Read readFile(const QString &path, int longest);
[[nodiscard]] Read readFile(const QString &path, QSize box);
[[nodiscard]] Read readBytes(const QByteArray &bytes, int longest, Take take = Take::Photos);

} // namespace Picture

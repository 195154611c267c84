#pragma once
// One attached photo as requests carry it: a JPEG in Base64 with its type, and the picture as
// drawn for it (shown on this device only, never sent). `attachable` is the one recipe that
// turns a picture into it; `Photos::load` reads picked files into photos.
//
// The recipe is a plain function, safe on any thread. `Photos::load` decodes and encodes on a
// worker pool owned by the application object and completes on the caller's thread, with the
// photos in the order of the files.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QThreadPool>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

struct AttachedPhoto
{
    QString mime = QStringLiteral("image/jpeg");
    QString data; // the JPEG bytes in standard Base64, no line breaks
    QImage preview; // the picture exactly as it was drawn for the JPEG

    // The form views and the request router hand around: "mime", "data", "preview".
    [[nodiscard]] QVariantMap toMap() const;
};

// The longest side a photo keeps, in points, and the JPEG quality it is written with.
inline constexpr int kPhotoSide = 1600;
inline constexpr int kPhotoQuality = 82;

// Shrinks the picture so that its longer side is at most 1600 points (never enlarges it),
// draws it smoothly at the display's scale (`scale` device pixels per point) and encodes it as
// JPEG of quality 82. Nothing when the picture is empty or can't be encoded.
[[nodiscard]] std::optional<AttachedPhoto> attachable(const QImage &image, qreal scale = 1);

// A picture taken over as it is: shrunk so that its longer side is at most `longest` pixels
// (never enlarged) and encoded as JPEG of `quality`; the preview is the picture as encoded.
// Nothing when the picture is empty or can't be encoded. Safe on any thread.
[[nodiscard]] std::optional<AttachedPhoto> redrawn(const QImage &image, int longest, int quality);

namespace Photos {

// The photo workers: decoding and encoding pictures for attachment.
[[nodiscard]] QThreadPool *workers();

// Every picture file is decoded within the bounds of Picture (App/platform/Picture.h): refused
// above its pixel counts, else decoded already shrunk to the size it is drawn at.

// A picture file decoded upright (its orientation tag applied). Only regular files are read;
// a null image when the file can't be read, can't be decoded or is refused.
[[nodiscard]] QImage decode(const QString &path);

// A picture file through the recipe (on the calling thread).
[[nodiscard]] std::optional<AttachedPhoto> fromFile(const QString &path, qreal scale = 1);

// One picture file through the recipe, and whether it was refused as too large to read (rather
// than not being a picture).
struct Loaded
{
    std::optional<AttachedPhoto> photo;
    bool refused = false;
};
[[nodiscard]] Loaded loadNow(const QString &path, qreal scale = 1);
QCoro::Task<Loaded> loadOne(QUrl file, qreal scale);
// The note for a refused picture, in the interface language: name as the user knows it.
[[nodiscard]] QString refusedNote(const QString &name);
// Why a picked file gave no photo, where only pictures are taken, in the interface language:
// too large to read, not there to be opened, or in no picture format the app reads (a PDF or a
// phone's HEIC photo under a picture's name).
[[nodiscard]] QString notTakenNote(const QString &path, const Loaded &made);

// Picked files through the recipe, in the order given; files that don't give a photo are left
// out. Work runs on the photo workers; the result arrives on the calling thread.
QCoro::Task<QList<AttachedPhoto>> load(QList<QUrl> files, qreal scale);

// Runs the recipe on a worker for one picture already in memory.
QCoro::Task<std::optional<AttachedPhoto>> encode(QImage image, qreal scale);

// `redrawn` on a worker, for a picture in memory or a picture file (decoded there, already
// shrunk to `longest`). The result arrives on the calling thread.
QCoro::Task<std::optional<AttachedPhoto>> redraw(QImage image, int longest, int quality);
QCoro::Task<std::optional<AttachedPhoto>> redrawFile(QString path, int longest, int quality);

// Picture files decoded upright on the workers, each shrunk so that its longer side is at most
// `longest` pixels (0: full size, within `kMostPixels`); one image per file, in the order
// given, a null image for a file that can't be read.
QCoro::Task<QList<QImage>> decodeAll(QStringList paths, int longest);

} // namespace Photos

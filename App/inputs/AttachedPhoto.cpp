/*
 * Turns pictures, from files or from memory, into Base64 JPEG photos with a preview, and runs that
 * work on a small thread pool for coroutine callers. attachable draws at the display's scale over
 * white, redrawn only shrinks, and both end in the same JPEG encoder. The coroutines share one
 * shape: a job fills a result held by a shared_ptr, the coroutine awaits the job's future, and
 * only then reads the result. Failure travels as an empty optional or a null image rather than an
 * error.
 */
#include "AttachedPhoto.h"
#include "DocReader.h"
#include "Lang.h"
#include "Picture.h"
#include "Workers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Pixels along one side for a length in points at the display's scale. The renderer's size is
// not rounded in points; in pixels it covers the whole drawing.
int pixels(double points)
{
    // The small slack keeps rounding noise from adding a pixel: 1200.0000000002 gives 1200, not
    // 1201. At least 1, so a very thin strip keeps a side that can be drawn.
    return std::max(1, int(std::ceil(points - 1e-6)));
}

// Zero, negative, infinite and NaN scales become 1, and the rest are held to 0.25 to 4, so the
// longest side drawn is at most 1600 * 4 = 6400 pixels. NaN has to be caught first, since
// std::clamp would hand it back.
qreal sane(qreal scale)
{
    return std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25, 4.0) : 1.0;
}

// The picture as JPEG at this quality, in Base64; none when it can't be encoded.
std::optional<QString> jpegBase64(const QImage &image, int quality)
{
    // Declared before the buffer that writes into it, so it outlives the buffer.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image) || jpeg.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(jpeg.toBase64());
}
} // namespace

QThreadPool *Photos::workers()
{
    // Built by the first call and shared by every job here, with one to four threads, so a large
    // pick queues up instead of decoding all its pictures at once.
    static Workers pool(std::clamp(QThread::idealThreadCount(), 1, 4));
    return pool.get();
}

QVariantMap AttachedPhoto::toMap() const
{
    return {{QStringLiteral("mime"), mime}, {QStringLiteral("data"), data},
            {QStringLiteral("preview"), QVariant::fromValue(preview)}};
}

std::optional<AttachedPhoto> attachable(const QImage &image, qreal scale)
{
    // A null picture has sides of 0; past this check it would come out as a white photo of 1 by 1
    // pixel.
    if (image.isNull())
        return std::nullopt;
    scale = sane(scale);
    // One point of a decoded picture, camera shot or video frame is one of its pixels.
    const double w = image.width(), h = image.height();
    // The factor is in points and the scale is applied after it. 4000 by 3000 at scale 2 gives 0.4
    // and a drawing of 3200 by 2400 pixels; 800 by 600 keeps the factor 1 and is drawn at 1600 by
    // 1200 pixels.
    const double s = std::min(1.0, kPhotoSide / std::max(w, h));
    const QSize size(pixels(w * s * scale), pixels(h * s * scale));

    // Drawn over white: a JPEG has no transparency, and clear parts would otherwise turn black.
    QImage drawn(size, QImage::Format_RGB32);
    if (drawn.isNull())
        return std::nullopt;
    drawn.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded and shared with the preview.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (image.size() == size) {
            painter.drawImage(QPoint(0, 0), image);
        } else {
            // QImage's own smooth scaling averages every source pixel; the painter's filter
            // would only sample a few of them when shrinking a lot.
            painter.drawImage(QPoint(0, 0), image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }

    const auto data = jpegBase64(drawn, kPhotoQuality);
    if (!data)
        return std::nullopt;

    AttachedPhoto photo;
    photo.data = *data;
    // Set only after drawing: with a ratio on the image the painter would count in points, and the
    // picture, already sized in pixels, would be drawn too large.
    drawn.setDevicePixelRatio(scale);
    photo.preview = drawn;
    return photo;
}

std::optional<AttachedPhoto> redrawn(const QImage &image, int longest, int quality)
{
    if (image.isNull())
        return std::nullopt;
    QImage drawn = image;
    // The other side follows in proportion: 4000 by 3000 with longest 2000 gives 2000 by 1500. A
    // longest of 0 or less leaves the size alone.
    if (longest > 0 && std::max(image.width(), image.height()) > longest)
        drawn = image.scaled(longest, longest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    drawn = drawn.convertToFormat(QImage::Format_RGB32);
    const auto data = jpegBase64(drawn, quality);
    if (!data)
        return std::nullopt;
    AttachedPhoto photo;
    photo.data = *data;
    photo.preview = drawn;
    return photo;
}

namespace Photos {

namespace {

// Upright, shrunk to longest where the decoder can, and within the bounds of Picture.
Picture::Read read(const QString &path, int longest)
{
    return Picture::readFile(path, longest);
}

} // namespace

QImage decode(const QString &path)
{
    return read(path, 0).image;
}

Loaded loadNow(const QString &path, qreal scale)
{
    // Decoded straight at the size the recipe draws, so a large photo is never whole in memory.
    const Picture::Read picture = read(path, pixels(kPhotoSide * sane(scale)));
    // A failed or refused read gives a null image, which attachable turns into no photo; the flag
    // alone tells the two apart. At scale 2 the decoder is asked for 3200 pixels, and a 4000 by
    // 3000 file shrunk to 3200 by 2400 is drawn at that same size (factor 0.5, times 2).
    return {attachable(picture.image, scale), picture.refused};
}

std::optional<AttachedPhoto> fromFile(const QString &path, qreal scale)
{
    return loadNow(path, scale).photo;
}

QString refusedNote(const QString &name)
{
    return tr2(name + QStringLiteral(" can't be attached: the picture is too large to read."),
               QStringLiteral("تعذّر إرفاق ") + name + QStringLiteral(": الصورة أكبر من أن تُقرأ."));
}

QString notTakenNote(const QString &path, const Loaded &made)
{
    // The reasons are tried in order: refused, then not an openable file (a folder counts as that
    // too), then an unsupported format. The file is looked at now, not when it was read, so call
    // this before deleting it.
    const QString name = DocReader::nameOf(path);
    if (made.refused)
        return refusedNote(name);
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return DocReader::cannotOpenNote(name, Lang::arabic());
    return DocReader::unsupportedPictureNote(name, Lang::arabic());
}

QCoro::Task<Loaded> loadOne(QUrl file, qreal scale)
{
    // The job holds its own reference, so it has somewhere to write even if the coroutine's frame
    // is gone. A URL that isn't a local file starts no job and returns the default: no photo, not
    // refused.
    auto out = std::make_shared<Loaded>();
    if (file.isLocalFile()) {
        const QString path = file.toLocalFile();
        QFuture<void> work = QtConcurrent::run(Photos::workers(), [path, scale, out] { *out = loadNow(path, scale); });
        co_await work;
    }
    co_return *out;
}

QCoro::Task<QList<AttachedPhoto>> load(QList<QUrl> files, qreal scale)
{
    using Result = std::shared_ptr<std::optional<AttachedPhoto>>;
    // Two lists, since only local files get a future while each URL gets a result slot. All jobs
    // are queued before the first wait, so they run side by side.
    QList<QFuture<void>> work;
    QList<Result> results;
    for (const QUrl &url : files) {
        auto out = std::make_shared<std::optional<AttachedPhoto>>();
        results.append(out);
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        work.append(QtConcurrent::run(Photos::workers(), [path, scale, out] { *out = fromFile(path, scale); }));
    }
    for (auto &future : work)
        co_await future;
    QList<AttachedPhoto> photos;
    // The order comes from the slots, not from which job finished first: if the second of three
    // files fails, the first and third are returned.
    for (const auto &out : results)
        if (*out)
            photos.append(**out);
    co_return photos;
}

QCoro::Task<std::optional<AttachedPhoto>> encode(QImage image, qreal scale)
{
    auto out = std::make_shared<std::optional<AttachedPhoto>>();
    // Capturing the QImage by value shares its pixels instead of copying them, and the job only
    // reads them.
    QFuture<void> work = QtConcurrent::run(Photos::workers(), [image, scale, out] { *out = attachable(image, scale); });
    co_await work;
    co_return *out;
}

QCoro::Task<std::optional<AttachedPhoto>> redraw(QImage image, int longest, int quality)
{
    auto out = std::make_shared<std::optional<AttachedPhoto>>();
    QFuture<void> work =
        QtConcurrent::run(Photos::workers(), [image, longest, quality, out] { *out = redrawn(image, longest, quality); });
    co_await work;
    co_return *out;
}

QCoro::Task<std::optional<AttachedPhoto>> redrawFile(QString path, int longest, int quality)
{
    // The file is read already shrunk where the decoder can; redrawn then shrinks only what is
    // still longer than longest.
    auto out = std::make_shared<std::optional<AttachedPhoto>>();
    QFuture<void> work = QtConcurrent::run(
        Photos::workers(), [path, longest, quality, out] { *out = redrawn(read(path, longest).image, longest, quality); });
    co_await work;
    co_return *out;
}

QCoro::Task<QList<QImage>> decodeAll(QStringList paths, int longest)
{
    // Sized up front and never resized, so each job writes its own element without a lock, and a
    // file that fails leaves a null image in its place.
    auto out = std::make_shared<std::vector<QImage>>(std::size_t(paths.size()));
    QList<QFuture<void>> work;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        work.append(QtConcurrent::run(Photos::workers(), [path, longest, out, i] { (*out)[std::size_t(i)] = read(path, longest).image; }));
    }
    for (auto &future : work)
        co_await future;
    co_return QList<QImage>(out->begin(), out->end());
}

} // namespace Photos

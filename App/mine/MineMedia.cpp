/*
 * Turns local pictures and videos into tile images for QML on worker threads. source() packs kind,
 * file stamp, corner share and path into an image address; requestImageResponse() unpacks them and
 * queues a Response, whose run() decodes through picture() or videoFrame() and crops with
 * tileCut(). Video frames are looked up in a shared memory cache, then as JPEG files on disk, and
 * are taken from the video only when both miss.
 */
#include "MineMedia.h"

#include "Files.h"
#include "Picture.h"
#include "VideoFrame.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRunnable>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Frames are kept at most this long on their longer side: enough for any tile.
constexpr int kFrameSide = 480;

QMutex &frameLock()
{
    static QMutex lock;
    return lock;
}

// Used from several workers and not thread-safe itself, so hold frameLock() for each call and for
// as long as a pointer from object() is in use.
QCache<QString, QImage> &frames()
{
    static QCache<QString, QImage> cache(48 * 1024 * 1024); // cost in bytes
    return cache;
}

QString frameFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/frames");
}

// For a 1920x1080 image and a 200x200 tile the covering size is 355x200: the short side fits and
// the long side is left for tileCut() to trim.
QImage fitted(const QImage &image, const QSize &fill)
{
    if (image.isNull() || !fill.isValid() || fill.isEmpty())
        return image;
    // Scaled to cover the tile, never enlarged.
    const QSize covering = image.size().scaled(fill, Qt::KeepAspectRatioByExpanding);
    if (covering.width() >= image.width())
        return image;
    return image.scaled(covering, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

class Response : public QQuickImageResponse, public QRunnable
{
public:
    Response(QString kind, QString stamp, double round, QString path, QSize size)
        : m_kind(std::move(kind)), m_stamp(std::move(stamp)), m_round(round), m_path(std::move(path)), m_size(size)
    {
        // The pool must not delete the response after run(): QML still needs it for
        // textureFactory() and disposes of it itself.
        setAutoDelete(false);
    }

    void run() override
    {
        const QImage image = m_kind == QLatin1String("video") ? MineMedia::videoFrame(m_path, m_stamp)
                                                              : MineMedia::picture(m_path, m_size);
        m_image = MineMedia::tileCut(image, m_size, m_round);
        Q_EMIT finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    QString m_kind, m_stamp;
    double m_round = 0;
    QString m_path;
    QSize m_size;
    QImage m_image;
};

} // namespace

MineMedia::MineMedia()
{
    // Half the cores, within 1 to 4: 1 core gives 1 thread, 6 give 3, 16 give 4.
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 4));
}

MineMedia::~MineMedia()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage MineMedia::tileCut(const QImage &image, const QSize &size, double round)
{
    if (image.isNull() || !size.isValid() || size.isEmpty())
        return image;
    QImage cut = fitted(image, size);
    // The middle of it in the tile's proportions.
    const QSize frame = size.scaled(cut.size(), Qt::KeepAspectRatio);
    // With a 355x200 image and a square tile the frame is 200x200, taken from x = 77.
    cut = cut.copy(QRect(QPoint((cut.width() - frame.width()) / 2, (cut.height() - frame.height()) / 2), frame));
    if (round <= 0)
        return cut;
    QImage rounded(cut.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The share is of the cut's own width, so 0.1 on a cut 200 pixels wide is a radius of 20.
    const double r = round * cut.width();
    path.addRoundedRect(QRectF(rounded.rect()), r, r);
    painter.setClipPath(path);
    painter.drawImage(0, 0, cut);
    painter.end();
    return rounded;
}

QString MineMedia::source(const QString &kind, const QUrl &url, double round)
{
    if ((kind != QLatin1String("image") && kind != QLatin1String("video")) || !url.isLocalFile())
        return {};
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return {};
    // Size and modification time are part of the address, so a changed file gets a new address and
    // a new frame key.
    const QString stamp = QString::number(info.size()) + QLatin1Char('-')
                        + QString::number(info.lastModified().toMSecsSinceEpoch());
    return QStringLiteral("image://mine/") + kind + QLatin1Char('/') + stamp + QLatin1Char('/')
         + QString::number(qBound(0.0, round, 0.5), 'f', 4) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(info.absoluteFilePath()));
}

QQuickImageResponse *MineMedia::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const QString kind = id.section(QLatin1Char('/'), 0, 0);
    const QString stamp = id.section(QLatin1Char('/'), 1, 1);
    const double round = id.section(QLatin1Char('/'), 2, 2).toDouble();
    const QString path = QUrl::fromPercentEncoding(id.section(QLatin1Char('/'), 3).toLatin1());
    auto *response = new Response(kind, stamp, round, path, requestedSize);
    m_pool.start(response);
    return response;
}

QImage MineMedia::picture(const QString &path, const QSize &fill)
{
    // Read as every outside picture is, already shrunk to cover what it fills.
    int longest = 0;
    if (QFile file(path); fill.isValid() && !fill.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QSize full = Picture::inspect(&file).size;
        if (full.isValid() && !full.isEmpty()) {
            const QSize covering = full.scaled(fill, Qt::KeepAspectRatioByExpanding);
            // Covers a picture turned by a quarter: 4000x3000 filling 300x100 needs 300x225 as it
            // lies but 400x300 when turned, so longest becomes 400.
            const QSize upright = full.transposed().scaled(fill, Qt::KeepAspectRatioByExpanding).transposed();
            longest = std::max({covering.width(), covering.height(), upright.width(), upright.height()});
        }
    }
    return Picture::readFile(path, longest).image;
}

QImage MineMedia::videoFrame(const QString &path, const QString &stamp)
{
    const QString key = path + QLatin1Char('\n') + stamp;
    {
        // Held only for the lookup, so a slow decode further down does not block the other
        // workers.
        QMutexLocker lock(&frameLock());
        if (const QImage *held = frames().object(key))
            return *held;
    }
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
                       + QStringLiteral(".jpg");
    const QString cached = QDir(frameFolder()).filePath(name);
    QImage image(cached);
    if (image.isNull()) {
        image = VideoFrame::firstNow(QUrl::fromLocalFile(path));
        // A failure is not cached, so the next request tries the video again.
        if (image.isNull())
            return {};
        if (image.width() > kFrameSide || image.height() > kFrameSide)
            image = image.scaled(kFrameSide, kFrameSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // If the folder or the encoding fails, the frame is still kept in memory and returned.
        if (Files::ensurePrivateDir(frameFolder())) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (image.save(&buffer, "JPEG", 85))
                Files::writeAtomic(cached, bytes);
        }
    }
    QMutexLocker lock(&frameLock());
    // The cache owns the new QImage and may delete it to stay within its limit, so the local copy
    // is returned. A 480x270 frame at 4 bytes a pixel costs 518400.
    frames().insert(key, new QImage(image), int(image.sizeInBytes()));
    return image;
}

void MineMedia::forgetFrames()
{
    QMutexLocker lock(&frameLock());
    frames().clear();
}

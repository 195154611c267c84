#include "RecentPhotos.h"

#include "AttachedPhoto.h"
#include "Files.h"
#include "Picture.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickImageProvider>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

RecentPhotos::RecentPhotos(QObject *parent)
    : QObject(parent), m_dir(Files::dataDir() + QStringLiteral("/recent-photos"))
{
    Files::ensurePrivateDir(m_dir);
    reload();
}

RecentPhotos &RecentPhotos::shared()
{
    static QPointer<RecentPhotos> instance;
    if (!instance)
        instance = new RecentPhotos(QCoreApplication::instance());
    return *instance;
}

namespace {

// Square thumbnails of the kept photos, their corners already rounded, for the attach sheet:
// "image://recent/<file name>" at the size asked for. Runs on the engine's loader threads.
class Thumbnails : public QQuickImageProvider
{
public:
    explicit Thumbnails(QString dir) : QQuickImageProvider(QQuickImageProvider::Image), m_dir(std::move(dir)) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override
    {
        // Only a plain file name of the store's own folder.
        const QString name = QUrl::fromPercentEncoding(id.toUtf8());
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            return {};
        const int side = requested.isValid() ? std::max(requested.width(), requested.height()) : 78;
        QImage out = RecentPhotos::thumbnail(m_dir + QLatin1Char('/') + name, side);
        if (size)
            *size = out.size();
        return out;
    }

private:
    QString m_dir;
};

} // namespace

QImage RecentPhotos::thumbnail(const QString &path, int side)
{
    side = std::clamp(side, 8, 1024);
    QFile file(path);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // Decoded already shrunk to cover the square (within the bounds of any outside picture).
    // Only its middle square is shown, so a long thin picture is decoded no longer than
    // kCoverSides squares: its covering size (20000 × 1 covers a square of 78 at 1,560,000 × 78)
    // is never made.
    const QSize full = Picture::inspect(&file).size;
    int longest = side;
    if (full.isValid() && !full.isEmpty()) {
        const QSize covering = full.scaled(side, side, Qt::KeepAspectRatioByExpanding);
        longest = int(std::min<qint64>(std::max(covering.width(), covering.height()), qint64(kCoverSides) * side));
    }
    QImage picture = Picture::read(&file, longest).image;
    if (picture.isNull())
        return {};
    // The middle square first, then that square to the thumbnail's size.
    const int cut = std::min(picture.width(), picture.height());
    if (picture.width() != cut || picture.height() != cut)
        picture = picture.copy((picture.width() - cut) / 2, (picture.height() - cut) / 2, cut, cut);
    if (cut != side)
        picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    const qreal radius = side * 14.0 / 78.0;
    corners.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(corners);
    painter.drawImage(0, 0, picture);
    painter.end();
    return out;
}

RecentPhotos *RecentPhotos::create(QQmlEngine *engine, QJSEngine *)
{
    auto *store = &shared();
    if (engine && !engine->imageProvider(QStringLiteral("recent")))
        engine->addImageProvider(QStringLiteral("recent"), new Thumbnails(store->dir()));
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

QString RecentPhotos::nameFor(const QByteArray &jpeg)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : jpeg) {
        hash ^= quint8(c);
        hash *= 0x100000001b3ULL;
    }
    // As a signed number: a negative one is written as "n" and its magnitude (which, for the
    // smallest number, only the unsigned negation can hold).
    const bool negative = qint64(hash) < 0;
    const quint64 magnitude = negative ? (~hash + 1) : hash;
    return (negative ? QStringLiteral("n") : QString()) + QString::number(magnitude, 16)
         + QStringLiteral(".jpg");
}

QDateTime RecentPhotos::nextStamp() const
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_newest.isValid() && now <= m_newest)
        now = m_newest.addMSecs(1);
    return now;
}

void RecentPhotos::keep(const QString &base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return;
    const QString path = m_dir + QLatin1Char('/') + nameFor(*decoded);
    const QDateTime stamp = nextStamp();
    bool there = QFileInfo(path).isFile();
    if (!there) {
        Files::ensurePrivateDir(m_dir);
        there = Files::writeAtomic(path, *decoded);
    }
    QFile file(path);
    if (there && file.open(QIODevice::ReadWrite))
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
    file.close();
    reload();
    for (qsizetype i = kMost; i < m_items.size(); ++i)
        QFile::remove(m_items.at(i).toLocalFile());
    reload();
}

void RecentPhotos::reload()
{
    struct Entry
    {
        QString path;
        QDateTime at;
    };
    QList<Entry> entries;
    const QDir folder(m_dir);
    const auto infos = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        if (info.suffix() != QLatin1String("jpg") || info.completeSuffix() != QLatin1String("jpg"))
            continue;
        QDateTime at = info.fileTime(QFileDevice::FileModificationTime);
        if (!at.isValid())
            at = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); // the distant past
        entries.append({info.absoluteFilePath(), at.toUTC()});
    }
    // Newest first; equal stamps (files put there by other means) by name, so the order holds.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.at != b.at ? a.at > b.at : a.path < b.path;
    });
    QList<QUrl> items;
    items.reserve(entries.size());
    for (const auto &entry : entries)
        items.append(QUrl::fromLocalFile(entry.path));
    m_newest = entries.isEmpty() ? QDateTime() : entries.first().at;
    if (items != m_items) {
        m_items = items;
        Q_EMIT itemsChanged();
    }
}

void RecentPhotos::remove(const QUrl &file)
{
    if (file.isLocalFile()) {
        // Only files of the store's own folder.
        const QFileInfo info(file.toLocalFile());
        if (info.absolutePath() == QFileInfo(m_dir).absoluteFilePath())
            QFile::remove(info.absoluteFilePath());
    }
    reload();
}

QCoro::Task<QVariantList> RecentPhotos::photosOf(QList<QUrl> files)
{
    QList<QFuture<std::optional<AttachedPhoto>>> work;
    for (const QUrl &url : files) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        work.append(QtConcurrent::run(Photos::workers(), [path]() -> std::optional<AttachedPhoto> {
            if (!QFileInfo(path).isFile())
                return std::nullopt;
            const QByteArray bytes = Files::read(path);
            if (bytes.isEmpty())
                return std::nullopt;
            const QImage preview = Picture::readBytes(bytes, 0).image;
            if (preview.isNull())
                return std::nullopt;
            AttachedPhoto photo;
            photo.data = QString::fromLatin1(bytes.toBase64());
            photo.preview = preview;
            return photo;
        }));
    }
    QVariantList photos;
    for (auto &future : work) {
        const std::optional<AttachedPhoto> photo = co_await future;
        if (photo)
            photos.append(photo->toMap());
    }
    co_return photos;
}

int RecentPhotos::readPhotos(const QVariantList &addresses)
{
    const int ticket = ++m_tickets;
    QList<QUrl> files;
    for (const QVariant &address : addresses)
        files << address.toUrl();
    [](QPointer<RecentPhotos> self, QList<QUrl> files, int ticket) -> QCoro::Task<> {
        const QVariantList photos = co_await photosOf(std::move(files));
        // Told from the event loop, also when nothing had to wait: the caller has its ticket
        // by then.
        if (self)
            QMetaObject::invokeMethod(
                self, [self, ticket, photos] { Q_EMIT self->photosRead(ticket, photos); }, Qt::QueuedConnection);
    }(this, files, ticket);
    return ticket;
}

/*
 * Decodes local picture files at the size shown and keeps the results in one mutex-guarded cache,
 * where an entry counts only while the file's stat data still match. source() turns a file URL
 * into an image address that carries this stamp, so a rewritten file gets a new address. The
 * provider takes the address apart and runs Pictures::at() on a worker pool; the image returns to
 * the response by a queued signal.
 */
#include "Pictures.h"

#include "Picture.h"
#include "Workers.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRunnable>
#include <QThreadPool>

#include <sys/stat.h>

namespace {

// What a file was when it was read; a rewrite (in place or by renaming a new file over it)
// changes at least one of these.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const Stamp &) const = default;

    [[nodiscard]] QString text() const
    {
        return QStringLiteral("%1.%2.%3.%4.%5")
            .arg(quint64(device))
            .arg(quint64(inode))
            .arg(qint64(size))
            .arg(seconds)
            .arg(nanoseconds);
    }
};

std::optional<Stamp> stampOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

struct Entry
{
    QImage image;
    Stamp stamp;
};

// What a file's header said, so a binding asked again and again reads it once per version.
struct Kind
{
    Stamp stamp;
    bool picture = false;
};

struct Cache
{
    QMutex lock;
    // Costs in KB: QCache counts in int.
    QCache<QString, Entry> entries{int(Pictures::kMostBytes >> 10)};
    QHash<QString, Kind> kinds;
};

Cache &cache()
{
    static Cache c;
    return c;
}

QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString keyOf(const QUrl &url, QSize shown)
{
    return keyOf(url) + QStringLiteral("@%1x%2").arg(shown.width()).arg(shown.height());
}

int costOf(const QImage &image)
{
    // Rounded down to KB but at least 1, so tiny images still count against the limit: 100x100 at
    // 4 bytes a pixel is 40000 bytes, cost 39; 500 bytes cost 1.
    return std::max(1, int(image.sizeInBytes() >> 10));
}

} // namespace

QImage Pictures::at(const QUrl &url, QSize shown)
{
    if (!url.isLocalFile())
        return {};
    // A size with a negative side, such as the -1x-1 of QSize(), becomes 0x0, so both share one
    // key.
    if (!shown.isValid())
        shown = QSize(0, 0);
    const QString path = url.toLocalFile();
    const QString key = keyOf(url, shown);
    // The stamp is taken before the file is read: if the file is rewritten during decoding, the
    // entry carries the old stamp and the next call decodes again.
    const auto stamp = stampOf(path);
    Cache &c = cache();
    if (!stamp) {
        QMutexLocker locked(&c.lock);
        // Only this size's entry goes; other sizes of the file stay until they are asked for,
        // evicted or cleared.
        c.entries.remove(key);
        return {};
    }
    {
        QMutexLocker locked(&c.lock);
        if (const Entry *hit = c.entries.object(key); hit && hit->stamp == *stamp)
            return hit->image;
    }
    // Decoded without the lock held, as every outside picture is (its format from its own bytes,
    // within bounds), upright and already at the size shown.
    const QImage image = Picture::readFile(path, shown).image;
    QMutexLocker locked(&c.lock);
    if (image.isNull()) {
        c.entries.remove(key);
        return {};
    }
    // QCache owns the entry and deletes it at once if its cost exceeds the whole limit, so the
    // return below uses the local image, not the entry.
    c.entries.insert(key, new Entry{image, *stamp}, costOf(image));
    return image;
}

bool Pictures::looksLikePicture(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    const auto stamp = stampOf(path);
    const QString key = keyOf(url);
    Cache &c = cache();
    if (!stamp) {
        QMutexLocker locked(&c.lock);
        c.kinds.remove(key);
        return false;
    }
    {
        QMutexLocker locked(&c.lock);
        if (const auto it = c.kinds.constFind(key); it != c.kinds.constEnd() && it->stamp == *stamp)
            return it->picture;
    }
    bool picture = false;
    if (QFile file(path); file.open(QIODevice::ReadOnly)) {
        const Picture::Header header = Picture::inspect(&file);
        // An SVG counts by its format, even when the header gives no valid size.
        picture = header.size.isValid() || header.format == "svg";
    }
    QMutexLocker locked(&c.lock);
    c.kinds.insert(key, Kind{*stamp, picture});
    return picture;
}

QString Pictures::source(const QUrl &url) const
{
    if (!looksLikePicture(url))
        return {};
    const auto stamp = stampOf(url.toLocalFile());
    if (!stamp)
        return {};
    // Percent-encoding turns the URL's own slashes into %2F, so the first slash after the
    // provider's name ends the stamp.
    return QStringLiteral("image://pictures/") + stamp->text() + u'/'
        + QString::fromLatin1(QUrl::toPercentEncoding(keyOf(url)));
}

int Pictures::count()
{
    QMutexLocker locked(&cache().lock);
    return int(cache().entries.size());
}

qint64 Pictures::bytes()
{
    QMutexLocker locked(&cache().lock);
    qint64 total = 0;
    for (const auto &key : cache().entries.keys())
        total += cache().entries.object(key)->image.sizeInBytes();
    return total;
}

bool Pictures::holds(const QUrl &url)
{
    QMutexLocker locked(&cache().lock);
    const QString prefix = keyOf(url) + u'@';
    const auto keys = cache().entries.keys();
    return std::any_of(keys.cbegin(), keys.cend(), [&](const QString &k) { return k.startsWith(prefix); });
}

void Pictures::clear()
{
    QMutexLocker locked(&cache().lock);
    cache().entries.clear();
    cache().kinds.clear();
}

Pictures *Pictures::create(QQmlEngine *engine, QJSEngine *)
{
    static Pictures *shared = new Pictures;
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    // Providers are registered per engine, which then owns its provider, while the one Pictures
    // object is shared and never deleted.
    if (engine && !engine->imageProvider(QStringLiteral("pictures")))
        engine->addImageProvider(QStringLiteral("pictures"), new PicturesProvider);
    return shared;
}

namespace {

// The decoding, on a worker; it hands the picture to its response through a queued signal, so a
// response the engine has dropped meanwhile is simply not told.
class PictureDecode final : public QObject, public QRunnable
{
    Q_OBJECT
public:
    PictureDecode(QUrl url, QSize shown) : m_url(std::move(url)), m_shown(shown) {}
    // The pool deletes the job after run(), QRunnable's default; the queued signal carries its own
    // copy of the image, so delivery does not need the job.
    void run() override { Q_EMIT decoded(Pictures::at(m_url, m_shown)); }

Q_SIGNALS:
    void decoded(const QImage &image);

private:
    QUrl m_url;
    QSize m_shown;
};

class PictureResponse final : public QQuickImageResponse
{
public:
    PictureResponse(const QUrl &url, QSize shown, QThreadPool *workers)
    {
        auto *decode = new PictureDecode(url, shown);
        // Connected before the job starts, so its one signal cannot be missed. The lambda runs in
        // the response's thread and sets m_image before finished(), after which the engine asks
        // for the texture.
        connect(decode, &PictureDecode::decoded, this, [this](const QImage &image) {
            m_image = image;
            Q_EMIT finished();
        }, Qt::QueuedConnection);
        workers->start(decode);
    }
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override
    {
        return m_image.isNull() ? QStringLiteral("not a picture") : QString();
    }

private:
    QImage m_image;
};

QThreadPool *decoders()
{
    static Workers pool(2);
    return pool.get();
}

} // namespace

PicturesProvider::PicturesProvider() : m_workers(decoders()) {}

QQuickImageResponse *PicturesProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // The stamp before the slash is dropped, since at() takes a fresh one. With no slash indexOf()
    // gives -1, and the whole id is read as the URL.
    const qsizetype slash = id.indexOf(u'/');
    const QUrl url(QUrl::fromPercentEncoding(id.sliced(slash + 1).toLatin1()));
    return new PictureResponse(url, requestedSize, m_workers);
}

#include "Pictures.moc"


#include "Pictures.h"

#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QMutex>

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

struct Cache
{
    QMutex lock;
    QCache<QString, Entry> entries{Pictures::limit};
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

} // namespace

QImage Pictures::at(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    const QString key = keyOf(url);
    const auto stamp = stampOf(path);
    Cache &c = cache();
    if (!stamp) {
        QMutexLocker locked(&c.lock);
        c.entries.remove(key);
        return {};
    }
    {
        QMutexLocker locked(&c.lock);
        if (const Entry *hit = c.entries.object(key); hit && hit->stamp == *stamp)
            return hit->image;
    }
    // Decoded without the lock held: pictures are large and other callers need not wait.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QMutexLocker locked(&c.lock);
    if (image.isNull()) {
        c.entries.remove(key);
        return {};
    }
    c.entries.insert(key, new Entry{image, *stamp});
    return image;
}

QString Pictures::source(const QUrl &url) const
{
    if (at(url).isNull())
        return {};
    const auto stamp = stampOf(url.toLocalFile());
    if (!stamp)
        return {};
    return QStringLiteral("image://pictures/") + stamp->text() + u'/'
        + QString::fromLatin1(QUrl::toPercentEncoding(keyOf(url)));
}

int Pictures::count()
{
    QMutexLocker locked(&cache().lock);
    return int(cache().entries.size());
}

bool Pictures::holds(const QUrl &url)
{
    QMutexLocker locked(&cache().lock);
    return cache().entries.contains(keyOf(url));
}

void Pictures::clear()
{
    QMutexLocker locked(&cache().lock);
    cache().entries.clear();
}

Pictures *Pictures::create(QQmlEngine *engine, QJSEngine *)
{
    static Pictures *shared = new Pictures;
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    if (engine && !engine->imageProvider(QStringLiteral("pictures")))
        engine->addImageProvider(QStringLiteral("pictures"), new PicturesProvider);
    return shared;
}

QImage PicturesProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(u'/');
    const QUrl url(QUrl::fromPercentEncoding(id.sliced(slash + 1).toLatin1()));
    QImage image = Pictures::at(url);
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

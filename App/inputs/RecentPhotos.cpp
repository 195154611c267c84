#include "RecentPhotos.h"

#include "AttachedPhoto.h"
#include "Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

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

RecentPhotos *RecentPhotos::create(QQmlEngine *, QJSEngine *)
{
    auto *store = &shared();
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

QVariantList RecentPhotos::photosOf(const QList<QUrl> &files)
{
    QVariantList photos;
    for (const QUrl &url : files) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile())
            continue;
        const QByteArray bytes = Files::read(path);
        if (bytes.isEmpty())
            continue;
        const QImage preview = QImage::fromData(bytes);
        if (preview.isNull())
            continue;
        AttachedPhoto photo;
        photo.data = QString::fromLatin1(bytes.toBase64());
        photo.preview = preview;
        photos.append(photo.toMap());
    }
    return photos;
}

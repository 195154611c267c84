/*
 * Keeps one process-wide table of lent images, keyed by QImage::cacheKey, and answers image
 * requests from it. lend and giveBack raise and lower an entry's count, and the entry goes when
 * the count reaches zero; the mutex guards each access.
 */
#include "JobImages.h"

#include <QHash>
#include <QMutex>

namespace {

struct Loan
{
    QImage image;
    int count = 0;
};

QMutex lock;
QHash<qint64, Loan> loans;

} // namespace

QString JobImages::lend(const QImage &image)
{
    if (image.isNull())
        return {};
    QMutexLocker hold(&lock);
    auto &loan = loans[image.cacheKey()];
    loan.image = image;
    ++loan.count;
    return QStringLiteral("image://%1/%2").arg(QLatin1String(name)).arg(image.cacheKey());
}

void JobImages::giveBack(const QImage &image)
{
    if (image.isNull())
        return;
    QMutexLocker hold(&lock);
    auto it = loans.find(image.cacheKey());
    if (it != loans.end() && --it->count <= 0)
        loans.erase(it);
}

int JobImages::lent()
{
    QMutexLocker hold(&lock);
    return int(loans.size());
}

QImage JobImages::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    bool ok = false;
    // Whatever follows "?" is ignored, so "12?v=2" finds key 12.
    const qint64 key = id.section(QLatin1Char('?'), 0, 0).toLongLong(&ok);
    QImage image;
    if (ok) {
        QMutexLocker hold(&lock);
        // Copied out under the lock, so the slow scaling below runs without holding it.
        image = loans.value(key).image;
    }
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

#include "Favicons.h"

#include "ConnectHub.h"
#include "Picture.h"
#include "Workers.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>

Favicons &Favicons::shared()
{
    static auto *instance = new Favicons;
    return *instance;
}

QUrl Favicons::shown(QQmlEngine *engine, const QString &site)
{
    if (engine && !engine->imageProvider(QStringLiteral("favicons")))
        engine->addImageProvider(QStringLiteral("favicons"), new FaviconImages);
    {
        QMutexLocker lock(&m_lock);
        if (m_pictures.contains(site))
            return QUrl(QStringLiteral("image://favicons/") + site);
    }
    fetch(site);
    return {};
}

QImage Favicons::picture(const QString &site) const
{
    QMutexLocker lock(&m_lock);
    return m_pictures.value(site);
}

QImage Favicons::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return {};
    // Read as every picture from outside is, icon files besides; a picture whose header says it
    // is larger (for an icon file, the picture it holds) is no site icon.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const auto header = Picture::inspect(&buffer, Picture::Take::Icons);
    if (header.size.isValid() && (header.size.width() > maxSide || header.size.height() > maxSide))
        return {};
    return Picture::read(&buffer, maxSide, Picture::Take::Icons).image;
}

void Favicons::accept(const QString &site, const QByteArray &bytes)
{
    // Decoded on a worker: even a bounded picture can take a while, and the window doesn't wait.
    static Workers pool(1);
    pool.get()->start([this, site, bytes] {
        const QImage image = decode(bytes);
        if (image.isNull())
            return;
        QMetaObject::invokeMethod(this, [this, site, image] {
            {
                QMutexLocker lock(&m_lock);
                m_pictures.insert(site, image);
            }
            Q_EMIT arrived(site);
        }, Qt::QueuedConnection);
    });
}

void Favicons::clearForTesting()
{
    QMutexLocker lock(&m_lock);
    m_pictures.clear();
    m_asked.clear();
}

void Favicons::fetch(const QString &site)
{
    if (m_asked.contains(site))
        return;
    const QUrl address = ConnectHub::favicon(site);
    if (address.isEmpty())
        return;
    m_asked.insert(site);
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(8000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    auto *reply = m_network->get(request);
    // More than the limit is never kept in memory: the reply is dropped as soon as it passes it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, site] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        accept(site, reply->read(maxBytes + 1));
    });
}

QImage FaviconImages::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image = Favicons::shared().picture(id);
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

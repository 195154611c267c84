#pragma once
// Site icons for the Connect screen's cards, fetched once per site from the favicon lookup
// (ConnectHub::favicon) and kept for the life of the app. A picture that fails to load is no
// picture at all: the card keeps its stand-in symbol, and nothing is reported (an Image pointed
// at the lookup would log every failed load). The bytes come from the web: at most 512 KiB are
// read, a picture larger than 1024 points a side is not decoded, and decoding happens on a
// worker. Main thread, except the image provider, which reads the kept pictures under a lock, and
// `decode`, which is safe on any thread.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickImageProvider>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;
class QQmlEngine;

class Favicons : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static Favicons &shared();

    // "image://favicons/<site>" once the site's icon is here; empty while it is fetched (the
    // first ask starts the fetch) and when it can't be had. Installs the image provider.
    [[nodiscard]] QUrl shown(QQmlEngine *engine, const QString &site);
    // The kept picture of a site (null when there is none).
    [[nodiscard]] QImage picture(const QString &site) const;
    // The picture of the given bytes as an icon: null unless it decodes within the limits.
    [[nodiscard]] static QImage decode(const QByteArray &bytes);
    // Takes the bytes fetched for a site: decoded on a worker, then kept and announced by
    // `arrived` (nothing when they give no icon).
    void accept(const QString &site, const QByteArray &bytes);
    // Forgets every picture and failure (tests).
    void clearForTesting();

    static constexpr qint64 maxBytes = 512 * 1024;
    static constexpr int maxSide = 1024;

Q_SIGNALS:
    // A site's icon arrived.
    void arrived(const QString &site);

private:
    Favicons() = default;
    void fetch(const QString &site);

    QNetworkAccessManager *m_network = nullptr;
    mutable QMutex m_lock;
    QHash<QString, QImage> m_pictures;
    QSet<QString> m_asked;
};

class FaviconImages : public QQuickImageProvider
{
public:
    FaviconImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

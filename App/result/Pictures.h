#pragma once
// The shared cache of decoded pictures read from local files (made media, Mine tiles), at most
// 40 of them. A picture is kept under its file's address together with what the file was when
// it was read (device, inode, size, modification time), so a file rewritten under the same name
// is decoded again instead of showing the old picture. A file that cannot be decoded is not
// remembered: the next call tries it again.
//
// QML shows cached pictures through the "image://pictures/…" provider: bind an Image's source
// to Pictures.source(url), which is empty when there is no picture to show.
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUrl>

class Pictures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int limit = 40;

    // The picture in the local file at url, or a null image when there is none (not a file
    // address, no such file, not a picture). Safe from any thread.
    [[nodiscard]] static QImage at(const QUrl &url);

    // An image source for the picture at url, or "" when at() has nothing for it. The address
    // changes when the file does, so an Image bound to it shows the new picture.
    Q_INVOKABLE QString source(const QUrl &url) const;
    // Whether at() has a picture for url.
    Q_INVOKABLE bool has(const QUrl &url) const { return !at(url).isNull(); }

    // For tests: how many pictures are held, whether url's picture is held, dropping them all.
    [[nodiscard]] static int count();
    [[nodiscard]] static bool holds(const QUrl &url);
    static void clear();

    static Pictures *create(QQmlEngine *engine, QJSEngine *);

private:
    Pictures() = default;
};

// Serves Pictures::at() to Image items as image://pictures/<stamp>/<encoded file address>.
class PicturesProvider : public QQuickImageProvider
{
public:
    PicturesProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

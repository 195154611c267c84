#pragma once
// Tile pictures for the Mine screen, served as image://mine/<kind>/<stamp>/<round>/<encoded path>:
// pictures decoded at the size the tile asks for, a video's first frame taken once per file
// version (size and modification time) and kept in memory and in the cache folder. All decoding
// runs on the provider's own worker pool; a file that cannot be read gives no picture.
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QThreadPool>
#include <QUrl>

class MineMedia : public QQuickAsyncImageProvider
{
public:
    MineMedia();
    ~MineMedia() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The source for a file's picture or video frame, or "" when the file is not there; round
    // is the corner radius as a share of the width (the corners come transparent).
    [[nodiscard]] static QString source(const QString &kind, const QUrl &url, double round = 0);
    // The middle of the image in the proportions of size, at most that size, corners rounded.
    [[nodiscard]] static QImage tileCut(const QImage &image, const QSize &size, double round);

    // The work itself, on the calling thread (tests and benchmarks).
    [[nodiscard]] static QImage picture(const QString &path, const QSize &fill);
    [[nodiscard]] static QImage videoFrame(const QString &path, const QString &stamp);
    // Forgets the frames held in memory (the cache folder stays).
    static void forgetFrames();

private:
    QThreadPool m_pool;
};

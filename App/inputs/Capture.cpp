/*
 * Makes photos from camera shots, recordings and picked files, and reports them to the picker
 * through signals. The functions in Capture do the decoding and keep each photo; CameraCapture
 * wraps them with the busy flag, the deletion of camera files and the final signal. Its runs go on
 * after the object is destroyed, so after the wait they clean up first and touch members only once
 * the object is known to live.
 */
#include "Capture.h"

#include "Files.h"
#include "RecentPhotos.h"
#include "FrameReader.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QUuid>

#include <cmath>

namespace {

QVariantList maps(const QList<AttachedPhoto> &photos)
{
    QVariantList list;
    for (const auto &photo : photos)
        list.append(photo.toMap());
    return list;
}

// Deletes a file the camera wrote for us, and its folder when that is one we made for it.
void discard(const QUrl &file)
{
    if (!file.isLocalFile())
        return;
    const QFileInfo info(file.toLocalFile());
    QFile::remove(info.absoluteFilePath());
    QDir folder = info.absoluteDir();
    // Both the name and the place must match before a whole folder is removed. A file in a folder
    // called camera-trip elsewhere loses only itself, never its neighbours.
    if (folder.dirName().startsWith(QLatin1String("camera-"))
        && QFileInfo(folder.absolutePath()).absolutePath() == QFileInfo(Files::tempDir()).absoluteFilePath())
        folder.removeRecursively();
}

} // namespace

namespace Capture {

// A video of 10 seconds gives 1, 4, 7 and 9.5; an unknown length counts as 4 and gives 0.4, 1.6,
// 2.8 and 3.8. A negative or non-finite length gives 0 four times, so callers always get four
// times.
QList<double> frameTimes(std::optional<double> length)
{
    const double d = length.value_or(4.0);
    QList<double> times;
    for (const double fraction : {0.1, 0.4, 0.7, 0.95}) {
        const double t = d * fraction;
        times.append(std::isfinite(t) && t >= 0 ? t : 0);
    }
    return times;
}

QCoro::Task<QList<AttachedPhoto>> frames(QUrl video, qreal scale)
{
    const std::optional<double> length = co_await FrameReader::length(video);
    QList<AttachedPhoto> photos;
    // One after another: each frame is decoded, drawn, encoded and kept before the next.
    for (const double t : frameTimes(length)) {
        QImage frame = co_await FrameReader::at(video, t, QSize(kPhotoSide, kPhotoSide));
        if (frame.isNull())
            continue;
        std::optional<AttachedPhoto> photo = co_await Photos::encode(std::move(frame), scale);
        if (!photo)
            continue;
        // No owner is checked here, so a photo is kept even when the picker closes halfway through
        // the video.
        RecentPhotos::shared().keep(photo->data);
        photos.append(*photo);
    }
    co_return photos;
}

QCoro::Task<Photos::Loaded> photo(QUrl file, qreal scale)
{
    const Photos::Loaded made = co_await Photos::loadOne(std::move(file), scale);
    if (made.photo)
        RecentPhotos::shared().keep(made.photo->data);
    co_return made;
}

bool isVideo(const QUrl &file)
{
    // Such a URL goes on to the photo path in picked, where it gives no photo and ends in
    // notTaken.
    if (!file.isLocalFile())
        return false;
    const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(file.toLocalFile());
    return type.name().startsWith(QLatin1String("video/"));
}

} // namespace Capture

CameraCapture::CameraCapture(QObject *parent) : QObject(parent) {}

void CameraCapture::setScale(qreal scale)
{
    // A bad value leaves the last good scale in place. Zero is turned away before qFuzzyCompare,
    // which isn't meant for comparing with zero.
    if (!std::isfinite(scale) || scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

void CameraCapture::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QUrl CameraCapture::newFolder() const
{
    // discard recognizes these folders by this prefix and this parent, so change the two together.
    const QString path = Files::tempDir() + QStringLiteral("/camera-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Files::ensurePrivateDir(path);
    // The closing slash matters: newShotPath appends the file name directly.
    return QUrl::fromLocalFile(path + QLatin1Char('/'));
}

QString CameraCapture::newShotPath() const
{
    return newFolder().toLocalFile() + QStringLiteral("shot.jpg");
}

void CameraCapture::photo(const QUrl &file, bool ours)
{
    // The task is dropped on purpose: the coroutine starts at once and runs on by itself. It takes
    // the URL by value, since this reference may not outlive its first wait.
    runPhoto(file, ours);
}

void CameraCapture::video(const QUrl &file, bool ours)
{
    runVideo(file, ours);
}

void CameraCapture::recorded(const QUrl &file, bool cancelled)
{
    if (cancelled)
        discard(file);
    else
        runVideo(file, true);
}

void CameraCapture::picked(const QUrl &file)
{
    // Both branches pass false for ours, so a file the user picked is never deleted.
    if (Capture::isVideo(file))
        runVideo(file, false);
    else
        runPhoto(file, false);
}

QCoro::Task<> CameraCapture::runPhoto(QUrl file, bool ours)
{
    // The object may be destroyed during the wait. m_scale is read before it, and no member is
    // used after it until this pointer has been checked.
    QPointer<CameraCapture> self(this);
    setBusy(true);
    const Photos::Loaded made = co_await Capture::photo(file, m_scale);
    // Said before the file the camera wrote for us goes (its note tells why it gave nothing).
    const QString note = made.photo ? QString() : Photos::notTakenNote(file.isLocalFile() ? file.toLocalFile() : file.fileName(), made);
    // Comes before the check below, so the camera's file is deleted even when the picker is gone.
    if (ours)
        discard(file);
    if (!self)
        co_return;
    // Cleared before the signal, so a handler of done or notTaken already sees the picker idle.
    setBusy(false);
    if (made.photo) {
        const QList<AttachedPhoto> one{*made.photo};
        Q_EMIT done(maps(one));
    } else {
        Q_EMIT notTaken(note);
    }
}

QCoro::Task<> CameraCapture::runVideo(QUrl file, bool ours)
{
    QPointer<CameraCapture> self(this);
    setBusy(true);
    const QList<AttachedPhoto> made = co_await Capture::frames(file, m_scale);
    if (ours)
        discard(file);
    if (!self)
        co_return;
    setBusy(false);
    // Sent even when no frame could be read, with an empty list; a video has no notTaken.
    Q_EMIT done(maps(made));
}

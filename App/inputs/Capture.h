#pragma once
// What the camera picker hands back: a photo goes through the photo recipe, a video becomes
// four still frames (at a tenth, 40 %, 70 % and 95 % of its length), each through the recipe;
// every photo made is kept among the recent photos right after it is encoded.
//
// `CameraCapture` is the picker's worker (main thread; decoding and encoding run on workers).
// One pick runs to its end even when the picker has closed, and ends with `done` at most once:
// a video always delivers (maybe nothing); a picture that gives no photo (a PDF saved as ".jpg"
// picked in the file dialog, a phone's HEIC photo) delivers nothing and `notTaken` says why.
// Files the camera wrote for us (in the private temporary folder) are deleted afterwards.
#include "AttachedPhoto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <optional>

namespace Capture {

// The times of the four frames for a video of this length; 4 seconds when it isn't known.
[[nodiscard]] QList<double> frameTimes(std::optional<double> length);

// The frames of a video through the recipe, in time order, each kept among the recent photos.
// Frames that fail are left out.
QCoro::Task<QList<AttachedPhoto>> frames(QUrl video, qreal scale);

// A picture file through the recipe, kept when it gives a photo.
QCoro::Task<Photos::Loaded> photo(QUrl file, qreal scale);

// Whether a picked file is a video (by its content, then its name).
[[nodiscard]] bool isVideo(const QUrl &file);

} // namespace Capture

class CameraCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Display pixels per point of the window the photos are drawn for.
    Q_PROPERTY(qreal scale READ scale WRITE setScale NOTIFY scaleChanged)
    // A pick is being turned into photos.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CameraCapture(QObject *parent = nullptr);

    [[nodiscard]] qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    [[nodiscard]] bool busy() const { return m_busy; }

    // A private folder for one recording (created, mode 0700).
    Q_INVOKABLE QUrl newFolder() const;
    // A path for one camera shot, in a private folder of its own.
    Q_INVOKABLE QString newShotPath() const;
    // The address of a local path.
    Q_INVOKABLE static QUrl fileUrl(const QString &path) { return QUrl::fromLocalFile(path); }

    // A shot the camera saved: one photo. `ours`: the file was written for us and goes after.
    Q_INVOKABLE void photo(const QUrl &file, bool ours);
    // A recording or a picked video: its frames.
    Q_INVOKABLE void video(const QUrl &file, bool ours);
    // A recording the camera made for us: its frames, or, cancelled, nothing at all (no
    // photos, nothing kept among the recent photos, no `done`) and the file is deleted.
    Q_INVOKABLE void recorded(const QUrl &file, bool cancelled);
    // A file picked in the file dialog: a video's frames, else one photo.
    Q_INVOKABLE void picked(const QUrl &file);

Q_SIGNALS:
    void scaleChanged();
    void busyChanged();
    // The photos of one pick, as maps of "mime", "data", "preview".
    void done(const QVariantList &photos);
    // A picture of one pick gave no photo: why, for the user, in the interface language.
    void notTaken(const QString &note);

private:
    QCoro::Task<> runPhoto(QUrl file, bool ours);
    QCoro::Task<> runVideo(QUrl file, bool ours);
    void setBusy(bool busy);

    qreal m_scale = 1;
    bool m_busy = false;
};

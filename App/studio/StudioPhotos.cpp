// Photos chosen in the file chooser: through the photo recipe into the studio.
#include "AttachedPhoto.h"
#include "RecentPhotos.h"
#include "Studio.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

QCoro::Task<> Studio::loadPhoto(QUrl file, qreal scale, QString lang)
{
    QPointer<Studio> self(this);
    // Decoded upright, drawn and encoded on the photo workers; the result comes back here.
    const Photos::Loaded made = co_await Photos::loadOne(file, scale);
    if (!self)
        co_return;
    if (!made.photo) {
        // Only pictures are taken here: the user is told why this one wasn't.
        Q_EMIT photoNotTaken(file, Photos::notTakenNote(file.isLocalFile() ? file.toLocalFile() : file.fileName(), made));
        co_return;
    }
    const AttachedPhoto &photo = *made.photo;
    RecentPhotos::shared().keep(photo.data);
    const bool hadPhoto = hasPhoto();
    add({photo.toMap()});
    if (!hadPhoto)
        co_await look(std::move(lang));
}

void Studio::startLoadPhoto(const QUrl &file, qreal scale, const QString &lang)
{
    loadPhoto(file, scale, lang);
}

QCoro::Task<> Studio::takePicture(QImage image, QString path)
{
    QPointer<Studio> self(this);
    const quint64 take = ++m_pictureTakes;
    ++m_picturesPending;
    const int side = pictureSide();
    std::optional<AttachedPhoto> photo;
    if (path.isEmpty())
        photo = co_await Photos::redraw(std::move(image), side, 85);
    else
        photo = co_await Photos::redrawFile(std::move(path), side, 85);
    if (!self)
        co_return;
    // A picture taken later wins, even when this one is drawn after it.
    if (photo && take == m_pictureTakes)
        setPhoto(photo->toMap());
    --m_picturesPending;
    Q_EMIT pictureTaken();
}

QCoro::Task<> Studio::pictureReady()
{
    QPointer<Studio> self(this);
    while (self && m_picturesPending > 0)
        co_await qCoro(this, &Studio::pictureTaken);
}

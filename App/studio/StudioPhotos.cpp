// Photos chosen in the file chooser: through the photo recipe into the studio.
#include "AttachedPhoto.h"
#include "RecentPhotos.h"
#include "Studio.h"

#include <QPointer>

QCoro::Task<> Studio::loadPhoto(QUrl file, qreal scale, QString lang)
{
    QPointer<Studio> self(this);
    QList<QUrl> one{std::move(file)};
    // Decoded upright, drawn and encoded on the photo workers; the result comes back here.
    const QList<AttachedPhoto> photos = co_await Photos::load(std::move(one), scale);
    if (!self || photos.isEmpty())
        co_return;
    const AttachedPhoto &photo = photos.first();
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

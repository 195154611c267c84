/*
 * Makes jobs and feeds them events, photos and first looks on behalf of a Quick Test. A test calls
 * make(), sends events through take(), and can call flush() to have gathered text shown. The calls
 * that act on an existing job do nothing when given null, and picture sizes are in pixels.
 */
#include "JobFeed.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QJsonObject>

Job *JobFeed::make(const QString &title, const QVariantMap &request)
{
    auto *job = new Job(title, std::nullopt, this);
    job->setTitle(title);
    if (!request.isEmpty())
        job->setRequest(QJsonObject::fromVariantMap(request));
    return job;
}

void JobFeed::take(Job *job, const QString &event, const QVariantMap &data)
{
    if (job)
        job->take(event, QJsonObject::fromVariantMap(data));
}

void JobFeed::flush(Job *job)
{
    if (job)
        job->take(QStringLiteral("tick"), {});
}

int JobFeed::textHolders(Job *job) const
{
    if (!job)
        return 0;
    QString text = job->text(); // one more holder: this copy
    auto *data = text.data_ptr().d_ptr();
    // The count takes in the job's own string and the local copy, so two come off: a count of 3
    // means one outside holder. A string without a shared header, such as an empty one, has no
    // count to read and gives 0.
    return data ? data->ref_.loadRelaxed() - 2 : 0;
}

void JobFeed::attachPhoto(Job *job, int width, int height, const QColor &color)
{
    QImage photo(width, height, QImage::Format_RGB32);
    photo.fill(color);
    if (job)
        job->setPhoto(photo);
}

void JobFeed::attachPhotos(Job *job, int width, int height, const QStringList &colors)
{
    QList<QImage> photos;
    for (const auto &color : colors) {
        QImage photo(width, height, QImage::Format_RGB32);
        photo.fill(QColor(color));
        photos << photo;
    }
    if (job)
        job->setPhotos(photos);
}

void JobFeed::firstLook(Job *job, int width, int height, const QColor &color, int step)
{
    QImage look(width, height, QImage::Format_RGB32);
    look.fill(color);
    if (job) {
        job->setPreview(look);
        job->setPreviewStep(step);
    }
}

QString JobFeed::pictureData(int width, int height, const QColor &color)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    // The band starts two fifths down and is a fifth high: rows 40 to 59 of a picture 100 high.
    // The temporary painter ends with this statement, so nothing is still painting when the
    // picture is saved.
    QPainter(&picture).fillRect(0, height * 2 / 5, width, height / 5, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void JobFeed::drop(Job *job)
{
    delete job;
}

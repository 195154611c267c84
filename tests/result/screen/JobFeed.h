#pragma once
// Test-only: lets a Quick Test make jobs and hand them the service's events, as the home screen
// and the job runner do.
#include "Job.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class JobFeed : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A new job with a title and, when given, a request body (the job belongs to the feed).
    Q_INVOKABLE Job *make(const QString &title, const QVariantMap &request = {});
    // Hands one event to the job.
    Q_INVOKABLE void take(Job *job, const QString &event, const QVariantMap &data = {});
    // Shows any streamed text still gathered (every other event does that first).
    Q_INVOKABLE void flush(Job *job);
    // Attaches a photo of one colour.
    Q_INVOKABLE void attachPhoto(Job *job, int width, int height, const QColor &color);
    // Attaches several photos, one colour each, in order.
    Q_INVOKABLE void attachPhotos(Job *job, int width, int height, const QStringList &colors);
    // Gives a picture being made a first look of one colour at a step.
    Q_INVOKABLE void firstLook(Job *job, int width, int height, const QColor &color, int step);
    // A picture in the service's form (Base64 PNG) of one colour with a white band across it.
    Q_INVOKABLE QString pictureData(int width, int height, const QColor &color);
    // The addresses handed to the desktop to open, oldest first (nothing is really opened).
    Q_INVOKABLE QStringList opened() const { return s_opened; }
    static void record(const QUrl &url) { s_opened << QString::fromLatin1(url.toEncoded()); }
    // Tells the job the service can't be reached for now, as the job runner does.
    Q_INVOKABLE void unreachable(Job *job) { job->setStillTrying(true); }
    // Drops a job (as the home screen does when it is done with it).
    Q_INVOKABLE void drop(Job *job);
    // How many hold the job's answer text besides the job itself (collect the garbage first).
    // Every one of them makes the next streamed piece copy the whole answer.
    Q_INVOKABLE int textHolders(Job *job) const;

private:
    static inline QStringList s_opened;
};

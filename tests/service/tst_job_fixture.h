#pragma once
// Shared by the job tests: a job's fields as one JSON object, so a case can state the fields it
// expects as JSON, and a way to wait for the job's events to be applied.
#include "Job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace JobFixture {

template <class T>
QJsonValue opt(const std::optional<T> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue url(const QUrl &u)
{
    return u.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(u.toString());
}

inline QJsonObject fields(const Job &job)
{
    QJsonArray council, checks, sources, earlier;
    for (const auto &c : job.council())
        council.append(QJsonObject{{"model", c.model}, {"text", c.text}});
    for (const auto &c : job.checks())
        checks.append(QJsonObject{{"ok", c.ok}, {"text", c.text}});
    for (const auto &s : job.sources())
        sources.append(QJsonObject{{"title", s.title}, {"url", s.url.toString()}});
    for (const auto &u : job.earlier())
        earlier.append(u.toString());
    return {
        {"title", job.title()},
        {"route", job.route() ? QJsonValue(job.route()->dictionary()) : QJsonValue(QJsonValue::Null)},
        {"photoUsed", opt(job.photoUsed())},
        {"joined", job.joined()},
        {"prompt", opt(job.prompt())},
        {"promptScore", opt(job.promptScore())},
        {"added", QJsonArray::fromStringList(job.added())},
        {"text", job.text()},
        {"answered", job.answered()},
        {"council", council},
        {"checkScore", opt(job.checkScore())},
        {"checks", checks},
        {"fix", opt(job.fix())},
        {"fixing", opt(job.fixing())},
        {"fixed", opt(job.fixed())},
        {"mediaURL", url(job.mediaURL())},
        {"mediaKind", opt(job.mediaKind())},
        {"mediaStatus", opt(job.mediaStatus())},
        {"note", opt(job.note())},
        {"hasPreview", !job.preview().isNull()},
        {"previewStep", job.previewStep()},
        {"earlier", earlier},
        {"retrying", opt(job.retrying())},
        {"points", opt(job.points())},
        {"left", opt(job.left())},
        {"searches", QJsonArray::fromStringList(job.searches())},
        {"sources", sources},
        {"next", QJsonArray::fromStringList(job.next())},
        {"error", opt(job.error())},
        {"errorCode", opt(job.errorCode())},
        {"done", job.done()},
    };
}

// The fields of `expected` that the job does not hold, as "field: got … expected …" lines.
inline QStringList mismatches(const Job &job, const QJsonObject &expected)
{
    const auto got = fields(job);
    QStringList out;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!got.contains(it.key()))
            out << QStringLiteral("%1: no such field").arg(it.key());
        else if (got.value(it.key()) != it.value())
            out << QStringLiteral("%1: got %2, expected %3")
                       .arg(it.key(), QString::fromUtf8(QJsonDocument(QJsonArray{got.value(it.key())}).toJson(QJsonDocument::Compact)),
                            QString::fromUtf8(QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact)));
    }
    return out;
}

// Spins the event loop until every event handed to the job has been applied.
inline bool settle(const Job &job, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (job.settling() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !job.settling();
}

} // namespace JobFixture

// A job over any sequence of events ([[name, data], …]): nothing breaks, and the text pieces
// it announces, joined, are always its text (a restart after "fixing" starts them again).
#include "Fuzz.h"
#include "Job.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    // Flush timers of earlier inputs whose time has come (their jobs are gone by now).
    QCoreApplication::processEvents();

    const auto doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!doc.isArray())
        return 0;
    Job job(QStringLiteral("fuzz"));
    QString joined;
    QObject::connect(&job, &Job::textAppended, [&](const QString &piece) { joined += piece; });
    QObject::connect(&job, &Job::textChanged, [&] {
        if (job.text() != joined) {
            Fuzz::check(job.text().isEmpty(), "the text changed other than by its pieces or a restart");
            joined.clear();
        }
    });
    for (const auto &item : doc.array()) {
        const QJsonArray pair = item.toArray();
        QJsonObject event = pair.at(1).toObject();
        // Media would be fetched and written to disk: the job's media rules have tests of their own.
        for (const char *key : {"audio", "video", "image", "partial"})
            event.remove(QLatin1StringView(key));
        job.take(pair.at(0).toString(), event);
        Fuzz::check(job.text() == joined, "joined pieces differ from the text");
    }
    job.take(QStringLiteral("answered"), {}); // shows what is still waiting
    Fuzz::check(joined == job.text(), "joined pieces differ from the text");
    return 0;
}

// Following a job's event log: the fallback of a cut stream and the way unfinished work is
// resumed after a relaunch.
#include "API.h"

#include "Ids.h"
#include "Json.h"
#include "Lang.h"

#include <QJsonArray>
#include <QTimer>

namespace {

using Clock = std::chrono::steady_clock;

struct LogEvent
{
    QString name;
    QJsonObject data;
};

// The reply's events, oldest first. One item that is not an object voids them all: the next
// poll asks again from the same place.
QList<LogEvent> logEvents(const QJsonObject &reply)
{
    const auto value = reply.value(QLatin1String("events"));
    if (!value.isArray())
        return {};
    QList<LogEvent> out;
    for (const auto &item : value.toArray()) {
        if (!item.isObject())
            return {};
        const auto object = item.toObject();
        out.append({Json::str(object, QLatin1StringView("event")), Json::object(object, QLatin1StringView("data"))});
    }
    return out;
}

} // namespace

void API::Place::note(const QString &name, const QJsonObject &data)
{
    heard = Clock::now();
    if (counted(name, data))
        ++seen;
    if (name == QLatin1String("done") || name == QLatin1String("more") || name == QLatin1String("budget"))
        ended = true;
    if (name == QLatin1String("error"))
        failed = true;
}

bool API::Place::counted(const QString &name, const QJsonObject &data)
{
    return !(name == QLatin1String("job") && !data.isEmpty() && data.contains(QLatin1String("partial")));
}

QCoro::Task<> API::follow(QUuid job, std::shared_ptr<Place> place, EventHandler onEvent, Cancellation cancel,
                          ReachHandler reach)
{
    int failures = 0; // failed polls since the last good reply (404 aside)
    int lost = 0; // 404 answers since the last good reply
    qint64 lastSeen = place->seen;
    auto lastProgress = Clock::now();
    bool started = place->seen > 0; // the service has told of this job: it got the request
    // Since when every poll failed at the network level, counted from the sending of the first
    // that failed. The caller hears "unreachable" once that has lasted `Pace::unreachable`, on
    // time whatever the pause between polls (a resumed job polls at the slow pace from the
    // start), and hears every answer: what it shows changes only on a change.
    std::optional<Clock::time_point> unreachedSince;
    QTimer alarm;
    alarm.setSingleShot(true);
    // Never early: a coarse timer may fire a twentieth of its interval before it is due.
    alarm.setTimerType(Qt::PreciseTimer);
    QObject::connect(&alarm, &QTimer::timeout, [&reach] {
        if (reach)
            reach(false);
    });
    const auto reached = [&](bool yes, Clock::time_point sent) {
        if (yes) {
            unreachedSince.reset();
            alarm.stop();
            if (reach)
                reach(true);
            return;
        }
        if (!unreachedSince)
            unreachedSince = sent;
        const auto due = *unreachedSince + pace().unreachable;
        const auto now = Clock::now();
        if (now >= due) {
            alarm.stop();
            if (reach)
                reach(false);
        } else if (!alarm.isActive()) {
            alarm.start(std::chrono::ceil<std::chrono::milliseconds>(due - now));
        }
    };

    for (;;) {
        const auto sent = Clock::now();
        const QString path = QStringLiteral("api/ai?action=job_events&id=") + Ids::wire(job) +
                             QStringLiteral("&after=") + QString::number(place->seen) + QStringLiteral("&lang=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(Lang::current()));
        std::optional<QJsonObject> reply;
        std::exception_ptr error;
        try {
            reply = co_await call(path, QStringLiteral("GET"), std::nullopt, cancel);
        } catch (...) {
            error = std::current_exception();
        }

        if (reply) {
            reached(true, sent);
            for (const auto &event : logEvents(*reply)) {
                place->note(event.name, event.data);
                onEvent(event.name, event.data);
            }
            if (Json::boolean(*reply, QLatin1StringView("done")))
                co_return;
            failures = 0;
            lost = 0;
        } else {
            try {
                std::rethrow_exception(error);
            } catch (const Failure &failure) {
                reached(true, sent);
                if (failure.status == 404) {
                    if (++lost >= 4)
                        throw Lost{};
                } else if (failure.status >= 400 && failure.status <= 499 && failure.status != 429) {
                    throw;
                } else if (++failures >= 150) {
                    throw;
                }
            } catch (const Transport &) {
                if (cancel.isCancelled())
                    throw Cancelled{};
                reached(false, sent);
                if (++failures >= 150)
                    throw;
            }
        }

        const auto now = Clock::now();
        if (place->seen != lastSeen) {
            lastSeen = place->seen;
            lastProgress = now;
            started = true;
        } else if (now - lastProgress >= pace().giveUp) {
            // A log that never ends, or answers that are not the log at all.
            throw Failure(started ? silentSentence() : droppedSentence(), 0);
        }
        co_await Async::sleep(place->heard > now - pace().recent ? pace().quick : pace().slow, cancel);
    }
}

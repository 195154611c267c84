// Live job streams: a stream that survives a cut, a quiet spell in the background and a
// request the service never got.
#include "API.h"

#include "Foreground.h"
#include "Ids.h"
#include "Spend.h"

#include <QTimer>

namespace {

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const API::Failure &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A connection that was never made: refused, no such host, no network.
bool unreached(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const API::Transport &transport) {
        switch (transport.code) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<> API::live(QString path, QJsonObject body, QUuid job, bool resend, EventHandler onEvent,
                        Cancellation cancel, ReachHandler reach)
{
    body.insert(QStringLiteral("job"), Ids::wire(job));
    // One cursor for the whole call, the resend included.
    const auto place = std::make_shared<Place>();
    const EventHandler relay = [place, onEvent](const QString &name, const QJsonObject &data) {
        place->note(name, data);
        onEvent(name, data);
    };
    bool spare = resend;
    // A resend belongs to the press that sent the first request; a first request sent outside
    // any press stays so (a paid one is reported as such).
    const Spend::Intent intent = Spend::current();
    const bool carried = Spend::carried();

    for (;;) {
        std::exception_ptr outcome;
        {
            Cancellation streamCancel;
            // Connections live as long as this attempt's stream.
            QObject attempt;
            cancel.onCancel(&attempt, [streamCancel] { streamCancel.cancel(); });
            // The watchdog: once the app is back, a stream that hears nothing within the grace
            // period is presumed dead (sleep, a network change) and the log takes over.
            connect(&Foreground::shared(), &Foreground::returned, &attempt, [&attempt, place, streamCancel] {
                const auto back = std::chrono::steady_clock::now();
                QTimer::singleShot(pace().watchdog, &attempt, [place, back, streamCancel] {
                    if (place->heard < back)
                        streamCancel.cancel();
                });
            });
            try {
                std::optional<QCoro::Task<>> streaming;
                {
                    std::optional<Spend::Within> within;
                    if (carried)
                        within.emplace(intent);
                    streaming.emplace(stream(path, body, relay, streamCancel));
                }
                co_await std::move(*streaming);
            } catch (...) {
                outcome = std::current_exception();
            }
        }
        if (cancel.isCancelled())
            throw Cancelled{};

        std::exception_ptr cut;
        if (outcome) {
            // An answer that was not 2xx: the service has spoken, the log would not help.
            if (isFailure(outcome))
                std::rethrow_exception(outcome);
            if (place->ended)
                co_return;
            cut = outcome;
            // Nothing answered the request at all: say so now rather than after the
            // follower's own wait.
            if (reach && place->seen == 0 && unreached(outcome))
                reach(false);
        } else if (place->ended || place->failed) {
            co_return;
        }

        bool lost = false;
        try {
            co_await follow(job, place, onEvent, cancel, reach);
        } catch (const Lost &) {
            lost = true;
        }
        if (!lost)
            co_return;
        // The service never got the request: send it once more, same id, same cursor.
        if (spare && place->seen == 0) {
            spare = false;
            continue;
        }
        if (cut && !isCancellation(cut))
            std::rethrow_exception(cut);
        throw Failure(droppedSentence(), 0);
    }
}

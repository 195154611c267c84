#include "Cancel.h"

#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <QTimer>
#include <coroutine>

Cancellation::Cancellation()
    : d(std::make_shared<detail::CancelState>())
{
}

void Cancellation::cancel() const
{
    if (d->cancelled)
        return;
    d->cancelled = true;
    Q_EMIT d->fired();
}

bool Cancellation::isCancelled() const
{
    return d->cancelled;
}

void Cancellation::throwIfCancelled() const
{
    if (d->cancelled)
        throw Cancelled{};
}

QMetaObject::Connection Cancellation::onCancel(QObject *ctx, std::function<void()> fn) const
{
    if (d->cancelled) {
        fn();
        return {};
    }
    return QObject::connect(d.get(), &detail::CancelState::fired, ctx, std::move(fn));
}

namespace Async {

QCoro::Task<> sleep(std::chrono::milliseconds duration, Cancellation cancel)
{
    cancel.throwIfCancelled();
    QTimer timer;
    timer.setSingleShot(true);
    // Waking early is a zero-length restart: the await below then resumes on the next turn.
    cancel.onCancel(&timer, [&timer] { timer.start(0); });
    timer.start(duration);
    co_await timer;
    cancel.throwIfCancelled();
}

namespace {
// A reply can say it finished twice: an abort finishes it at once, and an error the network layer
// had already queued for it finishes it again. Only the first may resume the waiting frame (by
// the second it waits somewhere else, or is gone), so the connection is broken as it fires.
struct FirstFinish
{
    QNetworkReply *reply;
    bool await_ready() const noexcept { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> frame) const
    {
        QObject::connect(reply, &QNetworkReply::finished, reply, [frame] { frame.resume(); },
                         Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> finished(QNetworkReply *reply, Cancellation cancel)
{
    if (cancel.isCancelled()) {
        reply->abort();
        throw Cancelled{};
    }
    cancel.onCancel(reply, [reply] { reply->abort(); });
    if (!reply->isFinished())
        co_await FirstFinish{reply};
    cancel.throwIfCancelled();
}

} // namespace Async

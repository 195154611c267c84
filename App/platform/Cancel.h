#pragma once
// Cancelling coroutine work. QCoro cannot cancel an awaited reply or sleep by itself, so work
// that may be called off takes a Cancellation: cancelling it aborts the reply being awaited,
// wakes a sleep at once, and the awaiting coroutine sees a Cancelled exception.
#include <QObject>
#include <QCoro/QCoroTask>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QNetworkReply;

namespace detail {
class CancelState : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
Q_SIGNALS:
    void fired();
};
} // namespace detail

// Thrown into a coroutine whose work was called off.
struct Cancelled : std::exception
{
    const char *what() const noexcept override { return "cancelled"; }
};

// A shared handle: copies refer to the same state. A default one can still be cancelled by
// whoever holds a copy; work that no one may cancel simply never calls cancel().
class Cancellation
{
public:
    Cancellation();

    void cancel() const;
    [[nodiscard]] bool isCancelled() const;
    void throwIfCancelled() const;
    // Runs fn (in ctx's thread) when cancel() is called; at once if it already was.
    QMetaObject::Connection onCancel(QObject *ctx, std::function<void()> fn) const;

private:
    std::shared_ptr<detail::CancelState> d;
};

namespace Async {
// Waits, or ends early with Cancelled when the cancellation fires.
QCoro::Task<> sleep(std::chrono::milliseconds duration, Cancellation cancel = {});
// Waits for the reply to finish; cancelling aborts it and throws Cancelled.
QCoro::Task<> finished(QNetworkReply *reply, Cancellation cancel = {});
} // namespace Async

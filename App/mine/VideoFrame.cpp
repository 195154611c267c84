#include "VideoFrame.h"

#include "MediaWork.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace {
// Set when the application is ending, so a slow read gives up and the worker is free.
std::atomic<bool> quitting{false};
} // namespace

bool MediaWork::ending()
{
    return quitting.load();
}

namespace VideoFrame {

namespace {

QThreadPool *workers()
{
    static Workers pool(2);
    // The end of the application waits for running reads: they are cut short by quitting.
    static const bool watched = [] {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { quitting = true; });
        return true;
    }();
    Q_UNUSED(watched);
    return pool.get();
}

} // namespace

// The work itself is FFmpeg's, in the media library: loaded with the first video read. Without
// it nothing can be read, which the callers already take as a video that can't be read.
QImage firstNow(const QUrl &url) noexcept
{
    const auto read = OnDemand::entry<MediaWork::FirstFrame>(MediaWork::library, "tamsor_videoframe_first");
    return read ? read(url) : QImage();
}

std::optional<double> lengthNow(const QUrl &url) noexcept
{
    const auto read = OnDemand::entry<MediaWork::Length>(MediaWork::library, "tamsor_videoframe_length");
    return read ? read(url) : std::nullopt;
}

QImage atNow(const QUrl &url, double seconds, QSize bound) noexcept
{
    const auto read = OnDemand::entry<MediaWork::FrameAt>(MediaWork::library, "tamsor_videoframe_at");
    return read ? read(url, seconds, bound) : QImage();
}

QCoro::Task<QImage> first(QUrl url)
{
    if (!QCoreApplication::instance())
        co_return firstNow(url);
    // The picture is handed over through shared storage, so a worker that never ran (its pool
    // ended first) leaves a null image rather than a missing result.
    auto out = std::make_shared<QImage>();
    QFuture<void> work = QtConcurrent::run(workers(), [url, out] { *out = firstNow(url); });
    co_await work;
    co_return *out;
}

QCoro::Task<std::optional<double>> length(QUrl url)
{
    if (!QCoreApplication::instance())
        co_return lengthNow(url);
    auto out = std::make_shared<std::optional<double>>();
    QFuture<void> work = QtConcurrent::run(workers(), [url, out] { *out = lengthNow(url); });
    co_await work;
    co_return *out;
}

QCoro::Task<QImage> at(QUrl url, double seconds, QSize bound)
{
    if (!QCoreApplication::instance())
        co_return atNow(url, seconds, bound);
    auto out = std::make_shared<QImage>();
    QFuture<void> work = QtConcurrent::run(workers(), [url, seconds, bound, out] { *out = atNow(url, seconds, bound); });
    co_await work;
    co_return *out;
}

} // namespace VideoFrame

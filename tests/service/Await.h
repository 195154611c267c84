#pragma once
// Runs a coroutine to its end on the test's event loop and hands back its value or rethrows
// what it threw, so a test reads like straight-line code.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <exception>
#include <optional>

namespace Await {

template<typename T>
T result(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    constexpr bool isVoid = std::is_void_v<T>;
    using Stored = std::conditional_t<isVoid, bool, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            if constexpr (isVoid) {
                co_await std::move(t);
                value.emplace(true);
            } else {
                value.emplace(co_await std::move(t));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < limit.count())
        QTest::qWait(2);
    // The coroutine still refers to this frame: going on would be undefined.
    if (!done)
        qFatal("a task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!isVoid)
        return std::move(*value);
}

// The exception of type E that the task threw; fails the test when it threw nothing or
// something else.
template<typename E, typename T>
std::optional<E> thrown(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    try {
        result(std::move(task), limit);
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        qWarning("threw something else: %s (%s)", e.what(), typeid(e).name());
        return std::nullopt;
    } catch (...) {
        qWarning("threw something else");
        return std::nullopt;
    }
    qWarning("threw nothing");
    return std::nullopt;
}

} // namespace Await

// Applying a recorded answer of many small text events: the cost of take() grows with the
// number of events and no faster, and the screen hears of new text at the flush rate, not the
// event rate.
//   bench_job                      (run under tools/testing/run-test.sh for a scratch home)
#include "Job.h"
#include "Settings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace {

// About 400 KB of answer over 20,000 events: chunks of 20 characters, as a model streams them.
QList<QJsonObject> recording(int events)
{
    QList<QJsonObject> out;
    out.reserve(events);
    for (int i = 0; i < events; ++i)
        out.append(QJsonObject{{"t", QStringLiteral("word%1 and more text ").arg(i % 1000, 4, 10, QLatin1Char('0')).left(20)}});
    return out;
}

// All events at once, as after a log replay: take() alone, plus the final flush.
void takeText(benchmark::State &state)
{
    const auto events = recording(int(state.range(0)));
    const auto text = QStringLiteral("text"), done = QStringLiteral("done");
    for (auto _ : state) {
        Job job(QStringLiteral("brief"));
        qsizetype seen = 0;
        QObject::connect(&job, &Job::textChanged, [&] { seen = job.text().size(); });
        for (const auto &e : events)
            job.take(text, e);
        job.take(done, {});
        benchmark::DoNotOptimize(seen);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(takeText)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The same recording streamed over two seconds of real time, with the event loop running
// between events: counts how often the screen is told about new text.
void textNotifications(benchmark::State &state)
{
    const auto events = recording(20'000);
    const auto text = QStringLiteral("text");
    const qint64 spanMs = 2000;
    double notifications = 0;
    for (auto _ : state) {
        Job job(QStringLiteral("brief"));
        int count = 0;
        QObject::connect(&job, &Job::textChanged, [&] { ++count; });
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < events.size(); ++i) {
            job.take(text, events[i]);
            const qint64 due = spanMs * (i + 1) / events.size();
            while (clock.elapsed() < due)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        job.take(QStringLiteral("done"), {});
        notifications = count;
    }
    state.counters["events"] = double(events.size());
    state.counters["notifications"] = notifications;
    state.counters["per_second"] = notifications / (double(spanMs) / 1000.0);
}
BENCHMARK(textNotifications)->Iterations(1)->Unit(benchmark::kMillisecond);

// "search" events of 16 sources each, every address new: each event must cost its own sources,
// not a look at every source before it.
void takeSearch(benchmark::State &state)
{
    QList<QJsonObject> events;
    for (int e = 0; e < state.range(0) / 16; ++e) {
        QJsonArray sources;
        for (int i = 0; i < 16; ++i)
            sources.append(QJsonObject{{"url", QStringLiteral("https://s%1.example/page/%2").arg(e).arg(i)}, {"title", "t"}});
        events.append(QJsonObject{{"query", QStringLiteral("q%1").arg(e)}, {"sources", sources}});
    }
    const auto search = QStringLiteral("search");
    for (auto _ : state) {
        Job job(QStringLiteral("brief"));
        for (const auto &e : events)
            job.take(search, e);
        benchmark::DoNotOptimize(job.sources().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(takeSearch)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

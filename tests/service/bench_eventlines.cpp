// Cost of reading event streams: the line scan alone and with events (linear in bytes), and one
// huge data line (a Base64 video) delivered without quadratic copying.
//   bench_eventlines                 Google Benchmark runs
//   bench_eventlines --memory        peak memory of one 20 MB data line, then the runs
#include "EventLines.h"

#include <QByteArray>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr qsizetype kChunk = 16 * 1024; // about what one network read brings

// Lines the reader scans and drops (comments, ids): the line scan with no event work.
QByteArray scanOnly(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 128);
    const QByteArray lines[] = {": keep-alive padding padding padding padding\n", "id: 1234567\r\n", "retry: 100\r", "\n"};
    for (int i = 0; out.size() < bytes; ++i)
        out += lines[i % 4];
    return out;
}

// A typical answer: a text chunk event after another.
QByteArray textEvents(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 128);
    while (out.size() < bytes)
        out += "event: text\ndata: {\"t\":\"a few words of the answer \"}\n\n";
    return out;
}

void feed(EventLines &lines, const QByteArray &input)
{
    for (qsizetype at = 0; at < input.size(); at += kChunk)
        lines.feed(QByteArrayView(input).sliced(at, std::min(kChunk, input.size() - at)));
    lines.finish();
}

void run(benchmark::State &state, QByteArray (*make)(qsizetype))
{
    const auto input = make(state.range(0) * 1024 * 1024);
    qint64 events = 0;
    for (auto _ : state) {
        EventLines lines([&](const QString &, const QJsonObject &) { ++events; });
        feed(lines, input);
        benchmark::DoNotOptimize(lines.lines());
    }
    state.SetBytesProcessed(state.iterations() * input.size());
    state.counters["events"] = benchmark::Counter(double(events) / double(state.iterations()));
}

void BM_LineScan(benchmark::State &state)
{
    run(state, scanOnly);
}
BENCHMARK(BM_LineScan)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_TextEvents(benchmark::State &state)
{
    run(state, textEvents);
}
BENCHMARK(BM_TextEvents)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

QByteArray hugeLine(qsizetype payload)
{
    QByteArray out("event: job\ndata: {\"kind\":\"video\",\"b64\":\"");
    out.reserve(out.size() + payload + 8);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (qsizetype i = 0; i < payload; ++i)
        out += alphabet[(i * 7) % 64];
    out += "\"}\n";
    return out;
}

void BM_HugeDataLine(benchmark::State &state)
{
    const auto input = hugeLine(state.range(0) * 1024 * 1024);
    for (auto _ : state) {
        qsizetype delivered = 0;
        EventLines lines([&](const QString &, const QJsonObject &data) {
            delivered = data.value(QLatin1String("b64")).toString().size();
        });
        feed(lines, input);
        if (delivered != state.range(0) * 1024 * 1024)
            state.SkipWithError("the line was not delivered whole");
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_HugeDataLine)->Arg(5)->Arg(20)->Arg(40)->Iterations(4)->Unit(benchmark::kMillisecond);

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory the reader adds while one 20 MB data line goes through it, up to the event the
// handler keeps (the input itself is allocated and touched before the baseline is taken).
void measureHugeLine()
{
    const qsizetype payload = 20 * 1024 * 1024;
    const auto input = hugeLine(payload);
    const long before = peakKiB();
    QJsonObject kept;
    int events = 0;
    {
        EventLines lines([&](const QString &, const QJsonObject &data) {
            kept = data;
            ++events;
        });
        feed(lines, input);
    }
    const long after = peakKiB();
    const double added = double(after - before) * 1024.0;
    const qsizetype delivered = events == 1 ? kept.value(QLatin1String("b64")).toString().size() : -1;
    std::printf("huge data line: %lld bytes delivered, peak memory added %.1f MB = %.2f x the line\n",
                static_cast<long long>(delivered), added / 1e6, added / double(input.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0) {
        measureHugeLine();
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

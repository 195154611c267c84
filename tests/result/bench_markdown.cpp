// The cost of showing a streamed answer: the answer grows by 10 characters per flush (the
// screen takes the job's text every 100 ms of the stream). Reported per answer size: the total
// time spent parsing and updating the answer view's model over the whole stream, and the
// slowest flushes. Also what a screen reader costs reading a finished answer whole.
#include "Markdown.h"
#include "MarkdownAccessible.h"
#include "MarkdownModel.h"

#include <QAccessible>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// Time this thread has run: a flush is not charged for the moments the machine ran other work.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A long answer of mixed blocks, cut to the given number of characters.
QString answer(qsizetype size)
{
    const QStringList pieces = {
        QStringLiteral("## Section heading\n\n"),
        QStringLiteral("This paragraph has **strong words**, some _emphasis_, a `code span` and a "
                       "[link to the docs](https://example.com/docs?page=2). It goes on for a while so "
                       "that it wraps over several lines on the screen, the way real answers do, and "
                       "it ends with ~~a struck remark~~ and a plain sentence.\n"
                       "A second line joins the same paragraph.\n\n"),
        QStringLiteral("- first point with *stress*\n- second point\n- third point with `x = 1`\n"
                       "1. step one\n2. step two\n3) step three\n\n"),
        QStringLiteral("| Name | Kind | Size | Note |\n|---|---|:-:|---|\n| alpha | file | 12 | **new** |\n"
                       "| beta | folder | 3 | _old_ |\n| gamma | link | 0 | [site](https://example.org) |\n"
                       "| delta | file | 99 | ~~gone~~ |\n\n"),
        QStringLiteral("```cpp\nint main()\n{\n    for (int i = 0; i < 10; ++i)\n        total += i * i;\n"
                       "    // # not a heading | not a table\n    return total;\n}\n```\n\n"),
        QString::fromUtf8("هذه فقرة **عربية** طويلة فيها `رمز` ورابط [الموقع](https://example.com) "
                          "وتستمر حتى تلتف على أكثر من سطر.\n\n"),
        QStringLiteral("---\n\n"),
    };
    QString text;
    text.reserve(size + 1024);
    for (int i = 0; text.size() < size; ++i)
        text += pieces[i % pieces.size()];
    text.truncate(size);
    return text;
}

// Streams the answer 10 characters per flush into a model, through append() or by handing
// over the whole text each time, and reports the total time and the slowest flushes.
template<bool Whole>
void streamAnswer(benchmark::State &state)
{
    const QString full = answer(state.range(0));
    constexpr qsizetype chunk = 10;
    // Per flush, the fastest of the iterations: what the flush itself costs.
    std::vector<double> best;
    double slowestSeen = 0;
    for (auto _ : state) {
        MarkdownModel model;
        double total = 0;
        std::size_t flush = 0;
        for (qsizetype at = 0; at < full.size(); at += chunk, ++flush) {
            const qsizetype end = std::min(at + chunk, full.size());
            // What the job hands over: the addition, or the text so far in a buffer of its own
            // (so nothing is learnt from the buffer being the same as last time).
            const QString given = Whole ? full.first(end) : full.sliced(at, end - at);
            const double start = threadSeconds();
            if constexpr (Whole)
                model.setText(given);
            else
                model.append(given);
            const double seconds = threadSeconds() - start;
            total += seconds;
            if (best.size() <= flush)
                best.push_back(seconds);
            best[flush] = std::min(best[flush], seconds);
            slowestSeen = std::max(slowestSeen, seconds);
        }
        benchmark::DoNotOptimize(model.rowCount());
        state.SetIterationTime(total);
    }
    std::vector<double> sorted = best;
    std::sort(sorted.begin(), sorted.end());
    state.counters["flushes"] = double(best.size());
    state.counters["p99_flush_us"] = sorted[sorted.size() * 99 / 100] * 1e6;
    state.counters["worst_flush_us"] = sorted.back() * 1e6;
    state.counters["worst_seen_us"] = slowestSeen * 1e6;
}

void BM_StreamAnswerAppend(benchmark::State &state)
{
    streamAnswer<false>(state);
}
void BM_StreamAnswerWholeText(benchmark::State &state)
{
    streamAnswer<true>(state);
}
BENCHMARK(BM_StreamAnswerAppend)
    ->Arg(50 * 1000)
    ->Arg(100 * 1000)
    ->Arg(200 * 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamAnswerWholeText)
    ->Arg(50 * 1000)
    ->Arg(100 * 1000)
    ->Arg(200 * 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One full parse of a finished answer, for scale.
void BM_ParseWholeAnswer(benchmark::State &state)
{
    const QString full = answer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Markdown::blocks(full));
}
BENCHMARK(BM_ParseWholeAnswer)->Arg(200 * 1000)->Unit(benchmark::kMillisecond);

// Inline Markdown over 100,000 characters of one repeated pattern that could make a careless
// parser rescan the rest of the text at every occurrence; all of these should stay in the
// tens of milliseconds.
void BM_InlinePathological(benchmark::State &state)
{
    static const char *patterns[] = {"[a](", "<a", "&#", "*a", "``a", "![x]("};
    const char *pattern = patterns[state.range(0)];
    QString text;
    while (text.size() < 100000)
        text += QString::fromLatin1(pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(inlineMarkdownText(text));
    state.SetLabel(pattern);
}
BENCHMARK(BM_InlinePathological)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Many open emphasis markers, then many links ("*a " × n, then "[a](b)" × n): each link must
// cost only itself, not a walk over every earlier marker or bracket. n = 10,000 is 90 KB and
// n = 20,000 is 180 KB; the time must grow in proportion.
void BM_InlineMarkersThenLinks(benchmark::State &state)
{
    const auto n = int(state.range(0));
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("*a ");
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("[a](b)");
    for (auto _ : state)
        benchmark::DoNotOptimize(inlineMarkdownText(text));
    state.SetLabel(QStringLiteral("%1 KB").arg(text.size() / 1000).toStdString());
}
BENCHMARK(BM_InlineMarkersThenLinks)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Many open brackets, then many links ("[" × n, then "[a](https://e.com)" × n).
void BM_InlineBracketsThenLinks(benchmark::State &state)
{
    const auto n = int(state.range(0));
    QString text = QString(n, u'[');
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("[a](https://e.com)");
    for (auto _ : state)
        benchmark::DoNotOptimize(inlineMarkdownText(text));
}
BENCHMARK(BM_InlineBracketsThenLinks)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A screen reader reading a finished answer whole, every block and cell through the text
// interface, as the answer's accessible nodes give it from the model: the first reading (each
// block's plain text worked out) and a second one (kept while the answer stays the same).
void readAll(QAccessibleInterface *iface, qsizetype &characters)
{
    for (int i = 0, n = iface->childCount(); i < n; ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (auto *text = child->textInterface())
            characters += text->text(0, text->characterCount()).size();
        readAll(child, characters);
    }
}

void BM_ReadAnswerAloud(benchmark::State &state)
{
    MarkdownModel model;
    model.setText(answer(state.range(0)));
    double first = 0;
    double again = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        MarkdownAccessible item;
        item.setModel(&model);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&item);
        double start = threadSeconds();
        readAll(reader, characters);
        first = threadSeconds() - start;
        start = threadSeconds();
        readAll(reader, characters);
        again = threadSeconds() - start;
    }
    state.counters["first_ms"] = first * 1000;
    state.counters["again_ms"] = again * 1000;
    state.counters["blocks"] = model.rowCount();
}
BENCHMARK(BM_ReadAnswerAloud)->Arg(50 * 1000)->Arg(400 * 1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // A reader's nodes hang off an item: the GUI application, on the offscreen platform.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Frame cost of the result screen while a long answer streams: the stand-in service streams a
// Markdown answer at 2,000 characters a second (200 characters every 0.1 s, the job's flush
// pace) through the client into a result screen in a window, and every frame drawn meanwhile is
// timed from the window's update request to the swapped frame (layout, sync and drawing
// together). Answers of 50, 100 and 200 KB of mixed blocks, and one single paragraph of 50 KB.
// Reported: the median, 95th percentile and worst frame, the median frame that shows a flush
// (which must not grow with the answer), the number of frames, and the longest the event loop
// was held up (a 4 ms timer's worst lateness). The software renderer draws on the main thread,
// so each frame is also timed in the thread's own CPU time (cpu_*): what the frame costs, not
// counting the moments a busy machine gave the processor to something else.
// For the whole stream: the process's CPU time per KB streamed (cpu_ms_per_kb, all threads),
// the cores it kept busy on average (cores), and resident memory: the screen before the answer
// (rss_screen_mb), what the stream added by its end and at most (rss_added_mb,
// rss_peak_added_mb), and what stays once the screen and its job are gone (rss_kept_mb, against
// the memory before the screen was made). The echoed request is what the demo service answers
// to a long request: the request back, whole, as one bold paragraph.
//   xvfb-run -a tools/testing/run-test.sh -- build/tests/result/bench_resultscreen
// (QT_QPA_PLATFORM=xcb under Xvfb, or the default offscreen; QT_QUICK_BACKEND=software.)
#include "API.h"
#include "Job.h"
#include "Settings.h"
#include "StandIn.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <limits>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

// One stand-in for the whole run: the client keeps its connections to it between answers.
StandIn *theStandIn = nullptr;

// An answer of the given size with every kind of block the renderer knows.
QString longAnswer(qsizetype size)
{
    QString out;
    int section = 0;
    while (out.size() < size) {
        ++section;
        out += QStringLiteral("## Part %1: the harbour at dawn\n\n").arg(section);
        out += QStringLiteral("The boats come in one by one, their lights still on, and the gulls follow them "
                              "with *loud* complaints. On the quay the fish are sorted into **crates** of ice, "
                              "and the buyers walk along the rows with `notebooks` open.\n\n");
        out += QStringLiteral("- The first boat is blue.\n- The second carries nets.\n- The third is late again.\n\n");
        out += QStringLiteral("1. Weigh the catch.\n2. Write it down.\n3. Sell it before nine.\n\n");
        if (section % 3 == 0)
            out += QStringLiteral("```python\ndef weigh(crates):\n    return sum(c.kilos for c in crates)\n```\n\n");
        if (section % 4 == 0)
            out += QStringLiteral("| Boat | Kilos | Price |\n|---|---|---|\n| Blue | 120 | 340 |\n| Nets | 80 | 210 |\n\n");
        out += QStringLiteral("---\n\n");
    }
    return out.left(size);
}

// One paragraph of the given size: sentences with some inline Markdown, never a blank line.
QString longParagraph(qsizetype size)
{
    QString out;
    for (int sentence = 1; out.size() < size; ++sentence)
        out += QStringLiteral("Sentence %1 tells of the *harbour* at dawn, where the **boats** come in with "
                              "`nets` full and the gulls follow them along the quay. ")
                   .arg(sentence);
    return out.left(size);
}

// What the demo service answers to a request: the request itself, whole and in bold, inside a
// short answer with a table and a code block (so a long request is one long bold paragraph).
QString echoAnswer(const QString &request)
{
    return QStringLiteral("## A demo answer\n\nThis answer comes from the local demo service, for your request:\n\n**")
        + request
        + QStringLiteral("**\n\n| Step | What happened |\n|---|---|\n| Route | picked a model for the request |\n"
                         "| Prompt | wrote the prompt |\n| Check | checked the answer |\n\n"
                         "```python\nprint(\"hello\")\n```\n\n- **Bold**, *emphasis* and `code` all render.\n");
}

// The process's resident memory, in MB.
double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const auto fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// CPU time of all the process's threads, in ms.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QCoro::Task<> run(Job *job, bool *finished)
{
    // Built outside the awaited expression: the compiler mishandles string literals in it.
    const QString path = QStringLiteral("api/ai?action=run");
    const QJsonObject body{{"brief", job->brief()}};
    API::EventHandler onEvent = [job](const QString &name, const QJsonObject &data) { job->take(name, data); };
    try {
        co_await API::shared().live(path, body, job->id(), true, onEvent);
    } catch (...) {
    }
    *finished = true;
}

// Times each frame: from the update request the window handles to the frame it swaps.
class FrameClock : public QObject
{
public:
    explicit FrameClock(QQuickWindow *window) : m_window(window)
    {
        m_clock.start();
        window->installEventFilter(this);
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            if (m_start >= 0 && m_on) {
                const double ms = double(m_clock.nsecsElapsed() - m_start) / 1e6;
                const double cpu = threadMs() - m_cpuStart;
                frames.push_back(ms);
                cpuFrames.push_back(cpu);
                if (m_flushed) {
                    flushFrames.push_back(ms);
                    cpuFlushFrames.push_back(cpu);
                }
            }
            m_flushed = false;
            m_start = -1;
        });
    }
    // The text changed since the last frame: the next one shows a flush.
    void flushed() { m_flushed = true; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            m_start = m_clock.nsecsElapsed();
            m_cpuStart = threadMs();
        }
        return false;
    }
    void setOn(bool on) { m_on = on; }
    std::vector<double> frames;
    std::vector<double> flushFrames;
    std::vector<double> cpuFrames;
    std::vector<double> cpuFlushFrames;

private:
    static double threadMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    double m_cpuStart = 0;
    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    qint64 m_start = -1;
    bool m_on = false;
    bool m_flushed = false;
};

double at(std::vector<double> sorted, double share)
{
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * share))];
}

// How an answer is sent: in pieces of `chunk` characters, `pause` seconds apart; with
// `searches`, that many "search" events (a query and two sources each) before the text.
struct Pace
{
    qsizetype chunk = 200;
    double pause = 0.1;
    int searches = 0;
};

// Streams the answer into a result screen; with a request, the job is that request's, as the
// home screen makes it (title cut, the prompt sent back holding the whole request).
void streamAnswer(benchmark::State &state, const QString &answer, const QString &request = {}, Pace pace = {})
{
    StandIn &standIn = *theStandIn;
    Settings::set(QStringLiteral("apiBase"), standIn.base().toString());
    QJsonArray events{StandIn::event(QStringLiteral("route"), {{"kind", "general"}, {"name", "Claude Sonnet"}}),
                      StandIn::event(QStringLiteral("prompt"),
                                     {{"prompt", request.isEmpty() ? QStringLiteral("Describe the harbour at dawn.")
                                                                   : QStringLiteral("You are a careful assistant. ") + request}})};
    for (int i = 0; i < pace.searches; ++i)
        events.append(StandIn::event(QStringLiteral("search"),
                                     {{"query", QStringLiteral("harbour question %1").arg(i)},
                                      {"sources", QJsonArray{QJsonObject{{"url", QStringLiteral("https://s%1.example/a").arg(i % 50)},
                                                                         {"title", QStringLiteral("Site %1").arg(i)}},
                                                             QJsonObject{{"url", QStringLiteral("https://news.example/%1").arg(i)},
                                                                         {"title", QStringLiteral("News %1").arg(i)}}}}}));
    for (qsizetype i = 0; i < answer.size(); i += pace.chunk)
        events.append(StandIn::event(QStringLiteral("text"), {{"t", answer.mid(i, pace.chunk)}}, pace.pause));
    events.append(StandIn::event(QStringLiteral("answered"), {}));
    events.append(StandIn::event(QStringLiteral("done"), {{"points", 9}}));
    const QJsonObject rule{{"path", "api/ai"}, {"query", QJsonObject{{"action", "run"}}}, {"events", events}};
    standIn.script(QJsonArray{rule}, true);

    // The first screen of the process loads the modules, types and fonts that every later one
    // shares: made once and let go before anything is measured, so what stays is the stream's.
    static bool warm = false;
    if (!warm) {
        warm = true;
        QQmlApplicationEngine first;
        first.addImportPath(QStringLiteral("qrc:/qt/qml"));
        first.load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/ResultWindow.qml")));
        if (auto *window = qobject_cast<QQuickWindow *>(first.rootObjects().value(0))) {
            bool drawn = false;
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; }, Qt::SingleShotConnection);
            window->update();
            while (!drawn)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            window->close();
        }
    }
    for (auto _ : state) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double homeMB = residentMB();
        auto job = std::make_unique<Job>(request.isEmpty() ? QStringLiteral("The harbour at dawn") : request);
        job->setTitle(job->brief().left(60));
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/ResultWindow.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        window->setProperty("job", QVariant::fromValue(job.get()));
        FrameClock frames(window);
        QObject::connect(job.get(), &Job::textChanged, window, [&frames] { frames.flushed(); });
        // The screen drawn before the answer comes.
        {
            bool drawn = false;
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; }, Qt::SingleShotConnection);
            window->update();
            while (!drawn)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        const double screenMB = residentMB();
        double peakMB = screenMB;
        double cpuStart = -1, cpuEnd = -1;
        qint64 wallStart = -1, wallEnd = -1;
        QElapsedTimer wall;
        wall.start();

        // The event loop's worst lateness while the text streams.
        QElapsedTimer loop;
        double stall = 0;
        // The same from the request on, also while one event of the whole answer is handled.
        double stallAll = 0;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(4);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const bool streaming = (!job->text().isEmpty() || !job->searches().isEmpty()) && !job->answered();
            frames.setOn(streaming);
            if (streaming && cpuStart < 0) {
                cpuStart = processCpuMs();
                wallStart = wall.elapsed();
            }
            if (!streaming && cpuStart >= 0 && cpuEnd < 0) {
                cpuEnd = processCpuMs();
                wallEnd = wall.elapsed();
            }
            if (streaming && (++ticks % 64) == 0)
                peakMB = std::max(peakMB, residentMB());
            if (streaming && loop.isValid())
                stall = std::max(stall, double(loop.nsecsElapsed()) / 1e6 - 4);
            if (loop.isValid())
                stallAll = std::max(stallAll, double(loop.nsecsElapsed()) / 1e6 - 4);
            loop.start();
        });
        ticker.start();

        bool finished = false;
        const double cpuRunStart = processCpuMs();
        auto task = run(job.get(), &finished);
        QElapsedTimer limit;
        limit.start();
        // Waits for events rather than spinning: the frames are timed on a machine that is not
        // kept busy by the benchmark itself (the 4 ms ticker wakes the loop).
        // The longest a stream may take (400 s, or TAMSOR_BENCH_LIMIT_S): one that takes longer
        // is reported as far as it came (whole = 0).
        const qint64 limitMs = qEnvironmentVariableIntValue("TAMSOR_BENCH_LIMIT_S") > 0
            ? qEnvironmentVariableIntValue("TAMSOR_BENCH_LIMIT_S") * 1000LL
            : 400'000;
        while (!finished && limit.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The screen drawn once the job ended: from the request to there.
        {
            bool drawn = false;
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; }, Qt::SingleShotConnection);
            window->update();
            while (!drawn)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        const double totalSeconds = double(limit.elapsed()) / 1000;
        const double cpuRunSeconds = (processCpuMs() - cpuRunStart) / 1000;
        ticker.stop();

        if (cpuEnd < 0) {
            cpuEnd = processCpuMs();
            wallEnd = wall.elapsed();
        }
        const double endMB = residentMB();
        peakMB = std::max(peakMB, endMB);
        state.counters["whole"] = job->text() == answer ? 1 : 0;
        state.counters["frames"] = double(frames.frames.size());
        state.counters["median_ms"] = at(frames.frames, 0.5);
        state.counters["p95_ms"] = at(frames.frames, 0.95);
        state.counters["worst_ms"] = at(frames.frames, 1);
        state.counters["flush_ms"] = at(frames.flushFrames, 0.5);
        state.counters["cpu_median_ms"] = at(frames.cpuFrames, 0.5);
        state.counters["cpu_p95_ms"] = at(frames.cpuFrames, 0.95);
        state.counters["cpu_worst_ms"] = at(frames.cpuFrames, 1);
        state.counters["cpu_flush_ms"] = at(frames.cpuFlushFrames, 0.5);
        state.counters["stall_ms"] = stall;
        state.counters["answer_kb"] = double(answer.size()) / 1024;
        // What the answer view shows of it, and how long the whole stream took to reach the screen.
        if (auto *view = window->findChild<QObject *>(QStringLiteral("markdown")))
            if (auto *model = view->property("blocks").value<QObject *>())
                state.counters["shown_kb"] = double(model->property("text").toString().size()) / 1024;
        state.counters["stream_s"] = double(wallEnd - wallStart) / 1000;
        state.counters["total_s"] = totalSeconds;
        state.counters["stall_all_ms"] = stallAll;
        state.counters["cpu_s"] = cpuRunSeconds;
        // Memory: the screen before the answer, what streaming added (at its end and at most),
        // and what stays once the screen and its job are gone (going home).
        const double kb = std::max<double>(1, double(answer.size()) / 1024);
        const double cpu = cpuEnd - cpuStart;
        state.counters["cpu_ms_per_kb"] = cpu / kb;
        state.counters["cores"] = cpu / std::max<double>(1, double(wallEnd - wallStart));
        state.counters["rss_screen_mb"] = screenMB;
        state.counters["rss_added_mb"] = endMB - screenMB;
        state.counters["rss_peak_added_mb"] = peakMB - screenMB;
        window->close();
        engine.reset();
        job.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["rss_kept_mb"] = residentMB() - homeMB;
        // The same once the C library has handed its free pages back.
        malloc_trim(0);
        state.counters["rss_kept_trimmed_mb"] = residentMB() - homeMB;
    }
}

void BM_StreamLongAnswer(benchmark::State &state)
{
    streamAnswer(state, longAnswer(state.range(0) * 1024));
}
BENCHMARK(BM_StreamLongAnswer)->Arg(50)->Arg(100)->Arg(200)->Arg(250)->Iterations(1)->Unit(benchmark::kSecond);

// A long request answered back by the demo service: one bold paragraph as long as the request,
// and a prompt that holds the request whole.
void BM_StreamEchoedRequest(benchmark::State &state)
{
    const QString request = longParagraph(state.range(0) * 1024);
    streamAnswer(state, echoAnswer(request), request);
}
BENCHMARK(BM_StreamEchoedRequest)->Arg(50)->Arg(250)->Iterations(1)->Unit(benchmark::kSecond);

// The hard case: one paragraph that only grows.
void BM_StreamLongParagraph(benchmark::State &state)
{
    streamAnswer(state, longParagraph(state.range(0) * 1024));
}
BENCHMARK(BM_StreamLongParagraph)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

// Answers of a shape that once cost the window time or memory out of proportion, sent fast (16 KB
// every 0.05 s) or in one event; their figures are stream_s, stall_ms, rss_peak_added_mb and
// shown_kb. 0: a 1 MB line without blanks; 1: a 10 MB table; 2: a 10 MB code fence never
// closed; 3: 1 MB of "[" in one event; 4: 50 MB in one event; 5: "*" × 100,000, a word,
// "*" × 100,000. For one event, total_s (from the request to the screen drawn after it) and
// stall_all_ms say what it cost.
void BM_StreamShape(benchmark::State &state)
{
    const Pace fast{16 * 1024, 0.05};
    const Pace whole{std::numeric_limits<int>::max(), 0};
    switch (state.range(0)) {
    case 0:
        state.SetLabel("1 MB line without blanks");
        return streamAnswer(state, QString(1024 * 1024, u'x'), {}, fast);
    case 1:
        state.SetLabel("10 MB table");
        return streamAnswer(state, QStringLiteral("| a | b | c |\n|---|---|---|\n") + QStringLiteral("| 12 | word | **x** |\n").repeated(10 * 1024 * 1024 / 22), {}, fast);
    case 2:
        state.SetLabel("10 MB open code fence");
        return streamAnswer(state, "```\n" + QStringLiteral("    total += weigh(crate)\n").repeated(10 * 1024 * 1024 / 26), {}, fast);
    case 3:
        state.SetLabel("1 MB of [ in one event");
        return streamAnswer(state, QString(1024 * 1024, u'['), {}, whole);
    case 4:
        state.SetLabel("50 MB in one event");
        return streamAnswer(state, QStringLiteral("word ").repeated(10 * 1024 * 1024), {}, whole);
    case 5:
        state.SetLabel("nested stars, 200 KB");
        return streamAnswer(state, QString(100000, u'*') + QStringLiteral("word") + QString(100000, u'*'), {}, fast);
    }
}
BENCHMARK(BM_StreamShape)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kSecond);

// Answers far past what the view shows (2 MB and 10 MB of mixed blocks, 16 KB every 0.05 s):
// once the view stops growing, a flush must cost the screen the piece it adds and nothing in
// proportion to the text already there, so cpu_s grows with the answer no faster than its size
// and rss_peak_added_mb stays a few copies of the answer.
void BM_StreamHugeAnswer(benchmark::State &state)
{
    streamAnswer(state, longAnswer(state.range(0) * 1024), {}, Pace{16 * 1024, 0.05});
}
BENCHMARK(BM_StreamHugeAnswer)->Arg(2048)->Arg(10240)->Iterations(1)->Unit(benchmark::kSecond);

// Many "search" events before a short answer: each must cost the screen only itself.
void BM_StreamSearches(benchmark::State &state)
{
    streamAnswer(state, QStringLiteral("The answer."), {}, Pace{200, 0, int(state.range(0))});
}
BENCHMARK(BM_StreamSearches)->Arg(2000)->Arg(8000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    StandIn standIn;
    theStandIn = &standIn;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Filling a page with many blocks (time linear in the number of blocks) and keeping a page when
// 200 pages of 40 KB each are kept (the main thread's share of it).
#include "Files.h"
#include "Ids.h"
#include "Page.h"
#include "Pages.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <benchmark/benchmark.h>

namespace {

StudioInfo studio()
{
    StudioInfo s;
    s.key = QStringLiteral("essay");
    return s;
}

void blockEvents(benchmark::State &state)
{
    const auto n = int(state.range(0));
    const QJsonObject data{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("text"), QStringLiteral("A paragraph of some length for the page.")}};
    const auto file = QDir(Files::dataDir()).filePath(QStringLiteral("pages.json"));
    for (auto _ : state) {
        // Each round keeps its page into an empty store.
        Pages::reopenForTesting();
        QFile::remove(file);
        Page page(studio(), QStringLiteral("t"), Ids::fresh());
        // Only the events are timed, not keeping the page at the end.
        double seconds = 0;
        Page::Sender sender = [n, data, &seconds](Page::Handler on) -> QCoro::Task<> {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i)
                on(QStringLiteral("block"), data);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            co_return;
        };
        QCoro::waitFor(page.fill(std::nullopt, sender));
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(page.versionList()->count());
    }
    state.SetComplexityN(n);
}
BENCHMARK(blockEvents)->UseManualTime()->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 40 KB of versions record: one version of 40 text blocks of 1 KB.
std::unique_ptr<Page> bigPage()
{
    auto page = std::make_unique<Page>(studio(), QStringLiteral("t"), Ids::fresh());
    QList<PageBlock> blocks;
    for (int i = 0; i < 40; ++i)
        blocks << PageBlock(QStringLiteral("text"), QJsonObject{{QStringLiteral("text"), QString(1000, QLatin1Char('x'))}});
    page->setVersions({PageVersion{QStringLiteral("T"), QStringLiteral("S"), blocks, std::nullopt}});
    return page;
}

void keepAmong200(benchmark::State &state)
{
    QTemporaryDir dir;
    Pages pages(dir.filePath(QStringLiteral("pages.json")));
    for (int i = 0; i < 200; ++i)
        pages.keep(*bigPage());
    pages.flush();
    const auto page = bigPage();
    for (auto _ : state)
        pages.keep(*page);
    pages.flush();
}
BENCHMARK(keepAmong200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Memory of PDF export after export: the page's HTML printed again and again through the real
// print path (the on-demand printer: an off-screen web page, print to PDF, page numbers), and
// the whole export of a page as the make screen starts it (the layout request to the stand-in
// service, the print, the file), as a user exporting a page many times in one session. Reported: resident memory after the first
// export (rss_first_mb, against the memory before it), what the later ones added in all
// (rss_later_added_mb) and per export (per_export_kb), each after the C library handed its free
// pages back, so what grows is what the exports keep.
//   tools/testing/run-test.sh -- build/tests/pages/bench_pdfexport [--benchmark_filter=…]
#include "API.h"
#include "Page.h"
#include "PageExport.h"
#include "PagePrinter.h"
#include "Settings.h"
#include "StandIn.h"
#include "TamsorAIApp.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QUuid>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const auto fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A page of a few screens: headings, paragraphs, a list and a table.
QString pageHtml()
{
    QString body;
    for (int i = 1; i <= 12; ++i)
        body += QStringLiteral("<h2>Part %1</h2><p>The boats come in one by one, their lights still on, and the gulls "
                               "follow them along the quay.</p><ul><li>Blue</li><li>Nets</li></ul>"
                               "<table><tr><td>Blue</td><td>120</td></tr><tr><td>Nets</td><td>80</td></tr></table>")
                    .arg(i);
    return QStringLiteral("<!doctype html><html><body>") + body + QStringLiteral("</body></html>");
}

// One export, with the event loop running until it ends; false when it failed.
bool exportOnce(const QString &html)
{
    bool done = false;
    bool printed = false;
    [](QString html, bool *done, bool *printed) -> QCoro::Task<> {
        try {
            const QByteArray pdf = co_await PagePrinter::pdf(std::move(html));
            *printed = pdf.startsWith("%PDF");
        } catch (const PagePrinter::Error &) {
        }
        *done = true;
    }(html, &done, &printed);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    // Pages deleted late go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return printed;
}

double settledMB()
{
    malloc_trim(0);
    return residentMB();
}

// Runs `once` (an export, true when it worked) state.range(0) times and reports the memory.
void exportsAgain(benchmark::State &state, const std::function<bool()> &once)
{
    const int exports = int(state.range(0));
    for (auto _ : state) {
        const double before = settledMB();
        if (!once()) {
            state.SkipWithError("the first export failed");
            return;
        }
        const double first = settledMB();
        for (int i = 1; i < exports; ++i) {
            if (!once()) {
                state.SkipWithError("an export failed");
                return;
            }
        }
        const double last = settledMB();
        state.counters["rss_before_mb"] = before;
        state.counters["rss_first_mb"] = first - before;
        state.counters["rss_later_added_mb"] = last - first;
        state.counters["per_export_kb"] = (last - first) * 1024 / std::max(1, exports - 1);
    }
}

void BM_ExportAgain(benchmark::State &state)
{
    const QString html = pageHtml();
    exportsAgain(state, [&html] { return exportOnce(html); });
}
BENCHMARK(BM_ExportAgain)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

// The make screen's exporter, export after export, against the stand-in.
void BM_PageExportAgain(benchmark::State &state)
{
    StandIn standIn;
    Settings::set(QStringLiteral("apiBase"), standIn.base().toString());
    API::reopenForTesting();
    standIn.script(QJsonObject{{"method", "POST"}, {"path", "api/ai"}, {"query", QJsonObject{{"action", "page_html"}}},
                               {"status", 200}, {"headers", QJsonObject{{"Content-Type", "text/html"}}},
                               {"body", pageHtml()}});
    StudioInfo studio;
    studio.key = QStringLiteral("essay");
    studio.name = QStringLiteral("Essay writer");
    Page page(studio, QStringLiteral("a plan"), QUuid::createUuid());
    page.setVersions({PageVersion{QStringLiteral("Plan"), {}, {PageBlock(QStringLiteral("text"), QJsonObject{{"text", "Hi"}})}, std::nullopt}});
    PdfExport exporter;
    QSignalSpy ready(&exporter, &PdfExport::ready);
    QSignalSpy said(&exporter, &PdfExport::say);
    const auto once = [&] {
        const auto before = ready.size();
        exporter.start(&page, false);
        while (ready.size() == before && said.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return said.isEmpty();
    };
    exportsAgain(state, once);
}
BENCHMARK(BM_PageExportAgain)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

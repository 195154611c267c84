// The document reader on one core: a 300-page text PDF (gathering stops after 180,000 units),
// a 40 MB UTF-8 file, and a 25-page scanned PDF (seconds per recognised page). Each read runs
// through read() with a 5 ms timer on the main thread, whose longest gap is reported
// (main_gap_ms): the main thread must never stall over 16 ms during a read. Then six scanned
// PDFs of dense small print picked together (bmSlowScansPick, minutes): a document is given up
// after its two minutes and the pick after its three, each note saying how far it came.
//   tools/testing/run-test.sh -- build/tests/inputs/bench_docreader
#include "BenchFiles.h"
#include "DocReader.h"
#include "PdfFixture.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;
using PdfFixture::Page;

namespace {

using BenchFiles::write;

void readWatched(benchmark::State &state, const QString &path, qsizetype room)
{
    qint64 worstGap = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        timer.start();
        const DocReader::Doc doc = QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(path), room));
        timer.stop();
        benchmark::DoNotOptimize(doc.text);
        state.counters["chars"] = double(doc.text.size());
    }
    state.counters["main_gap_ms"] = double(worstGap);
}

void bmTextPdf(benchmark::State &state)
{
    QList<Page> pages;
    for (int p = 0; p < 300; ++p) {
        QStringList lines;
        for (int l = 0; l < 50; ++l)
            lines << u"Page %1, line %2: ordinary words of an ordinary long report go here"_s.arg(p).arg(l);
        pages.append({lines});
    }
    const QString path = write(u"long.pdf"_s, PdfFixture::makePdf(pages, 5));
    readWatched(state, path, DocReader::budget);
}
BENCHMARK(bmTextPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void bmUtf8(benchmark::State &state)
{
    QByteArray text;
    const QByteArray line = QStringLiteral("Une ligne de texte ordinaire, avec des accents: é à ü, et de l'arabe: مرحبا.\n").toUtf8();
    while (text.size() + line.size() <= 40'000'000)
        text += line;
    const QString path = write(u"big.txt"_s, text);
    readWatched(state, path, DocReader::budget);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(bmUtf8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void bmScanned(benchmark::State &state)
{
    QList<Page> pages;
    for (int p = 1; p <= 25; ++p)
        pages.append({{}, {u"Page %1 of a scanned letter"_s.arg(p), u"Dear reader, these lines were scanned."_s,
                           u"Kind regards, the sender"_s}});
    const QString path = write(u"scanned.pdf"_s, PdfFixture::makePdf(pages));
    readWatched(state, path, DocReader::budget);
    state.counters["s_per_page"] = benchmark::Counter(20.0 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(bmScanned)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void bmSlowScansPick(benchmark::State &state)
{
    // Small print filling each page: recognition takes a while on every one.
    QList<Page> pages;
    for (int p = 1; p <= 20; ++p) {
        QStringList lines;
        for (int l = 0; l < 95; ++l)
            lines << u"%1 %2 ordinary words of small print, line after line, on scanned page %3 of twenty"_s.arg(p).arg(l).arg(p);
        Page page{{}, lines};
        page.drawnPixels = 8;
        pages.append(page);
    }
    const QByteArray pdf = PdfFixture::makePdf(pages);
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths << write(u"small-print-%1.pdf"_s.arg(i), pdf);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const qint64 due = DocReader::pickDue();
        QStringList said;
        qsizetype chars = 0;
        for (const QString &path : paths) {
            const DocReader::Doc doc = QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(path), DocReader::budget, {}, due));
            chars += doc.text.size();
            said << doc.note.value_or(u"no note"_s);
        }
        state.counters["chars"] = double(chars);
        state.counters["seconds"] = double(clock.elapsed()) / 1000;
        state.SetLabel(said.join(u" | "_s).toStdString());
    }
}
BENCHMARK(bmSlowScansPick)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Office text throughput and memory: a workbook of about 79 MB of worksheet XML (the most a package may give is 80 MB) (and half of
// it, to see that time grows linearly), a 20 MB (and 10 MB) Word document, 500 (and 250)
// slides. Reports MB of XML per second (bytes_per_second) and the peak growth of the resident
// set during one read (peak_MB), against the decompressed size (xml_MB).
//   tools/testing/run-test.sh -- build/tests/inputs/bench_office --benchmark_min_time=0.1
#include "Office.h"
#include "OfficeFixture.h"
#include "Zip.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <atomic>
#include <malloc.h>
#include <thread>
#include <unistd.h>

using namespace OfficeFixture;

namespace {

// Each benchmark hands run() two callables: one builds an Office package in memory, the other
// reads its text. run() calls the builder once, before timing starts, then opens and reads the
// finished package in every iteration. Around each read a PeakWatch samples residentBytes() from a
// thread of its own, and its stopMB() must be called before it goes out of scope. The generated
// content varies only by counters, so the same argument always yields the same XML.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident set in pages, not bytes: 5000 pages of 4096 bytes
    // make 20480000. A short or unreadable file counts as 0.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Watches the resident set while a read runs, every millisecond.
class PeakWatch
{
public:
    // m_peak copies m_base, so m_base has to stay declared before it. The thread starts in the
    // body, once all the members it reads exist.
    PeakWatch() : m_base(residentBytes()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_done.load()) {
                const qint64 now = residentBytes();
                if (now > m_peak.load())
                    m_peak.store(now);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // Call it exactly once: destroying a thread that is still joinable ends the program, and a
    // second join throws.
    double stopMB()
    {
        m_done.store(true);
        m_thread.join();
        // A last sample, for growth since the watcher's latest look. As the peak starts at the
        // base and only rises, the result is never negative.
        const qint64 now = residentBytes();
        return double(std::max(now, m_peak.load()) - m_base) / 1e6;
    }

private:
    qint64 m_base;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

struct Fixture
{
    QByteArray package;
    qint64 xmlBytes = 0;
};

Fixture workbook(qint64 target)
{
    Workbook book;
    for (int i = 0; i < 1000; ++i)
        book.shared << QStringLiteral("Label number %1").arg(i);
    book.cellFormats = {0, 14};
    QByteArray rows;
    // The loop ends only after a row has passed the target, so the spare 4096 bytes take the
    // overshoot without a reallocation.
    rows.reserve(target + 4096);
    for (int r = 1; rows.size() < target; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\">";
        // The index must stay within the 1000 shared strings made above: row 999 uses 999, row
        // 1000 wraps to 0.
        rows += "<c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 1000) + "</v></c>";
        rows += "<c r=\"B" + n + "\" s=\"1\"><v>" + QByteArray::number(40000 + r % 5000) + "</v></c>";
        rows += "<c r=\"C" + n + "\"><v>" + QByteArray::number(r * 3.25, 'f', 2) + "</v></c>";
        rows += "<c r=\"D" + n + "\" t=\"inlineStr\"><is><t>note " + n + "</t></is></c>";
        rows += "</row>";
    }
    book.sheets = {{QStringLiteral("Big"), rows}};
    QList<ZipMember> members = xlsxMembers(book);
    Fixture f;
    // Counts the plain data of all members, so the figure is a little above target, which bounds
    // the rows alone.
    for (const ZipMember &m : members)
        f.xmlBytes += m.data.size();
    for (ZipMember &m : members)
        m.body = rawDeflate(m.data, 1);
    f.package = zipOf(members);
    return f;
}

Fixture document(qint64 target)
{
    QByteArray body;
    body.reserve(target + 4096);
    for (int p = 0; body.size() < target; ++p) {
        body += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Paragraph ";
        body += QByteArray::number(p);
        body += "</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\"> with some ordinary words in it, as a report has. </w:t></w:r></w:p>";
        // True for p = 0, 50, 100 and so on, so even the smallest body holds a table.
        if (p % 50 == 0)
            body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    }
    const QByteArray xml = documentXml(body);
    Fixture f;
    f.xmlBytes = xml.size();
    f.package = zipOf({{.name = "word/document.xml", .data = xml, .body = rawDeflate(xml, 1)}});
    return f;
}

// Sized by the number of slides, not by bytes; xmlBytes is whatever the slides add up to.
Fixture deck(int slides)
{
    QList<std::pair<int, QByteArray>> parts;
    QList<ZipMember> members;
    Fixture f;
    for (int s = 1; s <= slides; ++s) {
        QStringList lines;
        for (int l = 0; l < 12; ++l)
            lines << QStringLiteral("Slide %1, point %2: something worth saying").arg(s).arg(l);
        const QByteArray xml = slideXml(slideText(lines));
        f.xmlBytes += xml.size();
        members.append({.name = "ppt/slides/slide" + QByteArray::number(s) + ".xml", .data = xml});
    }
    f.package = zipOf(members);
    return f;
}

template<typename Make, typename Read>
void run(benchmark::State &state, Make make, Read read)
{
    const Fixture f = make();
    // Gives the heap freed while building back to the system. Otherwise the read could reuse pages
    // already counted in the base, and its growth would look too small.
    malloc_trim(0);
    double peak = 0;
    for (auto _ : state) {
        // Started before the package is opened, so the base excludes the Zip object; zip and text
        // are both still alive when stopMB() takes its last sample.
        PeakWatch watch;
        auto zip = Zip::open(f.package);
        const QString text = read(*zip);
        benchmark::DoNotOptimize(text);
        peak = std::max(peak, watch.stopMB());
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
    }
    // Speed is measured against the decompressed XML, not the smaller package.
    state.SetBytesProcessed(state.iterations() * f.xmlBytes);
    state.counters["xml_MB"] = double(f.xmlBytes) / 1e6;
    state.counters["peak_MB"] = peak;
}

void bmSheet(benchmark::State &state)
{
    run(state, [&] { return workbook(state.range(0) * 1'000'000); },
        [](Zip &zip) { return Office::sheet(zip, Office::unlimited, false); });
}
BENCHMARK(bmSheet)->Arg(39)->Arg(79)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same workbook read for the document reader's room: it stops once the room is full.
void bmSheetRoom(benchmark::State &state)
{
    // The same size as the larger bmSheet case, so the two times can be compared directly.
    run(state, [&] { return workbook(79'000'000); }, [](Zip &zip) { return Office::sheet(zip, 180'000, false); });
}
BENCHMARK(bmSheetRoom)->Unit(benchmark::kMillisecond)->Iterations(2);

void bmWord(benchmark::State &state)
{
    run(state, [&] { return document(state.range(0) * 1'000'000); }, [](Zip &zip) { return Office::word(zip); });
}
BENCHMARK(bmWord)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

void bmSlides(benchmark::State &state)
{
    run(state, [&] { return deck(int(state.range(0))); }, [](Zip &zip) { return Office::slides(zip, Office::unlimited, false); });
}
BENCHMARK(bmSlides)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

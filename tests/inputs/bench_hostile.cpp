// What each hostile attachment costs to read: every shape of HostileFixture read as a user's pick
// would be (documents through the document reader; pictures through the photo recipe and, when
// they give no photo and aren't refused, through the document reader as a pick does; site
// icons as the Connect screen decodes them), each in a child process of its own under a 4 GB
// address-space limit and a 300 s alarm, reporting the whole child's peak resident memory
// (peak_MB), the largest peak of the processes it ran (helper_MB: the PDF helper), the seconds
// taken, and what came of it. The slow PDFs run into the document's deadline (two minutes) and
// the pick's (three): run them on their own.
//   tools/testing/run-test.sh -- build/tests/inputs/bench_hostile [--benchmark_filter=pdf]
#include "AttachedPhoto.h"
#include "BenchFiles.h"
#include "DocReader.h"
#include "Favicons.h"
#include "HostileFixture.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using BenchFiles::write;

qint64 peakKiB()
{
    QFile status(u"/proc/self/status"_s);
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// How a file is read: as a document, as a picked file (a photo, else a document), as a site icon.
enum Read { Document = 0, Pick = 1, Icon = 2 };

QString asDocument(const QString &path)
{
    const DocReader::Doc doc = DocReader::readNow(path, DocReader::budget, false);
    return u"%1 chars; %2"_s.arg(doc.text.size()).arg(doc.note.value_or(u"no note"_s));
}

// The outcome in one line: the text's length and the note, or how the child ended.
void measured(benchmark::State &state, const QString &path, int read)
{
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
            setrlimit(RLIMIT_AS, &limit);
            ::alarm(300);
            QString outcome;
            if (read == Pick) {
                const Photos::Loaded loaded = Photos::loadNow(path, 1);
                if (loaded.photo)
                    outcome = u"photo %1x%2"_s.arg(loaded.photo->preview.width()).arg(loaded.photo->preview.height());
                else if (loaded.refused)
                    outcome = Photos::refusedNote(DocReader::nameOf(path));
                else
                    outcome = u"no photo; as a document: "_s + asDocument(path);
            } else if (read == Icon) {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                const QImage icon = Favicons::decode(file.read(Favicons::maxBytes + 1));
                outcome = icon.isNull() ? u"no icon"_s : u"icon %1x%2"_s.arg(icon.width()).arg(icon.height());
            } else {
                outcome = asDocument(path);
            }
            rusage helpers{};
            getrusage(RUSAGE_CHILDREN, &helpers);
            const QByteArray out = QByteArray::number(peakKiB()) + ' ' + QByteArray::number(helpers.ru_maxrss) + '\n' + outcome.toUtf8();
            (void)!::write(pipeFds[1], out.constData(), size_t(out.size()));
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        QByteArray got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, n);
        ::close(pipeFds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        const double seconds = double(clock.elapsed()) / 1000;
        state.counters["seconds"] = seconds;
        const qsizetype line = got.indexOf('\n');
        if (line < 0) {
            state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
            state.SetLabel(WIFSIGNALED(status) ? "child ended by signal " + std::to_string(WTERMSIG(status))
                                               : "child ended without an answer");
            continue;
        }
        const QList<QByteArray> peaks = got.left(line).split(' ');
        state.counters["peak_MB"] = double(peaks.value(0).toLongLong()) / 1024;
        state.counters["helper_MB"] = double(peaks.value(1).toLongLong()) / 1024;
        state.SetLabel(got.mid(line + 1).toStdString());
    }
}

#define HOSTILE(name, file, read, bytes)                                                                               \
    void bm_##name(benchmark::State &state)                                                                            \
    {                                                                                                                  \
        static const QString path = write(QStringLiteral(file), bytes);                                                \
        measured(state, path, read);                                                                                   \
    }                                                                                                                  \
    BENCHMARK(bm_##name)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()

HOSTILE(pdf_forms5, "forms5.pdf", false, Hostile::pdfForms(5));
HOSTILE(pdf_forms6, "forms6.pdf", false, Hostile::pdfForms(6));
HOSTILE(pdf_forms7, "forms7.pdf", false, Hostile::pdfForms(7));
HOSTILE(pdf_widePage, "wide.pdf", false, Hostile::pdfWidePage(1e9));
HOSTILE(pdf_slowPages, "slow.pdf", false, Hostile::pdfSlowPages(10'000, 5));
HOSTILE(svg_entities, "entities.svg", true, Hostile::svgEntities());
HOSTILE(png_interlaced, "interlaced.png", true, Hostile::pngWhole(11000, 11000, 8, 6, true));
HOSTILE(png_16bit, "deep.png", true, Hostile::pngWhole(8000, 8000, 16, 6, false));
HOSTILE(jpeg_progressive20000, "progressive.jpg", true, Hostile::progressiveJpeg(20000, 20000));
HOSTILE(jpeg_progressive60000, "progressive60.jpg", true, Hostile::progressiveJpeg(60000, 60000));
// Pictures inside pictures, entities in any encoding, a frame after a long colour profile, a
// PDF under a picture's name; each as a pick, and as a site icon where the web sends such.
HOSTILE(picture_pdfNamedJpg, "forms.jpg", Pick, Hostile::pdfForms(7));
HOSTILE(icon_pdf, "forms.ico", Icon, Hostile::pdfForms(7));
HOSTILE(svg_entitiesUtf16, "entities16.svg", Pick, Hostile::svgEntitiesUtf16());
HOSTILE(svg_holdingSvgEntities, "held.svg", Pick, Hostile::svgHolding(Hostile::svgEntities(), "image/svg+xml"));
HOSTILE(icon_svgHoldingSvgEntities, "held.svg", Icon, Hostile::svgHolding(Hostile::svgEntities(), "image/svg+xml"));
HOSTILE(svg_holdingCmykJpeg, "cmyk.svg", Pick, Hostile::svgHolding(Hostile::progressiveJpeg(6000, 6000, 4), "image/jpeg"));
HOSTILE(icon_holdingLargePng, "large.ico", Icon, Hostile::icoHolding(Hostile::pngWhole(6000, 6000, 8, 6, false)));
HOSTILE(jpeg_cmyk, "cmyk.jpg", Pick, Hostile::progressiveJpeg(5000, 5000, 4));
HOSTILE(jpeg_cmykAfterProfile, "cmyk-profile.jpg", Pick, Hostile::progressiveJpeg(5000, 5000, 4, 320 * 1024));
HOSTILE(rtf_pageSwitches, "switches.rtf", false, Hostile::rtfPageSwitches(2'000'000));
HOSTILE(pptx_oneSlideListed, "listed.pptx", false, Hostile::pptxOneSlideListed(65'535, 1 << 20, 1));
HOSTILE(docx_oneRun, "run.docx", false, Hostile::docxOneRun(79'000'000));
HOSTILE(docx_blankRun, "blanks.docx", false, Hostile::docxOneRun(79'000'000, ' '));
HOSTILE(docx_endlessRun, "endless.docx", false, Hostile::docxEndlessRun(qint64(4) << 30, 80'000'000));
HOSTILE(xlsx_emptyShared, "empty.xlsx", false, Hostile::xlsxSharedStrings(15'900'000, "<si/>", "last"));
HOSTILE(xlsx_letterShared, "letters.xlsx", false, Hostile::xlsxSharedStrings(4'700'000, "<si><t>a</t></si>", "last"));
HOSTILE(xlsx_longCell, "cell.xlsx", false, Hostile::xlsxLongCell(79'000'000));
HOSTILE(xlsx_relationships, "rels.xlsx", false, Hostile::xlsxRelationships(780'000));

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

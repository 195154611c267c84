// Keeping a finished 300 MB video on the main thread (the copy is a hard link when the video
// lies in our private temporary folder), and the threads of a 500-creation library brought up
// to date after one more keep.
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Job.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// A missing file reports size 0 and a cut-short one a smaller size, so either is written again,
// while a file of exactly 314,572,800 bytes is reused as it lies.
QString bigVideo()
{
    const QString path = QDir(Files::tempDir()).filePath(QStringLiteral("bench-300mb.mp4"));
    if (QFileInfo(path).size() != 300LL * 1024 * 1024) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray block(1024 * 1024, 'v');
        for (int i = 0; i < 300; ++i)
            f.write(block);
    }
    return path;
}

void keepBigVideo(benchmark::State &state)
{
    const QString path = bigVideo();
    for (auto _ : state) {
        state.PauseTiming();
        // Off the clock, this drops the record kept by the pass before along with its media copy,
        // so each timed keep starts from an empty store.
        Creations::shared().replaceAll({});
        Job job(QStringLiteral("a video"));
        job.setMediaURL(QUrl::fromLocalFile(path));
        job.setMediaKind(QStringLiteral("video"));
        job.setDone(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Creations::shared().keep(&job));
    }
}
BENCHMARK(keepBigVideo)->Unit(benchmark::kMillisecond);

void keepIntoLargeLibrary(benchmark::State &state)
{
    QList<Creation> library;
    // Every creation gets a thread of its own, so 500 records also make 500 threads to bring up to
    // date.
    for (int i = 0; i < 500; ++i) {
        Creation c;
        c.id = Ids::fresh();
        c.thread = Ids::fresh();
        c.title = QStringLiteral("Creation %1").arg(i);
        c.kind = QStringLiteral("general");
        c.text = QString(400, QLatin1Char('w'));
        c.model = QStringLiteral("m");
        c.provider = QStringLiteral("p");
        // Dates fall from 1000 at i = 0 to 501 at i = 499, which gives the list newest first, the
        // order the store keeps.
        c.date = 1000.0 - i;
        library.append(c);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset the library would grow by one with each pass, and later passes would
        // time a larger one than the first.
        Creations::shared().replaceAll(library);
        Job job(QStringLiteral("words"));
        job.setText(QStringLiteral("an answer"));
        job.setDone(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Creations::shared().keep(&job));
    }
}
BENCHMARK(keepIntoLargeLibrary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Also deletes the media copies the last pass left in the data folder.
    Creations::shared().replaceAll({});
    QFile::remove(QDir(Files::tempDir()).filePath(QStringLiteral("bench-300mb.mp4")));
    return 0;
}

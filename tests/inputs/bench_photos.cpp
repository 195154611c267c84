// The photo recipe on camera-sized JPEG files, from the file to the Base64 JPEG: 12 and 48
// megapixels, at display scales 1 and 2. Then ordinary pictures that must be read, not refused
// (progressive camera photos, scanned pages at their own depth, an SVG with a document type),
// each read once in a child process: the memory it added (added_MB) and the seconds it took;
// and the recent photos' thumbnails of long thin pictures, the same way.
// Run by hand:
//   tools/testing/run-test.sh -- build/tests/inputs/bench_photos
#include "AttachedPhoto.h"
#include "HostileFixture.h"
#include "PeakMemory.h"
#include "RecentPhotos.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A photo-like picture (gradients and edges, so the encoder has real work), written once.
QString photoFile(int w, int h, bool progressive = false)
{
    const QString path = folder().filePath(QStringLiteral("%1x%2%3.jpg").arg(w).arg(h).arg(progressive ? "p" : ""));
    if (QFile::exists(path))
        return path;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(240, 200, 120));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QPen(QColor::fromHsv(i * 13 % 360, 180, 200), 3 + i % 9));
        p.drawEllipse(QPoint((i * 7919) % w, (i * 104729) % h), 20 + i % 200, 10 + i % 150);
    }
    p.end();
    QImageWriter writer(path, "jpeg");
    // Progressive at 80: colour halved both ways (4:2:0), as cameras write.
    writer.setQuality(progressive ? 80 : 90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return path;
}

QString written(const QString &name, const QByteArray &bytes)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// One read of the file as a picked photo, in a child process.
void ordinary(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const auto got = PeakMemory::measure([&] {
            QElapsedTimer clock;
            clock.start();
            const Photos::Loaded loaded = Photos::loadNow(path, 1);
            const QString what = loaded.photo ? QStringLiteral("photo %1x%2").arg(loaded.photo->preview.width()).arg(loaded.photo->preview.height())
                                 : loaded.refused ? QStringLiteral("refused")
                                                  : QStringLiteral("no photo");
            return QString::number(clock.elapsed()) + QLatin1Char(' ') + what;
        });
        if (!got) {
            state.SkipWithError("the child ended without an answer");
            return;
        }
        state.counters["added_MB"] = double(got->addedKiB) / 1024;
        state.counters["seconds"] = got->text.section(QLatin1Char(' '), 0, 0).toDouble() / 1000;
        state.SetLabel(got->text.section(QLatin1Char(' '), 1).toStdString());
    }
}

void progressive24(benchmark::State &state) { ordinary(state, photoFile(6000, 4000, true)); }
void progressive48(benchmark::State &state) { ordinary(state, photoFile(8000, 6000, true)); }
void scanA3Grey(benchmark::State &state) { ordinary(state, written(QStringLiteral("a3grey.png"), Hostile::pngWhole(7016, 9921, 8, 0, false))); }
void scanA3Mono(benchmark::State &state) { ordinary(state, written(QStringLiteral("a3mono.png"), Hostile::pngWhole(7016, 9921, 1, 0, false))); }
void scanA4Grey(benchmark::State &state) { ordinary(state, written(QStringLiteral("a4grey.png"), Hostile::pngWhole(4960, 7016, 8, 0, false))); }
void svgPublicType(benchmark::State &state)
{
    ordinary(state, written(QStringLiteral("typed.svg"),
                            "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                            "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                            "width=\"300\" height=\"200\"><rect width=\"300\" height=\"200\" fill=\"red\"/></svg>"));
}

// One recent photo's thumbnail (78 points square) of a picture of w by h, in a child process:
// the memory it added and the seconds it took. Long thin pictures are the point.
void thumbnail(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const QString path = folder().filePath(QStringLiteral("thumb-%1x%2.png").arg(w).arg(h));
    if (!QFile::exists(path)) {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(path);
    }
    for (auto _ : state) {
        const auto got = PeakMemory::measure([&] {
            QElapsedTimer clock;
            clock.start();
            const QImage thumb = RecentPhotos::thumbnail(path, 78);
            return QString::number(clock.elapsed()) + QLatin1Char(' ')
                   + (thumb.isNull() ? QStringLiteral("none") : QStringLiteral("%1x%2").arg(thumb.width()).arg(thumb.height()));
        });
        if (!got) {
            state.SkipWithError("the child ended without an answer");
            return;
        }
        state.counters["added_MB"] = double(got->addedKiB) / 1024;
        state.counters["seconds"] = got->text.section(QLatin1Char(' '), 0, 0).toDouble() / 1000;
        state.SetLabel(QStringLiteral("%1x%2 file %3 KB -> %4")
                           .arg(w).arg(h).arg(QFileInfo(path).size() / 1024.0, 0, 'f', 1)
                           .arg(got->text.section(QLatin1Char(' '), 1)).toStdString());
    }
}

void recipe(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const qreal scale = qreal(state.range(2));
    const QString path = photoFile(w, h);
    for (auto _ : state) {
        auto photo = Photos::fromFile(path, scale);
        if (!photo)
            state.SkipWithError("no photo");
        benchmark::DoNotOptimize(photo);
    }
    state.SetLabel(QStringLiteral("%1 MP, scale %2").arg(w * h / 1'000'000).arg(scale).toStdString());
}

} // namespace

BENCHMARK(recipe)->Args({4032, 3024, 1})->Args({8000, 6000, 1})->Args({4032, 3024, 2})->Args({8000, 6000, 2})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(thumbnail)->Args({20000, 1})->Args({60000, 2})->Args({1, 20000})->Args({4000, 3000})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(progressive24)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(progressive48)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scanA3Grey)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scanA3Mono)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scanA4Grey)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(svgPublicType)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

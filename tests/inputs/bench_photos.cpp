// The photo recipe on camera-sized JPEG files, from the file to the Base64 JPEG: 12 and 48
// megapixels, at display scales 1 and 2. Run by hand:
//   tools/testing/run-test.sh -- build/tests/inputs/bench_photos
#include "AttachedPhoto.h"

#include <QBuffer>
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
QString photoFile(int w, int h)
{
    const QString path = folder().filePath(QStringLiteral("%1x%2.jpg").arg(w).arg(h));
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
    writer.setQuality(90);
    writer.write(image);
    return path;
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

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

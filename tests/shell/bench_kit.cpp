// Frame cost of the kit's heaviest everyday screen: the drifting Aura, a busy Orb and twelve
// lifted cards of text, drawn by the software renderer (as in the tests and on machines
// without a GPU). Run by hand:
//   QT_QPA_PLATFORM=offscreen build/tests/shell/bench_kit
// "Frame" is one frame of the running scene (synchronise, render, present), which redraws only
// what moved; "DriftStep" the CPU time (every thread) of a frame in which only the aura moved a
// step, what a screen at rest draws; "FullFrame" is a frame that must redraw the whole window (a veil over everything
// changes), the worst case. "SoftImages" is the making of the glows and shadows a first screen
// waits for.
#include "Soft.h"

#include <benchmark/benchmark.h>

#include "BenchScene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <ctime>

namespace {

QQuickWindow *window = nullptr;

const char *scene = R"(
import QtQuick
import QtQuick.Window
import Tamsor.Shell

Window {
    width: 1280
    height: 860
    visible: true
    color: Ink.paper

    Aura { objectName: "aura"; anchors.fill: parent; color: Ink.aura("image") }
    Orb { x: 40; y: 30; size: 56; busy: true }

    Grid {
        x: 40
        y: 120
        columns: 4
        spacing: 24
        Repeater {
            model: 12
            Card {
                width: 282
                radius: 20
                padding: 14
                Column {
                    spacing: 6
                    Text { text: "Card " + (index + 1); font.pixelSize: 17; font.weight: Font.Black; color: Ink.ink }
                    Text {
                        width: 254
                        wrapMode: Text.Wrap
                        text: "A short paragraph of the kind a feed tile or a result card shows, two or three lines long."
                        font.pixelSize: 14
                        color: Ink.ink2
                    }
                }
            }
        }
    }

    // Changing it makes the next frame redraw the whole window.
    Rectangle {
        objectName: "veil"
        anchors.fill: parent
        color: "#01000000"
        opacity: 0
    }
}
)";

// Waits for the next frame and returns how long the scene graph took to sync and draw it.
double oneFrame()
{
    QElapsedTimer clock;
    QEventLoop loop;
    auto started = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                                    [&] { clock.start(); }, Qt::DirectConnection);
    double seconds = 0;
    auto done = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (clock.isValid()) {
            seconds = clock.nsecsElapsed() / 1e9;
            loop.quit();
        }
    });
    window->update();
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(started);
    QObject::disconnect(done);
    return seconds;
}

void Frame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(oneFrame());
}

void FullFrame(benchmark::State &state)
{
    auto *veil = window->findChild<QObject *>(QStringLiteral("veil"));
    for (auto _ : state) {
        veil->setProperty("opacity", veil->property("opacity").toDouble() > 0 ? 0.0 : 1.0);
        state.SetIterationTime(oneFrame());
    }
}

// CPU time of the whole process (the renderer may fill spans on pooled threads).
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One step of the aura's drift (its blobs move a few points, the rest stands still): the
// frame an idle screen draws, counted in CPU time of every thread from the change to the
// frame on screen.
void DriftStep(benchmark::State &state)
{
    auto *aura = window->findChild<QObject *>(QStringLiteral("aura"));
    // The aura's own clock held, so only the benchmark moves it; each repetition a step on.
    window->findChild<QObject *>(QStringLiteral("auraDrift"))->setProperty("running", false);
    static double at = 0.4;
    for (auto _ : state) {
        at = at > 0.6 ? 0.4 : at + 0.025;
        const double before = cpuSeconds();
        aura->setProperty("drift", at);
        oneFrame();
        state.SetIterationTime(cpuSeconds() - before);
    }
}

// The soft images a first screen waits for (an aura's two glows and a few card shadows), made
// anew each time (each size and colour is made once and kept).
void SoftImages(benchmark::State &state)
{
    static int made = 0;
    for (auto _ : state) {
        ++made;
        const QColor glow = QColor::fromRgb(0x44, 0x52, 0xe8, 56 + made % 100);
        benchmark::DoNotOptimize(Soft::disc(glow, 430, 45, true));
        benchmark::DoNotOptimize(Soft::disc(glow, 215, 22.5, true));
        for (int card = 0; card < 6; ++card)
            benchmark::DoNotOptimize(Soft::shadow(QSize(124 + card, 56 + made % 64), 28, 22, 0.09));
    }
}

} // namespace

BENCHMARK(SoftImages)->Unit(benchmark::kMillisecond);
BENCHMARK(DriftStep)->UseManualTime()->Iterations(1)->Repetitions(100)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame)->UseManualTime()->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(FullFrame)->UseManualTime()->Iterations(1)->Repetitions(300)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchScene::defaults();
    QApplication app(argc, argv);
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    window = BenchScene::open(engine, scene, root);
    if (!window)
        return 1;
    // Let the first frames make the soft images once.
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();

    // TAMSOR_BENCH_SHOT=<png> keeps a picture of what was measured.
    if (const auto shot = qEnvironmentVariable("TAMSOR_BENCH_SHOT"); !shot.isEmpty())
        window->grabWindow().save(shot);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

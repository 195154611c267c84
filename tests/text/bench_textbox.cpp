// What a field of the user's text costs with one long line in it: a key typed at its end and in
// its middle, a paste of the whole line, a step of scrolling, each until the frame that shows it
// (key or change, polish, synchronise, render, present). Lines of 200,000, 500,000 and
// 1,000,000 characters, minified JSON (no blank to wrap at) and prose. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/tests/text/bench_textbox
// (the software renderer unless QT_QUICK_BACKEND says otherwise).
#include <benchmark/benchmark.h>

#include "BenchScene.h"

#include "TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

namespace {

QQuickWindow *window = nullptr;
TextBox *box = nullptr;

const char *scene = R"(
import QtQuick
import QtQuick.Window
import Tamsor.Shell

Window {
    width: 700
    height: 260
    visible: true
    color: Ink.card
    EditBox {
        objectName: "box"
        x: 18
        y: 18
        width: 640
        height: 6 * lineHeight
        font.pixelSize: 19
        font.weight: Font.Medium
        focus: true
    }
}
)";

QString line(qsizetype size, bool json)
{
    QString out;
    for (int n = 1; out.size() < size; ++n)
        out += json ? QStringLiteral("{\"id\":%1,\"name\":\"harbour-%1\",\"tags\":[\"dawn\",\"boats\"],\"sold\":true},").arg(n)
                    : QStringLiteral("Sentence %1 tells of the harbour at dawn, where the boats come in. ").arg(n);
    out.truncate(size);
    return out;
}

// Runs `change` and returns the seconds until the frame that shows it is on screen.
template<typename Change>
double untilShown(Change change)
{
    QElapsedTimer clock;
    QEventLoop loop;
    bool synced = false;
    double seconds = 0;
    auto sync = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { synced = true; },
                                 Qt::DirectConnection);
    auto done = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (synced) {
            seconds = clock.nsecsElapsed() / 1e9;
            loop.quit();
        }
    });
    clock.start();
    change();
    window->update();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(sync);
    QObject::disconnect(done);
    return seconds;
}

void fill(const benchmark::State &state)
{
    const QString text = line(state.range(0), state.range(1) != 0);
    if (box->text() != text) {
        box->setText(text);
        QTest::qWait(50);
    }
}

void KeyAtEnd(benchmark::State &state)
{
    fill(state);
    for (auto _ : state) {
        box->setCursorPosition(box->length());
        state.SetIterationTime(untilShown([] { QTest::keyClick(window, Qt::Key_A); }));
        QTest::keyClick(window, Qt::Key_Backspace);
    }
    state.counters["laidOut"] = box->laidOutPieces();
}

void KeyInTheMiddle(benchmark::State &state)
{
    fill(state);
    for (auto _ : state) {
        box->setCursorPosition(box->length() / 2);
        state.SetIterationTime(untilShown([] { QTest::keyClick(window, Qt::Key_A); }));
        QTest::keyClick(window, Qt::Key_Backspace);
    }
    state.counters["laidOut"] = box->laidOutPieces();
}

void Paste(benchmark::State &state)
{
    const QString text = line(state.range(0), state.range(1) != 0);
    QGuiApplication::clipboard()->setText(text);
    for (auto _ : state) {
        box->setText(QString());
        QTest::qWait(20);
        state.SetIterationTime(untilShown([] { box->paste(); }));
    }
    state.counters["pieces"] = box->pieceCount();
}

void Scroll(benchmark::State &state)
{
    fill(state);
    box->setContentY(box->contentHeight() / 2);
    qreal step = box->lineHeight();
    for (auto _ : state) {
        state.SetIterationTime(untilShown([step] { box->setContentY(box->contentY() + step); }));
        step = -step;
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const int size : {200000, 500000, 1000000})
        for (const int json : {1, 0})
            b->Args({size, json});
    b->ArgNames({"chars", "json"});
}

} // namespace

BENCHMARK(KeyAtEnd)->Apply(sizes)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyInTheMiddle)->Apply(sizes)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->Apply(sizes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Scroll)->Apply(sizes)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchScene::defaults();
    QApplication app(argc, argv);
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    window = BenchScene::open(engine, scene, root);
    if (!window)
        return 1;
    box = window->findChild<TextBox *>(QStringLiteral("box"));
    window->requestActivate();
    box->forceActiveFocus();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

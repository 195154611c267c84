// The prompt library's cost.
// Merge: one 40-card page (the answer's bytes parsed, read into cards and inserted as rows)
// into lists that already hold 400 and 46,000 cards: the cost must not grow with the list.
// Flick: the library screen in a window with all 46,149 cards, scrolled from top to bottom at
// a steady pace; every frame is timed from one swap to the next. Reported: median, 95th
// percentile and worst frame, and the frames drawn.
//   xvfb-run -a tools/testing/run-test.sh -- build/tests/catalogue/bench_library
#include "Library.h"
#include "Library46.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QJsonObject card(int i)
{
    return {{u"id"_s, u"L%1"_s.arg(i, 5, 10, QChar(u'0'))},
            {u"title"_s, u"Cinematic city at dusk number %1"_s.arg(i)},
            {u"summary"_s, u"A film still of a city at dusk, warm light and deep colour."_s},
            {u"cat"_s, QStringList{u"Travel"_s, u"Food"_s, u"Careers"_s, u"Stories"_s}.at(i % 4)},
            {u"catAr"_s, u"سفر"_s}, {u"kind"_s, u"image"_s},
            {u"src"_s, i % 3 ? u"sit"_s : u"trend"_s}, {u"date"_s, u"2026-W50"_s}};
}

QByteArray pageBytes(int first)
{
    QJsonArray items;
    for (int i = 0; i < Library::pageSize; ++i)
        items.append(card(first + i));
    return QJsonDocument(QJsonObject{{u"items"_s, items}, {u"matches"_s, 46149}, {u"total"_s, 46149},
                                     {u"cats"_s, QJsonArray{QJsonObject{{u"name"_s, u"Travel"_s}, {u"count"_s, 3}}}}})
        .toJson(QJsonDocument::Compact);
}

QList<Lib46Card> cards(int n)
{
    QList<Lib46Card> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << Lib46Card(card(i));
    return out;
}

void BM_mergePage(benchmark::State &state)
{
    const int start = int(state.range(0));
    const auto base = cards(start);
    const auto bytes = pageBytes(start);
    LibraryCards list;
    list.replace(base);
    for (auto _ : state) {
        const auto page = Library::Page::read(QJsonDocument::fromJson(bytes).object(), false);
        list.append(page.cards);
        benchmark::DoNotOptimize(list.count());
        if (list.count() > start + 4000) {
            state.PauseTiming();
            list.replace(base);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_mergePage)->Arg(400)->Arg(46000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_flick(benchmark::State &state)
{
    for (auto _ : state) {
        QQuickView view;
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(420, 860);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Tamsor.Catalogue\nLibrary46Screen {}", QUrl(u"qrc:/bench/Scene.qml"_s));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root) {
            state.SkipWithError("the screen did not load");
            return;
        }
        view.setContent(QUrl(), nullptr, root);
        auto *model = root->property("model").value<Library46 *>();
        model->items()->replace(cards(46149));
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            state.SkipWithError("no window");
            return;
        }
        QTest::qWait(500);
        auto *list = root->findChild<QQuickItem *>(u"libraryList"_s);

        QList<double> frames;
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        auto swapped = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            const auto now = clock.nsecsElapsed();
            if (last >= 0)
                frames << (now - last) / 1e6;
            last = now;
        });
        // About 3,000 points a second, down the whole list in 10 s, one step a frame.
        const double end = list->property("contentHeight").toDouble() - list->height();
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < 10000) {
            const double y = std::min(end, end * run.elapsed() / 10000.0);
            list->setProperty("contentY", y);
            QTest::qWait(8);
        }
        QObject::disconnect(swapped);
        std::sort(frames.begin(), frames.end());
        if (frames.isEmpty()) {
            state.SkipWithError("no frames");
            return;
        }
        const auto at = [&](double q) { return frames.at(std::min<qsizetype>(frames.size() - 1, qsizetype(q * frames.size()))); };
        state.counters["median_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["worst_ms"] = frames.last();
        state.counters["frames"] = double(frames.size());
        state.counters["rows_made"] = double(model->items()->count());
        delete root;
    }
}
BENCHMARK(BM_flick)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Settings::set(u"lang"_s, u"en"_s);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reopening a long build: a 2,000-step history replayed into the session (one model insertion)
// with a view's worth of listeners on the model.
//   tools/testing/run-test.sh -- build/tests/builder/bench_buildreplay
#include "BuildSession.h"
#include "Settings.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace {

QList<QJsonObject> history(int steps)
{
    QList<QJsonObject> out;
    for (int i = 0; i < steps; ++i) {
        const auto id = QStringLiteral("e%1").arg(i);
        switch (i % 4) {
        case 0: out << QJsonObject{{"kind", "say"}, {"id", id}, {"text", "Writing the next part of the page."}}; break;
        case 1: out << QJsonObject{{"kind", "tool"}, {"id", id}, {"tool", "write"}, {"path", "src/page.html"}, {"lines", 40},
                                   {"preview", QString(800, QLatin1Char('x'))}}; break;
        case 2: out << QJsonObject{{"kind", "tool"}, {"id", id}, {"tool", "bash"}, {"command", "npm run build"}}; break;
        default: out << QJsonObject{{"kind", "result"}, {"id", id}, {"of", QStringLiteral("e%1").arg(i - 1)}, {"text", "ok"}};
        }
    }
    return out;
}

// What loadHistory does once the answer is in: the replay, then the one insertion.
void replay(benchmark::State &state)
{
    const auto items = history(int(state.range(0)));
    for (auto _ : state) {
        BuildSession session(QStringLiteral("p1"));
        int inserted = 0;
        QObject::connect(session.steps(), &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
        session.steps()->hold();
        for (const auto &item : items)
            session.take(item.value(QLatin1String("kind")).toString(), item);
        session.steps()->release();
        benchmark::DoNotOptimize(inserted);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(replay)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

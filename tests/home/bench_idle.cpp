// CPU at rest: the app's window (Main.qml, as the app loads it) is left alone on a screen for
// 10 s after it has settled, and the process's CPU time over that span is reported as a share
// of one core (all threads: the GUI thread, the render thread, workers). Screens: the sign-in
// screen, the home screen (signed in, the demo service's feed), a finished result screen (a
// kept answer opened from Mine), and the home screen with the window hidden.
//   xvfb-run -a env QT_QPA_PLATFORM=xcb tools/testing/run-test.sh -- build/tests/home/bench_idle
// (run-test.sh picks the software renderer; QT_QUICK_BACKEND= for the GL one.)
#include "Creation.h"
#include "Ids.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>
#include <ctime>
#include <memory>

namespace {

constexpr int settleMs = 3000;
constexpr int idleMs = 10000;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Lets the app run for `ms` without taking a core itself: an event loop that sleeps until
// something happens (processEvents in a loop returns at once when nothing is pending, and the
// benchmark then measured its own spinning).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Screen { SignIn, Home, Result, HomeHidden };

QObject *homeOf(QQuickWindow *window)
{
    auto *layer = window->findChild<QQuickItem *>(QStringLiteral("homeLayer"));
    auto *screen = layer ? qvariant_cast<QQuickItem *>(layer->property("item")) : nullptr;
    return screen ? qvariant_cast<QObject *>(screen->property("home")) : nullptr;
}

QVariant keptAnswer()
{
    Creation c;
    c.id = QUuid::createUuid();
    c.thread = QUuid::createUuid();
    c.title = QStringLiteral("The harbour at dawn");
    c.brief = QStringLiteral("Describe the harbour at dawn.");
    c.kind = QStringLiteral("general");
    c.model = QStringLiteral("Claude Sonnet");
    c.provider = QStringLiteral("anthropic");
    c.date = RefDate::now();
    for (int i = 1; i <= 12; ++i)
        c.text += QStringLiteral("## Part %1\n\nThe boats come in one by one, their lights still on, and the gulls "
                                 "follow them with *loud* complaints.\n\n- Weigh the catch.\n- Sell it before nine.\n\n")
                      .arg(i);
    return c.toJson().toVariantMap();
}

void BM_Idle(benchmark::State &state)
{
    const auto screen = Screen(state.range(0));
    StandIn standIn(true);
    Settings::set(QStringLiteral("apiBase"), standIn.base().toString());
    const bool signedIn = screen != Screen::SignIn;
    Keychain::write(signedIn ? std::optional<QString>(QStringLiteral("demo-token")) : std::nullopt,
                    QStringLiteral("token"));
    Store::shared().setSignedIn(signedIn);

    for (auto _ : state) {
        QQmlApplicationEngine engine;
        auto *window = TamsorAIApp::load(engine);
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        spin(settleMs);
        if (screen == Screen::Result || screen == Screen::HomeHidden) {
            auto *home = homeOf(window);
            if (!home) {
                state.SkipWithError("no home screen");
                return;
            }
            if (screen == Screen::Result)
                QMetaObject::invokeMethod(home, "mineOpen", Q_ARG(QVariant, keptAnswer()));
            else
                window->hide();
            spin(settleMs);
        }
        const double before = cpuSeconds();
        spin(idleMs);
        const double used = cpuSeconds() - before;
        state.counters["cpu_percent"] = 100.0 * used / (idleMs / 1000.0);
    }
}

} // namespace

BENCHMARK(BM_Idle)->ArgName("screen")->Arg(int(Screen::SignIn))->Arg(int(Screen::Home))->Arg(int(Screen::Result))
    ->Arg(int(Screen::HomeHidden))->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    // No secret service in the scratch home: the token lives in memory.
    static MemoryKeychain keychain;
    Keychain::setBackendForTesting(&keychain);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

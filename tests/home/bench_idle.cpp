// CPU at rest: the app's window (Main.qml, as the app loads it) is left alone on a screen for
// 10 s (TAMSOR_IDLE_SECONDS) after it has settled and the text cursor has come to rest, and the
// process's CPU time over that span is reported as a share of one core (all threads: the GUI
// thread, the render thread, workers), with the frames the window drew a second. Screens: the
// sign-in screen, the home screen (signed in to the demo service by its e-mail code, onboarding
// done), a finished result screen (a kept answer opened from Mine), and the home screen with
// the window hidden; a run that does not reach the screen it names says so instead of
// measuring another.
//   xvfb-run -a env QT_QPA_PLATFORM=xcb tools/testing/run-test.sh -- build/tests/home/bench_idle
// (run-test.sh picks the software renderer; QT_QUICK_BACKEND=rhi for the GL one.)
#include "API.h"
#include "CaretRest.h"
#include "Creation.h"
#include "Home.h"
#include "Ids.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>
#include <QCoro/QCoroTask>
#include <ctime>
#include <memory>

namespace {

constexpr int settleMs = 3000;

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

// The demo service every screen talks to, up for the whole run (the sign-in is done once).
StandIn *demoService = nullptr;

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
    QString text;
    for (int i = 1; i <= 12; ++i)
        text += QStringLiteral("## Part %1\n\nThe boats come in one by one, their lights still on, and the gulls "
                                 "follow them with *loud* complaints.\n\n- Weigh the catch.\n- Sell it before nine.\n\n")
                      .arg(i);
    c.text = text;
    return c.toJson().toVariantMap();
}

// Runs the event loop until check() holds, for at most `bound` ms (only a broken build
// waits that long); whether it came to hold.
template<typename Check>
bool until(Check check, int bound = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!check()) {
        if (clock.elapsed() > bound)
            return false;
        spin(50);
    }
    return true;
}

// The demo's sign-in by e-mail code, as a user goes through it; the token lands in the keychain.
struct SignIn
{
    bool asked = false;
    bool verified = false;
    bool failed = false;
};

QCoro::Task<> askForCode(QString email, std::shared_ptr<SignIn> state)
{
    try {
        co_await API::shared().startSignIn(email);
    } catch (...) {
        state->failed = true;
    }
    state->asked = true;
}

QCoro::Task<> giveCode(QString email, QString code, std::shared_ptr<SignIn> state)
{
    try {
        co_await API::shared().verify(email, code);
        state->verified = true;
    } catch (...) {
        state->failed = true;
    }
}

bool signIn(StandIn &demo)
{
    if (Keychain::read(QStringLiteral("token")))
        return true;
    const QString email = QStringLiteral("idle@example.com");
    const QString mark = email + QStringLiteral(": ");
    auto state = std::make_shared<SignIn>();
    askForCode(email, state);
    if (!until([&] { return state->failed || (state->asked && demo.output().contains(mark)); }) || state->failed)
        return false;
    giveCode(email, demo.output().section(mark, 1).left(6), state);
    if (!until([&] { return state->verified || state->failed; }) || state->failed)
        return false;
    Settings::set(QStringLiteral("setupDone"), true);
    return Keychain::read(QStringLiteral("token")).has_value();
}

void BM_Idle(benchmark::State &state)
{
    const auto screen = Screen(state.range(0));
    StandIn &demo = *demoService;
    Settings::set(QStringLiteral("apiBase"), demo.base().toString());
    const bool signedIn = screen != Screen::SignIn;
    if (signedIn) {
        if (!signIn(demo)) {
            state.SkipWithError("the demo's sign-in failed");
            return;
        }
    } else {
        Keychain::write(std::nullopt, QStringLiteral("token"));
    }
    Store::shared().setSignedIn(signedIn);
    const int idleMs = qEnvironmentVariableIntValue("TAMSOR_IDLE_SECONDS") > 0
                           ? qEnvironmentVariableIntValue("TAMSOR_IDLE_SECONDS") * 1000
                           : 10000;

    for (auto _ : state) {
        QQmlApplicationEngine engine;
        auto *window = TamsorAIApp::load(engine);
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        spin(settleMs);
        // What is measured must be the screen named: a refused sign-in or a first-launch
        // cover would measure another.
        auto *home = homeOf(window);
        if (signedIn && (!home || !until([&] { return home->property("screen").toInt() == int(Home::Screen::Tabs); }))) {
            state.SkipWithError("the home screen did not show");
            return;
        }
        const auto *cover = window->findChild<QQuickItem *>(QStringLiteral("setupCover"));
        if (signedIn && cover && cover->property("shown").toBool()) {
            state.SkipWithError("a first-launch cover is up");
            return;
        }
        if (!signedIn && home) {
            state.SkipWithError("the sign-in screen did not show");
            return;
        }
        if (screen == Screen::Result) {
            QMetaObject::invokeMethod(home, "mineOpen", Q_ARG(QVariant, keptAnswer()));
            if (!until([&] { return home->property("screen").toInt() == int(Home::Screen::Result); })) {
                state.SkipWithError("the result screen did not show");
                return;
            }
            spin(settleMs);
        } else if (screen == Screen::HomeHidden) {
            window->hide();
            spin(settleMs);
        }
        // The text cursor blinks until a while after the last input, then rests: what a window
        // left alone does is measured from then on.
        if (!until([] { return CaretRest::shared()->resting(); })) {
            state.SkipWithError("the text cursor never rested");
            return;
        }
        int frames = 0;
        const auto counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; },
                                               Qt::DirectConnection);
        const double before = cpuSeconds();
        spin(idleMs);
        const double used = cpuSeconds() - before;
        QObject::disconnect(counting);
        state.counters["cpu_percent"] = 100.0 * used / (idleMs / 1000.0);
        state.counters["frames_per_s"] = frames / (idleMs / 1000.0);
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
    StandIn demo(true);
    demoService = &demo;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "RootTasks.h"

#include "BarSignIn.h"
#include "Keychain.h"
#include "Seams.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QGuiApplication>
#include <QPointer>

namespace {
// Lets a started task run to its end on its own: its frame outlives the dropped handle.
void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}
} // namespace

RootTasks::RootTasks(QObject *parent)
    : QObject(parent)
{
}

void RootTasks::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    // The window content's start task: the updater's first check and its three-hourly loop.
    AppUpdateSeam::start();

    // A change calls off the run under way at once; the new run starts on the next turn of
    // the event loop, once whoever changed the state has finished (a sign-out clears the
    // e-mail right after it turns signedIn off).
    connect(&Store::shared(), &Store::signedInChanged, this, [this] {
        const auto generation = ++m_generation;
        QMetaObject::invokeMethod(
            this, [this, generation] { detach(keyed(generation)); }, Qt::QueuedConnection);
    });
    detach(keyed(++m_generation));

    BarSignIn::start(&RootTasks::barChanged);

    m_phase = QGuiApplication::applicationState();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &RootTasks::phaseChanged);
}

void RootTasks::checkForUpdates()
{
    AppUpdateSeam::check(true);
}

void RootTasks::applyLanguage()
{
    TamsorAIApp::applyLanguage();
}

void RootTasks::barChanged(bool signedIn)
{
    Store::shared().setSignedIn(signedIn && Keychain::read(QStringLiteral("token")).has_value());
}

void RootTasks::phaseChanged(Qt::ApplicationState state)
{
    if (state == m_phase)
        return;
    m_phase = state;
    // Going to the background stops nothing and saves nothing.
    if (state == Qt::ApplicationActive)
        detach(activated());
}

QCoro::Task<> RootTasks::keyed(quint64 generation)
{
    QPointer<RootTasks> self(this);
    if (generation != m_generation)
        co_return; // overtaken before it began
    auto &store = Store::shared();
    co_await store.refresh(); // sends nothing while signed out
    // A newer change of the signed-in state has started its own run: this one is called off.
    if (!self || generation != m_generation)
        co_return;
    MineSyncSeam::watch(store.email());
    co_await MineSyncSeam::sync(store.email());
    if (self && generation == m_generation)
        Q_EMIT keyedTaskEnded();
}

QCoro::Task<> RootTasks::activated()
{
    co_await BarSignIn::renewIfNeeded();
    co_await MineSyncSeam::sync(Store::shared().email());
}

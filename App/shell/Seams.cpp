#include "Seams.h"

#include "Ids.h"
#include "OnDemand.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QSet>

namespace MineSyncSeam {
namespace {
Engine *&engine()
{
    static Engine *e = nullptr;
    return e;
}
} // namespace

void install(Engine *e)
{
    engine() = e;
}

void watch(std::optional<QString> email)
{
    if (auto *e = engine())
        e->watch(std::move(email));
}

QCoro::Task<> sync(std::optional<QString> email)
{
    if (auto *e = engine())
        co_await e->sync(std::move(email));
}

namespace {
// The stored sets: arrays of strings written from a set (no duplicates, no meaningful order).
// Each change reads the stored array afresh and writes it back whole.
void edit(const QString &key, const QString &id, bool add)
{
    const auto stored = Settings::strings(key).value_or(QStringList{});
    QSet<QString> set(stored.cbegin(), stored.cend());
    const bool had = set.contains(id);
    if (had == add && stored.size() == set.size())
        return;
    if (add)
        set.insert(id);
    else
        set.remove(id);
    Settings::set(key, QStringList(set.cbegin(), set.cend()));
}
} // namespace

void changed(const QUuid &id)
{
    edit(QStringLiteral("mine.pending"), Ids::wire(id), true);
    Settings::sync();
    if (auto *e = engine())
        e->touched(id);
}

void removed(const QUuid &id)
{
    const auto key = Ids::wire(id);
    edit(QStringLiteral("mine.pending"), key, false);
    edit(QStringLiteral("mine.deleted"), key, true);
    Settings::sync();
    if (auto *e = engine())
        e->touched(id);
}
} // namespace MineSyncSeam

namespace AppUpdateSeam {
namespace {
Updater *&updater()
{
    static Updater *u = nullptr;
    return u;
}
bool &startAsked()
{
    static bool asked = false;
    return asked;
}
} // namespace

void install(Updater *u)
{
    // The first one plugged in stays: a test's own updater is not replaced by the real one when
    // a screen later loads the updater's library.
    if (updater())
        return;
    updater() = u;
    // Plugged in after the root view asked for the start (its library loads after the first
    // frame): it starts on the next turn of the event loop, outside the library's loading.
    if (u && startAsked() && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { if (auto *now = updater()) now->start(); }, Qt::QueuedConnection);
}

void start()
{
    startAsked() = true;
    if (auto *u = updater())
        u->start();
}

void check(bool saying)
{
    if (!updater())
        OnDemand::load(library);
    if (auto *u = updater())
        u->check(saying);
}
} // namespace AppUpdateSeam

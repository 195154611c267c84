#include "Seams.h"

#include "Ids.h"
#include "Settings.h"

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
void runSoon()
{
    // Left to run on its own; the engine outlives it.
    if (auto *e = engine()) {
        auto task = e->sync(std::nullopt);
        Q_UNUSED(task);
    }
}

QStringList set(const QString &key)
{
    return Settings::strings(key).value_or(QStringList());
}
} // namespace

void changed(const QUuid &id)
{
    const auto key = Ids::wire(id);
    auto pending = set(QStringLiteral("mine.pending"));
    if (!pending.contains(key)) {
        pending << key;
        Settings::set(QStringLiteral("mine.pending"), pending);
    }
    runSoon();
}

void removed(const QUuid &id)
{
    const auto key = Ids::wire(id);
    auto pending = set(QStringLiteral("mine.pending"));
    if (pending.removeAll(key) > 0)
        Settings::set(QStringLiteral("mine.pending"), pending);
    auto deleted = set(QStringLiteral("mine.deleted"));
    if (!deleted.contains(key)) {
        deleted << key;
        Settings::set(QStringLiteral("mine.deleted"), deleted);
    }
    runSoon();
}
} // namespace MineSyncSeam

namespace AppUpdateSeam {
namespace {
Updater *&updater()
{
    static Updater *u = nullptr;
    return u;
}
} // namespace

void install(Updater *u)
{
    updater() = u;
}

void start()
{
    if (auto *u = updater())
        u->start();
}

void check(bool saying)
{
    if (auto *u = updater())
        u->check(saying);
}
} // namespace AppUpdateSeam

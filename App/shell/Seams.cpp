#include "Seams.h"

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

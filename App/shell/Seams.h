#pragma once
// What the root view starts of two subsystems that are built on top of this library: the sync
// engine of Mine and the app's self-update. Each plugs its shared instance in here when it
// comes into being; until one has, its calls do nothing, which is all either promises
// without a network. (The same pattern as SignOn, one layer up.)
#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

namespace MineSyncSeam {
// The sync engine, as the root view sees it.
struct Engine
{
    virtual ~Engine() = default;
    // Remembers the signed-in e-mail (none keeps the one remembered before); the first call
    // also starts the engine's own activation watch and its periodic loop. Returns at once.
    virtual void watch(std::optional<QString> email) = 0;
    // One sync run (or none: no token, or skipped); never throws.
    virtual QCoro::Task<> sync(std::optional<QString> email) = 0;
};
// Plugs the engine in (nullptr unplugs it); the engine outlives every later call.
void install(Engine *engine);
void watch(std::optional<QString> email);
QCoro::Task<> sync(std::optional<QString> email);
// A local change for sync: the id (lower case) joins the pending set "mine.pending" in the user
// defaults, then the engine, if any, is asked for a run. Returns at once.
void changed(const QUuid &id);
// A local removal: the id moves from "mine.pending" to the deleted set "mine.deleted", so the
// service's copy goes too, then a run as above. Returns at once.
void removed(const QUuid &id);
} // namespace MineSyncSeam

namespace AppUpdateSeam {
// The updater, as the app entry sees it.
struct Updater
{
    virtual ~Updater() = default;
    // First call only: a quiet check, then one every three hours. Returns at once.
    virtual void start() = 0;
    // A check; saying: the user asked ("Check for Updates…") and hears the outcome. Returns at once.
    virtual void check(bool saying) = 0;
};
void install(Updater *updater);
void start();
void check(bool saying);
} // namespace AppUpdateSeam

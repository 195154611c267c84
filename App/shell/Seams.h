#pragma once
// What the root view starts of two subsystems that are built on top of this library: the sync
// engine of Mine and the app's self-update. Each plugs its shared instance in here when it
// comes into being; until one has, its calls do nothing, which is all either promises
// without a network. (The same pattern as SignOn, one layer up.)
#include <QCoro/QCoroTask>
#include <QSet>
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
    // A kept item changed (or was removed) locally; its id is already in the stored sets.
    // The engine notes it (a change during the item's own push must stay queued) and starts a
    // run. Returns at once.
    virtual void touched(const QUuid &id) = 0;
};
// Plugs the engine in (nullptr unplugs it); the engine outlives every later call.
void install(Engine *engine);
void watch(std::optional<QString> email);
QCoro::Task<> sync(std::optional<QString> email);

// The hooks of the two stores of Mine (creations and kept pages), called after a keep and
// after a removal that is not quiet. They write the queue of local changes to the settings
// ("mine.pending", "mine.deleted": lower-case UUID texts) at once, so nothing is lost without
// an engine, and then hand the id to the engine when there is one.
void changed(const QUuid &id);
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
// The library that plugs the updater in when it loads; the app loads it after its first frame,
// and a check asked for before that loads it at once.
inline constexpr auto library = "tamsor_account";
// Plugs `updater` in; once one is plugged in, a later one is ignored.
void install(Updater *updater);
// Starts the updater, now or as soon as it is plugged in.
void start();
void check(bool saying);
} // namespace AppUpdateSeam

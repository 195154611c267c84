#pragma once
// The user defaults: small typed values under plain keys ("apiBase", "lang", "setupDone", ...).
// Stored as JSON in the user's config folder (see the README), so every value reads back
// with the type it was written with, also after a relaunch. A damaged file keeps every value
// that still reads, and is written over only once a copy of it is kept as "<file>.bad-<time>".
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSettings;

namespace Settings {
inline constexpr auto organization = "tamsor";
inline constexpr auto application = "tamsor-ai";
// The sign-out's opt-out of silent sign-in through the menu-bar app. A damaged settings file
// reads with it set, since whether it was set is not known.
inline constexpr auto barOptOut = "sso.optOut.ai";
// Mine's sync: its queue of kept items changed here and not yet sent, and whether every kept
// item was queued once. A damaged file that lost the queue reads with the flag false, so the
// next sync queues every kept item again rather than leave some never sent.
inline constexpr auto syncQueue = "mine.pending";
inline constexpr auto syncQueuedAll = "mine.firstUpload";

// The one store, opened on first use (main thread).
QSettings &store();

[[nodiscard]] bool contains(const QString &key);
[[nodiscard]] QVariant value(const QString &key);
// Each typed reader answers only when the stored value has that type.
[[nodiscard]] std::optional<QString> string(const QString &key);
[[nodiscard]] std::optional<bool> boolean(const QString &key);
[[nodiscard]] std::optional<qint64> integer(const QString &key);
[[nodiscard]] std::optional<double> number(const QString &key);
[[nodiscard]] std::optional<QStringList> strings(const QString &key);

void set(const QString &key, const QVariant &value);
void remove(const QString &key);
// Writes pending changes to disk now (they are also written on exit and on idle).
void sync();
// Drops the open store so the next use reads the file again (tests simulate a relaunch with it).
void reopenForTesting();
} // namespace Settings

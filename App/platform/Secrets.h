#pragma once
// The desktop secret service (GNOME Keyring, KWallet's secret-service bridge, KeePassXC ...)
// through libsecret. Calls are synchronous and block the calling thread for as long as the
// keyring's unlock prompt waits on the user: make them from a worker thread, never from the
// window's (the keychain store has one of its own). They never fall back to a plain file.
#include <QString>
#include <optional>

namespace Secrets {
// Where an item is written: the user's default (login) collection, which persists, or the
// session collection, which the secret service keeps in memory until the user logs out.
enum class Collection { Default, Session };

// Looks in every unlocked collection; nothing when absent, unreadable or the service is gone.
[[nodiscard]] std::optional<QByteArray> lookup(const QString &service, const QString &account);
// Looks in that collection only (asking to unlock it when it is locked); nothing when absent,
// unreadable, locked or the service is gone.
[[nodiscard]] std::optional<QByteArray> lookupIn(const QString &service, const QString &account, Collection where);
// True when the item was written.
bool store(const QString &service, const QString &account, const QByteArray &value, Collection where);
// Removes the item from every collection; false when nothing was removed or the call failed.
bool clear(const QString &service, const QString &account);
// A secret service answers on the session bus (a session with it can be opened): what is
// stored now outlives this run. False without a session bus or without a keyring daemon.
[[nodiscard]] bool available();
} // namespace Secrets

#pragma once
// What the secret service's library (tamsor_secrets, loaded on first use) hands to `Secrets`:
// one table of calls, so the library and GLib's object system it stands on are loaded by the
// keychain's thread when it first needs them, not by every start of the program.
#include "Secrets.h"

namespace Secrets {

struct Calls
{
    std::optional<QByteArray> (*lookup)(const QString &service, const QString &account);
    std::optional<QByteArray> (*lookupIn)(const QString &service, const QString &account, Collection where);
    bool (*store)(const QString &service, const QString &account, const QByteArray &value, Collection where);
    bool (*clear)(const QString &service, const QString &account);
    bool (*available)();
};

inline constexpr auto library = "tamsor_secrets";
inline constexpr auto entry = "tamsor_secrets_calls";
using Entry = const Calls *(*)();

} // namespace Secrets

#include "SecretsCalls.h"

#include "OnDemand.h"

namespace Secrets {

namespace {
// The library's calls, loaded by the first caller (the keychain's thread); nothing when it is
// missing, which reads as a secret service that does not answer: never a file instead.
const Calls *calls()
{
    static const Calls *const loaded = [] {
        const auto get = OnDemand::entry<Entry>(library, entry);
        return get ? get() : nullptr;
    }();
    return loaded;
}
} // namespace

std::optional<QByteArray> lookup(const QString &service, const QString &account)
{
    const auto *c = calls();
    return c ? c->lookup(service, account) : std::nullopt;
}

std::optional<QByteArray> lookupIn(const QString &service, const QString &account, Collection where)
{
    const auto *c = calls();
    return c ? c->lookupIn(service, account, where) : std::nullopt;
}

bool store(const QString &service, const QString &account, const QByteArray &value, Collection where)
{
    const auto *c = calls();
    return c && c->store(service, account, value, where);
}

bool clear(const QString &service, const QString &account)
{
    const auto *c = calls();
    return c && c->clear(service, account);
}

bool available()
{
    const auto *c = calls();
    return c && c->available();
}

} // namespace Secrets

#pragma once
// Short secrets (the session token "token", the device's MCP server list "mcp") in the
// desktop secret service under the service name "com.tamsor.ai", with an in-memory copy that
// answers every later read. Synchronous, main thread only. There is no file fallback: when
// the secret service refuses a value, it lives in memory for this run only.
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class Keychain
{
public:
    // The two places an item can live. Default is the user's login collection; Legacy is the
    // session collection, used only when the login collection does not take the item.
    enum class Variant { Default, Legacy };

    // What the store needs of the secret service; tests put a fake in its place.
    struct Backend
    {
        virtual ~Backend() = default;
        virtual std::optional<QByteArray> lookup(const QString &key, Variant variant) = 0;
        virtual void remove(const QString &key, Variant variant) = 0;
        virtual bool add(const QString &key, const QByteArray &value, Variant variant) = 0;
    };

    static constexpr auto service = "com.tamsor.ai";

    // The value for key, or nothing. Absence is not remembered: the next read asks again.
    [[nodiscard]] static std::optional<QString> read(const QString &key);
    // No value or an empty string deletes the key. Failures are silent.
    static void write(const std::optional<QString> &value, const QString &key);

    // Replaces the secret-service backend (nullptr restores it) and forgets the memory copy.
    static void setBackendForTesting(Backend *backend);
    static void forgetMemoryForTesting();

private:
    static Backend &backend();
    static QHash<QString, QString> &memory();
};

#pragma once
// Short secrets (the session token "token", the device's MCP server list "mcp") in the
// desktop secret service under the service name "com.tamsor.ai", with an in-memory copy that
// answers every later read. Main thread only. There is no file fallback: when the secret
// service refuses a value, it lives in memory for this run only.
//
// The secret service can keep a caller waiting for as long as the user takes to answer an
// unlock prompt, so it is only ever asked on a thread of the store's own, one call after
// another in the order they were made. `load` reads the keys the app needs before its window
// exists; after that, reads answer from memory (an absent key too) and writes go out on that
// thread while the window goes on.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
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
        // A backend that never waits (one held in memory) is called on the caller's thread.
        [[nodiscard]] virtual bool instant() const { return false; }
        // Something answers that keeps values beyond this run.
        virtual bool lasting() { return true; }
    };

    static constexpr auto service = "com.tamsor.ai";
    // The keys the app reads, looked up by `load` at start.
    static QStringList appKeys() { return {QStringLiteral("token"), QStringLiteral("mcp")}; }

    // Looks the keys up on the store's thread and remembers what it found, an absence too.
    static QCoro::Task<> load(QStringList keys);
    // The value for key, or nothing. A key that neither `load` nor an earlier read or write
    // has seen is looked up now, and the caller waits for it.
    [[nodiscard]] static std::optional<QString> read(const QString &key);
    // No value or an empty string deletes the key. Failures are silent here; one the secret
    // service refused makes `lasting` false.
    static void write(const std::optional<QString> &value, const QString &key);
    // Whether what is written now outlives this run: false when no secret service answers (no
    // session bus, no keyring daemon) or when it refused a write; values then live in memory
    // until the app quits. Asked of the service once per run on the store's thread, with `load`
    // or by the first call; later calls answer from memory.
    static QCoro::Task<bool> lasting();
    // The last answer of `lasting`, without asking: nothing until it has been asked.
    [[nodiscard]] static std::optional<bool> knownLasting();

    // Replaces the secret-service backend (nullptr restores it) and forgets the memory copy.
    static void setBackendForTesting(Backend *backend);
    static void forgetMemoryForTesting();
    // Waits until every call handed to the store's thread has ended.
    static void settleForTesting();

private:
    static Backend &backend();
    // Known values; a key held with nothing is known to be absent.
    static QHash<QString, std::optional<QString>> &memory();
    static std::optional<bool> &lastingMemory();
    static std::optional<QString> lookupNow(Backend &backend, const QString &key);
};

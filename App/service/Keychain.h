#pragma once
// Short secrets (the session token "token", the device's MCP server list "mcp") in the
// desktop secret service under the service name "com.tamsor.ai", with an in-memory copy that
// answers every later read. Main thread only. There is no file fallback: when the login
// collection refuses a value it goes to the session collection (kept until the user logs out),
// and when that refuses too it lives in memory for this run only; `keeping` says which.
//
// The secret service can keep a caller waiting for as long as the user takes to answer an
// unlock prompt, so it is only ever asked on a thread of the store's own, one call after
// another in the order they were made. `load` reads the keys the app needs before its window
// exists; after that, reads answer from memory (an absent key too) and writes go out on that
// thread while the window goes on.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Tells when where the store's values are kept has changed (`Keychain::knownKeeping`).
class KeychainNotes : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void keepingChanged();
};

class Keychain
{
public:
    // The two places an item can live. Default is the user's login collection; Legacy is the
    // session collection, used only when the login collection does not take the item.
    enum class Variant { Default, Legacy };

    // How long what the store holds is kept, from the longest to the shortest: in the login
    // collection (beyond this run and the user's session), in the session collection only
    // (until the user logs out of the computer), or in this run's memory only (until the app
    // quits: no secret service answers, or it took the value nowhere).
    enum class Keeping { Lasting, UntilLogout, UntilQuit };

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
    // How long the values held now are kept: the shortest place any of them lives in (each
    // where its last write put it, or where `load` found it), and `UntilQuit` when no secret
    // service answers (no session bus, no keyring daemon). Whether a service answers is asked
    // once per run on the store's thread, with `load` or by the first call.
    static QCoro::Task<Keeping> keeping();
    // The same without asking: nothing until it is known.
    [[nodiscard]] static std::optional<Keeping> knownKeeping();
    // Told when `knownKeeping` changes (a write landed elsewhere than before, a key went).
    static KeychainNotes &notes();
    // Whether what is written now outlives this run and a logout (`keeping` is `Lasting`).
    static QCoro::Task<bool> lasting();
    // The last answer of `lasting`, without asking: nothing until it is known.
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
    // Whether a secret service answers, once asked.
    static std::optional<bool> &answersMemory();
    // Where each value held lives, by key.
    static QHash<QString, Keeping> &places();
    // Records a change of places and tells of a change of `knownKeeping`.
    static void placed(const std::function<void()> &change);
    struct Found
    {
        std::optional<QString> value;
        std::optional<Variant> variant; // where it was found
    };
    static Found lookupNow(Backend &backend, const QString &key);
    // Forgets what this run knew (tests).
    static void forget();
};

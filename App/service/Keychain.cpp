#include "Keychain.h"

#include "Secrets.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The session collection already answers a lookup of the default variant (the secret service
// searches every unlocked collection), so the legacy read and delete have nothing left to do.
class SecretServiceBackend final : public Keychain::Backend
{
public:
    std::optional<QByteArray> lookup(const QString &key, Keychain::Variant variant) override
    {
        if (variant == Keychain::Variant::Legacy)
            return std::nullopt;
        return Secrets::lookup(QString::fromLatin1(Keychain::service), key);
    }
    void remove(const QString &key, Keychain::Variant variant) override
    {
        if (variant == Keychain::Variant::Default)
            Secrets::clear(QString::fromLatin1(Keychain::service), key);
    }
    bool add(const QString &key, const QByteArray &value, Keychain::Variant variant) override
    {
        const auto where = variant == Keychain::Variant::Default ? Secrets::Collection::Default
                                                                 : Secrets::Collection::Session;
        return Secrets::store(QString::fromLatin1(Keychain::service), key, value, where);
    }
    bool lasting() override { return Secrets::available(); }
};

Keychain::Backend *&override()
{
    static Keychain::Backend *b = nullptr;
    return b;
}

// One thread, so that calls reach the secret service in the order they were made (a delete
// never overtakes the write before it).
QThreadPool *secretThread()
{
    static Workers pool(1);
    return pool.get();
}

// Runs a call to the backend on the store's thread, or here when the backend never waits.
template<typename F>
auto onSecretThread(Keychain::Backend &backend, F call) -> QFuture<decltype(call())>
{
    if (backend.instant()) {
        QFutureInterface<decltype(call())> done;
        done.reportStarted();
        if constexpr (std::is_void_v<decltype(call())>)
            call();
        else
            done.reportResult(call());
        done.reportFinished();
        return done.future();
    }
    return QtConcurrent::run(secretThread(), std::move(call));
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

Keychain::Backend &Keychain::backend()
{
    static SecretServiceBackend real;
    return override() ? *override() : real;
}

QHash<QString, std::optional<QString>> &Keychain::memory()
{
    static QHash<QString, std::optional<QString>> m;
    return m;
}

// Runs on the store's thread.
std::optional<QString> Keychain::lookupNow(Backend &backend, const QString &key)
{
    for (auto variant : {Variant::Default, Variant::Legacy}) {
        const auto data = backend.lookup(key, variant);
        if (!data)
            continue;
        const auto text = decodeUtf8(*data);
        if (!text || text->isEmpty())
            continue;
        return text;
    }
    return std::nullopt;
}

std::optional<bool> &Keychain::lastingMemory()
{
    static std::optional<bool> known;
    return known;
}

namespace {
// Counts the backends in turn (tests replace it): a write's outcome speaks only of its own.
int &backendTurn()
{
    static int turn = 0;
    return turn;
}
} // namespace

QCoro::Task<> Keychain::load(QStringList keys)
{
    Backend *b = &backend();
    // The last entry says whether the service answered at all.
    QFuture<QList<std::optional<QString>>> work = onSecretThread(*b, [b, keys] {
        QList<std::optional<QString>> found;
        for (const auto &key : keys)
            found.append(lookupNow(*b, key));
        found.append(b->lasting() ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
        return found;
    });
    const QList<std::optional<QString>> found = co_await work;
    if (!lastingMemory() && found.size() == keys.size() + 1)
        lastingMemory() = found.last().has_value();
    for (qsizetype i = 0; i < keys.size() && i < found.size(); ++i) {
        // A write made meanwhile is newer than what was read.
        if (!memory().contains(keys.at(i)))
            memory().insert(keys.at(i), found.at(i));
    }
}

std::optional<QString> Keychain::read(const QString &key)
{
    if (auto it = memory().constFind(key); it != memory().constEnd())
        return *it;
    Backend *b = &backend();
    QFuture<std::optional<QString>> work = onSecretThread(*b, [b, key] { return lookupNow(*b, key); });
    const auto found = work.result();
    memory().insert(key, found);
    return found;
}

void Keychain::write(const std::optional<QString> &value, const QString &key)
{
    const bool present = value && !value->isEmpty();
    memory().insert(key, present ? value : std::nullopt);

    Backend *b = &backend();
    const QByteArray bytes = present ? value->toUtf8() : QByteArray();
    QFuture<bool> work = onSecretThread(*b, [b, key, present, bytes] {
        b->remove(key, Variant::Default);
        b->remove(key, Variant::Legacy);
        if (!present)
            return true;
        return b->add(key, bytes, Variant::Default) || b->add(key, bytes, Variant::Legacy);
    });
    // A refused write leaves the value in memory only: say so where secrets are entered.
    work.then(QCoreApplication::instance(), [turn = backendTurn()](bool kept) {
        if (!kept && turn == backendTurn())
            lastingMemory() = false;
    });
}

QCoro::Task<bool> Keychain::lasting()
{
    if (lastingMemory())
        co_return *lastingMemory();
    Backend *b = &backend();
    QFuture<bool> work = onSecretThread(*b, [b] { return b->lasting(); });
    const bool answered = co_await work;
    if (!lastingMemory())
        lastingMemory() = answered;
    co_return *lastingMemory();
}

std::optional<bool> Keychain::knownLasting()
{
    return lastingMemory();
}

void Keychain::setBackendForTesting(Backend *b)
{
    settleForTesting();
    override() = b;
    memory().clear();
    lastingMemory().reset();
    ++backendTurn();
}

void Keychain::forgetMemoryForTesting()
{
    settleForTesting();
    memory().clear();
    lastingMemory().reset();
    ++backendTurn();
}

void Keychain::settleForTesting()
{
    secretThread()->waitForDone();
}

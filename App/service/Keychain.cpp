/*
 * Puts an in-memory copy of each secret in front of the desktop's secret service. A read is
 * answered from memory when it can be and otherwise waits for the backend; a write changes memory
 * at once and queues the backend's part, and load fills memory ahead of time without blocking.
 * Backend calls go through one worker thread, while the shared maps are changed by the callers and
 * by continuations. The store also tracks how long the values will last, and signals when that
 * answer changes.
 */
#include "Keychain.h"

#include "Secrets.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The login collection is the default variant, the session collection the legacy one: each
// read looks in its own, so the store knows where a value it found lives.
class SecretServiceBackend final : public Keychain::Backend
{
public:
    std::optional<QByteArray> lookup(const QString &key, Keychain::Variant variant) override
    {
        const auto where = variant == Keychain::Variant::Default ? Secrets::Collection::Default
                                                                 : Secrets::Collection::Session;
        return Secrets::lookupIn(QString::fromLatin1(Keychain::service), key, where);
    }
    // Clearing reaches every collection, so the legacy delete has nothing left to do.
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

// Null means the real secret service; backend() asks this each time, so a replacement takes effect
// on the next call.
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
    // An instant backend runs on the calling thread and gives back a finished future, so callers
    // handle both cases in the same way.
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

// Bytes that aren't valid UTF-8 give nothing rather than text with replacement characters. The
// conversion happens when the QString is built, so hasError has to be asked after that.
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

// An entry holding no value means the key is known to be absent; a key with no entry hasn't been
// looked up yet.
QHash<QString, std::optional<QString>> &Keychain::memory()
{
    static QHash<QString, std::optional<QString>> m;
    return m;
}

// Runs on the store's thread.
Keychain::Found Keychain::lookupNow(Backend &backend, const QString &key)
{
    // The default variant is tried first, so it wins when both hold a value. Empty or undecodable
    // data counts as absent: with empty bytes in the default and "abc" in the legacy one, the
    // result is "abc" with Legacy.
    for (auto variant : {Variant::Default, Variant::Legacy}) {
        const auto data = backend.lookup(key, variant);
        if (!data)
            continue;
        const auto text = decodeUtf8(*data);
        if (!text || text->isEmpty())
            continue;
        return {text, variant};
    }
    return {};
}

// The backend's answer to lasting(), or none until it has been asked.
std::optional<bool> &Keychain::answersMemory()
{
    static std::optional<bool> known;
    return known;
}

// Where each stored value lives. Keys without a value have no entry, so they don't affect
// knownKeeping.
QHash<QString, Keychain::Keeping> &Keychain::places()
{
    static QHash<QString, Keeping> p;
    return p;
}

KeychainNotes &Keychain::notes()
{
    // Never deleted, so it is still there for listeners while other statics are being destroyed at
    // exit.
    static auto *n = new KeychainNotes;
    return *n;
}

// Changes to places() and answersMemory() go through here. Listeners hear only of a changed
// summary: a second Lasting key beside a first one sends nothing, while a first UntilLogout key
// does.
void Keychain::placed(const std::function<void()> &change)
{
    const auto before = knownKeeping();
    change();
    if (knownKeeping() != before)
        Q_EMIT notes().keepingChanged();
}

namespace {
// Counts the backends in turn (tests replace it): a write's outcome speaks only of its own.
int &backendTurn()
{
    static int turn = 0;
    return turn;
}

// UntilQuit has no variant: it stands for a value that neither one took.
Keychain::Keeping keepingOf(Keychain::Variant variant)
{
    return variant == Keychain::Variant::Default ? Keychain::Keeping::Lasting : Keychain::Keeping::UntilLogout;
}
} // namespace

QCoro::Task<> Keychain::load(QStringList keys)
{
    Backend *b = &backend();
    struct Loaded
    {
        QList<Found> found;
        bool answers = false;
    };
    // The keys are looked up in one job on the worker, in order, so found lines up with keys by
    // index.
    QFuture<Loaded> work = onSecretThread(*b, [b, keys] {
        Loaded loaded;
        for (const auto &key : keys)
            loaded.found.append(lookupNow(*b, key));
        // Asked on the same trip, so a later keeping() needn't go to the backend.
        loaded.answers = b->lasting();
        return loaded;
    });
    const Loaded loaded = co_await work;
    // One call around the whole batch, so at most one signal is sent however many keys were
    // loaded.
    placed([&] {
        if (!answersMemory())
            answersMemory() = loaded.answers;
        for (qsizetype i = 0; i < keys.size() && i < loaded.found.size(); ++i) {
            // A write made meanwhile is newer than what was read.
            if (memory().contains(keys.at(i)))
                continue;
            const Found &found = loaded.found.at(i);
            // Inserted even when nothing was found, so a later read of that key doesn't go to the
            // backend.
            memory().insert(keys.at(i), found.value);
            if (found.variant)
                places().insert(keys.at(i), keepingOf(*found.variant));
        }
    });
}

std::optional<QString> Keychain::read(const QString &key)
{
    // A known absence is a hit too and returns none.
    if (auto it = memory().constFind(key); it != memory().constEnd())
        return *it;
    Backend *b = &backend();
    QFuture<Found> work = onSecretThread(*b, [b, key] { return lookupNow(*b, key); });
    // Blocks the calling thread until the worker has finished this lookup and whatever was queued
    // before it. Loading the key beforehand avoids the wait.
    const Found found = work.result();
    memory().insert(key, found.value);
    if (found.variant)
        placed([&] { places().insert(key, keepingOf(*found.variant)); });
    return found.value;
}

void Keychain::write(const std::optional<QString> &value, const QString &key)
{
    // An empty string is treated like no value: the key is removed.
    const bool present = value && !value->isEmpty();
    // Set before the backend is asked, so a read straight after this sees the new value, even if
    // the backend later refuses it.
    memory().insert(key, present ? value : std::nullopt);

    Backend *b = &backend();
    const QByteArray bytes = present ? value->toUtf8() : QByteArray();
    // Where the value went: nowhere when there is none to keep, else the variant that took it,
    // or none (memory only).
    QFuture<std::optional<Variant>> work = onSecretThread(*b, [b, key, present, bytes]() -> std::optional<Variant> {
        // Both variants are cleared before adding. If the default one then refused the new value
        // and the legacy one took it, an old default value left behind would win the next lookup.
        b->remove(key, Variant::Default);
        b->remove(key, Variant::Legacy);
        if (!present)
            return std::nullopt;
        if (b->add(key, bytes, Variant::Default))
            return Variant::Default;
        if (b->add(key, bytes, Variant::Legacy))
            return Variant::Legacy;
        return std::nullopt;
    });
    // The note where secrets are entered follows where the value really lives.
    work.then(QCoreApplication::instance(), [turn = backendTurn(), key, present](std::optional<Variant> where) {
        // A result from before forget() belongs to the earlier backend and is dropped, so it can't
        // mark a key under the new one.
        if (turn != backendTurn())
            return;
        placed([&] {
            if (!present)
                places().remove(key);
            else
                places().insert(key, where ? keepingOf(*where) : Keeping::UntilQuit);
        });
    });
}

QCoro::Task<Keychain::Keeping> Keychain::keeping()
{
    if (!answersMemory()) {
        Backend *b = &backend();
        const int turn = backendTurn();
        QFuture<bool> work = onSecretThread(*b, [b] { return b->lasting(); });
        const bool answered = co_await work;
        // Things may have moved during the wait: forget() may have raised the turn, or load() may
        // have stored an answer first, and that one is kept.
        if (turn == backendTurn() && !answersMemory())
            placed([&] { answersMemory() = answered; });
    }
    // If nothing is known even now, the shortest keeping is assumed rather than promising too
    // much.
    co_return knownKeeping().value_or(Keeping::UntilQuit);
}

// The shortest-lived place speaks for all. With a lasting service, one key Lasting and another
// UntilLogout, the answer is UntilLogout. None means that the backend hasn't been asked and no
// value has been placed.
std::optional<Keychain::Keeping> Keychain::knownKeeping()
{
    std::optional<Keeping> shortest;
    if (answersMemory())
        shortest = *answersMemory() ? Keeping::Lasting : Keeping::UntilQuit;
    // Comparing as numbers relies on Keeping listing its values from longest to shortest;
    // reordering the enum would change the result.
    for (const auto place : std::as_const(places()))
        if (!shortest || int(place) > int(*shortest))
            shortest = place;
    return shortest;
}

QCoro::Task<bool> Keychain::lasting()
{
    co_return co_await keeping() == Keeping::Lasting;
}

std::optional<bool> Keychain::knownLasting()
{
    const auto known = knownKeeping();
    if (!known)
        return std::nullopt;
    // UntilLogout counts as not lasting.
    return *known == Keeping::Lasting;
}

void Keychain::setBackendForTesting(Backend *b)
{
    // Queued work holds a plain pointer to the old backend, so it has to finish before the caller
    // may destroy that one.
    settleForTesting();
    override() = b;
    forget();
}

void Keychain::forgetMemoryForTesting()
{
    settleForTesting();
    forget();
}

void Keychain::forget()
{
    // Outside placed() because the values themselves have no part in knownKeeping.
    memory().clear();
    placed([] {
        answersMemory().reset();
        places().clear();
    });
    // Outcomes still on their way carry the old number and are ignored when they arrive.
    ++backendTurn();
}

void Keychain::settleForTesting()
{
    // Waits for the worker only. A write's continuation may still be queued for the application's
    // thread, which is why forget() also raises the turn.
    secretThread()->waitForDone();
}

#include "MineSync.h"

#include "API.h"
#include "Cancel.h"
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Keychain.h"
#include "Pages.h"
#include "Settings.h"
#include "Store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <time.h>

namespace {

const QString kSince = QStringLiteral("mine.since"), kOwner = QStringLiteral("mine.owner"),
              kPending = QStringLiteral("mine.pending"), kDeleted = QStringLiteral("mine.deleted"),
              kFirst = QStringLiteral("mine.firstUpload");

MineSync::Pace &pace()
{
    static MineSync::Pace p;
    return p;
}

MineSync *&instance()
{
    static MineSync *engine = nullptr;
    return engine;
}

// The stored sets: read afresh for every change, written back whole, then flushed.
QSet<QString> readSet(const QString &key)
{
    const auto list = Settings::strings(key).value_or(QStringList{});
    return QSet<QString>(list.cbegin(), list.cend());
}

void writeSet(const QString &key, const QSet<QString> &set)
{
    Settings::set(key, QStringList(set.cbegin(), set.cend()));
    Settings::sync();
}

void dropFrom(const QString &key, const QString &id)
{
    auto set = readSet(key);
    if (set.remove(id))
        writeSet(key, set);
}

// Seconds on a clock that keeps counting while the machine sleeps.
double bootSeconds()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

} // namespace

namespace {
// What the seam holds: the engine comes into being on the first call, not when the library
// loads (there is no application object yet then).
struct Forward final : MineSyncSeam::Engine
{
    void watch(std::optional<QString> email) override { MineSync::shared().watch(std::move(email)); }
    QCoro::Task<> sync(std::optional<QString> email) override { return MineSync::shared().sync(std::move(email)); }
    void touched(const QUuid &id) override { MineSync::shared().touched(id); }
};

// Plugs the engine in when the library loads, as the mixer is handed to the job model.
void installEngine()
{
    static Forward forward;
    MineSyncSeam::install(&forward);
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(installEngine)

MineSync::MineSync() = default;

QNetworkAccessManager *MineSync::media()
{
    if (!m_media)
        m_media = new QNetworkAccessManager(this);
    return m_media;
}

MineSync &MineSync::shared()
{
    if (!instance())
        instance() = new MineSync;
    return *instance();
}

void MineSync::setPaceForTesting(const Pace &p)
{
    pace() = p;
}

const MineSync::Pace &MineSync::currentPace()
{
    return pace();
}

void MineSync::reopenForTesting()
{
    // The old engine may still be waiting in a run; it is left to end on its own.
    if (auto *old = instance()) {
        old->m_retired = true;
        QObject::disconnect(&Store::shared(), nullptr, old, nullptr);
        if (qGuiApp)
            QObject::disconnect(qGuiApp, nullptr, old, nullptr);
    }
    instance() = new MineSync;
}

void MineSync::touched(const QUuid &id)
{
    const QString key = Ids::wire(id);
    if (key == m_pushing)
        m_changedWhilePushed.insert(key);
    startRun();
}

void MineSync::startRun()
{
    detach(sync(std::nullopt));
}

void MineSync::runAgain()
{
    if (m_running)
        m_again = true;
    else
        startRun();
}

void MineSync::openStores()
{
    Creations::shared();
    Pages::shared();
}

void MineSync::watch(std::optional<QString> email)
{
    if (email)
        m_lastEmail = email;
    if (m_watching)
        return;
    m_watching = true;
    // Sign-out (and a refused token) forgets the account: a later run must not take the
    // previous account's e-mail for the new token's.
    connect(&Store::shared(), &Store::signedInChanged, this, [this] {
        if (!Store::shared().signedIn())
            m_lastEmail.reset();
    });
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                detach(sync(m_lastEmail));
        });
    }
    detach(loop());
}

QCoro::Task<> MineSync::loop()
{
    QPointer<MineSync> self(this);
    for (;;) {
        // Counted on the boot clock, in short steps, so time asleep counts and a wake is noticed.
        const double start = bootSeconds();
        const double wanted = double(pace().loop.count()) / 1000.0;
        while (bootSeconds() - start < wanted) {
            const double left = wanted - (bootSeconds() - start);
            const auto step = std::chrono::milliseconds(qint64(std::min(left, 10.0) * 1000) + 1);
            co_await Async::sleep(step);
            if (!self || self->m_retired)
                co_return;
        }
        if (!self)
            co_return;
        if (qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive)
            co_await self->sync(self->m_lastEmail);
    }
}

bool MineSync::stopsTheRun(int status)
{
    if (status == 401)
        m_lastEmail.reset();
    if (status == 404)
        m_serverReady = false;
    return status == 401 || status == 0 || status == 404;
}

QCoro::Task<bool> MineSync::checkServer()
{
    if (m_serverReady)
        co_return true;
    const auto now = std::chrono::steady_clock::now();
    if (m_askedEver && now - m_askedServer <= pace().server)
        co_return false;
    m_askedEver = true;
    m_askedServer = now;
    QPointer<MineSync> self(this);
    bool ready = false;
    try {
        const auto answer = co_await API::shared().call(QStringLiteral("api/ai?action=status"));
        const auto mine = answer.value(QStringLiteral("mine"));
        ready = mine.isBool() && mine.toBool();
    } catch (...) {
        ready = false;
    }
    if (self)
        self->m_serverReady = ready;
    co_return ready;
}

bool MineSync::checkOwner(const std::optional<QString> &email)
{
    // The e-mail given, else the signed-in account's: every run knows whose data it sends.
    QString who = email ? email->toLower() : QString();
    if (who.isEmpty())
        who = Store::shared().email().value_or(QString()).toLower();
    if (who.isEmpty())
        return false;
    const auto owner = Settings::string(kOwner);
    // A library that cannot be set aside stays, and so does its owner: the next run tries again.
    if (owner && !owner->isEmpty() && *owner != who && !switchAccount(*owner))
        return false;
    if (owner != who) {
        Settings::set(kOwner, who);
        Settings::sync();
    }
    return true;
}

bool MineSync::switchAccount(const QString &previousOwner)
{
    // The previous account's library is set aside in a private folder of its own (work that
    // never reached the service stays on disk), then the stores start empty. Nothing is emptied
    // unless every file made it into that folder.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(previousOwner.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = QDir(Files::dataDir()).filePath(QStringLiteral("accounts/") + hash + QLatin1Char('-') + stamp);
    if (!Files::ensurePrivateDir(QDir(Files::dataDir()).filePath(QStringLiteral("accounts"))) || !Files::ensurePrivateDir(aside)
        || !QFileInfo(aside).isDir())
        return false;
    QDir data(Files::dataDir());
    Pages::shared().flush(); // the kept pages' file as it stands
    for (const auto &name : {QStringLiteral("index.json"), QStringLiteral("pages.json")}) {
        if (QFile::exists(data.filePath(name)) && !QFile::copy(data.filePath(name), QDir(aside).filePath(name)))
            return false;
    }
    // Media are moved; a failure puts back what moved, so the library stays whole.
    QList<QString> moved;
    for (const auto &c : Creations::shared().items()) {
        if (!c.file || !Creations::plainName(*c.file) || !QFile::exists(data.filePath(*c.file)))
            continue;
        if (!QFile::rename(data.filePath(*c.file), QDir(aside).filePath(*c.file))) {
            for (const auto &name : std::as_const(moved))
                QFile::rename(QDir(aside).filePath(name), data.filePath(name));
            return false;
        }
        moved << *c.file;
    }
    Creations::shared().replaceAll({});
    Pages::shared().clear();
    Settings::remove(kSince);
    Settings::remove(kPending);
    Settings::remove(kDeleted);
    Settings::set(kFirst, true);
    Settings::sync();
    return true;
}

void MineSync::firstUpload()
{
    if (Settings::boolean(kFirst).value_or(false))
        return;
    auto pending = readSet(kPending);
    for (const auto &c : Creations::shared().items())
        pending.insert(Ids::wire(c.id));
    writeSet(kPending, pending);
    pending = readSet(kPending);
    for (const auto &p : Pages::shared().items())
        pending.insert(Ids::wire(p.id));
    writeSet(kPending, pending);
    Settings::set(kFirst, true);
    Settings::sync();
}

QCoro::Task<> MineSync::sync(std::optional<QString> email)
{
    if (email)
        m_lastEmail = email;
    if (!Keychain::read(QStringLiteral("token")))
        co_return;
    if (m_running) {
        m_again = true;
        co_return;
    }
    m_running = true;
    ++m_runs;
    QPointer<MineSync> self(this);

    // Every way out of the run below leads to the closing step.
    bool go = co_await checkServer();
    if (!self)
        co_return;
    if (go && !checkOwner(email))
        go = false;
    if (go) {
        firstUpload();

        // Deletes.
        const auto deleted = readSet(kDeleted);
        for (const auto &id : deleted) {
            const QJsonObject body{{QStringLiteral("id"), id}};
            int status = -1;
            try {
                co_await API::shared().call(QStringLiteral("api/ai?action=mine_delete"), QStringLiteral("POST"), body);
                status = 200;
            } catch (const API::Failure &failure) {
                status = failure.status;
            } catch (...) {
                status = -1;
            }
            if (!self)
                co_return;
            if (status == 200) {
                dropFrom(kDeleted, id);
            } else if (stopsTheRun(status)) {
                go = false;
                break;
            }
        }
    }
    if (go) {
        // Pushes.
        const auto pending = readSet(kPending);
        for (const auto &id : pending) {
            int status = -1;
            m_pushing = id;
            m_changedWhilePushed.remove(id);
            try {
                co_await push(id);
                status = 200;
            } catch (const API::Failure &failure) {
                status = failure.status;
            } catch (...) {
                status = -1;
            }
            if (!self)
                co_return;
            m_pushing.clear();
            // Changed while its record was on the way: what was sent may be older, so it
            // stays queued for the next push.
            const bool changedMeanwhile = m_changedWhilePushed.remove(id);
            if (status == 200) {
                if (!changedMeanwhile)
                    dropFrom(kPending, id);
            } else if (status == 403) {
                dropFrom(kPending, id);
            } else if (status == 410) {
                dropFrom(kPending, id);
                const QUuid uuid = Ids::parse(id);
                const auto &items = Creations::shared().items();
                const auto it = std::find_if(items.cbegin(), items.cend(), [&](const Creation &c) { return c.id == uuid; });
                if (it != items.cend())
                    Creations::shared().remove(Creation(*it), true); // a copy: the list changes under it
                if (const auto page = Pages::shared().find(uuid))
                    Pages::shared().remove(*page, true);
            } else if (stopsTheRun(status)) {
                go = false;
                break;
            }
        }
    }
    if (go)
        co_await pull();
    if (!self)
        co_return;

    // Closing step.
    m_running = false;
    if (m_again) {
        m_again = false;
        startRun();
    }
}

#pragma once
// Two-way sync of Mine (the creations and the kept pages) with the service, per account.
//
// Local changes queue up in the settings ("mine.pending", "mine.deleted", written by the two
// stores' hooks); a run deletes, pushes, then pulls what changed on the service since the
// cursor "mine.since". Runs start after each local change, when the app becomes active, every
// 120 seconds while it is active, and from the root view; one runs at a time and at most one
// more follows it. Fetched records are applied without reporting back, so they are never sent
// again. Nothing of it is shown or logged.
//
// Main thread only. Media travel on a network manager of their own, without the session token.
#include "Seams.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
struct Creation;

class MineSync : public QObject, public MineSyncSeam::Engine
{
    Q_OBJECT

public:
    // Waits of the engine. The defaults are the real ones; tests shrink them.
    struct Pace
    {
        std::chrono::milliseconds loop{120'000}; // between timer runs
        std::chrono::milliseconds server{600'000}; // between questions while sync is unavailable
        std::chrono::milliseconds upload{600'000}; // a media upload without progress
        std::chrono::milliseconds download{60'000}; // a media download without data
        // The largest media download when the record states no size.
        qint64 mediaBytes = qint64(4) << 30;
    };

    static MineSync &shared();
    static void setPaceForTesting(const Pace &pace);
    [[nodiscard]] static const Pace &currentPace();
    // Tests: a fresh engine (in-memory state gone, settings kept); the seam reaches it.
    static void reopenForTesting();

    // MineSyncSeam::Engine
    void watch(std::optional<QString> email) override;
    QCoro::Task<> sync(std::optional<QString> email) override;
    void touched(const QUuid &id) override;

    // One local item to the service: its media first, then its record. Returns when the item
    // was sent or there is no such item; throws API::Failure (status 0 for a refused upload),
    // API::Transport or what reading the file threw.
    QCoro::Task<> push(QString id);
    // One media file to the address the service gives; the descriptor {"key","kind","mime","size"}.
    QCoro::Task<QJsonObject> upload(QString path, QString id, int n, std::optional<QString> kind);
    // Fetches and applies what changed since the cursor, at most 20 list requests. Never throws.
    QCoro::Task<> pull();
    // Applies one fetched record. Never throws. The stores are saved by the caller (see pull).
    QCoro::Task<> merge(QJsonObject record);

    // The id a record's text names: the text as a UUID, else a name-based UUID of it.
    [[nodiscard]] static QUuid uuid(const QString &text);
    [[nodiscard]] static QString mime(const QString &extension);
    [[nodiscard]] static QString ext(const QString &mime);
    // Whether a header the service asks an upload to carry is sent: only those that describe
    // the content (Content-Type and the like, not Content-Length) and extension headers
    // ("x-…"), with a value on one line. The request's framing, routing and credentials
    // (Host, Content-Length, Transfer-Encoding, Connection, Authorization, Cookie) are ours.
    [[nodiscard]] static bool uploadHeader(const QString &name, const QString &value);
    // Where media may be sent to or fetched from: https, or http on this machine only.
    [[nodiscard]] static bool mediaAddress(const QUrl &url);
    // The record of a creation as pushed ("data" and all), given its media descriptors, its
    // texts whole; nothing when a text kept in the index could not be read (nothing cut is sent).
    [[nodiscard]] static std::optional<QJsonObject> record(const Creation &creation, const QJsonArray &media);
    // A stored date as pushed: ISO 8601 in UTC, whole seconds, "Z".
    [[nodiscard]] static QString madeAt(const QDateTime &when);
    // A pulled "made_at": with fractions or without; none when neither reads.
    [[nodiscard]] static std::optional<QDateTime> readMadeAt(const QString &text);

    // For tests.
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool serverReady() const { return m_serverReady; }
    [[nodiscard]] std::optional<QString> lastEmail() const { return m_lastEmail; }
    // Runs started so far (each call of sync that passed the token gate and was not folded
    // into a running one).
    [[nodiscard]] int runsStarted() const { return m_runs; }

private:
    MineSync();
    QCoro::Task<bool> checkServer();
    // Whether a delete's or a push's status ends the run: a refused sign-in (whose library this
    // is gets forgotten), no connection, or a service without a library yet (asked again later).
    bool stopsTheRun(int status);
    // The account check; false when no account is known or the previous owner's library
    // could not be set aside (the run stops).
    bool checkOwner(const std::optional<QString> &email);
    // False when the library could not be set aside whole: then nothing was emptied.
    [[nodiscard]] bool switchAccount(const QString &previousOwner);
    void firstUpload();
    // Starts a run with no e-mail, not awaited.
    void startRun();
    // One more run: after the one under way, else now.
    void runAgain();
    // Reads the stores of Mine from their files if nothing has yet: a damaged file is set
    // aside and drops the pull's cursor when it is read.
    static void openStores();
    QCoro::Task<> loop();
    // A download into the data folder under name, of at most bound bytes; true when the file
    // is in place. A longer one stops and leaves nothing behind.
    QCoro::Task<bool> download(QUrl url, QString name, qint64 bound);
    // The network manager of media transfers, made on first use.
    QNetworkAccessManager *media();

    bool m_running = false;
    bool m_again = false;
    bool m_serverReady = false;
    std::chrono::steady_clock::time_point m_askedServer{};
    bool m_askedEver = false;
    bool m_watching = false;
    std::optional<QString> m_lastEmail;
    // The item whose record is on its way, and ids changed while they were.
    QString m_pushing;
    QSet<QString> m_changedWhilePushed;
    int m_runs = 0;
    // A pull applies a page of records, then saves the kept pages once.
    bool m_pagesLater = false;
    bool m_pagesUnsaved = false;
    // Replaced by a fresh engine in a test: its loop ends.
    bool m_retired = false;
    QNetworkAccessManager *m_media = nullptr;
};

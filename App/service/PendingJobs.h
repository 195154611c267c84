#pragma once
// Unfinished work that the service runs for the app (a run, a page, a build). Each streamed
// piece records itself before its request goes out and removes itself when it has finished,
// so that the next launch can follow the job's event log and pick it up. Kept in
// "pending.json" in the app's data folder; main thread only.
#include "Stored.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class QLockFile;

struct PendingWork
{
    enum class Kind { Run, Page, Build };

    QUuid id; // the job id the request was sent with
    Kind kind = Kind::Run;
    QString text; // run: the brief; page: the request text; build: empty
    QString title; // run: the job's title; build: the session's title
    QString studio; // page: the studio key
    std::optional<QUuid> thread; // run: the conversation thread
    std::optional<QUuid> page; // page: the page's id
    std::optional<QString> steer; // page: the change request of this make
    std::optional<QString> project; // build: the project id when known
    QDateTime date = QDateTime::currentDateTimeUtc(); // when the work started

    bool operator==(const PendingWork &) const = default;

    [[nodiscard]] static QString kindName(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindFrom(const QString &name);
    // The stored record: upper-case UUIDs, optional keys left out, the date in seconds since 2001.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a required key is missing, a value has the wrong type or the kind is unknown.
    [[nodiscard]] static std::optional<PendingWork> fromJson(const QJsonObject &object);
    // The stored record, compact, as the file holds it.
    void write(Stored::Plan &plan) const;
};

class PendingJobs
{
public:
    // The list of this app, read from the data folder on first use.
    static PendingJobs &shared();

    // How much of "pending.json" is read: far more than unfinished work ever is. Records past
    // it stay in the file as they are (and are read once those before them are done), and so do
    // records that are not a kind of work this copy of the app knows.
    static Stored::Bounds &bounds();

    // A list kept in folder. Records not younger than 24 hours at now are dropped. Only one list
    // at a time may own a folder's file: a second one (another copy of the app) keeps its
    // changes in memory and neither reads nor writes the file.
    explicit PendingJobs(const QString &folder, const QDateTime &now = QDateTime::currentDateTimeUtc());
    ~PendingJobs();
    PendingJobs(const PendingJobs &) = delete;
    PendingJobs &operator=(const PendingJobs &) = delete;

    // Replaces any record with the same id and puts this one last.
    void add(const PendingWork &work);
    void remove(const QUuid &id);
    // The records found at start, newest first, once; later calls return nothing.
    [[nodiscard]] QList<PendingWork> takeLeftovers();
    // Sign-out: nothing is left to resume, not even what was left unread.
    void clear();

    [[nodiscard]] const QList<PendingWork> &items() const { return m_items; }
    [[nodiscard]] bool ownsFile() const { return m_owner; }
    [[nodiscard]] QString path() const { return m_path; }

private:
    void save();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_owner = false;
    QList<PendingWork> m_items;
    QList<PendingWork> m_left;
    // What the file holds beyond the list: records not read, and the rest past the bounds.
    QList<Stored::StoredRaw> m_unread;
    std::optional<Stored::StoredRaw> m_rest;
    // The file held damage and no copy of it could be kept yet: it is not written over.
    bool m_held = false;
};

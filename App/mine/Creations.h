#pragma once
// The store of kept results ("Mine"): every finished request as a `Creation`, newest first,
// mirrored whole in "index.json" in the app's data folder, with a private copy of each
// result's media file beside it. One instance for the process, made on first use; the file
// is read once, then the list in memory is the truth and every change rewrites the file.
//
// Main thread only. Nothing here throws or reports a failure: a file that cannot be read,
// written, copied or deleted is passed over where it happens. Nothing kept is ever cut or left
// out to fit a bound: see `bounds()`.
#include "Creation.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QUuid>
#include <QUrl>
#include <QVariantList>

class Job;
class CreationThreads;

class Creations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The creations, newest first, each as its stored record plus "url" (the media copy's
    // file address, when it has one).
    Q_PROPERTY(QVariantList items READ qmlItems NOTIFY itemsChanged)
    // How many creations there are.
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    // The creations grouped by conversation, the newest conversation first (a list model that
    // changes row by row).
    Q_PROPERTY(CreationThreads *threads READ threadModel CONSTANT)

public:
    static Creations &shared();
    static Creations *create(QQmlEngine *engine, QJSEngine *);

    // How much of "index.json" is read: ten times a large library. Records past it stay in the
    // file as they are (written back after those read), as do records this store cannot read;
    // long texts stay where they lie in the file until they are shown or sent.
    static Stored::Bounds &bounds();

    // The app's data folder (created on first use), where "index.json" and the media live.
    [[nodiscard]] static QString dir();
    // Whether a stored file name names a file directly inside the folder: not empty, no
    // separator, not "." or "..". Anything else is never opened or deleted.
    [[nodiscard]] static bool plainName(const QString &name);
    // The file address of a stored media name, or an empty URL when the name is not plain.
    [[nodiscard]] static QUrl fileUrl(const QString &name);

    [[nodiscard]] const QList<Creation> &items() const { return m_items; }
    // The creation with this id, if there is one.
    [[nodiscard]] std::optional<Creation> find(const QUuid &id) const;
    // Replaces the list; neither saves nor reports. An equal list notifies nobody.
    void setItems(const QList<Creation> &items);
    [[nodiscard]] int count() const { return int(m_items.size()); }
    [[nodiscard]] bool holds(const QUuid &id) const;

    // Keeps a finished job once (see the rules in the source), copies its media, saves and
    // reports the change. True when a creation was made now. Media from outside the private
    // temporary folder is copied on a worker first; the creation joins the list (saved and
    // reported then) when the copy ends, with no file when it failed.
    bool keep(const Job *job);
    // Whether a job handed to `keep` waits for its media copy.
    [[nodiscard]] bool keeping(const QUuid &id) const { return m_keeping.contains(id); }
    // Deletes the creation's media file and every item with its id, saves, and unless quietly
    // reports the removal.
    void remove(const Creation &creation, bool quietly);
    // Replaces or inserts the creation by date (equal dates stay ahead of it) and saves.
    void put(const Creation &creation);
    // Deletes the media of every current item, takes the new list and saves: the whole file is
    // replaced, records left unread in it too (an account switch has set the file aside first).
    void replaceAll(const QList<Creation> &list);
    // Creations grouped by thread: groups in order of their newest creation, each group
    // oldest first (stable for equal dates).
    [[nodiscard]] QList<QList<Creation>> threads() const;

    // The screen's "Delete": removes the creation given as its record (found by its id), not
    // quietly.
    Q_INVOKABLE void removeRecord(const QVariant &record);

    // While one lives, put() and quiet removals change the list at once but write the file only
    // when the last batch ends (sync applies a page of records with one write).
    struct Batch
    {
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // A creation as QML sees it: the stored record plus "url" when it has a media copy; a long
    // text as far as it is held (a tile shows its start; opening finds the whole by the id).
    [[nodiscard]] static QVariantMap record(const Creation &creation);

    // Tests: forget the instance so the next shared() reads "index.json" again (a relaunch).
    static void reopenForTesting();

Q_SIGNALS:
    void itemsChanged();

private:
    Creations();
    void load();
    void save();
    void changedList();
    [[nodiscard]] QVariantList qmlItems() const;
    [[nodiscard]] CreationThreads *threadModel() const { return m_threads; }
    static void deleteFile(const std::optional<QString> &file);

    void saveOrDefer();
    void add(const Creation &c);
    QCoro::Task<> keepAfterCopy(Creation c, QString source, QString name);

    QList<Creation> m_items;
    // What the file holds beyond the list: records not read, and the rest past the bounds.
    QList<Stored::StoredRaw> m_unread;
    std::optional<Stored::StoredRaw> m_rest;
    // The file held damage and no copy of it could be kept yet: it is not written over.
    bool m_held = false;
    int m_batches = 0;
    bool m_unsaved = false;
    mutable std::optional<QVariantList> m_qmlItems;
    CreationThreads *m_threads = nullptr;
    QSet<QUuid> m_keeping; // ids whose media is being copied
    quint64 m_generation = 0; // bumped by replaceAll
};

// The creations grouped by thread for the Mine screen, one row per group: "thread" (upper-case
// id), "title" (the oldest creation's), "date" (the newest creation's, seconds since 2001),
// "creations" (the group's records, oldest first). Rows are matched by thread when the store
// changes: an unchanged group is not touched, a group that moved is moved, so the screen
// redraws only what changed.
class CreationThreads : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The threads come from the creations store.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ThreadRole = Qt::UserRole + 1, TitleRole, DateRole, CreationsRole };

    explicit CreationThreads(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_groups.size()); }

    // Brings the rows to the given groups with the fewest row changes.
    void update(const QList<QList<Creation>> &groups);

Q_SIGNALS:
    void countChanged();

private:
    QList<QList<Creation>> m_groups;
};

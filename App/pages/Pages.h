#pragma once
// The kept pages: one shared list of SavedPage records, newest first, mirrored in
// "pages.json" in the data folder. Main thread only; the file is written whole after every
// change, on a writer thread of the store's own (the newest list wins, and it is written out
// before the app quits). A damaged file loses only its damaged entries, and is first kept
// aside as "pages.json.bad-<time>".
#include "SavedPage.h"
#include "StudioInfo.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QThreadPool>
#include <atomic>
#include <memory>

class Page;

class Pages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The kept pages, newest first.
    Q_PROPERTY(QList<SavedPage> items READ items WRITE setItems NOTIFY itemsChanged)

public:
    // The app's store, read from the data folder on first use.
    static Pages &shared();
    static Pages *create(QQmlEngine *, QJSEngine *);
    // Tests: the next shared() reads the file again (a relaunch); the old store is written out first.
    static void reopenForTesting();

    // A store kept in the file at path, read now.
    explicit Pages(const QString &path, QObject *parent = nullptr);
    ~Pages() override;

    [[nodiscard]] const QList<SavedPage> &items() const { return m_items; }
    // Replaces the list; an equal list notifies nobody. Does not save.
    void setItems(const QList<SavedPage> &items);
    [[nodiscard]] std::optional<SavedPage> find(const QUuid &id) const;

    // A page that has finished a version goes to the front with all its versions, is saved and
    // is reported to sync as changed. At most 200 are kept, pages still waiting to be pushed
    // aside: those are never dropped.
    void keep(const Page &page);
    // A record sync brings: placed by date, not reported; saved unless the caller saves once
    // after a whole list of them.
    void put(const SavedPage &saved, bool saving = true);
    // Removes the record's id, saves, and unless quietly reports it to sync as removed.
    Q_INVOKABLE void remove(const SavedPage &saved, bool quietly = false);
    // Writes the list to the file (on the writer; failures are silent).
    void save();
    // Waits until every save asked so far is on disk.
    void flush();
    [[nodiscard]] QString path() const { return m_path; }

    // A live page rebuilt from a kept one, its last version current (the caller owns it).
    [[nodiscard]] static Page *page(const SavedPage &saved, const StudioInfo &studio, QObject *parent = nullptr);

    static constexpr int limit = 200;
    struct Bounds
    {
        // "pages.json" is read up to this size: what lies beyond is set aside like damage, and
        // the newest pages before it are kept.
        qint64 file = 64LL * 1024 * 1024;
        // What the store writes stays under this: past it, the oldest pages that have reached
        // the service are left to the service.
        qint64 kept = 32LL * 1024 * 1024;
    };
    // The bounds in force (tests shrink them).
    static Bounds &bounds();

Q_SIGNALS:
    void itemsChanged();

private:
    // The encoded entry of a record, made once per record.
    QByteArray entry(const SavedPage &saved);

    QString m_path;
    QList<SavedPage> m_items;
    // Entries already encoded, by id, with the record they were made from.
    QHash<QUuid, std::pair<SavedPage, QByteArray>> m_encoded;
    // The file held what could not be read: kept aside before the first save replaces it.
    bool m_damaged = false;
    QThreadPool m_writer;
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};

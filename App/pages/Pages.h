#pragma once
// The kept pages: one shared list of SavedPage records, newest first, mirrored in
// "pages.json" in the data folder. Main thread only; the file is written whole after every
// change, on a writer thread of the store's own (the newest list wins, and it is written out
// before the app quits). Nothing kept is cut or left out to fit a bound: entries past the read
// bounds, and entries this store cannot read, stay in the file as they are. A damaged file is
// kept aside as "pages.json.bad-<time>" before it is written again, and is not written over
// while no copy can be made.
#include "SavedPage.h"
#include "StudioInfo.h"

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
    // is reported to sync as changed. None is dropped to make room: an older page may be the
    // only copy there is (never sent, or refused by the service).
    void keep(const Page &page);
    // A record sync brings: placed by date, not reported; saved unless the caller saves once
    // after a whole list of them.
    void put(const SavedPage &saved, bool saving = true);
    // Removes the record's id, saves, and unless quietly reports it to sync as removed.
    Q_INVOKABLE void remove(const SavedPage &saved, bool quietly = false);
    // Writes the list to the file (on the writer; failures are silent).
    void save();
    // Another account's turn: the list and what the file kept unread go, and the file is saved
    // (the account switch has set the file aside first).
    void clear();
    // Waits until every save asked so far is on disk.
    void flush();
    [[nodiscard]] QString path() const { return m_path; }

    // A live page rebuilt from a kept one, its last version current (the caller owns it).
    [[nodiscard]] static Page *page(const SavedPage &saved, const StudioInfo &studio, QObject *parent = nullptr);

    // How much of "pages.json" is read: ten times a large store. What lies past it stays in the
    // file as it is (tests shrink it).
    static Stored::Bounds &bounds();

Q_SIGNALS:
    void itemsChanged();

private:
    QString m_path;
    QList<SavedPage> m_items;
    // What the file holds beyond the list: entries not read, and the rest past the bounds.
    QList<Stored::StoredRaw> m_unread;
    std::optional<Stored::StoredRaw> m_rest;
    // The file held damage and no copy of it could be kept yet: it is not written over.
    bool m_held = false;
    QThreadPool m_writer;
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};

/*
 * Holds the list of kept pages in memory and mirrors it to a file. Changes are made on a copy of
 * the list, handed to setItems and then usually followed by save, which plans the write on the
 * calling thread and queues it on a one-thread pool. A shared counter lets a queued write give way
 * to a later one. A successful write posts its result back to the store's thread to be settled.
 */
#include "Pages.h"

#include "Files.h"
#include "Json.h"
#include "Page.h"
#include "Recovery.h"
#include "Seams.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Hands out the pointer itself by reference, so that shared can fill it and reopenForTesting can
// empty it.
std::unique_ptr<Pages> &instance()
{
    static std::unique_ptr<Pages> pages;
    return pages;
}

} // namespace

Pages &Pages::shared()
{
    auto &p = instance();
    if (!p) {
        p = std::make_unique<Pages>(QDir(Files::dataDir()).filePath(QStringLiteral("pages.json")));
        // The store is the receiver, so a store that is reset takes its connection with it.
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, p.get(), &Pages::flush);
    }
    return *p;
}

Pages *Pages::create(QQmlEngine *, QJSEngine *)
{
    auto *p = &shared();
    // Without this the QML engine could delete an object that the unique_ptr already owns.
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

Stored::Bounds &Pages::bounds()
{
    static Stored::Bounds b;
    return b;
}

void Pages::reopenForTesting()
{
    instance().reset();
}

Pages::Pages(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    // One thread keeps writes in the order asked for, and no two of this store's writes touch the
    // file at once.
    m_writer.setMaxThreadCount(1);
    const auto read = Stored::read(path, bounds(), [this](const Stored::Record &record) {
        std::optional<SavedPage> page;
        const auto took = SavedPage::read(record, page);
        if (page)
            m_items << *page;
        return took;
    });
    // save passes both to Stored::array, so they must be set before the save further down.
    m_unread = read.unread;
    m_rest = read.rest;
    if (read.damaged) {
        // Kept aside once, and what was read written back at once (the next launch reads it
        // whole); with no copy the file stays as it is.
        const auto aside = Files::setAside(path);
        Recovery::storeDamaged(aside);
        m_held = aside == Files::Aside::Failed;
        if (!m_held)
            save();
    }
}

Pages::~Pages()
{
    flush();
}

void Pages::setItems(const QList<SavedPage> &items)
{
    if (m_items == items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

std::optional<SavedPage> Pages::find(const QUuid &id) const
{
    for (const auto &p : m_items)
        if (p.id == id)
            return p;
    return std::nullopt;
}

void Pages::keep(const Page &page)
{
    const auto versions = page.versions();
    SavedPage saved;
    saved.id = page.id();
    saved.studio = page.studio().key;
    saved.text = page.text();
    saved.title = versions.isEmpty() ? page.text() : versions.last().title;
    saved.date = QDateTime::currentDateTimeUtc();
    const QByteArray record = VersionsRecord::write(versions);
    if (record.isEmpty())
        return;
    saved.versions = record;

    // Edited as a copy, so that setItems still has the old list to compare with and signals real
    // changes.
    auto items = m_items;
    items.removeIf([&](const SavedPage &p) { return p.id == saved.id; });
    items.prepend(saved);
    setItems(items);
    save();
    MineSyncSeam::changed(saved.id);
}

void Pages::put(const SavedPage &saved, bool saving)
{
    auto items = m_items;
    items.removeIf([&](const SavedPage &p) { return p.id == saved.id; });
    // The record goes before the first older one, or at the end when none is older. Among entries
    // dated 9, 7 and 4, a record dated 7 gets index 2, after its equal.
    qsizetype at = items.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).date < saved.date) {
            at = i;
            break;
        }
    }
    items.insert(at, saved);
    setItems(items);
    if (saving)
        save();
}

void Pages::remove(const SavedPage &saved, bool quietly)
{
    // Matches by id alone, so a copy whose other fields are out of date still removes its entry.
    auto items = m_items;
    items.removeIf([&](const SavedPage &p) { return p.id == saved.id; });
    setItems(items);
    save();
    if (!quietly)
        MineSyncSeam::removed(saved.id);
}

void Pages::save()
{
    if (!Stored::mayWrite(m_path, m_held))
        return;
    // The plan names where each long value lies; the writer copies them from there.
    auto plan = Stored::array(m_items, m_unread, m_rest);
    // If saves 5, 6 and 7 are queued while the writer is busy, 5 and 6 find 7 in the counter and
    // return without writing.
    const auto generation = ++*m_latest;
    // The store outlives its writer's work (it waits for it when it goes), and a settling that
    // arrives after it went is dropped with it.
    m_writer.start([this, path = m_path, plan = std::move(plan), generation, latest = m_latest] {
        // A newer list is on its way: this one would be replaced at once.
        if (generation != latest->load())
            return;
        // Shared, so that the result lives on after this task until settle runs on the store's
        // thread.
        auto written = std::make_shared<Stored::Written>(Stored::write(path, plan));
        if (written->ok)
            QMetaObject::invokeMethod(this, [written] { Stored::settle(*written); }, Qt::QueuedConnection);
    });
}

void Pages::clear()
{
    // Emptied before save, which would otherwise write these entries back.
    m_unread.clear();
    m_rest.reset();
    setItems({});
    save();
}

void Pages::flush()
{
    // Waits for the writes only; settlings they posted may still be in the event queue afterwards.
    m_writer.waitForDone();
}

Page *Pages::page(const SavedPage &saved, const StudioInfo &studio, QObject *parent)
{
    // Values that can't be read don't stop the page from opening: the request falls back to its
    // head, and an empty record reads as no versions.
    auto *page = new Page(studio, saved.text.whole().value_or(saved.text.head()), saved.id, parent);
    const auto versions = VersionsRecord::read(saved.versions.whole().value_or(QByteArray()));
    page->setVersions(versions);
    page->setCurrent(versions.isEmpty() ? 0 : int(versions.size()) - 1);
    return page;
}

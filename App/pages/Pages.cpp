#include "Pages.h"

#include "Files.h"
#include "Json.h"
#include "Page.h"
#include "Recovery.h"
#include "Seams.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

std::unique_ptr<Pages> &instance()
{
    static std::unique_ptr<Pages> pages;
    return pages;
}

// The same record without comparing the bytes when both share them (the usual case).
bool same(const SavedPage &a, const SavedPage &b)
{
    if (a.id != b.id || a.date != b.date)
        return false;
    const bool shared = a.versions.isSharedWith(b.versions) && a.text.isSharedWith(b.text)
        && a.title.isSharedWith(b.title) && a.studio.isSharedWith(b.studio);
    return shared || a == b;
}

} // namespace

Pages &Pages::shared()
{
    auto &p = instance();
    if (!p) {
        p = std::make_unique<Pages>(QDir(Files::dataDir()).filePath(QStringLiteral("pages.json")));
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, p.get(), &Pages::flush);
    }
    return *p;
}

Pages *Pages::create(QQmlEngine *, QJSEngine *)
{
    auto *p = &shared();
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

Pages::Bounds &Pages::bounds()
{
    static Bounds b;
    return b;
}

void Pages::reopenForTesting()
{
    instance().reset();
}

Pages::Pages(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    m_writer.setMaxThreadCount(1);
    PagesFile::Read read;
    bool readable = true;
    qint64 size = 0;
    if (QFile::exists(path)) {
        const auto stored = Json::eachStoredRecord(path, bounds().file, [&read](QJsonObject &&o) {
            if (auto page = SavedPage::fromJson(o))
                read.items << *page;
            else
                read.damaged = true;
        });
        readable = stored.opened;
        size = stored.size;
        read.damaged = read.damaged || !stored.whole;
    }
    m_items = std::move(read.items);
    // A file that cannot be opened is moved aside by the first save; one that reads only in
    // part is copied aside now, so the copy holds it as it was whatever happens next, and what
    // was read is written back at once.
    m_damaged = !readable;
    if (read.damaged || !readable)
        Recovery::storeDamaged();
    if (read.damaged && readable && size > 0) {
        Files::setAside(path);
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

QByteArray Pages::entry(const SavedPage &saved)
{
    auto it = m_encoded.find(saved.id);
    if (it != m_encoded.end() && same(it->first, saved))
        return it->second;
    auto bytes = saved.encoded();
    m_encoded.insert(saved.id, {saved, bytes});
    return bytes;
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
    saved.versions = VersionsRecord::write(versions);
    if (saved.versions.isEmpty())
        return;

    auto items = m_items;
    items.removeIf([&](const SavedPage &p) { return p.id == saved.id; });
    items.prepend(saved);
    // Past the cap the oldest pages go, but never one that has not reached the service yet:
    // that copy is the only one.
    if (items.size() > limit) {
        const auto waiting = MineSyncSeam::pending();
        for (qsizetype i = items.size() - 1; i > 0 && items.size() > limit; --i)
            if (!waiting.contains(items.at(i).id))
                items.removeAt(i);
    }
    setItems(items);
    save();
    MineSyncSeam::changed(saved.id);
}

void Pages::put(const SavedPage &saved, bool saving)
{
    auto items = m_items;
    items.removeIf([&](const SavedPage &p) { return p.id == saved.id; });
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
    auto items = m_items;
    items.removeIf([&](const SavedPage &p) { return p.id == saved.id; });
    setItems(items);
    save();
    if (!quietly)
        MineSyncSeam::removed(saved.id);
}

void Pages::save()
{
    // Each record is encoded once; the writer joins the entries and writes the file.
    QList<QByteArray> entries;
    entries.reserve(m_items.size());
    QHash<QUuid, std::pair<SavedPage, QByteArray>> kept;
    qint64 total = 2;
    for (const auto &p : std::as_const(m_items)) {
        auto bytes = entry(p);
        kept.insert(p.id, {p, bytes});
        total += bytes.size() + 1;
        entries << bytes;
    }
    if (total > bounds().kept) {
        // The oldest pages that have reached the service make room; one whose only copy is
        // here stays.
        const bool allQueued = Settings::boolean(QString::fromLatin1(Settings::syncQueuedAll)).value_or(false);
        const auto waiting = MineSyncSeam::pending();
        auto items = m_items;
        for (qsizetype i = items.size() - 1; i >= 0 && total > bounds().kept; --i) {
            if (!allQueued || waiting.contains(items.at(i).id))
                continue;
            total -= entries.at(i).size() + 1;
            kept.remove(items.at(i).id);
            items.removeAt(i);
            entries.removeAt(i);
        }
        setItems(items);
    }
    m_encoded = std::move(kept);

    const bool setAside = std::exchange(m_damaged, false);
    const auto generation = ++*m_latest;
    m_writer.start([path = m_path, entries = std::move(entries), setAside, generation, latest = m_latest] {
        if (setAside && QFile::exists(path)) {
            const auto stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QFile::rename(path, path + QStringLiteral(".bad-") + stamp);
        }
        // A newer list is on its way: this one would be replaced at once.
        if (generation != latest->load())
            return;
        Files::writeAtomic(path, PagesFile::join(entries));
    });
}

void Pages::flush()
{
    m_writer.waitForDone();
}

Page *Pages::page(const SavedPage &saved, const StudioInfo &studio, QObject *parent)
{
    auto *page = new Page(studio, saved.text, saved.id, parent);
    const auto versions = VersionsRecord::read(saved.versions);
    page->setVersions(versions);
    page->setCurrent(versions.isEmpty() ? 0 : int(versions.size()) - 1);
    return page;
}

#include "Creations.h"

#include "Files.h"
#include "Ids.h"
#include "Job.h"
#include "Json.h"
#include "Recovery.h"
#include "Route.h"
#include "Seams.h"
#include "Settings.h"
#include "Text.h"
#include "Workers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kIndex = QStringLiteral("index.json");

Creations *&instance()
{
    static Creations *store = nullptr;
    return store;
}

QString pathOf(const QString &name)
{
    return QDir(Creations::dir()).filePath(name);
}

// Our own media (made media, mixes) lie in the private temporary folder, on the same file
// system as the data folder as a rule: a hard link keeps a large video in no time. Anything
// else, or a link that fails, is copied (see `copied`).
bool linked(const QString &source, const QString &target)
{
    const QString temp = QDir(Files::tempDir()).canonicalPath();
    const QString canonical = QFileInfo(source).canonicalFilePath();
    return !temp.isEmpty() && canonical.startsWith(temp + QLatin1Char('/'))
        && ::link(QFile::encodeName(canonical).constData(), QFile::encodeName(target).constData()) == 0;
}

// A copy can take long (a video from elsewhere), so it runs on a worker of its own: one, so
// that copies end in the order they began. It is written beside the target and renamed over
// it, so a copy cut short never passes for the media.
QThreadPool *copiers()
{
    static Workers pool(1);
    return pool.get();
}

bool copied(const QString &source, const QString &target)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(source, part)
        && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(part);
    return false;
}

} // namespace

Creations::Creations() : m_threads(new CreationThreads(this))
{
    load();
    m_threads->update(threads());
}

Creations &Creations::shared()
{
    if (!instance())
        instance() = new Creations;
    return *instance();
}

Creations *Creations::create(QQmlEngine *, QJSEngine *)
{
    auto *store = &shared();
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    return store;
}

void Creations::reopenForTesting()
{
    delete instance();
    instance() = nullptr;
}

Creations::Bounds &Creations::bounds()
{
    static Bounds b;
    return b;
}

QString Creations::dir()
{
    return Files::dataDir();
}

bool Creations::plainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QUrl Creations::fileUrl(const QString &name)
{
    return plainName(name) ? QUrl::fromLocalFile(pathOf(name)) : QUrl();
}

void Creations::load()
{
    // Record by record: damaged bytes cost only the records they touch.
    bool damaged = false;
    const auto read = Json::eachStoredRecord(pathOf(kIndex), bounds().file, [this, &damaged](QJsonObject &&object) {
        auto creation = Creation::fromJson(object);
        if (!creation) {
            damaged = true;
            return;
        }
        // A media name that would reach outside the folder is never used.
        if (creation->file && !plainName(*creation->file))
            creation->file.reset();
        m_items.append(std::move(*creation));
    });
    if ((damaged || !read.whole) && read.size > 0) {
        // Set the damaged file aside once, write back what was read, and let the next pull
        // bring the whole library back from the service.
        Files::setAside(pathOf(kIndex));
        Recovery::storeDamaged();
        save();
    }
}

void Creations::save()
{
    m_unsaved = false;
    // The records are written into the file's bytes at once; where each ends is noted, so that
    // a list past the bound can leave some out without encoding it again.
    QByteArray bytes = "[";
    QList<qsizetype> ends;
    ends.reserve(m_items.size());
    for (const auto &c : std::as_const(m_items)) {
        if (!ends.isEmpty())
            bytes += ',';
        bytes += QJsonDocument(c.toJson()).toJson(QJsonDocument::Compact);
        ends << bytes.size();
    }
    bytes += ']';
    if (bytes.size() > bounds().kept) {
        // The oldest creations that have reached the service make room; one whose only copy
        // is here stays.
        const bool allQueued = Settings::boolean(QString::fromLatin1(Settings::syncQueuedAll)).value_or(false);
        const auto waiting = MineSyncSeam::pending();
        qint64 total = bytes.size();
        QList<bool> left(m_items.size(), false);
        for (qsizetype i = m_items.size() - 1; i >= 0 && total > bounds().kept; --i) {
            if (!allQueued || waiting.contains(m_items.at(i).id))
                continue;
            left[i] = true;
            total -= ends.at(i) - (i ? ends.at(i - 1) : 1);
        }
        if (left.contains(true)) {
            QByteArray kept = "[";
            QList<Creation> items;
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                if (left.at(i)) {
                    deleteFile(m_items.at(i).file);
                    continue;
                }
                if (!items.isEmpty())
                    kept += ',';
                const qsizetype from = i ? ends.at(i - 1) + 1 : 1;
                kept += QByteArrayView(bytes).sliced(from, ends.at(i) - from);
                items << m_items.at(i);
            }
            kept += ']';
            bytes = std::move(kept);
            m_items = std::move(items);
            changedList();
        }
    }
    Files::writeAtomic(pathOf(kIndex), bytes);
}

void Creations::saveOrDefer()
{
    if (m_batches > 0)
        m_unsaved = true;
    else
        save();
}

Creations::Batch::Batch()
{
    ++shared().m_batches;
}

Creations::Batch::~Batch()
{
    auto &store = shared();
    if (--store.m_batches == 0 && store.m_unsaved)
        store.save();
}

void Creations::changedList()
{
    m_qmlItems.reset();
    m_threads->update(threads());
    Q_EMIT itemsChanged();
}

void Creations::setItems(const QList<Creation> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    changedList();
}

bool Creations::holds(const QUuid &id) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const Creation &c) { return c.id == id; });
}

void Creations::deleteFile(const std::optional<QString> &file)
{
    if (file && plainName(*file))
        QFile::remove(pathOf(*file));
}

bool Creations::keep(const Job *job)
{
    if (!job || !job->done() || job->error())
        return false;
    if (job->text().isEmpty() && job->mediaURL().isEmpty())
        return false;
    if (holds(job->id()) || keeping(job->id()))
        return false;

    Creation c;
    c.id = job->id();
    c.thread = job->thread();
    c.title = job->title().isEmpty() ? Text::prefixGraphemes(job->brief(), 60) : job->title();
    c.brief = job->brief();
    const auto route = job->route();
    c.kind = route ? route->kind : QStringLiteral("general");
    c.prompt = job->prompt();
    c.text = job->text();
    c.mediaKind = job->mediaKind();
    c.model = route ? route->name : QStringLiteral("Tamsor AI");
    c.provider = route ? route->provider : QStringLiteral("anthropic");
    c.score = job->checkScore();
    c.date = RefDate::now();
    if (route)
        c.why = route->why;
    QList<Creation::Check> checks;
    for (const auto &check : job->checks())
        checks.append({check.ok, check.text});
    c.checks = checks;
    c.points = job->points();
    if (job->joined())
        c.joined = true;

    const QUrl media = job->mediaURL();
    if (media.isLocalFile()) {
        const QString source = media.toLocalFile();
        const QString suffix = QFileInfo(source).suffix();
        const QString name = Ids::stored(c.id) + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("bin") : suffix);
        const QString target = pathOf(name);
        QFile::remove(target);
        if (linked(source, target)) {
            c.file = name;
        } else {
            // Kept once the copy has ended, whatever its outcome.
            m_keeping.insert(c.id);
            keepAfterCopy(c, source, name);
            return true;
        }
    }
    add(c);
    return true;
}

QCoro::Task<> Creations::keepAfterCopy(Creation c, QString source, QString name)
{
    QPointer<Creations> self(this);
    const quint64 generation = m_generation;
    const QString target = pathOf(name);
    QFuture<bool> copy = QtConcurrent::run(copiers(), [source, target] { return copied(source, target); });
    const bool ok = co_await copy;
    if (!self) {
        if (ok)
            QFile::remove(target);
        co_return;
    }
    m_keeping.remove(c.id);
    // The whole list was replaced meanwhile (another account's): this one is not kept.
    if (generation != m_generation || holds(c.id)) {
        if (ok)
            QFile::remove(target);
        co_return;
    }
    if (ok)
        c.file = name;
    add(c);
}

void Creations::add(const Creation &c)
{
    m_items.prepend(c.bounded());
    changedList();
    save();
    MineSyncSeam::changed(c.id);
}

void Creations::remove(const Creation &creation, bool quietly)
{
    deleteFile(creation.file);
    m_items.removeIf([&](const Creation &c) { return c.id == creation.id; });
    changedList();
    if (quietly)
        saveOrDefer();
    else
        save();
    if (!quietly)
        MineSyncSeam::removed(creation.id);
}

void Creations::put(const Creation &creation)
{
    m_items.removeIf([&](const Creation &c) { return c.id == creation.id; });
    auto at = std::find_if(m_items.begin(), m_items.end(), [&](const Creation &c) { return c.date < creation.date; });
    m_items.insert(at, creation.bounded());
    changedList();
    saveOrDefer();
}

void Creations::replaceAll(const QList<Creation> &list)
{
    ++m_generation;
    for (const auto &c : std::as_const(m_items))
        deleteFile(c.file);
    m_items = list;
    changedList();
    save();
}

QList<QList<Creation>> Creations::threads() const
{
    QList<QList<Creation>> groups;
    QHash<QUuid, qsizetype> where;
    for (const auto &c : m_items) {
        auto it = where.constFind(c.thread);
        if (it == where.cend()) {
            where.insert(c.thread, groups.size());
            groups.append({c});
        } else {
            groups[*it].append(c);
        }
    }
    for (auto &group : groups)
        std::stable_sort(group.begin(), group.end(), [](const Creation &a, const Creation &b) { return a.date < b.date; });
    return groups;
}

void Creations::removeRecord(const QVariant &value)
{
    QJsonObject object;
    if (value.canConvert<QVariantMap>())
        object = QJsonObject::fromVariantMap(value.toMap());
    if (const auto creation = Creation::fromJson(object))
        remove(*creation, false);
}

QVariantMap Creations::record(const Creation &creation)
{
    auto map = creation.toJson().toVariantMap();
    if (creation.file)
        map.insert(QStringLiteral("url"), fileUrl(*creation.file));
    return map;
}

QVariantList Creations::qmlItems() const
{
    if (!m_qmlItems) {
        QVariantList list;
        list.reserve(m_items.size());
        for (const auto &c : m_items)
            list.append(record(c));
        m_qmlItems = list;
    }
    return *m_qmlItems;
}

// --- Threads model ---

int CreationThreads::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant CreationThreads::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const auto &group = m_groups.at(index.row());
    switch (role) {
    case ThreadRole:
        return Ids::stored(group.first().thread);
    case TitleRole:
        return Text::shownTitle(group.first().title, group.first().brief, 60);
    case DateRole:
        return group.last().date;
    case CreationsRole: {
        QVariantList list;
        for (const auto &c : group)
            list.append(Creations::record(c));
        return list;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CreationThreads::roleNames() const
{
    return {{ThreadRole, "thread"}, {TitleRole, "title"}, {DateRole, "date"}, {CreationsRole, "creations"}};
}

void CreationThreads::update(const QList<QList<Creation>> &groups)
{
    const int before = count();
    const auto key = [](const QList<Creation> &g) { return g.first().thread; };
    QSet<QUuid> wanted;
    for (const auto &g : groups)
        wanted.insert(key(g));
    // Rows whose thread is gone.
    for (int row = int(m_groups.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(key(m_groups.at(row)))) {
            beginRemoveRows({}, row, row);
            m_groups.removeAt(row);
            endRemoveRows();
        }
    }
    // Then each position in turn: keep, move up from further down, or insert.
    for (int i = 0; i < groups.size(); ++i) {
        const auto &target = groups.at(i);
        if (i < m_groups.size() && key(m_groups.at(i)) == key(target)) {
            if (m_groups.at(i) != target) {
                m_groups[i] = target;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        int found = -1;
        for (int j = i + 1; j < m_groups.size(); ++j) {
            if (key(m_groups.at(j)) == key(target)) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            beginMoveRows({}, found, found, {}, i);
            m_groups.move(found, i);
            endMoveRows();
            if (m_groups.at(i) != target) {
                m_groups[i] = target;
                Q_EMIT dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            m_groups.insert(i, target);
            endInsertRows();
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

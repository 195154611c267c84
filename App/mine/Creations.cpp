#include "Creations.h"

#include "Files.h"
#include "Ids.h"
#include "Job.h"
#include "Json.h"
#include "Recovery.h"
#include "Route.h"
#include "Seams.h"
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

Stored::Bounds &Creations::bounds()
{
    static Stored::Bounds b;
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
    // Record by record: damaged bytes cost only the records they touch, and what is not read
    // stays in the file.
    const auto read = Stored::read(pathOf(kIndex), bounds(), [this](const Stored::Record &record) {
        std::optional<Creation> creation;
        const auto took = Creation::read(record, creation);
        if (creation) {
            // A media name that would reach outside the folder is never used.
            if (creation->file && !plainName(*creation->file))
                creation->file.reset();
            m_items.append(std::move(*creation));
        }
        return took;
    });
    m_unread = read.unread;
    m_rest = read.rest;
    if (read.damaged) {
        // The damaged file is kept aside once, and what was read written back at once; with no
        // copy, the file stays as it is. The next pull brings back what is on the service.
        const auto aside = Files::setAside(pathOf(kIndex));
        Recovery::storeDamaged(aside);
        m_held = aside == Files::Aside::Failed;
        if (!m_held)
            save();
    }
}

void Creations::save()
{
    m_unsaved = false;
    if (Stored::mayWrite(pathOf(kIndex), m_held))
        Stored::settle(Stored::write(pathOf(kIndex), Stored::array(m_items, m_unread, m_rest)));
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

std::optional<Creation> Creations::find(const QUuid &id) const
{
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Creation &c) { return c.id == id; });
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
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
    m_items.prepend(c);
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
    m_items.insert(at, creation);
    changedList();
    saveOrDefer();
}

void Creations::replaceAll(const QList<Creation> &list)
{
    ++m_generation;
    for (const auto &c : std::as_const(m_items))
        deleteFile(c.file);
    m_items = list;
    m_unread.clear();
    m_rest.reset();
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
    // The store's own copy by the id: the record a view holds has long texts cut to their start.
    const auto kept = find(Ids::parse(Json::str(object, QLatin1StringView("id"))));
    if (kept)
        remove(*kept, false);
    else if (const auto creation = Creation::fromJson(object))
        remove(*creation, false);
}

namespace {
// A text as far as a view shows it: the start a long one keeps once it lies in the index, also
// while it is still held whole (a view's copy would keep it whole in memory).
QString shown(const StoredText &text)
{
    return text.lies() ? text.head() : Text::prefixGraphemes(text.head(), Stored::headGraphemes);
}
} // namespace

QVariantMap Creations::record(const Creation &c)
{
    QVariantMap map{{QStringLiteral("id"), Ids::stored(c.id)},
                    {QStringLiteral("thread"), Ids::stored(c.thread)},
                    {QStringLiteral("title"), c.title},
                    {QStringLiteral("brief"), shown(c.brief)},
                    {QStringLiteral("kind"), c.kind},
                    {QStringLiteral("text"), shown(c.text)},
                    {QStringLiteral("model"), c.model},
                    {QStringLiteral("provider"), c.provider},
                    {QStringLiteral("date"), c.date}};
    if (c.prompt)
        map.insert(QStringLiteral("prompt"), shown(*c.prompt));
    if (c.file) {
        map.insert(QStringLiteral("file"), *c.file);
        map.insert(QStringLiteral("url"), fileUrl(*c.file));
    }
    if (c.mediaKind)
        map.insert(QStringLiteral("mediaKind"), *c.mediaKind);
    if (c.score)
        map.insert(QStringLiteral("score"), *c.score);
    if (c.why)
        map.insert(QStringLiteral("why"), *c.why);
    if (c.checks) {
        QVariantList checks;
        for (const auto &check : *c.checks)
            checks.append(QVariantMap{{QStringLiteral("ok"), check.ok}, {QStringLiteral("text"), check.text}});
        map.insert(QStringLiteral("checks"), checks);
    }
    if (c.points)
        map.insert(QStringLiteral("points"), *c.points);
    if (c.joined)
        map.insert(QStringLiteral("joined"), *c.joined);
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
        return Text::shownTitle(group.first().title, shown(group.first().brief), 60);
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

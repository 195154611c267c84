#include "PendingJobs.h"

#include "Files.h"
#include "Ids.h"
#include "Json.h"
#include "StoreDamage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <algorithm>

namespace {

std::optional<QString> string(const QJsonObject &o, QLatin1StringView key)
{
    const auto value = o.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A stored UUID: text in the 8-4-4-4-12 form (either case, no braces).
std::optional<QUuid> uuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const auto text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const auto id = QUuid::fromString(text);
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// An optional key: absent or null is no value; anything else must parse.
template<typename T, typename Read>
bool optional(const QJsonObject &o, QLatin1StringView key, std::optional<T> &out, Read read)
{
    const auto value = o.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    out = read(value);
    return out.has_value();
}

} // namespace

QString PendingWork::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Run:
        return QStringLiteral("run");
    case Kind::Page:
        return QStringLiteral("page");
    case Kind::Build:
        return QStringLiteral("build");
    }
    return {};
}

std::optional<PendingWork::Kind> PendingWork::kindFrom(const QString &name)
{
    if (name == QLatin1String("run"))
        return Kind::Run;
    if (name == QLatin1String("page"))
        return Kind::Page;
    if (name == QLatin1String("build"))
        return Kind::Build;
    return std::nullopt;
}

QJsonObject PendingWork::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), Ids::stored(id)},
                  {QStringLiteral("kind"), kindName(kind)},
                  {QStringLiteral("text"), text},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("studio"), studio},
                  {QStringLiteral("date"), RefDate::fromDateTime(date)}};
    if (thread)
        o.insert(QStringLiteral("thread"), Ids::stored(*thread));
    if (page)
        o.insert(QStringLiteral("page"), Ids::stored(*page));
    if (steer)
        o.insert(QStringLiteral("steer"), *steer);
    if (project)
        o.insert(QStringLiteral("project"), *project);
    return o;
}

std::optional<PendingWork> PendingWork::fromJson(const QJsonObject &o)
{
    PendingWork w;
    const auto id = uuid(o.value(QLatin1String("id")));
    const auto kind = string(o, QLatin1StringView("kind"));
    const auto text = string(o, QLatin1StringView("text"));
    const auto title = string(o, QLatin1StringView("title"));
    const auto studio = string(o, QLatin1StringView("studio"));
    const auto date = o.value(QLatin1String("date"));
    if (!id || !kind || !text || !title || !studio || !date.isDouble())
        return std::nullopt;
    const auto parsedKind = kindFrom(*kind);
    if (!parsedKind)
        return std::nullopt;
    w.id = *id;
    w.kind = *parsedKind;
    w.text = *text;
    w.title = *title;
    w.studio = *studio;
    w.date = RefDate::toDateTime(date.toDouble());
    if (!w.date.isValid())
        return std::nullopt;
    const auto text_ = [](const QJsonValue &v) { return v.isString() ? std::optional(v.toString()) : std::nullopt; };
    if (!optional(o, QLatin1StringView("thread"), w.thread, uuid) || !optional(o, QLatin1StringView("page"), w.page, uuid) ||
        !optional(o, QLatin1StringView("steer"), w.steer, text_) ||
        !optional(o, QLatin1StringView("project"), w.project, text_))
        return std::nullopt;
    return w;
}

void PendingWork::write(Stored::Plan &plan) const
{
    plan.add(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

PendingJobs &PendingJobs::shared()
{
    static PendingJobs list(Files::dataDir());
    return list;
}

PendingJobs::PendingJobs(const QString &folder, const QDateTime &now)
    : m_path(folder + QStringLiteral("/pending.json"))
    , m_lock(std::make_unique<QLockFile>(folder + QStringLiteral("/pending.json.lock")))
{
    // Two copies of the app resuming the same work would run it twice and overwrite each
    // other's file. A lock left by a copy that died is taken over.
    m_lock->setStaleLockTime(0);
    Files::ensurePrivateDir(folder);
    m_owner = m_lock->tryLock(0);
    if (!m_owner)
        return;

    // A few records at a time are all this file ever holds. One bad record, or damaged bytes,
    // cost only the records they touch; what is not read stays in the file.
    const auto cutoff = now.addSecs(-86400);
    const auto read = Stored::read(m_path, bounds(), [this, &cutoff](const Stored::Record &record) {
        QJsonParseError error{};
        const auto doc = QJsonDocument::fromJson(QByteArray::fromRawData(record.bytes.data(), record.bytes.size()), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return Stored::Took::Broken;
        const auto work = PendingWork::fromJson(doc.object());
        if (!work)
            return Stored::Took::Unread;
        // Work older than a day is not resumed, and goes from the file with the next change.
        if (work->date > cutoff)
            m_items.append(*work);
        return Stored::Took::Item;
    });
    m_unread = read.unread;
    m_rest = read.rest;
    if (read.damaged) {
        const auto aside = Files::setAside(m_path);
        m_held = aside == Files::Aside::Failed;
        StoreDamage::shared().found(aside);
    }
    m_left = m_items;
}

Stored::Bounds &PendingJobs::bounds()
{
    static Stored::Bounds b{1000, qint64(128) << 20, qint64(128) << 20, qint64(64) << 20};
    return b;
}

PendingJobs::~PendingJobs() = default;

void PendingJobs::add(const PendingWork &work)
{
    m_items.removeIf([&](const PendingWork &w) { return w.id == work.id; });
    m_items.append(work);
    save();
}

void PendingJobs::remove(const QUuid &id)
{
    m_items.removeIf([&](const PendingWork &w) { return w.id == id; });
    save();
}

QList<PendingWork> PendingJobs::takeLeftovers()
{
    auto out = std::exchange(m_left, {});
    std::stable_sort(out.begin(), out.end(), [](const PendingWork &a, const PendingWork &b) { return a.date > b.date; });
    return out;
}

void PendingJobs::clear()
{
    m_items.clear();
    m_left.clear();
    m_unread.clear();
    m_rest.reset();
    save();
}

void PendingJobs::save()
{
    if (!m_owner)
        return;
    // A damaged file is written over only once a copy of it is kept. A failed write keeps the
    // change in memory; the next save catches the file up.
    if (Stored::mayWrite(m_path, m_held))
        Stored::settle(Stored::write(m_path, Stored::array(m_items, m_unread, m_rest)));
}

#include "SetupModel.h"

#include "API.h"
#include "Catalogue.h"
#include "Haptics.h"
#include "Json.h"
#include "Lang.h"
#include "Settings.h"

#include <QPointer>

namespace {
struct Use
{
    const char *key;
    const char *en;
    const char *ar;
    const char *profile;
    const char *icon;
};
constexpr Use kUses[] = {
    {"food", "Food and health", "الأكل والصحة", "me", "fork.knife"},
    {"out", "Going out and travel", "الخروج والسفر", "me", "airplane"},
    {"family", "Family and home", "العائلة والبيت", "me", "house.fill"},
    {"content", "Content and social media", "المحتوى والسوشال", "creator", "camera.fill"},
    {"work", "Work and business", "العمل والأعمال", "cafe", "briefcase.fill"},
    {"learn", "Learning", "التعلّم", "student", "graduationcap.fill"},
    {"build", "Building apps and sites", "بناء التطبيقات والمواقع", "dev", "hammer.fill"},
};

const Use *use(const QString &key)
{
    for (const auto &u : kUses)
        if (key == QLatin1String(u.key))
            return &u;
    return nullptr;
}

QString useName(const Use &u)
{
    return Lang::pick(QString::fromUtf8(u.en), QString::fromUtf8(u.ar));
}

const QString kContext = QStringLiteral("api/ai?action=context");
constexpr auto kDefaultMaps = "https://www.google.com/maps/search/";

void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}
} // namespace

// --- business rows ---------------------------------------------------------------------

int SetupBusinesses::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SetupBusinesses::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &r = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return r.id.toString(QUuid::WithoutBraces);
    case NameRole:
        return r.name;
    case SiteRole:
        return r.site;
    case LastRole:
        return index.row() == m_rows.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> SetupBusinesses::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {SiteRole, "site"}, {LastRole, "last"}};
}

int SetupBusinesses::indexOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id.toString(QUuid::WithoutBraces) == id)
            return i;
    return -1;
}

void SetupBusinesses::add()
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append({QUuid::createUuid(), {}, {}});
    endInsertRows();
    if (at > 0) // the row before is no longer the last
        Q_EMIT dataChanged(index(at - 1), index(at - 1), {LastRole});
    Q_EMIT countChanged();
}

void SetupBusinesses::remove(const QString &id)
{
    const int at = indexOf(id);
    if (at < 0)
        return;
    beginRemoveRows({}, at, at);
    m_rows.removeAt(at);
    endRemoveRows();
    if (!m_rows.isEmpty() && at == m_rows.size())
        Q_EMIT dataChanged(index(at - 1), index(at - 1), {LastRole});
    Q_EMIT countChanged();
}

void SetupBusinesses::setName(const QString &id, const QString &name)
{
    const int at = indexOf(id);
    if (at < 0 || m_rows[at].name == name)
        return;
    m_rows[at].name = name;
    Q_EMIT dataChanged(index(at), index(at), {NameRole});
}

void SetupBusinesses::setSite(const QString &id, const QString &site)
{
    const int at = indexOf(id);
    if (at < 0 || m_rows[at].site == site)
        return;
    m_rows[at].site = site;
    Q_EMIT dataChanged(index(at), index(at), {SiteRole});
}

void SetupBusinesses::replace(const QList<SetupFacts::Business> &list)
{
    beginResetModel();
    m_rows.clear();
    for (const auto &b : list)
        m_rows.append({QUuid::createUuid(), b.name, b.site});
    endResetModel();
    Q_EMIT countChanged();
}

QList<SetupFacts::Business> SetupBusinesses::values() const
{
    QList<SetupFacts::Business> out;
    for (const auto &r : m_rows)
        out.append({r.name, r.site});
    return out;
}

// --- the screen's model ----------------------------------------------------------------

SetupModel::SetupModel(QObject *parent)
    : QObject(parent)
    , m_country(Countries::systemRegion())
{
    m_businesses.add();
}

QVariantList SetupModel::options()
{
    QVariantList out;
    for (const auto &u : kUses)
        out.append(QVariantMap{{QStringLiteral("key"), QLatin1String(u.key)},
                               {QStringLiteral("name"), useName(u)},
                               {QStringLiteral("profile"), QLatin1String(u.profile)},
                               {QStringLiteral("icon"), QLatin1String(u.icon)}});
    return out;
}

QString SetupModel::forWhom() const
{
    return Settings::string(QStringLiteral("forWhom")).value_or(QString());
}

void SetupModel::setForWhom(const QString &value)
{
    if (value == forWhom() && Settings::contains(QStringLiteral("forWhom")))
        return;
    Settings::set(QStringLiteral("forWhom"), value);
    Q_EMIT forWhomChanged();
}

void SetupModel::setCountry(const QString &code)
{
    if (m_country == code)
        return;
    m_country = code;
    Q_EMIT countryChanged();
}

QString SetupModel::countryName() const
{
    return m_country.isEmpty() ? QString() : Countries::name(m_country);
}

QVariantList SetupModel::countries()
{
    QVariantList out;
    for (const auto &c : Countries::system())
        out.append(QVariantMap{{QStringLiteral("code"), c.code}, {QStringLiteral("name"), c.name}});
    return out;
}

void SetupModel::setCity(const QString &city)
{
    if (m_city == city)
        return;
    m_city = city;
    Q_EMIT cityChanged();
}

void SetupModel::toggleUse(const QString &key)
{
    if (!use(key))
        return;
    Haptics::selection();
    if (m_uses.contains(key))
        m_uses.removeAll(key);
    else
        m_uses.append(key);
    Q_EMIT usesChanged();
}

QUrl SetupModel::mapsUrl(const QString &name) const
{
    QStringList parts;
    for (const auto &p : {name, m_city, countryName()})
        if (!p.isEmpty())
            parts << p;
    QUrl url(Settings::string(QStringLiteral("mapsSearch")).value_or(QString::fromLatin1(kDefaultMaps)),
             QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    url.setPath(url.path(QUrl::FullyDecoded) + parts.join(QLatin1Char(' ')), QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

void SetupModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void SetupModel::startPrefill()
{
    detach(prefill());
}

void SetupModel::startFinish()
{
    if (m_saving)
        return;
    detach(finish());
}

void SetupModel::skip()
{
    Settings::set(QStringLiteral("setupDone"), true);
    Settings::sync();
    Q_EMIT done();
}

QCoro::Task<> SetupModel::prefill()
{
    QPointer<SetupModel> self(this);
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(kContext, QStringLiteral("GET"));
    } catch (...) {
        co_return; // nothing changes
    }
    if (!self)
        co_return;
    const auto facts = Json::allStrings(answer, QLatin1String("facts"));
    if (!facts)
        co_return;
    static const QString place = QStringLiteral("Lives in ");
    static const QString business = QStringLiteral("Has a business: ");
    for (const auto &f : *facts)
        if (f.startsWith(place)) {
            const auto read = SetupFacts::readPlace(f.mid(place.size()), Countries::system());
            setCity(read.city);
            if (read.country)
                setCountry(*read.country);
            break;
        }
    QList<SetupFacts::Business> found;
    for (const auto &f : *facts)
        if (f.startsWith(business))
            found.append(SetupFacts::readBusiness(f.mid(business.size())));
    if (!found.isEmpty())
        m_businesses.replace(found);
}

QCoro::Task<> SetupModel::finish()
{
    QPointer<SetupModel> self(this);
    setSaving(true);
    // The facts as the screen holds them now: edits made while the service answers are not in them.
    QStringList fresh;
    if (const auto p = SetupFacts::place(m_city, countryName()))
        fresh << *p;
    fresh << SetupFacts::businesses(m_businesses.values());
    QStringList names;
    for (const auto &key : m_uses)
        if (const auto *u = use(key))
            names << useName(*u);
    if (const auto u = SetupFacts::uses(names))
        fresh << *u;
    QStringList usesNow = m_uses;

    auto &api = API::shared();
    std::optional<QJsonObject> stored;
    try {
        stored = co_await api.call(kContext, QStringLiteral("GET"));
    } catch (...) {
    }
    if (stored) {
        const QStringList older = Json::allStrings(*stored, QLatin1String("facts")).value_or(QStringList{});
        QMap<QString, bool> sources;
        const QJsonObject given = Json::object(*stored, QLatin1String("sources"));
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (!it.value().isBool()) {
                sources.clear(); // a map of another kind counts as none
                break;
            }
            sources.insert(it.key(), it.value().toBool());
        }
        const bool mask = Json::optBoolean(*stored, QLatin1String("mask")).value_or(true);
        try {
            co_await api.saveContext(SetupFacts::merged(fresh, older), sources, mask);
        } catch (...) {
        }
    }
    // The uses as they are now decide the profile.
    if (self)
        usesNow = self->m_uses;
    if (!usesNow.isEmpty())
        if (const auto *u = use(usesNow.first())) {
            Settings::set(QStringLiteral("profile"), QLatin1String(u->profile));
            co_await Catalogue::shared().load();
        }
    Settings::set(QStringLiteral("setupDone"), true);
    Settings::sync();
    Haptics::success();
    if (self) {
        Q_EMIT self->done();
        self->setSaving(false);
    }
}

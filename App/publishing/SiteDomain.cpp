#include "SiteDomain.h"

#include "Json.h"

#include <limits>

SiteDomainRecord SiteDomainRecord::fromJson(const QJsonObject &o)
{
    SiteDomainRecord r;
    r.type = Json::str(o, QLatin1StringView("type"));
    r.name = Json::str(o, QLatin1StringView("name"));
    r.value = Json::str(o, QLatin1StringView("value"));
    r.ok = Json::boolean(o, QLatin1StringView("ok"));
    r.why = Json::str(o, QLatin1StringView("why"));
    return r;
}

std::optional<SiteDomain> SiteDomain::parse(const QJsonObject &o)
{
    const auto name = Json::optStr(o, QLatin1StringView("name"));
    if (!name)
        return std::nullopt;
    SiteDomain d;
    d.name = *name;
    d.live = Json::boolean(o, QLatin1StringView("live"));
    if (const auto text = Json::optStr(o, QLatin1StringView("url"))) {
        const QUrl u(*text, QUrl::StrictMode);
        if (u.isValid() && !u.isRelative())
            d.url = u;
    }
    if (const auto items = Json::allObjects(o, QLatin1StringView("records"))) {
        QList<Record> records;
        records.reserve(items->size());
        for (const auto &item : *items)
            records << Record::fromJson(item);
        d.records = records;
    }
    return d;
}

QVariant SiteDomain::qmlRecords() const
{
    if (!records)
        return {};
    QVariantList list;
    for (const auto &r : *records)
        list << QVariant::fromValue(r);
    return list;
}

BuildVersion BuildVersion::fromJson(const QJsonObject &o)
{
    const auto clamp = [](qint64 v) {
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    BuildVersion v;
    v.n = clamp(Json::integer(o, QLatin1StringView("n")));
    v.message = Json::str(o, QLatin1StringView("message"));
    v.files = clamp(Json::integer(o, QLatin1StringView("files")));
    v.at = Json::str(o, QLatin1StringView("at"));
    return v;
}

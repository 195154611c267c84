#include "StudioInfo.h"

#include "Json.h"
#include "Lang.h"

using namespace Qt::StringLiterals;

StudioInfo::StudioInfo(const QJsonObject &o)
{
    key = Json::str(o, "key"_L1);
    group = Json::str(o, "group"_L1, group);
    icon = Json::str(o, "icon"_L1, icon);
    name = Json::str(o, "name"_L1, key);
    media = Json::optStr(o, "media"_L1);
    needs = Json::optStr(o, "needs"_L1);
    match = Json::str(o, "match"_L1);
    inputs = Json::allStrings(o, "inputs"_L1).value_or(QStringList());
}

size_t qHash(const StudioInfo &s, size_t seed) noexcept
{
    return qHashMulti(seed, s.key, s.group, s.icon, s.name, s.media.value_or(QString()), s.media.has_value(),
                      s.needs.value_or(QString()), s.needs.has_value(), s.match, s.inputs);
}

TodayCard::TodayCard(const QJsonObject &o)
{
    title = Json::str(o, "title"_L1);
    studio = Json::str(o, "studio"_L1, studio);
    text = Json::str(o, "text"_L1);
}

size_t qHash(const TodayCard &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.title, c.studio, c.text);
}

StudioGroup::StudioGroup(const QJsonObject &o)
{
    key = Json::str(o, "key"_L1);
    name = Json::str(o, Lang::arabic() ? "ar"_L1 : "en"_L1);
}

StudioProfile::StudioProfile(const QJsonObject &o)
{
    key = Json::str(o, "key"_L1);
    name = Json::str(o, "name"_L1);
    icon = Json::str(o, "icon"_L1, icon);
}

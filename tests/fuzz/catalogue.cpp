// The catalogue answer: every record type reads any object with its defaults.
#include "Fuzz.h"
#include "Json.h"
#include "Lib46Card.h"
#include "StudioInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject answer = Json::parseObject(Fuzz::bytes(data, size));
    for (const auto &o : Json::objects(answer, QLatin1StringView("studios")))
        (void)StudioInfo(o);
    for (const auto &o : Json::objects(answer, QLatin1StringView("groups")))
        (void)StudioGroup(o);
    for (const auto &o : Json::objects(answer, QLatin1StringView("profiles")))
        (void)StudioProfile(o);
    for (const auto &o : Json::objects(Json::object(answer, QLatin1StringView("profile")), QLatin1StringView("today")))
        (void)TodayCard(o);
    for (const auto &o : Json::objects(answer, QLatin1StringView("trending")))
        (void)Lib46Card(o);
    return 0;
}

/*
 * Converts a route from its JSON dictionary and back; both directions must use the same key names
 * or a value is lost on the round trip.
 */
#include "Route.h"

#include "Json.h"

#include <algorithm>
#include <limits>

namespace {
int clampedInt(qint64 v)
{
    // Clamping before the cast keeps the sign: 3000000000 becomes 2147483647 instead of wrapping
    // negative.
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

Route Route::from(const QJsonObject &d)
{
    Route r;
    // The fresh route's own values serve as fallbacks, so text defaults are set only in the
    // struct.
    r.kind = Json::str(d, QLatin1String("kind"), r.kind);
    r.model = Json::str(d, QLatin1String("model"), r.model);
    r.name = Json::str(d, QLatin1String("name"), r.name);
    r.provider = Json::str(d, QLatin1String("provider"), r.provider);
    r.why = Json::str(d, QLatin1String("why"), r.why);
    r.points = clampedInt(Json::integer(d, QLatin1String("points"), 0));
    r.web = Json::boolean(d, QLatin1String("web"), false);
    return r;
}

QJsonObject Route::dictionary() const
{
    return QJsonObject{{QStringLiteral("kind"), kind},         {QStringLiteral("model"), model},
                       {QStringLiteral("name"), name},         {QStringLiteral("provider"), provider},
                       {QStringLiteral("why"), why},           {QStringLiteral("points"), points},
                       {QStringLiteral("web"), web}};
}

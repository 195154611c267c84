#include "Ids.h"

#include <QTimeZone>
#include <cmath>

namespace Ids {

QString wire(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

QString stored(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid fresh()
{
    return QUuid::createUuid();
}

QUuid parse(const QString &text)
{
    return QUuid::fromString(text.trimmed());
}

} // namespace Ids

namespace RefDate {

static const qint64 kEpochOffsetMs = 978307200000LL; // 2001-01-01T00:00:00Z in Unix milliseconds

double fromDateTime(const QDateTime &t)
{
    return double(t.toMSecsSinceEpoch() - kEpochOffsetMs) / 1000.0;
}

QDateTime toDateTime(double seconds)
{
    // Beyond about 285 million years either way the milliseconds no longer fit: such a date
    // (or one that is not a number) is no date at all, and its record counts as bad.
    constexpr double limit = 9.0e15;
    if (!std::isfinite(seconds) || seconds > limit || seconds < -limit)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + kEpochOffsetMs, QTimeZone::utc());
}

double now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace RefDate

#include "RelativeDate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace RelativeDate {

QString phrase(const QDateTime &when, const QString &lang, const QDateTime &now)
{
    // Calendar days, months and years count in local time, as people say them: something kept
    // at 23:00 is "yesterday" at 01:00 the next day.
    const QDateTime a = when.toLocalTime(), b = now.toLocalTime();
    const qint64 seconds = b.secsTo(a); // negative in the past
    const qint64 absSeconds = std::llabs(seconds);
    const int sign = seconds < 0 ? -1 : 1;

    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    const qint64 days = b.date().daysTo(a.date());
    if (absSeconds < 60) {
        offset = 0; // "now"
    } else if (absSeconds < 3600) {
        offset = sign * double(absSeconds / 60);
        unit = UDAT_REL_UNIT_MINUTE;
    } else if (absSeconds < 86400 && days == 0) {
        offset = sign * double(absSeconds / 3600);
        unit = UDAT_REL_UNIT_HOUR;
    } else if (std::llabs(days) < 7) {
        offset = double(days == 0 ? sign : days);
        unit = UDAT_REL_UNIT_DAY;
    } else if (std::llabs(days) < 30) {
        offset = double(days / 7);
        unit = UDAT_REL_UNIT_WEEK;
    } else if (std::llabs(days) < 365) {
        offset = double(days / 30);
        unit = UDAT_REL_UNIT_MONTH;
    } else {
        offset = double(days / 365);
        unit = UDAT_REL_UNIT_YEAR;
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(lang == QLatin1String("ar") ? "ar" : "en");
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    formatter.format(offset, unit, out, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace RelativeDate

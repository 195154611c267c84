#pragma once
// Identifiers and stored dates in the forms the service and our files use.
#include <QDateTime>
#include <QString>
#include <QUuid>

namespace Ids {
// 8-4-4-4-12 lower-case hex, no braces: the form sent to the service.
[[nodiscard]] QString wire(const QUuid &id);
// The same in upper case: the form our stored files use.
[[nodiscard]] QString stored(const QUuid &id);
[[nodiscard]] QUuid fresh();
// Reads either case, with or without braces; null when the text is not a UUID.
[[nodiscard]] QUuid parse(const QString &text);
} // namespace Ids

namespace RefDate {
// Stored dates count seconds (with fractions) since 1 January 2001, 00:00 UTC.
[[nodiscard]] double fromDateTime(const QDateTime &t);
[[nodiscard]] QDateTime toDateTime(double seconds);
[[nodiscard]] double now();
// A date long before any real time; used where "never" must still compare as a date.
[[nodiscard]] QDateTime distantPast();
} // namespace RefDate

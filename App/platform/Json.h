#pragma once
// Defensive reading of service JSON: every field is taken with a type test and a default,
// so a missing or mistyped field never fails a screen.
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Json {

// The string at key, or def when missing or not a string.
[[nodiscard]] QString str(const QJsonObject &o, QLatin1StringView key, const QString &def = {});
// The string at key when it is a string, else nothing.
[[nodiscard]] std::optional<QString> optStr(const QJsonObject &o, QLatin1StringView key);
// A JSON number truncated toward zero; def when missing or not a number (out-of-range clamps).
[[nodiscard]] qint64 integer(const QJsonObject &o, QLatin1StringView key, qint64 def = 0);
[[nodiscard]] std::optional<qint64> optInteger(const QJsonObject &o, QLatin1StringView key);
[[nodiscard]] double number(const QJsonObject &o, QLatin1StringView key, double def = 0);
[[nodiscard]] std::optional<double> optNumber(const QJsonObject &o, QLatin1StringView key);
// Only a real JSON boolean counts; "true" as a string does not.
[[nodiscard]] bool boolean(const QJsonObject &o, QLatin1StringView key, bool def = false);
[[nodiscard]] std::optional<bool> optBoolean(const QJsonObject &o, QLatin1StringView key);
[[nodiscard]] QJsonObject object(const QJsonObject &o, QLatin1StringView key);
[[nodiscard]] QJsonArray array(const QJsonObject &o, QLatin1StringView key);
// The strings of an array field; non-string items are skipped.
[[nodiscard]] QStringList strings(const QJsonObject &o, QLatin1StringView key);
// The object items of an array field; non-object items are skipped.
[[nodiscard]] QList<QJsonObject> objects(const QJsonObject &o, QLatin1StringView key);
// Where the service's lists count as missing as a whole when one item has the wrong type:
// the strings (or objects) of an array field, or nothing when it is missing, not an array or
// holds any item of another type.
[[nodiscard]] std::optional<QStringList> allStrings(const QJsonObject &o, QLatin1StringView key);
[[nodiscard]] std::optional<QList<QJsonObject>> allObjects(const QJsonObject &o, QLatin1StringView key);

// Truncates a JSON number toward zero, clamping to the 64-bit range.
[[nodiscard]] qint64 truncate(double v);

// Parses bytes as a JSON object; anything else (not JSON, an array, a scalar) gives an empty object.
[[nodiscard]] QJsonObject parseObject(const QByteArray &bytes);
// Compact serialization, as sent on the wire.
[[nodiscard]] QByteArray compact(const QJsonObject &o);

// Our stored files that are arrays of records, read record by record.
struct Records
{
    QList<QJsonObject> objects; // every object that reads on its own, in file order
    bool whole = true; // the bytes were one array of objects and nothing was skipped
};
// Hands each record to `take` as it is read, so that no more than one is held as a document;
// true when the bytes were one array of objects and nothing was skipped.
bool eachRecord(QByteArrayView bytes, const std::function<void(QJsonObject &&)> &take);
// The records found in damaged bytes: every JSON object that reads on its own where a record
// could begin, in order (see `records`).
void recoverRecords(QByteArrayView bytes, const std::function<void(QByteArrayView record)> &take);
// All records at once. A cut file keeps the records before the cut; garbage inside or between records costs only
// the records it touches: reading starts again at the next "{" after it. Damaged bytes are read
// in time and memory in proportion to their size, whatever brackets they open.
[[nodiscard]] Records records(QByteArrayView bytes);

// Our stored files that are one object of independent members (the settings), read member by
// member.
struct Members
{
    QJsonObject object; // every member whose name and value read on their own
    bool whole = true; // the bytes were one object and nothing was skipped
};
// A cut file keeps the members before the cut; a damaged member costs itself: reading starts
// again at the next member that begins a line. Read in proportion to the size, as records are.
[[nodiscard]] Members members(QByteArrayView bytes);

} // namespace Json

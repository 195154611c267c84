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
#include <limits>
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
// How a reader took one record of a stored array.
enum class Took {
    Item, // read as one of its own
    Unread, // a JSON object that it does not read (kept as it is)
    Broken, // not a JSON object: the bytes are damaged
};

// Reads one stored array of records as its bytes come: each record is handed over as soon as it
// has closed, and nothing before it is needed any more. It stops at the first thing that is not
// a whole record in its place (from there on the bytes are damaged), or at the first record
// past the bounds (the rest). A record longer than `Bounds::record` is not held: it is passed
// over to its end and told as unread.
class ArrayScan
{
public:
    struct Bounds
    {
        qsizetype records = std::numeric_limits<qsizetype>::max(); // records read
        qint64 bytes = std::numeric_limits<qint64>::max(); // bytes before the last record read begins
        qint64 record = std::numeric_limits<qint64>::max(); // the longest record held
    };
    struct Events
    {
        std::function<Took(QByteArrayView record, qint64 at)> take; // a whole record, held
        std::function<void(qint64 at, qint64 size)> unread; // a record taken as unread, or not held
        std::function<void(qint64 at)> rest; // the first record past the bounds begins here
    };
    ArrayScan(const Bounds &bounds, Events events);

    // Reads on through bytes: the stream from `base`, holding at least everything from keep() on.
    void read(QByteArrayView bytes, qint64 base);
    [[nodiscard]] bool going() const { return m_state != Rest && m_state != Damaged; }
    // Where the bytes still needed begin.
    [[nodiscard]] qint64 keep() const { return m_state == InRecord && !m_skipping ? m_start : m_at; }
    // The stream ended after `size` bytes: true when it was one whole array (an empty stream
    // counts), or its rest was left.
    bool end(qint64 size);
    // Where the damage begins, once met; nothing when no array was ever opened.
    [[nodiscard]] std::optional<qint64> damaged() const
    {
        return m_opened ? std::optional<qint64>(m_damaged) : std::nullopt;
    }

private:
    enum State { Start, First, Next, InRecord, After, Done, Rest, Damaged };
    void damage(qint64 at);
    void closed(QByteArrayView bytes, qint64 base);

    Bounds m_bounds;
    Events m_events;
    State m_state = Start;
    qint64 m_at = 0;
    qint64 m_start = 0;
    qint64 m_damaged = 0;
    qsizetype m_records = 0;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_skipping = false;
    bool m_opened = false;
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

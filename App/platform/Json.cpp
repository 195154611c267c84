#include "Json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

namespace Json {

QString str(const QJsonObject &o, QLatin1StringView key, const QString &def)
{
    const auto v = o.value(key);
    return v.isString() ? v.toString() : def;
}

std::optional<QString> optStr(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

qint64 truncate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(v));
}

qint64 integer(const QJsonObject &o, QLatin1StringView key, qint64 def)
{
    return optInteger(o, key).value_or(def);
}

std::optional<qint64> optInteger(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return truncate(v.toDouble());
}

double number(const QJsonObject &o, QLatin1StringView key, double def)
{
    return optNumber(o, key).value_or(def);
}

std::optional<double> optNumber(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

bool boolean(const QJsonObject &o, QLatin1StringView key, bool def)
{
    return optBoolean(o, key).value_or(def);
}

std::optional<bool> optBoolean(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

QJsonObject object(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject{};
}

QJsonArray array(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    return v.isArray() ? v.toArray() : QJsonArray{};
}

QStringList strings(const QJsonObject &o, QLatin1StringView key)
{
    QStringList out;
    for (const auto &item : array(o, key))
        if (item.isString())
            out << item.toString();
    return out;
}

QList<QJsonObject> objects(const QJsonObject &o, QLatin1StringView key)
{
    QList<QJsonObject> out;
    for (const auto &item : array(o, key))
        if (item.isObject())
            out << item.toObject();
    return out;
}

std::optional<QStringList> allStrings(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const auto &item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

std::optional<QList<QJsonObject>> allObjects(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    for (const auto &item : v.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        out << item.toObject();
    }
    return out;
}

QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace Json

namespace Json {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A record or a value nested deeper than this is not read (the JSON reader refuses deeper ones).
constexpr qsizetype kDeepest = 1000;
// At most this many places where reading may start are looked at in one file; a file with more
// (a long run of brackets) keeps what lies before them.
constexpr qsizetype kMostStarts = qsizetype(1) << 21;

// Where an object or array that opens at a given place ends, if a reader began there afresh
// (outside any string), for every such place of the bytes at once, found in one pass.
//
// A reader that starts at a bracket is only ever in one of three states (outside a string, in
// one, just after a backslash in one); two readers in the same state at the same byte see the
// same brackets from there on. So the pass follows one stack of open brackets per state: a new
// start is a new bracket on the stack of the outside state, each closing bracket there ends the
// innermost of them, and stacks that meet in a state are laid over each other from the top
// (what is open at the same depth closes at the same place). Each level of a stack holds the
// starts that close together, as a list.
class Closings
{
public:
    enum class Starts {
        Objects, // "{" that can begin a record: the next non-blank is a quote or "}"
        Values, // "{" or "[" after a ":": the value of a member
    };

    Closings(QByteArrayView bytes, Starts starts)
    {
        const qsizetype size = std::min<qsizetype>(bytes.size(), std::numeric_limits<qint32>::max() - 1);
        std::deque<Level> stacks[3];
        std::deque<Level> &outside = stacks[Outside];
        for (qsizetype p = 0; p < size; ++p) {
            const char c = bytes[p];
            if (c == '{' || c == '[') {
                if (qsizetype(m_at.size()) < kMostStarts && starts_(bytes, p, starts)) {
                    const auto id = qint32(m_at.size());
                    m_at.push_back(qint32(p));
                    m_end.push_back(-1);
                    m_next.push_back(-1);
                    outside.push_back({id, id});
                } else if (!outside.empty()) {
                    outside.push_back({});
                }
                // Too deep to read: the starts at the bottom never end.
                if (qsizetype(outside.size()) > kDeepest)
                    outside.pop_front();
            } else if (c == '}' || c == ']') {
                if (!outside.empty()) {
                    const Level level = outside.back();
                    outside.pop_back();
                    for (qint32 id = level.head; id >= 0; id = id == level.tail ? -1 : m_next[id])
                        m_end[id] = qint32(p + 1);
                }
            }
            if (c == '"') {
                // Outside → inside, inside → outside, after a backslash → still inside.
                std::swap(stacks[Outside], stacks[Inside]);
                lay(stacks[Inside], stacks[Escaped]);
            } else if (c == '\\') {
                std::swap(stacks[Inside], stacks[Escaped]);
            } else {
                lay(stacks[Inside], stacks[Escaped]);
            }
        }
    }

    // One past the bracket that ends the one at `at`, or -1: it never ends, lies too deep, or
    // reading cannot begin at `at`.
    [[nodiscard]] qsizetype of(qsizetype at) const
    {
        const auto id = find(at);
        return id < 0 ? -1 : m_end[id];
    }

    // Reading that begins at `at` is known to fail without trying.
    void refuse(qsizetype at)
    {
        const auto id = find(at);
        if (id >= 0)
            m_end[id] = -1;
    }

private:
    enum { Outside, Inside, Escaped };
    struct Level
    {
        qint32 head = -1, tail = -1; // the starts this level ends, as a list through m_next
    };

    static bool starts_(QByteArrayView bytes, qsizetype p, Starts starts)
    {
        if (starts == Starts::Objects) {
            if (bytes[p] != '{')
                return false;
            qsizetype j = p + 1;
            while (j < bytes.size() && blank(bytes[j]))
                ++j;
            return j < bytes.size() && (bytes[j] == '"' || bytes[j] == '}');
        }
        qsizetype j = p - 1;
        while (j >= 0 && blank(bytes[j]))
            --j;
        return j >= 0 && bytes[j] == ':';
    }

    // Lays `from` over `into` from the top, level by level; `from` ends empty.
    void lay(std::deque<Level> &into, std::deque<Level> &from)
    {
        if (from.empty())
            return;
        if (into.size() < from.size())
            std::swap(into, from);
        auto a = into.rbegin();
        for (auto b = from.rbegin(); b != from.rend(); ++a, ++b) {
            if (b->head < 0)
                continue;
            if (a->head < 0) {
                *a = *b;
            } else {
                m_next[a->tail] = b->head;
                a->tail = b->tail;
            }
        }
        from.clear();
    }

    [[nodiscard]] qint32 find(qsizetype at) const
    {
        const auto it = std::lower_bound(m_at.begin(), m_at.end(), at);
        return it != m_at.end() && *it == at ? qint32(it - m_at.begin()) : -1;
    }

    std::vector<qint32> m_at; // each start, in order
    std::vector<qint32> m_end; // where it ends, or -1
    std::vector<qint32> m_next; // the next start of the same level
};

// One past the end of the string that opens at from (a quote), or -1.
qsizetype stringEnd(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = from + 1; i < bytes.size(); ++i) {
        if (bytes[i] == '\\')
            ++i;
        else if (bytes[i] == '"')
            return i + 1;
    }
    return -1;
}

QByteArray raw(QByteArrayView bytes)
{
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}

// The one JSON value in the bytes, if they hold exactly one.
std::optional<QJsonValue> oneValue(QByteArrayView bytes)
{
    // An object or an array reads as it is; anything else inside one.
    if (!bytes.isEmpty() && (bytes.front() == '{' || bytes.front() == '[')) {
        QJsonParseError error{};
        const auto doc = QJsonDocument::fromJson(raw(bytes), &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append(']');
    const auto doc = QJsonDocument::fromJson(wrapped);
    if (!doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

// What the JSON reader may be given while one damaged file is read: a few times its size, so
// that reading stays in proportion to the file however its damage is laid out.
qsizetype readingAllowance(qsizetype size)
{
    return 4 * size + (qsizetype(1) << 20);
}

} // namespace

Members members(QByteArrayView bytes)
{
    Members out;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(raw(bytes), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        out.object = doc.object();
        return out;
    }
    out.whole = false;
    qsizetype i = 0;
    while (i < bytes.size() && blank(bytes[i]))
        ++i;
    if (i >= bytes.size() || bytes[i] != '{')
        return out;
    ++i;
    // After a damaged member, go on at the next line that starts a member: indented as the
    // first member was, so a member of an object inside the damaged one is not taken for one.
    qsizetype indent = -1;
    {
        qsizetype first = i;
        while (first < bytes.size() && blank(bytes[first]))
            ++first;
        const auto lineStart = bytes.lastIndexOf('\n', first);
        if (lineStart >= 0)
            indent = first - lineStart - 1;
    }
    const auto resync = [&bytes, indent](qsizetype from) -> qsizetype {
        for (qsizetype at = bytes.indexOf('\n', from); at >= 0; at = bytes.indexOf('\n', at + 1)) {
            qsizetype j = at + 1;
            while (j < bytes.size() && (bytes[j] == ' ' || bytes[j] == '\t'))
                ++j;
            if (j < bytes.size() && bytes[j] == '"' && (indent < 0 || j - at - 1 == indent))
                return j;
        }
        return -1;
    };
    const Closings closings(bytes, Closings::Starts::Values);
    qsizetype allowance = readingAllowance(bytes.size());
    const auto read = [&allowance](QByteArrayView value) -> std::optional<QJsonValue> {
        if (value.size() > allowance)
            return std::nullopt;
        allowance -= value.size();
        return oneValue(value);
    };
    while (i >= 0 && i < bytes.size() && allowance > 0) {
        while (i < bytes.size() && (blank(bytes[i]) || bytes[i] == ','))
            ++i;
        if (i >= bytes.size() || bytes[i] == '}')
            break;
        const qsizetype start = i;
        std::optional<QJsonValue> name;
        std::optional<QJsonValue> value;
        qsizetype end = -1;
        if (bytes[i] == '"') {
            const auto nameEnd = stringEnd(bytes, i);
            if (nameEnd > 0)
                name = read(bytes.sliced(i, nameEnd - i));
            qsizetype j = nameEnd;
            while (j > 0 && j < bytes.size() && blank(bytes[j]))
                ++j;
            if (name && j > 0 && j < bytes.size() && bytes[j] == ':') {
                ++j;
                while (j < bytes.size() && blank(bytes[j]))
                    ++j;
                if (j < bytes.size()) {
                    const char c = bytes[j];
                    if (c == '{' || c == '[')
                        end = closings.of(j);
                    else if (c == '"')
                        end = stringEnd(bytes, j);
                    else {
                        end = j;
                        while (end < bytes.size() && bytes[end] != ',' && bytes[end] != '}' && !blank(bytes[end]))
                            ++end;
                    }
                    if (end > j)
                        value = read(bytes.sliced(j, end - j));
                }
            }
        }
        if (name && name->isString() && value) {
            out.object.insert(name->toString(), *value);
            i = end;
        } else {
            i = resync(start);
        }
    }
    return out;
}

namespace {

} // namespace

ArrayScan::ArrayScan(const Bounds &bounds, Events events) : m_bounds(bounds), m_events(std::move(events)) {}

void ArrayScan::read(QByteArrayView bytes, qint64 base)
{
    const char *b = bytes.data();
    const qint64 end = base + bytes.size();
    while (m_at < end && going()) {
        const char c = b[m_at - base];
        switch (m_state) {
        case Start:
            if (c == '[') {
                m_state = First;
                m_opened = true;
            } else if (!blank(c)) {
                damage(m_at);
            }
            break;
        case First:
        case Next:
            if (c == '{') {
                if (m_records >= m_bounds.records || m_at >= m_bounds.bytes) {
                    m_state = Rest;
                    if (m_events.rest)
                        m_events.rest(m_at);
                    return;
                }
                m_state = InRecord;
                m_start = m_at;
                m_depth = 1;
                m_inString = m_escaped = m_skipping = false;
            } else if (c == ']' && m_state == First) {
                m_state = Done;
            } else if (!blank(c)) {
                damage(m_at);
            }
            break;
        case InRecord: {
            // The bytes of a string go by in one run up to its quote or backslash.
            if (m_inString && !m_escaped) {
                const char *p = b + (m_at - base);
                const char *stop = b + (end - base);
                while (p < stop && *p != '"' && *p != '\\')
                    ++p;
                m_at = base + (p - b);
                if (!m_skipping && m_at - m_start > m_bounds.record)
                    m_skipping = true;
                if (p == stop)
                    continue;
            }
            const char d = b[m_at - base];
            if (m_escaped) {
                m_escaped = false;
            } else if (m_inString) {
                if (d == '\\')
                    m_escaped = true;
                else
                    m_inString = false; // d is the closing quote
            } else if (d == '"') {
                m_inString = true;
            } else if (d == '{' || d == '[') {
                ++m_depth;
            } else if ((d == '}' || d == ']') && --m_depth == 0) {
                closed(bytes, base);
            }
            if (m_state == InRecord && !m_skipping && m_at + 1 - m_start > m_bounds.record)
                m_skipping = true;
            break;
        }
        case After:
            if (c == ',')
                m_state = Next;
            else if (c == ']')
                m_state = Done;
            else if (!blank(c))
                damage(m_at);
            break;
        case Done:
            if (!blank(c))
                damage(m_at);
            break;
        case Rest:
        case Damaged:
            break;
        }
        if (m_state != Damaged)
            ++m_at;
    }
}

bool ArrayScan::end(qint64 size)
{
    if (m_state == Done || m_state == Rest)
        return true;
    if (m_state == Start && size == 0)
        return true;
    if (m_state != Damaged)
        damage(keep());
    return false;
}

void ArrayScan::damage(qint64 at)
{
    m_state = Damaged;
    m_damaged = at;
}

void ArrayScan::closed(QByteArrayView bytes, qint64 base)
{
    const qint64 size = m_at + 1 - m_start;
    if (m_skipping) {
        if (m_events.unread)
            m_events.unread(m_start, size);
    } else {
        switch (m_events.take(bytes.sliced(m_start - base, size), m_start)) {
        case Took::Item:
            break;
        case Took::Unread:
            if (m_events.unread)
                m_events.unread(m_start, size);
            break;
        case Took::Broken:
            damage(m_start);
            return;
        }
    }
    ++m_records;
    m_state = After;
}

namespace {

// Damaged bytes after the whole records: reading starts afresh at every brace that can begin a
// record (the records before the damage are what that would find too).
void recover(QByteArrayView bytes, const std::function<void(QByteArrayView, QJsonObject &&)> &take)
{
    qsizetype i = 0;
    Closings closings(bytes, Closings::Starts::Objects);
    qsizetype allowance = readingAllowance(bytes.size());
    while (i < bytes.size()) {
        while (i < bytes.size() && (blank(bytes[i]) || bytes[i] == ','))
            ++i;
        if (i >= bytes.size())
            break;
        if (bytes[i] != '{') {
            // Garbage between records: go on at the next record's opening brace.
            i = bytes.indexOf('{', i);
            if (i < 0)
                break;
        }
        const auto end = closings.of(i);
        if (end < 0) {
            // Never closed (or no record can begin here): try the next brace.
            i += 1;
            continue;
        }
        if (end - i > allowance)
            break;
        allowance -= end - i;
        QJsonParseError failed{};
        auto one = QJsonDocument::fromJson(raw(bytes.sliced(i, end - i)), &failed);
        if (failed.error == QJsonParseError::NoError && one.isObject()) {
            take(bytes.sliced(i, end - i), one.object());
            i = end;
            continue;
        }
        // A damaged record (or a stray quote that hides where it ends): try the next brace.
        // Objects inside it read as no record of the caller's, so they cost nothing. Those the
        // reader met outside strings and that were still open where it failed fail there too:
        // they are not read again.
        const qsizetype at = i + failed.offset;
        if (failed.error != QJsonParseError::NoError && failed.error != QJsonParseError::DeepNesting && at > i
            && at <= end) {
            bool inString = false;
            for (qsizetype q = i + 1; q < at; ++q) {
                const char c = bytes[q];
                if (inString) {
                    if (c == '\\')
                        ++q;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{' && closings.of(q) > at) {
                    closings.refuse(q);
                }
            }
        }
        i += 1;
    }
}

} // namespace


bool eachRecord(QByteArrayView bytes, const std::function<void(QJsonObject &&)> &take)
{
    ArrayScan scan({}, {[&take](QByteArrayView record, qint64) {
                            QJsonParseError error{};
                            auto one = QJsonDocument::fromJson(raw(record), &error);
                            if (error.error != QJsonParseError::NoError || !one.isObject())
                                return Took::Broken;
                            take(one.object());
                            return Took::Item;
                        },
                        {},
                        {}});
    scan.read(bytes, 0);
    if (scan.end(bytes.size()) && !bytes.isEmpty())
        return true;
    if (const auto at = scan.damaged())
        recover(bytes.sliced(*at), [&take](QByteArrayView, QJsonObject &&o) { take(std::move(o)); });
    return false;
}

void recoverRecords(QByteArrayView bytes, const std::function<void(QByteArrayView)> &take)
{
    recover(bytes, [&take](QByteArrayView record, QJsonObject &&) { take(record); });
}

Records records(QByteArrayView bytes)
{
    Records out;
    out.whole = eachRecord(bytes, [&out](QJsonObject &&o) { out.objects << std::move(o); });
    return out;
}

} // namespace Json

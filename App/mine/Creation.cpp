/*
 * Converts creations between memory and strict JSON records. read() parses one stored record,
 * leaves its long texts in the file as StoredText and passes both to fromJson(), which accepts or
 * refuses the record as a whole. Going out, write() streams the keys into a Stored::Plan, while
 * toJson() builds a complete object with the texts fetched. decodeList() applies fromJson() to an
 * array, and the hash functions cover the same fields that are stored.
 */
#include "Creation.h"

#include "Ids.h"
#include "Text.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace {

// These names are the stored format, shared by the reader and both writers. Renaming a required
// key makes existing records unreadable; renaming an optional one makes its old values silently
// read as absent.
const QString kId = QStringLiteral("id"), kThread = QStringLiteral("thread"), kTitle = QStringLiteral("title"),
              kBrief = QStringLiteral("brief"), kKind = QStringLiteral("kind"), kPrompt = QStringLiteral("prompt"),
              kText = QStringLiteral("text"), kFile = QStringLiteral("file"), kMediaKind = QStringLiteral("mediaKind"),
              kModel = QStringLiteral("model"), kProvider = QStringLiteral("provider"),
              kScore = QStringLiteral("score"), kDate = QStringLiteral("date"), kWhy = QStringLiteral("why"),
              kChecks = QStringLiteral("checks"), kPoints = QStringLiteral("points"),
              kJoined = QStringLiteral("joined"), kOk = QStringLiteral("ok");

// Strict reading: unlike service answers, our own records either hold what they must or are
// refused whole. Each reader says whether the value was usable.
bool readString(const QJsonObject &o, const QString &key, QString &out)
{
    const auto v = o.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool readUuid(const QJsonObject &o, const QString &key, QUuid &out)
{
    QString text;
    if (!readString(o, key, text))
        return false;
    // Canonical 8-4-4-4-12 text in either case; no braces.
    if (text.size() != 36)
        return false;
    out = QUuid::fromString(text);
    // fromString() gives a null id both for bad text and for the valid all-zero id, so the text
    // itself decides between them.
    return !out.isNull() || text == QLatin1String("00000000-0000-0000-0000-000000000000");
}

// An integer field holds a whole JSON number within range; 3.5 is the wrong type.
bool readInt(const QJsonValue &v, int &out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. 3.0 passes as 3, while 2147483648 is refused.
    if (std::trunc(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    out = int(d);
    return true;
}

// Optional fields: a missing key or null is absent; any other wrong type fails the record.
bool absent(const QJsonObject &o, const QString &key)
{
    const auto v = o.value(key);
    return v.isUndefined() || v.isNull();
}

// A string into a field of another type (an optional, a stored text).
template<typename T>
bool readStringInto(const QJsonObject &o, const QString &key, T &out)
{
    QString s;
    if (!readString(o, key, s))
        return false;
    out = s;
    return true;
}

bool readOptString(const QJsonObject &o, const QString &key, std::optional<QString> &out)
{
    // An absent key counts as success and leaves out untouched, which in fromJson() means it stays
    // empty.
    return absent(o, key) || readStringInto(o, key, out);
}

bool readOptInt(const QJsonObject &o, const QString &key, std::optional<int> &out)
{
    if (absent(o, key))
        return true;
    int i = 0;
    if (!readInt(o.value(key), i))
        return false;
    out = i;
    return true;
}

} // namespace

QDateTime Creation::dateTime() const
{
    // Valid for a creation that came from fromJson(), which refuses dates this conversion cannot
    // represent.
    return RefDate::toDateTime(date);
}

Stored::Took Creation::read(const Stored::Record &record, std::optional<Creation> &out)
{
    // Cleared first, so a refused record cannot leave an earlier creation in out.
    out.reset();
    QJsonParseError error{};
    // The bytes are wrapped without a copy and must stay in place while they are parsed.
    const auto doc = QJsonDocument::fromJson(QByteArray::fromRawData(record.bytes.data(), record.bytes.size()), &error);
    // Broken means the bytes are not a JSON object at all; the later refusals return Unread, for
    // JSON that parses but cannot be taken as a creation.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Stored::Took::Broken;
    QHash<QString, StoredText> lying;
    // Counts the bytes that would be held in memory, so each text left in the file is subtracted.
    // A record of 5,000,000 bytes with one long text of 4,900,000 counts as 100,000 against the
    // limit.
    qint64 held = record.bytes.size();
    const auto spans = record.longStrings({kBrief, kText, kPrompt});
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        const auto head = Stored::headOf(*it);
        if (!head)
            return Stored::Took::Unread;
        lying.insert(it.key(), StoredText::lying(*it, *head));
        held -= it->size;
    }
    if (held > Stored::recordHeldMost)
        return Stored::Took::Unread;
    out = fromJson(doc.object(), lying);
    return out ? Stored::Took::Item : Stored::Took::Unread;
}

QJsonObject Creation::toJson() const
{
    // Fetches the full text, with the head standing in when whole() gives nothing.
    const auto whole = [](const StoredText &t) { return t.whole().value_or(t.head()); };
    QJsonObject o{{kId, Ids::stored(id)},   {kThread, Ids::stored(thread)}, {kTitle, title},
                  {kBrief, whole(brief)},   {kKind, kind},                  {kText, whole(text)},
                  {kModel, model},          {kProvider, provider},          {kDate, date}};
    // An unset optional writes no key at all, which absent() turns back into an unset optional on
    // reading.
    if (prompt)
        o.insert(kPrompt, whole(*prompt));
    if (file)
        o.insert(kFile, *file);
    if (mediaKind)
        o.insert(kMediaKind, *mediaKind);
    if (score)
        o.insert(kScore, *score);
    if (why)
        o.insert(kWhy, *why);
    if (checks) {
        QJsonArray list;
        for (const auto &c : *checks)
            list.append(QJsonObject{{kOk, c.ok}, {kText, c.text}});
        o.insert(kChecks, list);
    }
    if (points)
        o.insert(kPoints, *points);
    if (joined)
        o.insert(kJoined, *joined);
    return o;
}

namespace {
// A JSON value written as the platform's writer writes it.
QByteArray scalar(const QJsonValue &v)
{
    // A JSON document holds only an array or an object, so the value is wrapped in an array and
    // the brackets are cut off: [3.5] becomes 3.5.
    const auto bytes = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return bytes.mid(1, bytes.size() - 2);
}
} // namespace

void Creation::write(Stored::Plan &plan) const
{
    // The keys in the order the platform's writer sorts them, so that the index reads as it did
    // when it was written that way.
    bool first = true;
    // Each key brings its own separator: the first opens the object with a brace, later ones start
    // with a comma. Since brief is written unconditionally, the opening brace is there whichever
    // optionals are unset.
    const auto key = [&plan, &first](const QString &name) {
        plan.add(first ? "{" : ",");
        first = false;
        plan.add(Stored::literal(name));
        plan.add(":");
    };
    const auto value = [&plan](const QJsonValue &v) { plan.add(scalar(v)); };
    key(kBrief);
    // The StoredText itself goes to the plan, as with prompt and text below, so this method does
    // not call whole() on it.
    plan.add(brief);
    if (checks) {
        key(kChecks);
        QJsonArray list;
        for (const auto &c : *checks)
            list.append(QJsonObject{{kOk, c.ok}, {kText, c.text}});
        plan.add(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    key(kDate);
    value(date);
    if (file) {
        key(kFile);
        value(*file);
    }
    key(kId);
    value(Ids::stored(id));
    if (joined) {
        key(kJoined);
        value(*joined);
    }
    key(kKind);
    value(kind);
    // A new key must go in at its sorted place, as here: mediaKind precedes model because e sorts
    // before o.
    if (mediaKind) {
        key(kMediaKind);
        value(*mediaKind);
    }
    key(kModel);
    value(model);
    if (points) {
        key(kPoints);
        value(*points);
    }
    if (prompt) {
        key(kPrompt);
        plan.add(*prompt);
    }
    key(kProvider);
    value(provider);
    if (score) {
        key(kScore);
        value(*score);
    }
    key(kText);
    plan.add(text);
    key(kThread);
    value(Ids::stored(thread));
    key(kTitle);
    value(title);
    if (why) {
        key(kWhy);
        value(*why);
    }
    plan.add("}");
}

std::optional<Creation> Creation::fromJson(const QJsonObject &o, const QHash<QString, StoredText> &lying)
{
    Creation c;
    // A text lying in the file stands for its key; the others are read here.
    const auto readText = [&o, &lying](const QString &key, StoredText &out) {
        // The file's text wins over the parsed value, so a long string is not copied out of the
        // document into the creation.
        if (const auto it = lying.constFind(key); it != lying.cend()) {
            out = *it;
            return true;
        }
        return readStringInto(o, key, out);
    };
    if (!readUuid(o, kId, c.id) || !readUuid(o, kThread, c.thread) || !readString(o, kTitle, c.title)
        || !readText(kBrief, c.brief) || !readString(o, kKind, c.kind) || !readText(kText, c.text)
        || !readString(o, kModel, c.model) || !readString(o, kProvider, c.provider))
        return std::nullopt;
    const auto date = o.value(kDate);
    // A date no calendar holds (far beyond any real time) makes the record bad.
    if (!date.isDouble() || !RefDate::toDateTime(date.toDouble()).isValid())
        return std::nullopt;
    // The number is stored as read, not taken back from the converted date, so writing it again
    // loses no precision.
    c.date = date.toDouble();
    // The prompt is set only if its text lies in the file or its key holds a value. A value of the
    // wrong type still refuses the record.
    if (lying.contains(kPrompt) || !absent(o, kPrompt)) {
        StoredText prompt;
        if (!readText(kPrompt, prompt))
            return std::nullopt;
        c.prompt = prompt;
    }
    if (!readOptString(o, kFile, c.file)
        || !readOptString(o, kMediaKind, c.mediaKind) || !readOptString(o, kWhy, c.why)
        || !readOptInt(o, kScore, c.score) || !readOptInt(o, kPoints, c.points))
        return std::nullopt;
    if (!absent(o, kJoined)) {
        const auto v = o.value(kJoined);
        if (!v.isBool())
            return std::nullopt;
        c.joined = v.toBool();
    }
    // An empty array gives an empty list, which is different from no checks and is written back as
    // []. One bad entry refuses the whole record.
    if (!absent(o, kChecks)) {
        const auto v = o.value(kChecks);
        if (!v.isArray())
            return std::nullopt;
        QList<Check> list;
        for (const auto &item : v.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            const auto obj = item.toObject();
            const auto ok = obj.value(kOk);
            Check check;
            if (!ok.isBool() || !readString(obj, kText, check.text))
                return std::nullopt;
            check.ok = ok.toBool();
            list.append(check);
        }
        c.checks = list;
    }
    return c;
}

QByteArray Creation::encodeList(const QList<Creation> &list)
{
    return Stored::array(list, {}, {}).bytes();
}

// One bad entry refuses the whole list, so callers do not get a partial one. An empty array is a
// valid, empty list, distinct from nullopt.
std::optional<QList<Creation>> Creation::decodeList(const QByteArray &bytes)
{
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Creation> out;
    for (const auto &item : doc.array()) {
        if (!item.isObject())
            return std::nullopt;
        auto c = fromJson(item.toObject());
        if (!c)
            return std::nullopt;
        out.append(std::move(*c));
    }
    return out;
}

namespace {
template <class T>
size_t hashOpt(const std::optional<T> &v, size_t seed)
{
    // The leading flag keeps a set value apart from an absent one, so a score of 0 is not hashed
    // like no score.
    return v ? qHashMulti(seed, true, *v) : qHash(false, seed);
}
} // namespace

size_t qHash(const Creation::Check &check, size_t seed) noexcept
{
    return qHashMulti(seed, check.ok, check.text);
}

size_t qHash(const Creation &c, size_t seed) noexcept
{
    // Equal creations must hash equally, so a field may be mixed in only if equality compares it
    // as well.
    seed = qHashMulti(seed, c.id, c.thread, c.title, c.brief, c.kind, c.text, c.model, c.provider, c.date);
    seed = hashOpt(c.prompt, seed);
    seed = hashOpt(c.file, seed);
    seed = hashOpt(c.mediaKind, seed);
    seed = hashOpt(c.score, seed);
    seed = hashOpt(c.why, seed);
    // The list is hashed element by element in order, with the same kind of flag as in hashOpt(),
    // so that an empty list and no list start from different seeds.
    seed = c.checks ? qHashRange(c.checks->cbegin(), c.checks->cend(), qHash(true, seed)) : qHash(false, seed);
    seed = hashOpt(c.points, seed);
    seed = hashOpt(c.joined, seed);
    return seed;
}

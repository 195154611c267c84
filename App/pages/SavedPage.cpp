/*
 * Turns entries of the page file into SavedPage values and back. read parses an entry and locates
 * its long strings, then fromJson checks the fields and either decodes the long values or leaves
 * them where they lie; write puts the same keys into a plan by hand. VersionsRecord converts the
 * JSON document held in versions, and forgives wrong types inside a version where fromJson would
 * reject the entry. PagesFile reads a whole file from memory and joins entries that are already
 * encoded.
 */
#include "SavedPage.h"

#include "Ids.h"
#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A JSON scalar written as the platform's writer writes it (strings escaped, numbers in their
// shortest exact form), so the hand-ordered entry reads like any other JSON.
QByteArray scalar(const QJsonValue &v)
{
    // A document holds only an array or an object, so the value is wrapped in an array and the
    // brackets are cut off: ["abc"] becomes "abc", with its quotes.
    const auto bytes = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return bytes.mid(1, bytes.size() - 2);
}

} // namespace

std::optional<SavedPage> SavedPage::fromJson(const QJsonObject &o, const QHash<QString, Stored::Span> &lying)
{
    const auto id = o.value(QLatin1String("id"));
    const auto studio = o.value(QLatin1String("studio"));
    const auto text = o.value(QLatin1String("text"));
    const auto title = o.value(QLatin1String("title"));
    const auto date = o.value(QLatin1String("date"));
    const auto versions = o.value(QLatin1String("versions"));
    if (!id.isString() || !studio.isString() || !text.isString() || !title.isString() || !date.isDouble()
        || !versions.isString())
        return std::nullopt;
    SavedPage page;
    page.id = Ids::parse(id.toString());
    if (page.id.isNull())
        return std::nullopt;
    if (const auto it = lying.constFind(QStringLiteral("versions")); it != lying.cend()) {
        // Checked as Base64 where it lies, then left there.
        const QByteArray literal = it->source ? it->source->read(it->at, it->size) : QByteArray();
        // Fewer than two bytes can't hold both quotes; a span without a source ends here too.
        if (literal.size() < 2)
            return std::nullopt;
        QByteArray inner = literal.mid(1, literal.size() - 2);
        // The bytes are still a JSON literal, where a slash of the Base64 may stand as \/. Only
        // then is it decoded. If that fails, the lone backslash put in its place is no Base64
        // character, so the check below rejects the entry.
        if (inner.contains('\\'))
            inner = Stored::unliteral(literal).value_or(QStringLiteral("\\")).toLatin1();
        if (!QByteArray::fromBase64Encoding(inner, QByteArray::AbortOnBase64DecodingErrors))
            return std::nullopt;
        page.versions = StoredBytes::lying(*it);
    } else {
        // By default Qt skips characters that aren't Base64, which would let a damaged value
        // through as shorter bytes; the option makes it fail instead.
        const auto decoded = QByteArray::fromBase64Encoding(versions.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        page.versions = *decoded;
    }
    if (const auto it = lying.constFind(QStringLiteral("text")); it != lying.cend()) {
        // Only the head of a long request is held in memory, and it is what shownText returns;
        // without one the entry is rejected.
        const auto head = Stored::headOf(*it);
        if (!head)
            return std::nullopt;
        page.text = StoredText::lying(*it, *head);
    } else {
        page.text = text.toString();
    }
    page.studio = studio.toString();
    page.title = title.toString();
    page.date = RefDate::toDateTime(date.toDouble());
    // Pages::put orders the list by comparing dates, so an entry without a valid one is not taken.
    if (!page.date.isValid())
        return std::nullopt;
    return page;
}

Stored::Took SavedPage::read(const Stored::Record &record, std::optional<SavedPage> &out)
{
    // Cleared first, so that a record that fails leaves no earlier page in out.
    out.reset();
    QJsonParseError error{};
    // Wrapped without a copy, so record.bytes must stay in place during the parse.
    const auto doc = QJsonDocument::fromJson(QByteArray::fromRawData(record.bytes.data(), record.bytes.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Stored::Took::Broken;
    const auto lying = record.longStrings({QStringLiteral("text"), QStringLiteral("versions")});
    // Counts only what would stay in memory: a record of 5000 bytes with long strings of 3000 and
    // 1500 counts as 500.
    qint64 held = record.bytes.size();
    for (const auto &span : lying)
        held -= span.size;
    if (held > Stored::recordHeldMost)
        return Stored::Took::Unread;
    out = fromJson(doc.object(), lying);
    return out ? Stored::Took::Item : Stored::Took::Unread;
}

// scalar brings its own quotes and escapes, so studio, title and date get none here, while the id
// is written between quotes by hand. Key order is fixed by the order of these calls.
void SavedPage::write(Stored::Plan &plan) const
{
    plan.add("{\"id\":\"");
    plan.add(Ids::stored(id).toLatin1());
    plan.add("\",\"studio\":");
    plan.add(scalar(studio));
    plan.add(",\"text\":");
    plan.add(text);
    plan.add(",\"title\":");
    plan.add(scalar(title));
    plan.add(",\"date\":");
    plan.add(scalar(RefDate::fromDateTime(date)));
    plan.add(",\"versions\":");
    plan.add(versions);
    plan.add("}");
}

QByteArray SavedPage::encoded() const
{
    Stored::Plan plan;
    write(plan);
    return plan.bytes();
}

namespace VersionsRecord {

QByteArray write(const QList<PageVersion> &versions)
{
    QJsonArray out;
    for (const auto &v : versions) {
        QJsonArray blocks;
        for (const auto &b : v.blocks) {
            auto j = b.j;
            // Set on a copy and after the block's own keys, so b.type replaces a "type" already
            // there.
            j.insert(QStringLiteral("type"), b.type);
            blocks.append(j);
        }
        out.append(QJsonObject{{QStringLiteral("title"), v.title},
                               {QStringLiteral("summary"), v.summary},
                               {QStringLiteral("steer"), v.steer.value_or(QString())},
                               {QStringLiteral("blocks"), blocks}});
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

QList<PageVersion> read(const QByteArray &record)
{
    const auto doc = QJsonDocument::fromJson(record);
    if (!doc.isArray())
        return {};
    const auto array = doc.array();
    // Checked before anything is built, so a bad last entry gives no versions instead of a partial
    // list.
    for (const auto &v : array)
        if (!v.isObject())
            return {};
    QList<PageVersion> out;
    for (const auto &v : array) {
        const auto o = v.toObject();
        PageVersion version;
        const auto title = o.value(QLatin1String("title"));
        const auto summary = o.value(QLatin1String("summary"));
        const auto steer = o.value(QLatin1String("steer"));
        version.title = title.isString() ? title.toString() : QString();
        version.summary = summary.isString() ? summary.toString() : QString();
        if (steer.isString() && !steer.toString().isEmpty())
            version.steer = steer.toString();
        const auto blocks = o.value(QLatin1String("blocks"));
        // One block that is no object costs the version all its blocks, while its title and
        // summary stay: of three blocks with a number as the second, none is kept. An object
        // without a string "type" costs only itself.
        bool objects = blocks.isArray();
        if (objects)
            for (const auto &b : blocks.toArray())
                objects = objects && b.isObject();
        if (objects) {
            for (const auto &b : blocks.toArray()) {
                const auto j = b.toObject();
                const auto type = j.value(QLatin1String("type"));
                if (type.isString())
                    version.blocks << PageBlock(type.toString(), j);
            }
        }
        out << version;
    }
    return out;
}

} // namespace VersionsRecord

namespace PagesFile {

Read read(const QByteArray &bytes, bool exists)
{
    Read out;
    // A file that doesn't exist is an empty list, not a damaged one.
    if (!exists)
        return out;
    const bool whole = Json::eachRecord(bytes, [&out](QJsonObject &&o) {
        // Called without spans, so the long values are decoded into memory here.
        if (auto page = SavedPage::fromJson(o))
            out.items << *page;
        else
            out.damaged = true;
    });
    out.damaged = out.damaged || !whole;
    return out;
}

QByteArray join(const QList<QByteArray> &entries)
{
    // Two brackets, and a comma for each entry: entries of 10 and 20 bytes reserve 34, one more
    // than the 33 used.
    qsizetype size = 2;
    for (const auto &e : entries)
        size += e.size() + 1;
    QByteArray out;
    out.reserve(size);
    out += '[';
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i)
            out += ',';
        out += entries.at(i);
    }
    out += ']';
    return out;
}

} // namespace PagesFile

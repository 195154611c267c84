// The creations index as the store reads it: any bytes read record by record; a record read
// writes and reads back as itself (dates in seconds since 2001 included), its kept texts stay
// within their bound, and the list written back reads whole as the same list.
#include "Creation.h"
#include "Fuzz.h"
#include "Json.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    QList<Creation> read;
    const auto take = [&read](const QJsonObject &object) {
        if (auto c = Creation::fromJson(object)) {
            const auto again = Creation::fromJson(c->toJson());
            Fuzz::check(again.has_value(), "a creation read does not read back");
            Fuzz::check(*again == *c, "a creation read back differs");
            const Creation kept = c->bounded();
            Fuzz::check(kept.text.size() <= Creation::textMost && kept.brief.size() <= Creation::textMost
                            && kept.prompt.value_or(QString()).size() <= Creation::textMost,
                        "a kept text is past its bound");
            read.append(kept);
        }
    };
    Json::eachRecord(bytes, take);
    // One record alone, as sync hands them over.
    const auto doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject())
        take(doc.object());
    const QByteArray written = Creation::encodeList(read);
    const auto list = Creation::decodeList(written);
    Fuzz::check(list.has_value() && *list == read, "the list coding does not read back");
    QList<Creation> again;
    const bool whole = Json::eachRecord(written, [&again](QJsonObject &&o) {
        const auto c = Creation::fromJson(o);
        Fuzz::check(c.has_value(), "a creation written does not read");
        again.append(*c);
    });
    Fuzz::check(whole, "the list written reads as damaged");
    Fuzz::check(again == read, "the list written reads back differently");
    return 0;
}

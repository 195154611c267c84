// The creations index: record by record, a record read writes and reads back as itself (dates
// in seconds since 2001 included), and the list coding reads back what it wrote.
#include "Creation.h"
#include "Fuzz.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    QList<Creation> read;
    const QJsonArray items = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const auto &item : items) {
        if (!item.isObject())
            continue;
        if (auto c = Creation::fromJson(item.toObject())) {
            const auto again = Creation::fromJson(c->toJson());
            Fuzz::check(again.has_value(), "a creation read does not read back");
            Fuzz::check(*again == *c, "a creation read back differs");
            read.append(*c);
        }
    }
    const auto list = Creation::decodeList(Creation::encodeList(read));
    Fuzz::check(list.has_value() && *list == read, "the list coding does not read back");
    return 0;
}

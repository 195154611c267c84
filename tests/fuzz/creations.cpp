// The creations index as the store reads it: any bytes in "index.json" read record by record;
// a creation read writes and reads back as itself (dates in seconds since 2001 included, its
// long texts whole wherever they lie), and the file written back from what was read (records
// not read kept as they are) reads whole with the same creations and the same records unread.
#include "Creation.h"
#include "FuzzStore.h"
#include "Json.h"

#include <QJsonDocument>

namespace {

QByteArray bytesOf(const QList<Stored::StoredRaw> &raws)
{
    Stored::Plan plan;
    for (const auto &raw : raws)
        plan.add(raw);
    return plan.bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    const QString path = FuzzStore::file(QStringLiteral("index.json"), data, size);
    if (path.isEmpty())
        return 0;
    const auto first = FuzzStore::open<Creation>(path, FuzzStore::small);
    for (const auto &c : first.items) {
        const auto again = Creation::fromJson(c.toJson());
        Fuzz::check(again.has_value(), "a creation read does not read back");
        Fuzz::check(*again == c, "a creation read back differs");
        Fuzz::check(c.text.whole() && c.brief.whole() && (!c.prompt || c.prompt->whole()), "a kept text does not read");
    }
    // One record alone, as sync hands them over.
    const auto doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (doc.isObject()) {
        if (const auto c = Creation::fromJson(doc.object()))
            Fuzz::check(Creation::fromJson(c->toJson()) == c, "a record alone reads back differently");
    }

    // Written back as the store writes it (into a file of its own: the texts lie in the first).
    const auto plan = Stored::array(first.items, first.read.unread, first.read.rest);
    const QString back = QDir(FuzzStore::folder()).filePath(QStringLiteral("back.json"));
    Fuzz::check(Stored::write(back, plan).ok, "the index could not be written back");
    const auto second = FuzzStore::open<Creation>(back, FuzzStore::large);
    if (first.read.rest) {
        // The rest comes last, as it was; what was read comes first, as it was read.
        Fuzz::check(plan.bytes().endsWith(bytesOf({*first.read.rest})), "the rest is not kept as it was");
        Fuzz::check(second.items.mid(0, first.items.size()) == first.items, "the index written back reads differently");
    } else {
        Fuzz::check(second.items == first.items, "the index written back reads differently");
        Fuzz::check(bytesOf(second.read.unread) == bytesOf(first.read.unread), "what was not read is not kept as it was");
        Fuzz::check(!second.read.damaged, "the index written back reads as damaged");
    }
    Fuzz::check(Creation::decodeList(Creation::encodeList(first.items)) == first.items, "the list coding does not read back");
    return 0;
}

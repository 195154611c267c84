// The creations index as the store reads it: any bytes in "index.json" read record by record;
// a creation read writes and reads back as itself (dates in seconds since 2001 included, its
// long texts whole wherever they lie), and the file written back from what was read (records
// not read kept as they are) reads whole with the same creations and the same records unread.
#include "Creation.h"
#include "Fuzz.h"
#include "Json.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

struct Index
{
    QList<Creation> items;
    Stored::Read read;
};

// Bounds small enough that fuzzed files meet them; a file written back is read whole.
const Stored::Bounds small{64, 1 << 16, 1 << 30, 1 << 16};
const Stored::Bounds large{1 << 20, 1 << 30, 1 << 30, 1 << 16};

Index open(const QString &path, const Stored::Bounds &bounds)
{
    Index out;
    out.read = Stored::read(path, bounds, [&out](const Stored::Record &record) {
        std::optional<Creation> c;
        const auto took = Creation::read(record, c);
        Fuzz::check(took == Stored::Took::Item || !c, "a record not taken gives a creation");
        if (c)
            out.items.append(*c);
        return took;
    });
    return out;
}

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
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const Index first = open(path, small);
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
    Stored::Plan plan;
    plan.add("[");
    for (qsizetype i = 0; i < first.items.size(); ++i) {
        if (i)
            plan.add(",");
        first.items.at(i).write(plan);
    }
    Stored::finish(plan, first.items.isEmpty(), first.read.unread, first.read.rest);
    const QString back = dir.filePath(QStringLiteral("back.json"));
    const auto written = Stored::write(back, plan);
    Fuzz::check(written.ok, "the index could not be written back");
    const Index second = open(back, large);
    if (first.read.rest) {
        // The rest comes last, as it was; what was read comes first, as it was read.
        Fuzz::check(Stored::Plan(plan).bytes().endsWith(bytesOf({*first.read.rest})), "the rest is not kept as it was");
        Fuzz::check(second.items.mid(0, first.items.size()) == first.items, "the index written back reads differently");
    } else {
        Fuzz::check(second.items == first.items, "the index written back reads differently");
        Fuzz::check(bytesOf(second.read.unread) == bytesOf(first.read.unread), "what was not read is not kept as it was");
        Fuzz::check(!second.read.damaged, "the index written back reads as damaged");
    }
    Fuzz::check(Creation::decodeList(Creation::encodeList(first.items)) == first.items, "the list coding does not read back");
    return 0;
}

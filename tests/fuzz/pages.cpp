// "pages.json" as the store reads it: any bytes read entry by entry; whatever is read writes and
// reads back as itself (long values whole wherever they lie), and entries not read are written
// back as they are.
#include "Fuzz.h"
#include "SavedPage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct File
{
    QList<SavedPage> items;
    Stored::Read read;
};

const Stored::Bounds small{64, 1 << 16, 1 << 30, 1 << 16};
const Stored::Bounds large{1 << 20, 1 << 30, 1 << 30, 1 << 16};

File open(const QString &path, const Stored::Bounds &bounds)
{
    File out;
    out.read = Stored::read(path, bounds, [&out](const Stored::Record &record) {
        std::optional<SavedPage> page;
        const auto took = SavedPage::read(record, page);
        if (page)
            out.items.append(*page);
        return took;
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const File first = open(path, small);
    Stored::Plan plan;
    plan.add("[");
    for (qsizetype i = 0; i < first.items.size(); ++i) {
        if (i)
            plan.add(",");
        first.items.at(i).write(plan);
        Fuzz::check(first.items.at(i).versions.whole().has_value(), "kept versions do not read");
    }
    Stored::finish(plan, first.items.isEmpty(), first.read.unread, first.read.rest);
    const QString back = dir.filePath(QStringLiteral("back.json"));
    Fuzz::check(Stored::write(back, plan).ok, "the pages could not be written back");
    const File second = open(back, large);
    if (first.read.rest) {
        Fuzz::check(second.items.mid(0, first.items.size()) == first.items, "pages written back read differently");
    } else {
        Fuzz::check(second.items == first.items, "pages written back read differently");
        Fuzz::check(second.read.unread.size() == first.read.unread.size(), "entries not read were not kept");
        Fuzz::check(!second.read.damaged, "pages written back read as damaged");
    }

    // The entries alone, as they are coded in memory.
    const auto read = PagesFile::read(Fuzz::bytes(data, size), true);
    QList<QByteArray> entries;
    for (const SavedPage &page : read.items)
        entries.append(page.encoded());
    const auto again = PagesFile::read(PagesFile::join(entries), true);
    Fuzz::check(!again.damaged, "pages coded back read as damaged");
    Fuzz::check(again.items == read.items, "pages coded back read differently");
    return 0;
}

// "pages.json" as the store reads it: any bytes read entry by entry; whatever is read writes and
// reads back as itself (long values whole wherever they lie), and entries not read are written
// back as they are.
#include "FuzzStore.h"
#include "SavedPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    const QString path = FuzzStore::file(QStringLiteral("pages.json"), data, size);
    if (path.isEmpty())
        return 0;
    const auto first = FuzzStore::open<SavedPage>(path, FuzzStore::small);
    for (const auto &page : first.items)
        Fuzz::check(page.versions.whole().has_value() && page.text.whole().has_value(), "a kept page does not read");
    const QString back = QDir(FuzzStore::folder()).filePath(QStringLiteral("back.json"));
    Fuzz::check(Stored::write(back, Stored::array(first.items, first.read.unread, first.read.rest)).ok,
                "the pages could not be written back");
    const auto second = FuzzStore::open<SavedPage>(back, FuzzStore::large);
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

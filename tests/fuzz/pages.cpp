// "pages.json": any bytes read entry by entry; whatever is read writes and reads back as itself.
#include "Fuzz.h"
#include "SavedPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto read = PagesFile::read(Fuzz::bytes(data, size), true);
    QList<QByteArray> entries;
    for (const SavedPage &page : read.items)
        entries.append(page.encoded());
    const auto again = PagesFile::read(PagesFile::join(entries), true);
    Fuzz::check(!again.damaged, "pages written back read as damaged");
    Fuzz::check(again.items == read.items, "pages written back read differently");
    return 0;
}

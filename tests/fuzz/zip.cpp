// The ZIP reader: any bytes, every member read; every member gives exactly its declared size
// (stored or DEFLATE), so an archive never gives more than its allowance, however many records
// point at the same bytes.
#include "Fuzz.h"
#include "Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto zip = Zip::open(Fuzz::bytes(data, size));
    if (!zip)
        return 0;
    qint64 given = 0;
    const auto entries = zip->entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto bytes = zip->file(it.key());
        Fuzz::check(zip->left() >= 0, "allowance below zero");
        if (!bytes)
            continue;
        Fuzz::check(bytes->size() == it->full, "a member's size is not its record's");
        given += bytes->size();
    }
    Fuzz::check(given <= Zip::allowance, "more than the allowance given");
    return 0;
}

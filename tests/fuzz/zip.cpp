// The ZIP reader: any bytes, every member read; a DEFLATE member gives exactly its declared
// size and a stored one its packed bytes, so an archive never gives more than its allowance of
// decompressed bytes beside the bytes it holds.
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
        Fuzz::check(bytes->size() == (it->method == 0 ? it->packed : it->full), "a member's size is not its record's");
        if (it->method != 0)
            given += bytes->size();
    }
    Fuzz::check(given <= Zip::allowance, "more than the allowance decompressed");
    return 0;
}

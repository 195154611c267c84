// The Office readers: any package gives text, and a limit never changes what the text is up
// to that limit (compared with a read whose limit is far larger: a package may hold eighty
// million characters of text, more than a run under the memory limit can keep).
#include "DocReader.h"
#include "Fuzz.h"
#include "Office.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const qsizetype limit = 1 + data[0] * 4; // 1 to 1021
    const auto zip = Zip::open(Fuzz::bytes(data + 1, size - 1));
    if (!zip)
        return 0;
    using Reader = QString (*)(Zip &, qsizetype);
    const Reader readers[] = {
        [](Zip &z, qsizetype n) { return Office::word(z, n); },
        [](Zip &z, qsizetype n) { return Office::sheet(z, n, false); },
        [](Zip &z, qsizetype n) { return Office::slides(z, n, true); },
    };
    for (const Reader read : readers) {
        Zip whole = *zip, limited = *zip;
        const QString all = read(whole, qsizetype(1) << 20);
        const QString some = read(limited, limit);
        Fuzz::check(DocReader::cut(some.trimmed(), limit) == DocReader::cut(all.trimmed(), limit),
                    "a limit changed the text before it");
    }
    return 0;
}

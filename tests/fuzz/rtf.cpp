// The RTF reader: any bytes give text or nothing, never a crash or a hang (deep nesting and
// binary counts included).
#include "Fuzz.h"
#include "Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Rtf::text(Fuzz::bytes(data, size));
    Fuzz::check(text.size() <= qsizetype(size) * 2 + 16, "more text than the document could hold");
    return 0;
}

// Plain-text decoding: any bytes give text or nothing (strict UTF-8, else a detected encoding
// that converts without loss), and the cut of it is exactly the room long.
#include "DocReader.h"
#include "Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = DocReader::plainText(Fuzz::bytes(data, size));
    const QString trimmed = text.trimmed();
    for (const qsizetype room : {qsizetype(0), qsizetype(1), qsizetype(7), trimmed.size()}) {
        const QString cut = DocReader::cut(trimmed, room);
        Fuzz::check(cut.size() == std::min(room, trimmed.size()), "the cut is not the room long");
        Fuzz::check(cut.isEmpty() || !cut.back().isHighSurrogate(), "a cut ends in half a character");
    }
    return 0;
}

// The XML reader's two ways: for any bytes, the quick way reports exactly the events of the
// stream reader's way (starts with their attributes, text with its pieces joined, ends), also
// when a callback stops the pass after some events (the first byte says how many; 0: never).
#include "Fuzz.h"
#include "../inputs/XmlEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int stopAfter = data[0];
    const QByteArray part = Fuzz::bytes(data + 1, size - 1);
    Fuzz::check(xmlEvents(part, XML::Way::Quick, stopAfter) == xmlEvents(part, XML::Way::StreamReader, stopAfter),
                "the quick way's events differ from the stream reader's");
    return 0;
}

// Outside pictures: any bytes decode within their bound or not at all. A picture is never
// larger than asked for, and the run's memory limit (fuzz.sh) catches a decoder that takes on
// more than the header check allows.
#include "Fuzz.h"
#include "Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    const Picture::Read read = Picture::readBytes(Fuzz::bytes(data, size), 800);
    Fuzz::check(read.image.isNull() || std::max(read.image.width(), read.image.height()) <= 800,
                "a picture larger than asked for");
    Fuzz::check(!read.refused || read.image.isNull(), "a refused picture was decoded");
    return 0;
}

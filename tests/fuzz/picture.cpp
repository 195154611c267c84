// Outside pictures: any bytes decode within their bound or not at all. A picture is never
// larger than asked for, and the run's memory limit (fuzz.sh) catches a decoder that takes on
// more than the header check allows. Icon files are read as site icons are.
#include "Fuzz.h"
#include "Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // SVG text is laid out with the platform's fonts.
    Fuzz::app(true);
    const QByteArray bytes = Fuzz::bytes(data, size);
    const auto take = bytes.startsWith(QByteArrayView("\0\0\1\0", 4)) ? Picture::Take::Icons : Picture::Take::Photos;
    const Picture::Read read = Picture::readBytes(bytes, 800, take);
    Fuzz::check(read.image.isNull() || std::max(read.image.width(), read.image.height()) <= 800,
                "a picture larger than asked for");
    Fuzz::check(!read.refused || read.image.isNull(), "a refused picture was decoded");
    return 0;
}

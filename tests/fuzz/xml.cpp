// The XML reader's two ways: for any bytes, the quick way reports exactly the events of the
// stream reader's way (starts with their attributes, text with its pieces joined, ends), also
// when a callback stops the pass after some events (the first byte says how many; 0: never).
#include "Fuzz.h"
#include "XML.h"

namespace {

QString events(const QByteArray &part, XML::Way way, int stopAfter)
{
    QString log;
    int count = 0;
    XML *self = nullptr;
    const auto counted = [&] {
        if (++count == stopAfter)
            self->stop();
    };
    XML xml(
        [&](QStringView name, const XML::Attributes &a) {
            log += u'\x01' + name.toString();
            for (qsizetype i = 0; i < a.size(); ++i)
                log += u'\x02' + a.qualifiedName(i).toString() + u'=' + a.valueAt(i).toString();
            log += u'\x03';
            counted();
        },
        [&](QStringView text) {
            log += text;
            counted();
        },
        [&](QStringView name) {
            log += u'\x04' + name.toString() + u'\x03';
            counted();
        });
    self = &xml;
    xml.parse(part, way);
    return log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int stopAfter = data[0];
    const QByteArray part = Fuzz::bytes(data + 1, size - 1);
    Fuzz::check(events(part, XML::Way::Quick, stopAfter) == events(part, XML::Way::StreamReader, stopAfter),
                "the quick way's events differ from the stream reader's");
    return 0;
}

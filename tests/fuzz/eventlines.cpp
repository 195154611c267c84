// The event framing: the same bytes give the same events however they arrive — whole, in
// random pieces or byte by byte — and a stopped reader hands on nothing more.
#include "EventLines.h"
#include "Fuzz.h"

#include <QJsonDocument>

namespace {
using Events = QList<std::pair<QString, QByteArray>>;

Events framed(const QByteArray &bytes, const QList<qsizetype> &pieces)
{
    Events out;
    EventLines lines([&](const QString &name, const QJsonObject &data) {
        out.append({name, QJsonDocument(data).toJson(QJsonDocument::Compact)});
    });
    qsizetype at = 0;
    for (qsizetype n : pieces) {
        lines.feed(QByteArrayView(bytes).sliced(at, n));
        at += n;
    }
    lines.feed(QByteArrayView(bytes).sliced(at));
    lines.finish();
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto seed = in.ConsumeIntegral<uint32_t>();
    const QByteArray bytes = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());

    const Events whole = framed(bytes, {});

    QList<qsizetype> random;
    qsizetype left = bytes.size();
    uint32_t s = seed | 1;
    while (left > 0) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        const qsizetype n = std::min<qsizetype>(left, s % 64);
        random.append(n);
        left -= n;
    }
    Fuzz::check(framed(bytes, random) == whole, "random pieces frame differently");

    if (bytes.size() <= 4096) {
        QList<qsizetype> ones(bytes.size(), 1);
        Fuzz::check(framed(bytes, ones) == whole, "byte by byte frames differently");
    }

    // Called off from inside the handler at the first event: nothing after it.
    int seen = 0;
    EventLines *self = nullptr;
    EventLines callingOff([&](const QString &, const QJsonObject &) {
        ++seen;
        self->stop();
    });
    self = &callingOff;
    callingOff.feed(bytes);
    callingOff.finish();
    Fuzz::check(seen <= 1, "events after stop()");
    return 0;
}

// Plain text files: strict UTF-8, else the encoding ICU's detector names, taken only when it
// converts without loss and gives text rather than binary.
#include "DocReader.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>

namespace DocReader {

namespace {
// The detector looks at this much of a file; the conversion then takes all of it.
constexpr qsizetype detectionSample = 1 << 20;

// Text that holds no control character but tab, line feed, carriage return and form feed.
bool looksLikeText(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f';
    });
}

QString detected(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&status);
    if (U_FAILURE(status))
        return {};
    const auto closeDetector = qScopeGuard([detector] { ucsdet_close(detector); });
    ucsdet_setText(detector, bytes.constData(), int32_t(std::min(bytes.size(), detectionSample)), &status);
    const UCharsetMatch *match = ucsdet_detect(detector, &status);
    if (U_FAILURE(status) || !match)
        return {};
    const char *name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || !name)
        return {};
    UConverter *converter = ucnv_open(name, &status);
    if (U_FAILURE(status))
        return {};
    const auto closeConverter = qScopeGuard([converter] { ucnv_close(converter); });
    // Strict: an unmappable or illegal byte fails the whole conversion.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    const int32_t capacity = int32_t(std::min<qint64>(qint64(bytes.size()) * 2 + 2, INT32_MAX / 2));
    QString text(capacity, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(text.data()), capacity, bytes.constData(),
                                         int32_t(bytes.size()), &status);
    if (U_FAILURE(status) || length > capacity)
        return {};
    text.resize(length);
    // A byte order mark is not text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (!looksLikeText(text))
        return {};
    return text;
}
} // namespace

QString plainText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return detected(bytes);
}

} // namespace DocReader

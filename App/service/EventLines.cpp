#include "EventLines.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cstring>

namespace {

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.sliced(begin, end - begin);
}

QJsonObject payload(QByteArrayView text)
{
    // Parses in place: a data line can be a whole video in Base64.
    const auto bytes = QByteArray::fromRawData(text.data(), text.size());
    QJsonParseError error{};
    auto document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::IllegalUTF8String) {
        // Broken UTF-8 reads as replacement characters, not as a lost event.
        document = QJsonDocument::fromJson(QString::fromUtf8(text).toUtf8(), &error);
    }
    return error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject{};
}

} // namespace

EventLines::EventLines(Handler onEvent)
    : m_onEvent(std::move(onEvent))
    , m_name(QStringLiteral("message"))
{
}

void EventLines::feed(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // The next LF and the next CR in this chunk, each found once and kept until passed, so
    // every byte is scanned a bounded number of times whatever the mix of line ends.
    const char *lf = nullptr;
    const char *cr = nullptr;
    while (p < end && !m_stopped) {
        if (lf != end && (!lf || lf < p)) {
            lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!lf)
                lf = end;
        }
        if (cr != end && (!cr || cr < p)) {
            cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
            if (!cr)
                cr = end;
        }
        const char *brk = lf < cr ? lf : cr;
        if (brk == end) {
            m_partial.append(p, end - p);
            return;
        }
        // A CRLF pair gives an empty line between CR and LF, and empty lines carry nothing.
        if (m_partial.isEmpty()) {
            line(QByteArrayView(p, brk - p));
        } else {
            m_partial.append(p, brk - p);
            const QByteArray whole = std::exchange(m_partial, {});
            line(whole);
        }
        p = brk + 1;
    }
}

void EventLines::finish()
{
    if (m_partial.isEmpty() || m_stopped)
        return;
    const QByteArray whole = std::exchange(m_partial, {});
    line(whole);
}

void EventLines::line(QByteArrayView text)
{
    ++m_lines;
    if (text.startsWith("data:")) {
        const auto data = payload(trimmed(text.sliced(5)));
        const auto name = std::exchange(m_name, QStringLiteral("message"));
        m_onEvent(name, data);
    } else if (text.startsWith("event:")) {
        m_name = QString::fromUtf8(trimmed(text.sliced(6)));
    }
}

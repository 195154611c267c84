#include "Zip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
// The end record sits within the last 22 bytes plus a comment of at most 65,535 bytes.
constexpr qint64 endRecord = 22;
constexpr qint64 endSearch = 66'000;
} // namespace

std::optional<quint32> Zip::u16(qint64 at) const
{
    if (at < 0 || at > qint64(b.size()) - 2)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8;
}

std::optional<quint32> Zip::u32(qint64 at) const
{
    if (at < 0 || at > qint64(b.size()) - 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

std::optional<Zip> Zip::open(const QByteArray &data)
{
    Zip zip(data);
    const qint64 n = data.size();
    if (n <= endRecord)
        return std::nullopt;

    // The end record nearest the end wins; a comment may hold another one further back.
    qint64 end = -1;
    for (qint64 at = n - endRecord, stop = std::max<qint64>(0, n - endSearch); at >= stop; --at) {
        if (zip.u32(at) == endSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    const auto count = zip.u16(end + 10);
    const auto start = zip.u32(end + 16);
    if (!count || !start)
        return std::nullopt;

    // Listing stops at the first bad record; the members before it stay readable.
    qint64 p = *start;
    for (quint32 i = 0; i < *count; ++i) {
        if (zip.u32(p) != centralSignature)
            break;
        const auto method = zip.u16(p + 10), packed = zip.u32(p + 20), full = zip.u32(p + 24);
        const auto nameLength = zip.u16(p + 28), extraLength = zip.u16(p + 30), commentLength = zip.u16(p + 32);
        const auto at = zip.u32(p + 42);
        if (!method || !packed || !full || !nameLength || !extraLength || !commentLength || !at)
            break;
        if (p + 46 + qint64(*nameLength) > n)
            break;
        // Invalid UTF-8 becomes U+FFFD: the name is only ever a key.
        const QString name = QString::fromUtf8(data.constData() + p + 46, qsizetype(*nameLength));
        zip.m_entries.insert(name, Entry{*method, *packed, *full, *at});
        p += 46 + qint64(*nameLength) + qint64(*extraLength) + qint64(*commentLength);
    }
    zip.dropOverlapping();
    if (zip.m_entries.isEmpty())
        return std::nullopt;
    return zip;
}

void Zip::dropOverlapping()
{
    // Each member's bytes, from its local header to the end of its data as the directory gives
    // it (just the fixed header when the local header can't be read).
    struct Span
    {
        qint64 from, to;
        QString name;
    };
    std::vector<Span> spans;
    spans.reserve(std::size_t(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const Entry &e = it.value();
        const auto nameLength = u16(e.at + 26), extraLength = u16(e.at + 28);
        qint64 to = e.at + 30;
        if (nameLength && extraLength)
            to += qint64(*nameLength) + qint64(*extraLength) + std::max<qint64>(e.packed, 0);
        spans.push_back({e.at, to, it.key()});
    }
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.from < b.from; });
    // A member that starts before an earlier one ends overlaps it: both go.
    std::vector<bool> overlapping(spans.size(), false);
    qint64 reach = -1;
    std::size_t owner = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].from < reach) {
            overlapping[i] = true;
            overlapping[owner] = true;
        }
        if (spans[i].to > reach) {
            reach = spans[i].to;
            owner = i;
        }
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (overlapping[i])
            m_entries.remove(spans[i].name);
    }
}

std::optional<QByteArray> Zip::file(const QString &name)
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        return std::nullopt;
    const Entry e = *found;
    if (u32(e.at) != localSignature)
        return std::nullopt;
    const auto nameLength = u16(e.at + 26), extraLength = u16(e.at + 28);
    if (!nameLength || !extraLength)
        return std::nullopt;
    // Refused before anything is allocated for it.
    if (e.full <= 0)
        return std::nullopt;
    if (e.full > m_left) {
        m_overAllowance = true;
        return std::nullopt;
    }
    const qint64 start = e.at + 30 + qint64(*nameLength) + qint64(*extraLength);
    if (e.packed <= 0 || start + e.packed > qint64(b.size()))
        return std::nullopt;
    // Stored bytes are given as they are: their size is the size charged.
    if (e.method == 0 && e.packed != e.full)
        return std::nullopt;
    // Charged before decoding: a member that then fails still used up its share.
    m_left -= e.full;

    if (e.method == 0)
        return b.mid(start, e.packed);
    if (e.method != 8)
        return std::nullopt;

    QByteArray out(qsizetype(e.full), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    // Both sizes come from 32-bit fields, so they fit zlib's counters.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(b.constData() + start));
    z.avail_in = uInt(e.packed);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(e.full);
    inflate(&z, Z_FINISH);
    const uLong written = z.total_out;
    inflateEnd(&z);
    // A stream that would give more is cut at the declared size; one that gives less is damaged.
    if (qint64(written) != e.full)
        return std::nullopt;
    return out;
}

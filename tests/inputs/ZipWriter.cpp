#include "ZipWriter.h"

#include <zlib.h>

namespace {
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}
void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
} // namespace

QByteArray rawDeflate(const QByteArray &data, int level)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

ZipLayout writeZip(const QList<ZipMember> &members, const ZipOptions &options)
{
    ZipLayout layout;
    QByteArray &out = layout.bytes;
    out += options.before;
    struct Written
    {
        quint16 method;
        quint32 crc, packed, full, at;
    };
    QList<Written> written;
    for (const ZipMember &m : members) {
        if (m.localOf) {
            Written w = written.at(*m.localOf);
            w.method = m.method.value_or(w.method);
            w.packed = m.packed.value_or(w.packed);
            w.full = m.full.value_or(w.full);
            layout.local.append(layout.local.at(*m.localOf));
            layout.body.append(layout.body.at(*m.localOf));
            written.append(w);
            continue;
        }
        const QByteArray body = m.body ? *m.body : (m.deflate ? rawDeflate(m.data) : m.data);
        Written w;
        w.method = m.method.value_or(m.deflate ? 8 : 0);
        w.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(m.data.constData()), uInt(m.data.size())));
        w.packed = m.packed.value_or(quint32(body.size()));
        w.full = m.full.value_or(quint32(m.data.size()));
        w.at = quint32(out.size());
        layout.local.append(out.size());
        put32(out, m.localSignature.value_or(0x04034b50));
        put16(out, 20);
        put16(out, m.descriptor ? 0x0008 : 0);
        put16(out, w.method);
        put32(out, 0); // time, date
        put32(out, m.descriptor ? 0 : w.crc);
        put32(out, m.descriptor ? 0 : w.packed);
        put32(out, m.descriptor ? 0 : w.full);
        put16(out, quint32(m.name.size()));
        put16(out, quint32(m.extra.size()));
        out += m.name;
        out += m.extra;
        layout.body.append(out.size());
        out += body;
        if (m.descriptor) {
            put32(out, 0x08074b50);
            put32(out, w.crc);
            put32(out, w.packed);
            put32(out, w.full);
        }
        written.append(w);
    }
    const qint64 start = out.size();
    for (qsizetype i = 0; i < members.size(); ++i) {
        const ZipMember &m = members.at(i);
        const Written &w = written.at(i);
        layout.central.append(out.size());
        put32(out, 0x02014b50);
        put16(out, 20);
        put16(out, 20);
        put16(out, m.descriptor ? 0x0008 : 0);
        put16(out, w.method);
        put32(out, 0);
        put32(out, w.crc);
        put32(out, w.packed);
        put32(out, w.full);
        put16(out, quint32(m.name.size()));
        put16(out, quint32(m.extra.size()));
        put16(out, quint32(m.comment.size()));
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, w.at);
        out += m.name;
        out += m.extra;
        out += m.comment;
    }
    const qint64 size = out.size() - start;
    layout.end = out.size();
    const quint16 count = options.count.value_or(quint16(members.size()));
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, quint32(size));
    put32(out, quint32(start));
    put16(out, quint32(options.comment.size()));
    out += options.comment;
    out += options.after;
    return layout;
}

#pragma once
// A tiny ZIP writer for tests: every archive the document tests read is made here, in code.
// Members are stored or DEFLATE-compressed, optionally with a trailing data descriptor (sizes
// zero in the local header); any declared field can be overridden and the offsets of every
// record are reported, so a test can break exactly the byte it means to.
#include <QByteArray>
#include <QList>
#include <optional>

struct ZipMember
{
    QByteArray name;      // raw bytes, as stored
    QByteArray data;      // the member's content
    bool deflate = true;  // compress (method 8) or store (method 0)
    bool descriptor = false;
    // Overrides of what the records declare.
    std::optional<quint16> method;
    std::optional<quint32> packed;
    std::optional<quint32> full;
    std::optional<quint32> localSignature;
    std::optional<QByteArray> body; // the bytes written as the member's data, instead of data
    QByteArray extra;     // central and local extra field
    QByteArray comment;   // central file comment
    // No local header or data of its own: the central record points at those of the member
    // with this index (which must come earlier).
    std::optional<int> localOf;
};

struct ZipLayout
{
    QByteArray bytes;
    QList<qint64> local;   // offset of each local header
    QList<qint64> body;    // offset of each member's data
    QList<qint64> central; // offset of each central record
    qint64 end = 0;        // offset of the end record
};

struct ZipOptions
{
    QByteArray comment;            // archive comment after the end record
    std::optional<quint16> count;  // members the end record declares
    QByteArray before;             // bytes before the first local header
    QByteArray after;              // bytes after the comment
};

// Raw DEFLATE (no zlib header) of data.
QByteArray rawDeflate(const QByteArray &data, int level = 6);

ZipLayout writeZip(const QList<ZipMember> &members, const ZipOptions &options = {});

inline QByteArray zipOf(const QList<ZipMember> &members, const ZipOptions &options = {})
{
    return writeZip(members, options).bytes;
}

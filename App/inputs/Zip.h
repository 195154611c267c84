#pragma once
// A small in-memory reader of ZIP archives, enough for Office packages: it lists the members
// from the central directory and hands out one member's bytes at a time, stored or DEFLATE,
// under an allowance of decompressed bytes per archive. It never writes, never touches the
// disk (member names are only keys) and never throws: every failure is an empty result.
// One archive belongs to one thread at a time (the allowance changes as members are read).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <optional>

class Zip
{
public:
    // What one archive may give in decompressed bytes, all members together.
    static constexpr qint64 allowance = 80'000'000;

    // A member as its central directory record describes it.
    struct Entry
    {
        quint32 method = 0; // 0 stored, 8 DEFLATE; anything else can't be read
        qint64 packed = 0;  // compressed size
        qint64 full = 0;    // uncompressed size
        qint64 at = 0;      // offset of the local header
    };

    // The archive in data, or nothing when it holds no readable central directory or no member
    // could be listed. ZIP64, encrypted and split archives are not read. Members whose bytes
    // (local header and data) overlap another's are not listed: in a sound archive each member
    // has bytes of its own, and shared ones would be charged once and given many times.
    [[nodiscard]] static std::optional<Zip> open(const QByteArray &data);

    // The bytes of the member named name (exactly as stored, case-sensitive), or nothing when it
    // is absent, damaged, empty, beyond the allowance left, or uses another method. A member that
    // passes the checks is charged its declared size before it is decoded. A stored member's
    // two sizes must agree, so what it gives is what it is charged.
    [[nodiscard]] std::optional<QByteArray> file(const QString &name);

    // Whether a member was refused because it would have gone past the allowance.
    [[nodiscard]] bool overAllowance() const { return m_overAllowance; }

    [[nodiscard]] const QHash<QString, Entry> &entries() const { return m_entries; }
    // Decompressed bytes this archive may still give.
    [[nodiscard]] qint64 left() const { return m_left; }

private:
    explicit Zip(const QByteArray &data) : b(data) {}
    [[nodiscard]] std::optional<quint32> u16(qint64 at) const;
    [[nodiscard]] std::optional<quint32> u32(qint64 at) const;
    void dropOverlapping();

    QByteArray b;
    QHash<QString, Entry> m_entries;
    qint64 m_left = allowance;
    bool m_overAllowance = false;
};

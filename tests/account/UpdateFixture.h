#pragma once
// What the updater's tests make on the spot: a throwaway signing key (never stored), minisign
// signatures made with it, ZIP archives written with libarchive (any entry a hostile archive
// could hold) and a release root in a temporary folder with fake releases whose program is a
// shell script.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QMetaType>

namespace UpdateFixture {

struct Key
{
    QByteArray id;      // 8 bytes
    QByteArray secret;  // 64 bytes (libsodium's form)
    QByteArray publicKey; // 32 bytes
    // The public key as minisign writes it: Base64 of "Ed" + id + key.
    [[nodiscard]] QByteArray minisignPublic() const;
    // A .minisig text for bytes (hashed form), with this trusted comment.
    [[nodiscard]] QByteArray sign(const QByteArray &bytes, const QByteArray &comment = "timestamp:1 file:update.zip") const;
    static Key make();
};

struct Entry
{
    enum Kind { File, Folder, Link, Hardlink, CharDevice, Fifo };
    QString path;
    QByteArray data;
    Kind kind = File;
    int mode = 0644;
    QString target; // links
};

// A ZIP archive of the entries, written with libarchive. A device or fifo is written as a file
// and its type set in the central directory afterwards (ZIP writers refuse them).
[[nodiscard]] QByteArray zip(const QList<Entry> &entries);
// The entries of a release folder `top` with its manifest and a program script.
[[nodiscard]] QList<Entry> release(const QString &top, const QString &id, const QString &version, const QString &build,
                                   const QByteArray &script = "#!/bin/sh\nexit 0\n");

// A release root with one installed release, current pointing at it, which this process
// pretends to run.
class Root
{
public:
    explicit Root(const QString &release = QStringLiteral("1.0.0-1"), const QByteArray &script = "#!/bin/sh\nexit 0\n");
    ~Root();
    [[nodiscard]] QString path() const { return m_dir.path(); }
    // Adds a release folder whose program is the script.
    void addRelease(const QString &release, const QByteArray &script) const;
    [[nodiscard]] QString current() const;       // the release current names
    [[nodiscard]] QStringList versions() const;  // release folders, sorted
    [[nodiscard]] QStringList staging() const;   // what staging holds
    [[nodiscard]] bool fine() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace UpdateFixture

Q_DECLARE_METATYPE(QList<UpdateFixture::Entry>)

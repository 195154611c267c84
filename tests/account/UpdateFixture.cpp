/*
 * Makes the material for exercising updates: signing keys, minisign signatures, zip archives in
 * memory and an installed release on disk. Key::make() yields a pair whose public half, written by
 * minisignPublic(), checks what sign() produces. release() lists the entries of a small release,
 * which a caller may alter before zip() packs them. Root installs a release in a folder and points
 * ReleaseRoot at it for as long as the object lives; its other methods read the folder back afresh
 * on each call.
 */
#include "UpdateFixture.h"

#include "ReleaseRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateFixture {

Key Key::make()
{
    // A repeated call returns 1, not an error, so making several keys is fine; only a negative
    // result stops the program.
    if (sodium_init() < 0)
        qFatal("libsodium");
    Key k;
    // The arrays get their full size first because libsodium writes straight into them. The id is
    // random, not derived from the key.
    k.id = QByteArray(8, '\0');
    randombytes_buf(k.id.data(), 8);
    k.publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    k.secret = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secret.data()));
    return k;
}

QByteArray Key::minisignPublic() const
{
    // 2 + 8 + 32 bytes make 42, which encode to 56 base64 characters without padding.
    return (QByteArray("Ed") + id + publicKey).toBase64();
}

// Returns the four lines of a minisign signature. The comment must be a single line, or the lines
// after it shift.
QByteArray Key::sign(const QByteArray &bytes, const QByteArray &comment) const
{
    unsigned char hash[crypto_generichash_BYTES_MAX];
    // The "ED" form signs the 64-byte BLAKE2b hash of the bytes, not the bytes themselves, so a
    // checker has to hash them the same way.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(bytes.constData()),
                       size_t(bytes.size()), nullptr, 0);
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr, hash, sizeof hash,
                         reinterpret_cast<const unsigned char *>(secret.constData()));
    // The second signature covers the first one and the comment together, so changing either makes
    // it fail.
    const QByteArray signedComment = sig + comment;
    QByteArray global(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(global.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(signedComment.constData()),
                         size_t(signedComment.size()), reinterpret_cast<const unsigned char *>(secret.constData()));
    return "untrusted comment: signature from a test key\n" + (QByteArray("ED") + id + sig).toBase64()
         + "\ntrusted comment: " + comment + "\n" + global.toBase64() + "\n";
}

namespace {
int writeTo(archive *, void *client, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(client)->append(static_cast<const char *>(buffer), qsizetype(length));
    // Reporting the full length tells libarchive that everything was taken; a smaller count would
    // make it offer the rest again.
    return int(length);
}
la_ssize_t writeCallback(archive *a, void *client, const void *buffer, size_t length)
{
    return writeTo(a, client, buffer, length);
}
} // namespace

QByteArray zip(const QList<Entry> &entries)
{
    QByteArray out;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    // Keeps libarchive from padding the end of the archive with zeros to a full block.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &out, nullptr, writeCallback, nullptr);
    QList<QByteArray> special; // names whose type is set afterwards
    QList<unsigned> specialType;
    for (const auto &e : entries) {
        archive_entry *entry = archive_entry_new();
        const QByteArray name = e.path.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_perm(entry, mode_t(e.mode));
        // A fixed time keeps the entries from depending on when the archive is made.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
        case Entry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.target.toUtf8().constData());
            break;
        case Entry::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.target.toUtf8().constData());
            break;
        default:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
            // Devices and pipes are written as regular files with their data, and get their real
            // type in the finished bytes below.
            if (e.kind == Entry::CharDevice || e.kind == Entry::Fifo) {
                special << name;
                specialType << (e.kind == Entry::CharDevice ? S_IFCHR : S_IFIFO);
            }
        }
        archive_write_header(a, entry);
        if (e.kind == Entry::File || e.kind == Entry::CharDevice || e.kind == Entry::Fifo)
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the central directory into the output, so the patching has to come after it.
    archive_write_close(a);
    archive_write_free(a);
    // Central directory records: "PK\1\2", external attributes at +38 (Unix mode in the high half).
    for (qsizetype at = out.indexOf("PK\x01\x02"); at >= 0; at = out.indexOf("PK\x01\x02", at + 4)) {
        const auto u16 = [&](qsizetype o) { return quint16(quint8(out[o]) | (quint8(out[o + 1]) << 8)); };
        const QByteArray name = out.mid(at + 46, u16(at + 28));
        // Records are matched by name alone: each one bearing a listed name gets the type of the
        // first special entry so named.
        const auto i = special.indexOf(name);
        if (i < 0)
            continue;
        // The mode given in the entry is replaced by 0644 here. For a pipe, 0010644 is 0x11A4,
        // shifted to 0x11A40000 and stored low byte first as 00 00 A4 11.
        const quint32 attr = (quint32(specialType[i] | 0644) << 16);
        for (int b = 0; b < 4; ++b)
            out[at + 38 + b] = char((attr >> (8 * b)) & 0xff);
    }
    return out;
}

QList<Entry> release(const QString &top, const QString &id, const QString &version, const QString &build,
                     const QByteArray &script)
{
    const QByteArray manifest = QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                          {QStringLiteral("version"), version},
                                                          {QStringLiteral("build"), build}})
                                    .toJson(QJsonDocument::Compact);
    // Folders come before what they hold, so the list can be unpacked in order.
    return {{top, {}, Entry::Folder, 0755, {}},
            {top + QStringLiteral("/tamsor-release.json"), manifest, Entry::File, 0644, {}},
            {top + QStringLiteral("/bin"), {}, Entry::Folder, 0755, {}},
            {top + QStringLiteral("/bin/tamsor-ai"), script, Entry::File, 0755, {}},
            {top + QStringLiteral("/lib"), {}, Entry::Folder, 0755, {}},
            {top + QStringLiteral("/lib/libtamsor.so"), QByteArray(4096, 'x'), Entry::File, 0644, {}}};
}

Root::Root(const QString &release, const QByteArray &script)
{
    // The program must exist before the last step, since canonicalFilePath() gives an empty string
    // for a missing file. The link's target is relative, so it resolves from the link's own
    // folder.
    addRelease(release, script);
    QFile::link(QStringLiteral("versions/") + release, ReleaseRoot::current(path()));
    ReleaseRoot::setRootForTesting(path());
    ReleaseRoot::setRunningProgramForTesting(QFileInfo(ReleaseRoot::program(path(), release)).canonicalFilePath());
}

Root::~Root()
{
    ReleaseRoot::setRootForTesting({});
    ReleaseRoot::setRunningProgramForTesting({});
}

void Root::addRelease(const QString &release, const QByteArray &script) const
{
    const QString bin = ReleaseRoot::versions(path()) + QLatin1Char('/') + release + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile program(bin + QStringLiteral("/tamsor-ai"));
    program.open(QIODevice::WriteOnly);
    program.write(script);
    program.close();
    // A newly written file is not executable, so the owner's right to run it is added here. The
    // current link is left as it is.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Root::current() const
{
    return ReleaseRoot::currentRelease(path()).value_or(QString());
}

QStringList Root::versions() const
{
    // Sorted as text, so "1.10.0" comes before "1.9.0".
    return QDir(ReleaseRoot::versions(path())).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList Root::staging() const
{
    QStringList all;
    const QDir staging(ReleaseRoot::staging(path()));
    // Hidden entries are included so that leftovers with a leading dot show up too.
    for (const auto &e : staging.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        all << e;
    return all;
}

} // namespace UpdateFixture

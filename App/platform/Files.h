#pragma once
// Our files on disk: atomic writes and the app's private folders.
#include <QByteArray>
#include <QString>

namespace Files {
// Writes through a temporary file and renames it over the target, so a failed write
// leaves the old file as it was. Private files are readable by the user only.
bool writeAtomic(const QString &path, const QByteArray &bytes, bool privateFile = true);
// Reads a whole file; empty when it is missing or unreadable.
[[nodiscard]] QByteArray read(const QString &path);
// How a stored file that could not be read whole was kept aside.
enum class Aside {
    Kept, // now, as "<path>.bad-<time>"
    AlreadyKept, // a copy with the same bytes was kept before (the same damage, met again)
    Failed, // no copy could be made: the file must not be replaced
};
// Keeps a stored file beside itself as "<path>.bad-<time>" (user only), byte for byte, unless a
// copy with the same bytes is there already. A hard link where the file system allows one (it
// needs no room, and the atomic write that replaces the store later leaves it the old bytes),
// else a copy on disk.
Aside setAside(const QString &path);
// A whole file the user picked, read only when it is a regular file (a link to one is
// followed): a directory, a pipe or a device is refused before a byte is read, so nothing
// blocks. Reading stops one byte past largest, so a file that grows meanwhile is still refused.
enum class Load { Read, CannotOpen, TooBig };
Load readRegular(const QString &path, qint64 largest, QByteArray &out);
// The app's data folder (created, user-only), where creations, pages and pending work live.
[[nodiscard]] QString dataDir();
// The app's cache folder (created, user-only): what can be fetched again.
[[nodiscard]] QString cacheDir();
// A per-user temporary folder (created with mode 0700), not the shared /tmp.
[[nodiscard]] QString tempDir();
// Creates the folder and its parents; the last one gets mode 0700.
bool ensurePrivateDir(const QString &path);
// A title as a file name ending in suffix (".pdf"): "/" becomes "-", white space single
// spaces, control characters and leading dots go; the first 60 user-perceived characters,
// fewer when they pass 255 bytes with the suffix. Empty when nothing of the title is left.
[[nodiscard]] QString titledName(const QString &title, const QString &suffix);
} // namespace Files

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
// Keeps a stored file that could not be read whole beside it, as "<path>.bad-<time>" (user
// only), copied on disk: a file too large to read is kept whole too. False when no copy was made.
bool setAside(const QString &path);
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

#pragma once
// The folder a self-updating copy of the app lives in, owned by the user:
//
//     <data home>/tamsor/app/versions/<version>-<build>/   one folder per installed release
//     <data home>/tamsor/app/current -> versions/<…>       the release in use (the desktop entry
//                                                          starts current/bin/tamsor-ai)
//     <data home>/tamsor/app/staging/                      downloads and unpacking, same file system
//
// A copy started from anywhere else (a build folder, a distribution package) does not update
// itself. Renames go through `rename()` so tests can make one fail. Any thread.
#include <QString>
#include <optional>

namespace ReleaseRoot {
// The root folder (tests may move it).
[[nodiscard]] QString root();
void setRootForTesting(const QString &path);
[[nodiscard]] QString versions(const QString &root);
[[nodiscard]] QString staging(const QString &root);
[[nodiscard]] QString current(const QString &root);
// The program of a release folder.
[[nodiscard]] QString program(const QString &root, const QString &release);

// The release folder name `current` points to, or nothing.
[[nodiscard]] std::optional<QString> currentRelease(const QString &root);
// The release this process runs from: its program is root/versions/<name>/bin/tamsor-ai and
// `current` names that release. Nothing for any other copy.
[[nodiscard]] std::optional<QString> runningRelease();
// The program this process runs (resolved); tests may pretend another.
[[nodiscard]] QString runningProgram();
void setRunningProgramForTesting(const QString &path);

// A release folder name is a plain name of letters, digits, '.', '-' and '_' (not "." or "..").
[[nodiscard]] bool plainName(const QString &name);

// Points `current` at the release atomically: a new link renamed over the old one. False
// with a description when it cannot; the old link is then as it was.
bool flip(const QString &root, const QString &release, QString *error = nullptr);

// rename(2), through a hook tests can replace; returns 0 or -1 with errno set.
int rename(const QString &from, const QString &to);
using RenameFn = int (*)(const char *from, const char *to);
void setRenameForTesting(RenameFn fn); // nullptr restores rename(2)
} // namespace ReleaseRoot

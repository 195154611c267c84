#pragma once
// The last step of a self-update, run by the old program in a process of its own after the
// app has swapped releases and quit:
//
//     tamsor-ai --finish-update <pid> <root> <old release> <new release> [<seconds>]
//
// It waits for process <pid> (the app that installed the update) to end, starts the new
// release's program with `--update-mark <file>` and waits for that file, which the new app
// writes once its window shows. Without the mark within <seconds> (60 by default), or when the
// new program ends first, it stops the new program, points `current` back at the old release,
// leaves a note for the old app (`noteFile`) and starts the old program instead.
// Plain POSIX on one thread; no application object.
#include <QString>

namespace FinishUpdate {
// The argument that selects this mode, as the first program argument.
inline constexpr auto flag = "--finish-update";
// The argument that asks a started app to write its mark, followed by the file.
inline constexpr auto markFlag = "--update-mark";
// The note of a rolled-back update, in the release root: {"version": the release that failed}.
[[nodiscard]] QString noteFile(const QString &root);
// Runs the mode; argv as main() has it (argv[1] is `flag`). The exit status of the process.
int run(int argc, char **argv);
// Writes the mark file (the started app, once its window is on screen).
void writeMark(const QString &path);
} // namespace FinishUpdate

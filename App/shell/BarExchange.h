#pragma once
// The blocking side of the menu-bar sign-on: one request and one answer over the sibling app's
// per-user Unix socket, with the check that the process at the other end really is that app.
// Runs on worker threads only; BarSignIn awaits it from the main thread.
#include <QByteArray>
#include <QFuture>
#include <chrono>
#include <optional>

namespace BarExchange {

// Longest answer kept; anything beyond is cut off (and then no longer parses).
inline constexpr qsizetype answerCap = 1'000'000;

// The answer a peer that fails the check stands for; nothing was sent to it.
inline constexpr char notBarAnswer[] = R"({"ok":false,"error":"notBar"})";

// "<data home>/Tamsor Bar/sso.sock", the data home being $XDG_DATA_HOME when it is set to an
// absolute path, else ".local/share" in the home folder the password database gives for this
// user. Nothing when there is no such entry.
[[nodiscard]] std::optional<QByteArray> socketPath();

// Blocking: connects, checks the peer (see isBar; program is the sibling app's installed
// executable), sends request + "\n", reads the answer up to the first line feed, the end of the
// stream, a read error or time-out, or answerCap bytes. Nothing when there is no answer at all
// (no socket, refused, path too long, write cut short, empty answer); notBarAnswer when the
// peer fails the check. timeout applies to the send and to each read.
[[nodiscard]] std::optional<QByteArray> ask(const QByteArray &request, const QByteArray &path,
                                            const QByteArray &program, std::chrono::milliseconds timeout);

// ask() on a worker thread owned by the application object. When the application object goes,
// exchanges still waiting are cut off and their workers joined, so exit never waits out a time-out.
[[nodiscard]] QFuture<std::optional<QByteArray>> run(QByteArray request, QByteArray path, QByteArray program,
                                                     std::chrono::milliseconds timeout);

// The peer check alone, on a connected socket: the same user (SO_PEERCRED); a socket folder
// that is the user's own and writable by no one else; and program, symbolic links resolved,
// as the peer's executable (/proc/<pid>/exe).
[[nodiscard]] bool isBar(int fd, const QByteArray &folder, const QByteArray &program);

} // namespace BarExchange

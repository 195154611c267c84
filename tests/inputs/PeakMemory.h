#pragma once
// Runs work in a forked child and reports the text it gave and the most memory it added while
// running (peak resident size over the size it started with), so a test can bound what one
// read costs without that cost landing in the test's own process. Linux only. The global thread
// pool's threads are ended first: a child has none of its parent's threads, and Qt's drawing
// code would hand work to pool threads that exist only in the parent.
#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace PeakMemory {

struct Result
{
    QString text;
    qint64 addedKiB = 0;
};

namespace detail {
inline qint64 statusKiB(const char *field)
{
    QByteArray status;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        status.append(buffer, n);
    ::close(fd);
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return -1;
    return status.mid(at + qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
}
} // namespace detail

// Nothing when the child could not be made or ended without answering.
inline std::optional<Result> measure(const std::function<QString()> &work)
{
    QThreadPool::globalInstance()->waitForDone();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        // The peak starts again from what the child holds now.
        if (const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC); fd >= 0) {
            (void)!::write(fd, "5", 1);
            ::close(fd);
        }
        const qint64 start = detail::statusKiB("VmRSS:");
        const QByteArray text = work().toUtf8();
        const qint64 added = detail::statusKiB("VmHWM:") - start;
        QByteArray out = QByteArray::number(added) + '\n' + text;
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n = ::write(pipeFds[1], out.constData() + sent, size_t(out.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray got;
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        got.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const qsizetype line = got.indexOf('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line < 0)
        return std::nullopt;
    return Result{QString::fromUtf8(got.mid(line + 1)), got.left(line).toLongLong()};
}

} // namespace PeakMemory

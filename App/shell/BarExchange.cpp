#include "BarExchange.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The workers of the exchanges and the sockets they hold. Owned by the application object, so
// it goes before any global: it cuts the sockets still open (their blocking reads return at
// once) and joins the workers.
class Exchanges final : public QObject
{
public:
    using QObject::QObject;
    ~Exchanges() override
    {
        stop();
        pool.waitForDone();
    }

    static Exchanges *instance()
    {
        static QPointer<Exchanges> current;
        if (!current) {
            current = new Exchanges(QCoreApplication::instance());
            current->pool.setMaxThreadCount(4);
        }
        return current;
    }

    bool enter(int fd)
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return false;
        open.insert(fd);
        return true;
    }
    void leave(int fd)
    {
        std::lock_guard lock(mutex);
        open.erase(fd);
    }
    void stop()
    {
        std::lock_guard lock(mutex);
        stopping = true;
        for (int fd : open)
            ::shutdown(fd, SHUT_RDWR);
    }

    QThreadPool pool;

private:
    std::mutex mutex;
    std::set<int> open;
    bool stopping = false;
};

// Closes the socket on every path, after taking it out of the list the shutdown walks.
class Socket
{
public:
    explicit Socket(Exchanges *owner)
        : owner(owner)
        , fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (fd >= 0 && owner && !owner->enter(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Socket()
    {
        if (fd < 0)
            return;
        if (owner)
            owner->leave(fd);
        ::close(fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    Exchanges *owner;
    int fd;
};

timeval toTimeval(std::chrono::milliseconds t)
{
    const auto ms = std::max<qint64>(t.count(), 1); // zero would mean "wait for ever"
    return timeval{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
}

std::optional<QByteArray> exchange(Exchanges *owner, const QByteArray &request, const QByteArray &path,
                                   const QByteArray &program, std::chrono::milliseconds timeout)
{
    sockaddr_un addr{};
    if (path.isEmpty() || size_t(path.size()) > sizeof(addr.sun_path) - 1)
        return std::nullopt;

    Socket s(owner);
    if (s.fd < 0)
        return std::nullopt;

    const auto tv = toTimeval(timeout);
    ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    if (::connect(s.fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0)
        return std::nullopt;

    // Nothing about the user goes to a process that is not the sibling app.
    if (!BarExchange::isBar(s.fd, path.left(path.lastIndexOf('/')), program))
        return QByteArray(BarExchange::notBarAnswer);

    const QByteArray line = request + '\n';
    ssize_t sent;
    do
        sent = ::send(s.fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != line.size())
        return std::nullopt;

    QByteArray answer;
    char buffer[64 * 1024];
    while (answer.size() < BarExchange::answerCap) {
        const auto want = std::min<qsizetype>(qsizetype(sizeof buffer), BarExchange::answerCap - answer.size());
        const ssize_t got = ::recv(s.fd, buffer, size_t(want), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) // end of stream, error or time-out: keep what came
            break;
        const auto *end = static_cast<const char *>(std::memchr(buffer, '\n', size_t(got)));
        answer.append(buffer, end ? end - buffer : got);
        if (end)
            break;
    }
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

std::optional<QByteArray> passwordHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !*found->pw_dir)
        return std::nullopt;
    return QByteArray(found->pw_dir);
}

std::optional<QByteArray> realPath(const QByteArray &path)
{
    if (path.isEmpty())
        return std::nullopt;
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    QByteArray out(resolved);
    std::free(resolved);
    return out;
}

} // namespace

namespace BarExchange {

std::optional<QByteArray> socketPath()
{
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (!dataHome.startsWith('/')) { // unset, empty or relative: the standard says ignore it
        const auto home = passwordHome();
        if (!home)
            return std::nullopt;
        dataHome = *home + "/.local/share";
    }
    return dataHome + "/Tamsor Bar/sso.sock";
}

bool isBar(int fd, const QByteArray &folder, const QByteArray &program)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    if (peer.uid != ::geteuid() || peer.pid <= 0)
        return false;

    // Anyone who can write to the folder could have put their own socket there.
    struct stat info{};
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return false;

    const auto expected = realPath(program);
    if (!expected)
        return false;
    const QByteArray link = "/proc/" + QByteArray::number(peer.pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target)
        return false;
    // A program replaced on disk reads "<path> (deleted)" and no longer matches: refused.
    return QByteArray(target, n) == *expected;
}

std::optional<QByteArray> ask(const QByteArray &request, const QByteArray &path, const QByteArray &program,
                              std::chrono::milliseconds timeout)
{
    return exchange(nullptr, request, path, program, timeout);
}

QFuture<std::optional<QByteArray>> run(QByteArray request, QByteArray path, QByteArray program,
                                       std::chrono::milliseconds timeout)
{
    auto *owner = Exchanges::instance();
    return QtConcurrent::run(&owner->pool, [owner, request = std::move(request), path = std::move(path),
                                            program = std::move(program), timeout] {
        return exchange(owner, request, path, program, timeout);
    });
}

} // namespace BarExchange

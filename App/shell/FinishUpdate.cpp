#include "FinishUpdate.h"

#include "Files.h"
#include "ReleaseRoot.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace FinishUpdate {
namespace {
constexpr int pollMs = 200;

void pause()
{
    struct timespec t{0, pollMs * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool alive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Starts a program with its arguments, in a session of its own so it outlives us.
pid_t start(const QString &program, const QStringList &arguments)
{
    QList<QByteArray> bytes{QFile::encodeName(program)};
    for (const auto &a : arguments)
        bytes << QFile::encodeName(a);
    std::vector<char *> argv;
    for (auto &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, bytes.first().constData(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

bool reaped(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t pid)
{
    if (reaped(pid))
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 10; ++i) {
        pause();
        if (reaped(pid))
            return;
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace

QString noteFile(const QString &root)
{
    return root + QStringLiteral("/update-note.json");
}

void writeMark(const QString &path)
{
    QFile mark(path);
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write("started\n");
}

int run(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    const pid_t installer = pid_t(std::atol(argv[2]));
    const QString root = QFile::decodeName(argv[3]);
    const QString oldRelease = QFile::decodeName(argv[4]);
    const QString newRelease = QFile::decodeName(argv[5]);
    const int seconds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 60;
    if (installer <= 1 || !ReleaseRoot::plainName(oldRelease) || !ReleaseRoot::plainName(newRelease))
        return 2;

    while (alive(installer))
        pause();

    const QString mark = root + QStringLiteral("/started-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const pid_t started = start(ReleaseRoot::current(root) + QStringLiteral("/bin/tamsor-ai"),
                                {QString::fromLatin1(markFlag), mark});
    if (started > 0) {
        for (int waited = 0; waited < seconds * 1000; waited += pollMs) {
            if (QFile::exists(mark)) {
                QFile::remove(mark);
                return 0;
            }
            if (reaped(started))
                break; // it ended without ever showing its window
            pause();
        }
        if (QFile::exists(mark)) {
            QFile::remove(mark);
            return 0;
        }
        stop(started);
    }

    // The new release did not come up: back to the one that worked, with a word for the user.
    ReleaseRoot::flip(root, oldRelease);
    Files::writeAtomic(noteFile(root),
                       QJsonDocument(QJsonObject{{QStringLiteral("version"), newRelease}}).toJson(QJsonDocument::Compact));
    start(ReleaseRoot::program(root, oldRelease), {});
    return 1;
}
} // namespace FinishUpdate

#include "ReleaseRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ReleaseRoot {
namespace {
QMutex g_lock;
QString g_root;
QString g_program;
RenameFn g_rename = nullptr;

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}
} // namespace

QString root()
{
    QMutexLocker lock(&g_lock);
    if (!g_root.isEmpty())
        return g_root;
    return dataHome() + QStringLiteral("/tamsor/app");
}

void setRootForTesting(const QString &path)
{
    QMutexLocker lock(&g_lock);
    g_root = path;
}

QString versions(const QString &root)
{
    return root + QStringLiteral("/versions");
}

QString staging(const QString &root)
{
    return root + QStringLiteral("/staging");
}

QString current(const QString &root)
{
    return root + QStringLiteral("/current");
}

QString program(const QString &root, const QString &release)
{
    return versions(root) + QLatin1Char('/') + release + QStringLiteral("/bin/tamsor-ai");
}

bool plainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 100)
        return false;
    for (const QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                     || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')
                     || c == QLatin1Char('_');
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QString> currentRelease(const QString &root)
{
    const QString target = QFile::symLinkTarget(current(root));
    if (target.isEmpty())
        return std::nullopt;
    const QFileInfo info(target);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(versions(root)).absoluteFilePath()))
        return std::nullopt;
    if (!plainName(info.fileName()))
        return std::nullopt;
    return info.fileName();
}

QString runningProgram()
{
    {
        QMutexLocker lock(&g_lock);
        if (!g_program.isEmpty())
            return g_program;
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void setRunningProgramForTesting(const QString &path)
{
    QMutexLocker lock(&g_lock);
    g_program = path;
}

std::optional<QString> runningRelease()
{
    const QString r = root();
    const auto release = currentRelease(r);
    if (!release)
        return std::nullopt;
    const QString running = runningProgram();
    const QString expected = QFileInfo(program(r, *release)).canonicalFilePath();
    if (running.isEmpty() || running != expected)
        return std::nullopt;
    return release;
}

int rename(const QString &from, const QString &to)
{
    RenameFn fn;
    {
        QMutexLocker lock(&g_lock);
        fn = g_rename;
    }
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    return fn ? fn(a.constData(), b.constData()) : ::rename(a.constData(), b.constData());
}

void setRenameForTesting(RenameFn fn)
{
    QMutexLocker lock(&g_lock);
    g_rename = fn;
}

bool flip(const QString &root, const QString &release, QString *error)
{
    const QString link = current(root) + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray target = QFile::encodeName(QStringLiteral("versions/") + release);
    if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (rename(link, current(root)) != 0) {
        const int saved = errno;
        ::unlink(QFile::encodeName(link).constData());
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(saved));
        return false;
    }
    return true;
}
} // namespace ReleaseRoot

#include "Files.h"

#include "Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

bool ensurePrivateDir(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool writeAtomic(const QString &path, const QByteArray &bytes, bool privateFile)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // flush() before commit(): a short write (disk full, size limit) only shows up there, and
    // commit() alone would rename a truncated file over the good one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

// Whether two files hold the same bytes (two names of one file do).
bool sameBytes(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    if (sa.st_size != sb.st_size)
        return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 piece = 1 << 20;
    for (;;) {
        const QByteArray x = fa.read(piece), y = fb.read(piece);
        if (x != y)
            return false;
        if (x.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
}

} // namespace

Aside setAside(const QString &path)
{
    const QFileInfo info(path);
    const QDir dir = info.dir();
    // The same damage met again (the store could not be written back since): its copy stands.
    for (const auto &old : dir.entryList({info.fileName() + QStringLiteral(".bad-*")}, QDir::Files | QDir::Hidden)) {
        if (!old.endsWith(QLatin1String(".part")) && sameBytes(path, dir.filePath(old)))
            return Aside::AlreadyKept;
    }
    const auto stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    for (int n = 0; n < 100; ++n) {
        target = path + QStringLiteral(".bad-") + stamp + (n ? QStringLiteral("-%1").arg(n) : QString());
        struct stat st{};
        if (::lstat(QFile::encodeName(target).constData(), &st) == 0)
            continue;
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
            return Aside::Kept;
        if (errno != EEXIST)
            break;
    }
    // No hard link here (or none allowed): a copy, written beside the target and renamed.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(path, part)) {
        QFile::remove(part);
        return Aside::Failed;
    }
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return Aside::Failed;
    }
    return Aside::Kept;
}

namespace {
// "/" becomes "-", line breaks and tabs a space, runs of spaces one, other control characters
// go, no leading dots (a hidden file) and no spaces at either end.
QString cleanName(const QString &title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('/'))
            name += QLatin1Char('-');
        else if (c.isSpace())
            name += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            name += c;
    }
    name = name.simplified();
    qsizetype dots = 0;
    while (dots < name.size() && (name[dots] == QLatin1Char('.') || name[dots] == QLatin1Char(' ')))
        ++dots;
    return name.mid(dots);
}
} // namespace

QString titledName(const QString &title, const QString &suffix)
{
    QString name = Text::prefixGraphemes(cleanName(title), 60);
    // File systems take 255 bytes a name: drop whole characters from the end until it fits.
    const qsizetype room = 255 - suffix.toUtf8().size();
    if (name.toUtf8().size() > room) {
        qsizetype n = Text::graphemeCount(name);
        while (n > 0 && Text::prefixGraphemes(name, n).toUtf8().size() > room)
            --n;
        name = Text::prefixGraphemes(name, n).trimmed();
    }
    return name.isEmpty() ? QString() : name + suffix;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString dataDir()
{
    const auto dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ensurePrivateDir(dir);
    return dir;
}

QString cacheDir()
{
    const auto dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    ensurePrivateDir(dir);
    return dir;
}

QString tempDir()
{
    const auto dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tmp");
    ensurePrivateDir(dir);
    return dir;
}

Load readRegular(const QString &path, qint64 largest, QByteArray &out)
{
    const QByteArray local = QFile::encodeName(path);
    // Non-blocking, so that opening a pipe with no writer returns at once.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Load::CannotOpen;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Load::CannotOpen;
    if (st.st_size > largest)
        return Load::TooBig;
    const qint64 cap = largest + 1;
    out.resize(qsizetype(std::min<qint64>(st.st_size, cap)));
    qint64 got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got >= cap)
                break;
            out.resize(qsizetype(std::min<qint64>(cap, std::max<qint64>(got * 2, 65'536))));
        }
        const ssize_t n = ::read(fd, out.data() + got, size_t(out.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return Load::CannotOpen;
        }
        if (n == 0)
            break;
        got += n;
    }
    out.resize(qsizetype(got));
    if (got > largest) {
        out.clear();
        return Load::TooBig;
    }
    return Load::Read;
}

} // namespace Files

#include "Share.h"

#include "Files.h"
#include "Launch.h"
#include "Pasteboard.h"
#include "Picture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> fn;
    return fn;
}

// The extension a picture file should carry: its own, else the one of its decoded format.
QString pictureSuffix(const QString &path)
{
    const auto own = QFileInfo(path).suffix().toLower();
    if (!own.isEmpty())
        return own;
    QFile file(path);
    auto format = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(Picture::inspect(&file).format) : QString();
    if (format == QLatin1String("jpeg"))
        format = QStringLiteral("jpg");
    return format.isEmpty() ? QStringLiteral("png") : format;
}

// A picture by its first bytes, in a format meant to be shown as one. Qt's picture plugins
// also read PDF (the pdf plugin renders a page), so a reader left to guess takes a PDF for a
// picture: it would be saved among the pictures and rendered in the app to be copied.
bool readablePicture(const QUrl &file)
{
    if (!file.isLocalFile())
        return false;
    QFile f(file.toLocalFile());
    if (!QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const auto header = Picture::inspect(&f);
    static const QList<QByteArray> pictures{"png", "jpeg", "gif", "webp", "bmp", "tiff", "svg"};
    if (!pictures.contains(header.format))
        return false;
    // An SVG's size is only known by reading it whole: its header is enough here.
    return header.format == "svg" || header.size.isValid();
}
} // namespace

std::optional<QString> Share::toPictures(const QUrl &file)
{
    if (!readablePicture(file))
        return std::nullopt;
    const auto bytes = Files::read(file.toLocalFile());
    if (bytes.isEmpty())
        return std::nullopt;

    auto folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;

    const auto stem = QStringLiteral("Tamsor ")
                      + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    const auto suffix = pictureSuffix(file.toLocalFile());
    // Claim a name no other file has, then write the picture over the claim atomically.
    for (int n = 1; n < 1000; ++n) {
        const auto name = n == 1 ? stem : stem + QStringLiteral(" (%1)").arg(n);
        const auto path = QDir(folder).filePath(name + QLatin1Char('.') + suffix);
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        claim.close();
        if (Files::writeAtomic(path, bytes, false))
            return path;
        QFile::remove(path);
        return std::nullopt;
    }
    return std::nullopt;
}

Share::Saved Share::writeBeside(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const auto folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return NoFolder;
    if (target.isDir())
        return Failed;
    const auto saved = [](int error) {
        switch (error) {
        case 0:
            return Done;
        case EACCES:
        case EPERM:
        case EROFS:
            return NotAllowed;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return NoRoom;
        case ENOENT:
        case ENOTDIR:
            return NoFolder;
        case ENAMETOOLONG:
            return NameTooLong;
        default:
            return Failed;
        }
    };

    // A hidden temporary file in the same folder, so the rename cannot cross file systems.
    QByteArray temporary = QFile::encodeName(folder) + "/.tamsor-save-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return saved(errno);
    int error = 0;
    // A replaced file keeps its permissions; a new one gets what the user's umask allows.
    struct stat existing{};
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const auto n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else
            done += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return saved(error);
    }
    // The new name itself is on disk once the folder is.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Done;
}

Share::Saved Share::saveAs(const QUrl &file, const QUrl &destination)
{
    if (!destination.isLocalFile())
        return Failed;
    if (!file.isLocalFile())
        return SourceGone;
    QFile source(file.toLocalFile());
    if (!QFileInfo(source).isFile() || !source.open(QIODevice::ReadOnly))
        return SourceGone;
    const auto bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return SourceGone;
    if (QFileInfo(file.toLocalFile()).canonicalFilePath() == QFileInfo(destination.toLocalFile()).canonicalFilePath())
        return Done; // saved over itself: nothing to change
    return writeBeside(destination.toLocalFile(), bytes);
}

Share::Saved Share::saveTextAs(const QString &text, const QUrl &destination)
{
    if (!destination.isLocalFile())
        return Failed;
    return writeBeside(destination.toLocalFile(), text.toUtf8());
}

QCoro::Task<Share::Opened> Share::open(QUrl url)
{
    const auto scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
    const bool file = url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
    if (!web && !file)
        co_return Refused;
    if (opener())
        co_return opener()(url) ? Handed : NoApp;
    // Built before the await: GCC 12 mis-compiles a braced list in a coroutine's call.
    QStringList arguments;
    arguments << QString::fromUtf8(url.toEncoded());
    const auto program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const bool handed = co_await Launch::helper(program, arguments);
    co_return handed ? Handed : NoApp;
}

int Share::openExternally(const QUrl &url)
{
    static int tickets = 0;
    const int ticket = ++tickets;
    [](QPointer<Share> self, QUrl url, int ticket) -> QCoro::Task<> {
        const auto outcome = co_await open(std::move(url));
        if (!self)
            co_return;
        // Told after the caller has its ticket, even when the answer is known at once.
        QMetaObject::invokeMethod(self, [self, ticket, outcome] {
            if (self)
                Q_EMIT self->opened(ticket, outcome);
        }, Qt::QueuedConnection);
    }(this, url, ticket);
    return ticket;
}

bool Share::copyPicture(const QUrl &file)
{
    if (!readablePicture(file))
        return false;
    const auto read = Picture::readFile(file.toLocalFile(), 0);
    return !read.image.isNull() && Pasteboard::setImage(read.image);
}

bool Share::copyFile(const QUrl &url)
{
    if (url.isLocalFile()) {
        if (!QFileInfo::exists(url.toLocalFile()))
            return false;
        return Pasteboard::setFiles({url});
    }
    if (!url.isValid() || url.isEmpty())
        return false;
    Pasteboard::setText(url.toString());
    return true;
}

QString Share::suggestedName(const QUrl &url)
{
    const auto name = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.fileName();
    return name.isEmpty() ? QStringLiteral("Tamsor.txt") : name;
}

QString Share::nameForText(const QString &title, const QString &suffix, const QString &fallback) const
{
    const auto name = Files::titledName(title, suffix);
    return name.isEmpty() ? Files::titledName(fallback, suffix) : name;
}

QUrl Share::picturesFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString Share::saveFolder(const QUrl &url)
{
    const auto kind = readablePicture(url) ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation;
    const auto folder = QStandardPaths::writableLocation(kind);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

bool Share::isPicture(const QUrl &url) const
{
    return readablePicture(url);
}

void Share::setOpenerForTesting(std::function<bool(const QUrl &)> fn)
{
    opener() = std::move(fn);
}

Share *Share::create(QQmlEngine *, QJSEngine *)
{
    static Share instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

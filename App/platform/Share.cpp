#include "Share.h"

#include "Files.h"
#include "Pasteboard.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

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
    auto format = QString::fromLatin1(QImageReader::imageFormat(path)).toLower();
    if (format == QLatin1String("jpeg"))
        format = QStringLiteral("jpg");
    return format.isEmpty() ? QStringLiteral("png") : format;
}

bool readablePicture(const QUrl &file)
{
    if (!file.isLocalFile())
        return false;
    QImageReader reader(file.toLocalFile());
    return reader.canRead() && reader.size().isValid();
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

bool Share::saveAs(const QUrl &file, const QUrl &destination)
{
    if (!file.isLocalFile() || !destination.isLocalFile())
        return false;
    QFile source(file.toLocalFile());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const auto bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    return Files::writeAtomic(destination.toLocalFile(), bytes, false);
}

bool Share::saveTextAs(const QString &text, const QUrl &destination)
{
    if (!destination.isLocalFile())
        return false;
    return Files::writeAtomic(destination.toLocalFile(), text.toUtf8(), false);
}

bool Share::open(const QUrl &url)
{
    const auto scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
    const bool file = url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
    if (!web && !file)
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool Share::copyPicture(const QUrl &file)
{
    if (!file.isLocalFile())
        return false;
    QImageReader reader(file.toLocalFile());
    reader.setAutoTransform(true);
    return Pasteboard::setImage(reader.read());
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

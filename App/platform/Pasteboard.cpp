/*
 * Passes each call straight to the application's clipboard and keeps no copy, so a read shows
 * whatever any program put there last. setAddress(), setImage() and setFiles() check their input
 * first and return false with the old contents still in place.
 */
#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void Pasteboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Pasteboard::text()
{
    return QGuiApplication::clipboard()->text();
}

bool Pasteboard::setAddress(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // The clipboard takes ownership of this object in setMimeData(), so it is not deleted here.
    auto *data = new QMimeData;
    data->setUrls({url});
    data->setText(url.toString());
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

QUrl Pasteboard::address()
{
    // The clipboard owns this data and may return null, hence the check before its URLs are read.
    const auto *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasUrls() && !data->urls().isEmpty() ? data->urls().first() : QUrl();
}

bool Pasteboard::setImage(const QImage &image)
{
    if (image.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

bool Pasteboard::setFiles(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return false;
    auto *data = new QMimeData;
    data->setUrls(files);
    QStringList paths;
    QByteArray gnome("copy");
    for (const auto &url : files) {
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        gnome += '\n' + url.toEncoded();
    }
    // File managers of the GNOME family read this form; the others read the URI list.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setText(paths.join(QLatin1Char('\n')));
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

Pasteboard *Pasteboard::create(QQmlEngine *, QJSEngine *)
{
    static Pasteboard instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

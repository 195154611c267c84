#pragma once
// What the desktop offers for sharing a made file or a text: keeping a picture in the user's
// Pictures folder, copying, saving a copy elsewhere and opening with the default application.
// There is no system share sheet on Linux desktops; the screens' share menu is built on these.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class Share : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Copies the picture in a local file into the user's Pictures folder under a new name
    // ("Tamsor 2025-01-31 at 14.05.09.png", never replacing a file). The saved file's path, or
    // nothing when the source is not a readable picture or the copy could not be written.
    [[nodiscard]] static std::optional<QString> toPictures(const QUrl &file);
    // Writes a copy of a local file to destination (a file address), replacing what is there.
    static bool saveAs(const QUrl &file, const QUrl &destination);
    // Writes text as a UTF-8 file at destination.
    static bool saveTextAs(const QString &text, const QUrl &destination);
    // Opens a local file with the desktop's default application, or a web address in the
    // user's browser. Other kinds of address are refused.
    static bool open(const QUrl &url);
    // Puts the picture in a local file on the clipboard; false when it cannot be read.
    static bool copyPicture(const QUrl &file);
    // Puts a local file on the clipboard as a file, or a web address as text.
    static bool copyFile(const QUrl &url);
    // A file name for saving url elsewhere: its own name, or one made for a text.
    [[nodiscard]] static QString suggestedName(const QUrl &url);

    // QML: the same operations, each telling whether it worked.
    Q_INVOKABLE bool saveToPictures(const QUrl &file) const { return toPictures(file).has_value(); }
    Q_INVOKABLE bool saveCopy(const QUrl &file, const QUrl &destination) const { return saveAs(file, destination); }
    Q_INVOKABLE bool saveText(const QString &text, const QUrl &destination) const { return saveTextAs(text, destination); }
    Q_INVOKABLE bool openExternally(const QUrl &url) const { return open(url); }
    Q_INVOKABLE bool copyPictureOf(const QUrl &file) const { return copyPicture(file); }
    Q_INVOKABLE bool copyAddress(const QUrl &url) const { return copyFile(url); }
    Q_INVOKABLE QString nameFor(const QUrl &url) const { return suggestedName(url); }
    Q_INVOKABLE QUrl picturesFolder() const;
    // Where a save dialog for url (empty: a text) starts: Pictures for a picture, Documents
    // for anything else, the home folder when that folder does not exist. Nothing is created.
    [[nodiscard]] static QString saveFolder(const QUrl &url);
    Q_INVOKABLE QUrl saveFolderFor(const QUrl &url) const { return QUrl::fromLocalFile(saveFolder(url)); }
    // Whether a picture can be read from url (a local file that decodes).
    Q_INVOKABLE bool isPicture(const QUrl &url) const;

    // Tests replace the desktop's opener; nothing restores the real one but passing {}.
    static void setOpenerForTesting(std::function<bool(const QUrl &)> opener);

    static Share *create(QQmlEngine *, QJSEngine *);

private:
    Share() = default;
};

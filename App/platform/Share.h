#pragma once
// What the desktop offers for sharing a made file or a text: keeping a picture in the user's
// Pictures folder, copying, saving a copy elsewhere and opening with the default application.
// There is no system share sheet on Linux desktops; the screens' share menu is built on these.
#include <QCoro/QCoroTask>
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
    // How a save ended. Nothing is replaced until the new bytes are all on disk: they go to a
    // temporary file in the target folder, which is then renamed over the target.
    enum Saved {
        Done,
        SourceGone, // the file to copy can't be read any more
        NoFolder, // the target folder is not there
        NotAllowed, // the folder can't be written to (permissions, a read-only disk)
        NoRoom, // the disk or the user's quota is full, or the file is too big for it
        NameTooLong, // the file system takes no name that long
        Failed, // anything else
    };
    Q_ENUM(Saved)
    // How opening went: handed to an app, nothing on this computer opens it, or refused
    // (neither a web page nor an existing local file).
    enum Opened { Handed, NoApp, Refused };
    Q_ENUM(Opened)

    // Copies the picture in a local file into the user's Pictures folder under a new name
    // ("Tamsor 2025-01-31 at 14.05.09.png", never replacing a file). The saved file's path, or
    // nothing when the source is not a readable picture or the copy could not be written.
    [[nodiscard]] static std::optional<QString> toPictures(const QUrl &file);
    // Writes a copy of a local file to destination (a file address), replacing what is there
    // (the user was asked). The bytes are read whole first.
    static Saved saveAs(const QUrl &file, const QUrl &destination);
    // Writes text as a UTF-8 file at destination.
    static Saved saveTextAs(const QString &text, const QUrl &destination);
    // Writes bytes at path through a temporary file beside it; an existing file keeps its
    // permissions, a new one gets the usual ones (not user-only: the user's own document).
    static Saved writeBeside(const QString &path, const QByteArray &bytes);
    // Opens a local file with the desktop's default application, or a web address in the
    // user's browser (xdg-open, whose exit status tells whether anything took it). Other kinds
    // of address are refused at once.
    static QCoro::Task<Opened> open(QUrl url);
    // Puts the picture in a local file on the clipboard; false when it cannot be read.
    static bool copyPicture(const QUrl &file);
    // Puts a local file on the clipboard as a file, or a web address as text.
    static bool copyFile(const QUrl &url);
    // A file name for saving url elsewhere: its own name, or one made for a text.
    [[nodiscard]] static QString suggestedName(const QUrl &url);
    // The name proposed for saving a text titled title, ending in suffix (".md"); fallback
    // (with the suffix) when nothing of the title makes a name.
    Q_INVOKABLE QString nameForText(const QString &title, const QString &suffix, const QString &fallback) const;

    // QML: the same operations, each telling whether it worked.
    Q_INVOKABLE bool saveToPictures(const QUrl &file) const { return toPictures(file).has_value(); }
    Q_INVOKABLE int saveCopy(const QUrl &file, const QUrl &destination) const { return saveAs(file, destination); }
    Q_INVOKABLE int saveText(const QString &text, const QUrl &destination) const { return saveTextAs(text, destination); }
    // Starts opening url; returns a ticket, and opened(ticket, Opened) follows.
    Q_INVOKABLE int openExternally(const QUrl &url);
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

Q_SIGNALS:
    void opened(int ticket, int outcome);

private:
    Share() = default;
};

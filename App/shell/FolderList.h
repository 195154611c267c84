#pragma once
// One folder's content for the app's own file dialog: sub-folders first, then the files that
// match the filter in force, each sorted by name as the interface language sorts; hidden
// entries left out. Sizes and dates are written in the interface language. The folder is read
// on a worker, so a slow disk or a network folder never holds the window; a newer folder
// wins over a read still under way.
//
// Main thread only.
#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

class FolderList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The folder shown (a local address).
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    // The patterns a file must match to be listed ("*.pdf"), without regard to case; empty
    // lists every file.
    Q_PROPERTY(QStringList patterns READ patterns WRITE setPatterns NOTIFY patternsChanged)
    // The folder is being read.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The folder could not be read (gone, or not allowed).
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY loadingChanged)
    // The way from the top to the folder, as [{name, url}]: the home folder is the top when
    // the folder lies inside it, else "/".
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY folderChanged)
    // The folder above, or an empty address at the top of the file system.
    Q_PROPERTY(QUrl parentFolder READ parentFolder NOTIFY folderChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, UrlRole, IsFolderRole, SizeRole, ModifiedRole, BytesRole };

    struct Entry
    {
        QString name;
        bool isFolder = false;
        qint64 bytes = 0;
        QDateTime modified;
    };

    explicit FolderList(QObject *parent = nullptr);

    [[nodiscard]] QUrl folder() const { return QUrl::fromLocalFile(m_folder); }
    void setFolder(const QUrl &folder);
    [[nodiscard]] QStringList patterns() const { return m_patterns; }
    void setPatterns(const QStringList &patterns);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool unreadable() const { return m_unreadable; }
    [[nodiscard]] QVariantList crumbs() const;
    [[nodiscard]] QUrl parentFolder() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The row of an entry by its name, or -1.
    Q_INVOKABLE int indexOf(const QString &name) const;
    // The entry's address, folder flag and name by row (for keys and clicks).
    Q_INVOKABLE QUrl urlAt(int row) const;
    Q_INVOKABLE bool isFolderAt(int row) const;
    Q_INVOKABLE QString nameAt(int row) const;
    // The file a typed name stands for in the folder shown; empty when the name is not one
    // (empty, ".", "..", or holding "/").
    Q_INVOKABLE QUrl fileNamed(const QString &name) const;
    // Reads the folder again.
    Q_INVOKABLE void reload();
    // What is at a local address now: 0 nothing, 1 a file (or anything else that is not a
    // folder), 2 a folder.
    Q_INVOKABLE static int kindOf(const QUrl &url);

    // The places offered beside the list, as [{name, url, symbol}]: home, then the desktop,
    // documents, downloads and pictures folders that exist and differ from home.
    Q_INVOKABLE static QVariantList places();

    // What a folder lists (the same rules, read at once on the calling thread).
    [[nodiscard]] static QList<Entry> read(const QString &folder, const QStringList &patterns, bool *ok = nullptr);
    // A size in the interface language ("12.5 kB" in English, Arabic digits in Arabic).
    [[nodiscard]] static QString sizeText(qint64 bytes);

Q_SIGNALS:
    void folderChanged();
    void patternsChanged();
    void loadingChanged();
    // A read has come in and the rows are those of the folder now shown.
    void loaded();

private:
    void apply(int ticket, const QList<Entry> &entries, bool ok);

    QString m_folder;
    QStringList m_patterns;
    QList<Entry> m_entries;
    bool m_loading = false;
    bool m_unreadable = false;
    int m_ticket = 0;
};

#include "FolderList.h"

#include "Lang.h"
#include "Workers.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
QLocale languageLocale()
{
    return QLocale(Lang::arabic() ? QStringLiteral("ar") : QStringLiteral("en_US"));
}

Workers &workers()
{
    static Workers pool(1);
    return pool;
}
} // namespace

FolderList::FolderList(QObject *parent)
    : QAbstractListModel(parent)
{
}

void FolderList::setFolder(const QUrl &folder)
{
    const auto path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    if (path == m_folder)
        return;
    m_folder = path;
    Q_EMIT folderChanged();
    reload();
}

void FolderList::setPatterns(const QStringList &patterns)
{
    if (patterns == m_patterns)
        return;
    m_patterns = patterns;
    Q_EMIT patternsChanged();
    reload();
}

QList<FolderList::Entry> FolderList::read(const QString &folder, const QStringList &patterns, bool *ok)
{
    QDir dir(folder);
    if (ok)
        *ok = !folder.isEmpty() && dir.exists() && dir.isReadable();
    if (folder.isEmpty() || !dir.exists())
        return {};
    QList<Entry> folders;
    QList<Entry> files;
    const auto infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<QRegularExpression> matchers;
    for (const auto &pattern : patterns)
        matchers.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                           QRegularExpression::CaseInsensitiveOption));
    for (const auto &info : infos) {
        if (info.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (info.isDir()) {
            folders.append({info.fileName(), true, 0, info.lastModified()});
            continue;
        }
        if (!matchers.isEmpty()
            && std::none_of(matchers.begin(), matchers.end(),
                            [&](const QRegularExpression &m) { return m.match(info.fileName()).hasMatch(); }))
            continue;
        files.append({info.fileName(), false, info.size(), info.lastModified()});
    }
    QCollator collator(languageLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto byName = [&](const Entry &a, const Entry &b) { return collator.compare(a.name, b.name) < 0; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    return folders + files;
}

void FolderList::reload()
{
    const int ticket = ++m_ticket;
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged();
    }
    const QString folder = m_folder;
    const QStringList patterns = m_patterns;
    auto *watcher = new QFutureWatcher<std::pair<QList<Entry>, bool>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        const auto [entries, ok] = watcher->result();
        apply(ticket, entries, ok);
    });
    watcher->setFuture(QtConcurrent::run(workers().get(), [folder, patterns] {
        bool ok = false;
        auto entries = read(folder, patterns, &ok);
        return std::pair(entries, ok);
    }));
}

void FolderList::apply(int ticket, const QList<Entry> &entries, bool ok)
{
    if (ticket != m_ticket)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
    m_loading = false;
    m_unreadable = !ok;
    Q_EMIT loadingChanged();
    Q_EMIT loaded();
}

QVariantList FolderList::crumbs() const
{
    QVariantList out;
    if (m_folder.isEmpty())
        return out;
    const QString home = QDir::cleanPath(QDir::homePath());
    QString path;
    QString rest;
    if (m_folder == home || m_folder.startsWith(home + QLatin1Char('/'))) {
        path = home;
        out.append(QVariantMap{{QStringLiteral("name"), tr2(QStringLiteral("Home"), QStringLiteral("المنزل"))},
                               {QStringLiteral("url"), QUrl::fromLocalFile(home)}});
        rest = m_folder.mid(home.size());
    } else {
        path = QStringLiteral("/");
        out.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("/")}, {QStringLiteral("url"), QUrl::fromLocalFile(path)}});
        rest = m_folder;
    }
    for (const auto &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = path.endsWith(QLatin1Char('/')) ? path + part : path + QLatin1Char('/') + part;
        out.append(QVariantMap{{QStringLiteral("name"), part}, {QStringLiteral("url"), QUrl::fromLocalFile(path)}});
    }
    return out;
}

QUrl FolderList::parentFolder() const
{
    if (m_folder.isEmpty() || m_folder == QLatin1String("/"))
        return {};
    return QUrl::fromLocalFile(QFileInfo(m_folder).absolutePath());
}

int FolderList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FolderList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const auto &e = m_entries.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return e.name;
    case UrlRole:
        return QUrl::fromLocalFile(QDir(m_folder).filePath(e.name));
    case IsFolderRole:
        return e.isFolder;
    case SizeRole:
        return e.isFolder ? QString() : sizeText(e.bytes);
    case ModifiedRole:
        return languageLocale().toString(e.modified, QLocale::ShortFormat);
    case BytesRole:
        return e.bytes;
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderList::roleNames() const
{
    return {{NameRole, "name"},       {UrlRole, "url"},           {IsFolderRole, "isFolder"},
            {SizeRole, "size"},       {ModifiedRole, "modified"}, {BytesRole, "bytes"}};
}

int FolderList::indexOf(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).name == name)
            return i;
    return -1;
}

QUrl FolderList::urlAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? QUrl::fromLocalFile(QDir(m_folder).filePath(m_entries.at(row).name))
                                              : QUrl();
}

bool FolderList::isFolderAt(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries.at(row).isFolder;
}

QString FolderList::nameAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).name : QString();
}

QUrl FolderList::fileNamed(const QString &name) const
{
    const auto trimmed = name.trimmed();
    if (m_folder.isEmpty() || trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QChar(0)))
        return {};
    return QUrl::fromLocalFile(QDir(m_folder).filePath(trimmed));
}

int FolderList::kindOf(const QUrl &url)
{
    if (!url.isLocalFile())
        return 0;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() && !info.isSymLink())
        return 0;
    return info.isDir() ? 2 : 1;
}

QVariantList FolderList::places()
{
    QVariantList out;
    const QString home = QDir::cleanPath(QDir::homePath());
    out.append(QVariantMap{{QStringLiteral("name"), tr2(QStringLiteral("Home"), QStringLiteral("المنزل"))},
                           {QStringLiteral("url"), QUrl::fromLocalFile(home)},
                           {QStringLiteral("symbol"), QStringLiteral("house")}});
    struct Place
    {
        QStandardPaths::StandardLocation where;
        const char *en;
        const char *ar;
        const char *symbol;
    };
    const Place list[] = {
        {QStandardPaths::DesktopLocation, "Desktop", "سطح المكتب", "desktopcomputer"},
        {QStandardPaths::DocumentsLocation, "Documents", "المستندات", "doc"},
        {QStandardPaths::DownloadLocation, "Downloads", "التنزيلات", "arrow.down.circle"},
        {QStandardPaths::PicturesLocation, "Pictures", "الصور", "photo"},
    };
    for (const auto &place : list) {
        const auto path = QDir::cleanPath(QStandardPaths::writableLocation(place.where));
        if (path.isEmpty() || path == home || !QFileInfo(path).isDir())
            continue;
        out.append(QVariantMap{{QStringLiteral("name"), tr2(QString::fromUtf8(place.en), QString::fromUtf8(place.ar))},
                               {QStringLiteral("url"), QUrl::fromLocalFile(path)},
                               {QStringLiteral("symbol"), QString::fromLatin1(place.symbol)}});
    }
    return out;
}

QString FolderList::sizeText(qint64 bytes)
{
    return languageLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

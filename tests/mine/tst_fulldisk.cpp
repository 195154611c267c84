// A damaged store on a disk with no room for its copy aside, on a real full file system: a
// small tmpfs, mounted in a user and mount namespace of the test's own (unshare), filled to its
// last byte and its last inode (tmpfs counts a hard link as one, so no link can be made either).
// For each store (creations, kept pages, pending work, settings) the file stays byte for byte as
// it was after the store is opened and changed, no copy is claimed, the user is told no copy
// could be kept, and the app works on with what it read; once there is room again the next
// change keeps the copy first, then writes the store.
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Pages.h"
#include "PendingJobs.h"
#include "Programs.h"
#include "Recovery.h"
#include "Settings.h"
#include "StoreDamage.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The checks inside the namespace: a failure says what and ends with status 1.
int failed(const char *what)
{
    std::fprintf(stderr, "FAILED: %s\n", what);
    return 1;
}
#define EXPECT(cond)                                                                                                   \
    if (!(cond))                                                                                                       \
    return failed(#cond)

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Fills the file system of `folder`: its bytes, then its inodes. The names it made.
QStringList fill(const QString &folder)
{
    QStringList made;
    QFile bytes(QDir(folder).filePath(QStringLiteral("fill-bytes")));
    if (bytes.open(QIODevice::WriteOnly)) {
        made << bytes.fileName();
        const QByteArray chunk(4096, 'f');
        while (bytes.write(chunk) == chunk.size() && bytes.flush()) {
        }
        bytes.close();
    }
    for (int i = 0;; ++i) {
        QFile empty(QDir(folder).filePath(QStringLiteral("fill-%1").arg(i)));
        if (!empty.open(QIODevice::WriteOnly))
            break;
        made << empty.fileName();
    }
    return made;
}

QStringList copiesOf(const QString &path)
{
    return QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + QStringLiteral(".bad-*")}, QDir::Files);
}

Creation creation(const QString &title, double date)
{
    Creation c;
    c.id = Ids::fresh();
    c.thread = c.id;
    c.title = title;
    c.brief = QStringLiteral("asked");
    c.kind = QStringLiteral("general");
    c.text = QString(10'000, QLatin1Char('a'));
    c.model = QStringLiteral("m");
    c.provider = QStringLiteral("p");
    c.date = date;
    return c;
}

SavedPage page(const QString &title, double date)
{
    SavedPage p;
    p.id = Ids::fresh();
    p.studio = QStringLiteral("essay");
    p.text = title;
    p.title = title;
    p.date = RefDate::toDateTime(date);
    p.versions = QByteArray("[]");
    return p;
}

PendingWork work(const QString &text)
{
    PendingWork w;
    w.id = Ids::fresh();
    w.text = text;
    w.title = text;
    w.thread = Ids::fresh();
    return w;
}

// One store, on the full file system at root.
int inside(const QString &root, const QString &store)
{
    qputenv("XDG_DATA_HOME", QDir(root).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(root).filePath(QStringLiteral("config")).toUtf8());
    const QString data = Files::dataDir();
    QString path;
    QByteArray damaged;
    if (store == u"creations") {
        path = QDir(data).filePath(QStringLiteral("index.json"));
        damaged = "[" + Creation::encodeList({creation(QStringLiteral("one"), 2)}).mid(1).chopped(1) + ",\x01 garbage,"
            + Creation::encodeList({creation(QStringLiteral("two"), 1)}).mid(1);
    } else if (store == u"pages") {
        path = QDir(data).filePath(QStringLiteral("pages.json"));
        damaged = "[" + page(QStringLiteral("one"), 2).encoded() + ",\x01 garbage," + page(QStringLiteral("two"), 1).encoded() + "]";
    } else if (store == u"pending") {
        path = QDir(data).filePath(QStringLiteral("pending.json"));
        damaged = "[" + QJsonDocument(work(QStringLiteral("one")).toJson()).toJson(QJsonDocument::Compact) + ",\x01 garbage,"
            + QJsonDocument(work(QStringLiteral("two")).toJson()).toJson(QJsonDocument::Compact) + "]";
    } else {
        path = QDir(root).filePath(QStringLiteral("config/tamsor/tamsor-ai.json"));
        QDir().mkpath(QFileInfo(path).path());
        damaged = "{\n    \"lang\": \"ar\",\n    \"setupDone\": true,\n    \"spoilt\": [1, 2,\n";

    }
    EXPECT(writeAll(path, damaged));
    QStringList fillers = fill(root);
    EXPECT(!fillers.isEmpty());
    EXPECT(!writeAll(QDir(root).filePath(QStringLiteral("one-more")), "x"));
    // The pending work takes a lock file beside its own before it reads: room for that one
    // file and its few bytes, and for no copy.
    if (store == u"pending") {
        EXPECT(QFile::remove(fillers.takeLast()));
        QFile bytes(fillers.first());
        EXPECT(bytes.resize(std::max<qint64>(0, bytes.size() - 8192)));
    }

    // Opened and changed with no room for a copy.
    const auto change = [&](int round) -> int {
        if (store == u"creations") {
            EXPECT(Creations::shared().count() == 2 + round);
            Creations::shared().put(creation(QStringLiteral("new %1").arg(round), 10 + round));
            EXPECT(Creations::shared().count() == 3 + round);
        } else if (store == u"pages") {
            EXPECT(Pages::shared().items().size() == 2 + round);
            Pages::shared().put(page(QStringLiteral("new %1").arg(round), 10 + round));
            Pages::shared().flush();
        } else if (store == u"pending") {
            static PendingJobs list(data);
            EXPECT(list.ownsFile());
            EXPECT(list.items().size() == 2 + round);
            list.add(work(QStringLiteral("new %1").arg(round)));
        } else {
            EXPECT(Settings::string(QStringLiteral("lang")) == std::optional<QString>(QStringLiteral("ar")));
            Settings::set(QStringLiteral("round"), round);
            Settings::sync();
        }
        return 0;
    };
    if (const int status = change(0))
        return status;
    EXPECT(readAll(path) == damaged);
    EXPECT(copiesOf(path).isEmpty());
    EXPECT(StoreDamage::shared().uncopied());
    EXPECT(StoreDamage::shared().take());
    // In the language of the settings read (Arabic in the settings' own case).
    const QString said = Recovery::sentence();
    EXPECT(said.contains(QStringLiteral("no copy of it could be kept")) || said.contains(QString::fromUtf8("ولم يمكن الاحتفاظ بنسخة منه")));
    EXPECT(!said.contains(QStringLiteral("A copy of the file was kept")) && !said.contains(QString::fromUtf8("احتفظنا بنسخة")));

    // Room again: the next change keeps the copy first, then writes the store.
    for (const auto &name : fillers)
        QFile::remove(name);
    if (const int status = change(1))
        return status;
    const auto copies = copiesOf(path);
    EXPECT(copies.size() == 1);
    EXPECT(readAll(QFileInfo(path).dir().filePath(copies.first())) == damaged);
    EXPECT(readAll(path) != damaged);
    return 0;
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noRoomForTheCopy_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("creations") << "creations";
        QTest::newRow("kept pages") << "pages";
        QTest::newRow("pending work") << "pending";
        QTest::newRow("settings") << "settings";
    }
    void noRoomForTheCopy()
    {
        QFETCH(QString, store);
        TAMSOR_PROGRAM(unshare, "unshare", "util-linux");
        TAMSOR_NEED_PROGRAM("mount", "mount");
        QTemporaryDir dir;
        QProcess inner;
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                              QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount -t tmpfs -o size=256k,nr_inodes=48 tmpfs \"$1\" && exec \"$2\" --inside \"$1\" \"$3\""),
                              QStringLiteral("sh"), dir.path(), QCoreApplication::applicationFilePath(), store});
        QVERIFY2(inner.waitForFinished(-1), "the store's run never ended");
        const QByteArray said = inner.readAll();
        QVERIFY2(inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0, said.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--inside") == 0) {
        QGuiApplication app(argc, argv);
        return inside(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QGuiApplication app(argc, argv);
    TestFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"

// The creations store on a real data folder: what a finished job becomes, its media copy, the
// order rules, removal, threads, and what survives a damaged "index.json".
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Job.h"
#include "Recovery.h"
#include "Route.h"
#include "Seams.h"
#include "Settings.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

// Counts what the store reports to the sync engine.
struct Reports : MineSyncSeam::Engine
{
    QList<QUuid> touchedIds;
    void watch(std::optional<QString>) override {}
    QCoro::Task<> sync(std::optional<QString>) override { co_return; }
    void touched(const QUuid &id) override { touchedIds.append(id); }
};

QString data(const QString &name)
{
    return QDir(Files::dataDir()).filePath(name);
}

QString temp(const QString &name)
{
    return QDir(Files::tempDir()).filePath(name);
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QJsonArray indexFile()
{
    QFile f(data(QStringLiteral("index.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

Creation made(const QString &title, double date, QUuid thread = QUuid(), std::optional<QString> file = std::nullopt)
{
    Creation c;
    c.id = Ids::fresh();
    c.thread = thread.isNull() ? Ids::fresh() : thread;
    c.title = title;
    c.kind = QStringLiteral("general");
    c.model = QStringLiteral("m");
    c.provider = QStringLiteral("p");
    c.date = date;
    c.file = std::move(file);
    return c;
}

QStringList titles(const QList<Creation> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.title;
    return out;
}

} // namespace

class TestCreations : public QObject
{
    Q_OBJECT
    Reports reports;

    Creations &store() { return Creations::shared(); }

    // The app started again: the store reads the folder afresh.
    void relaunch() { Creations::reopenForTesting(); }

private Q_SLOTS:
    void initTestCase() { MineSyncSeam::install(&reports); }
    void cleanupTestCase() { MineSyncSeam::install(nullptr); }

    void init()
    {
        Creations::reopenForTesting();
        QDir folder(Files::dataDir());
        for (const auto &name : folder.entryList(QDir::Files))
            folder.remove(name);
        Settings::remove(QStringLiteral("mine.pending"));
        Settings::remove(QStringLiteral("mine.deleted"));
        Settings::remove(QLatin1String(Settings::syncQueuedAll));
        reports.touchedIds.clear();
        Creations::bounds() = {};
    }

    // Each rule of keeping a finished job.
    void keep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("media"); // "" none, "web", else a file made in the temporary folder
        QTest::addColumn<bool>("done");
        QTest::addColumn<QVariant>("error"); // null: none
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("brief");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("extension"); // of the media copy; "" for none
        QTest::addColumn<QString>("wantTitle");

        const QString brief = QStringLiteral("Ask");
        QTest::newRow("text only") << "an answer" << "" << true << QVariant() << true << false << "T" << brief << true << "" << "T";
        QTest::newRow("empty text, local media") << "" << "clip.png" << true << QVariant() << true << false << "T" << brief << true << "png" << "T";
        QTest::newRow("empty text, no media") << "" << "" << true << QVariant() << true << false << "T" << brief << false << "" << "";
        QTest::newRow("not done") << "an answer" << "" << false << QVariant() << true << false << "T" << brief << false << "" << "";
        QTest::newRow("error, even empty") << "an answer" << "clip.png" << true << QVariant(QString()) << true << false << "T" << brief << false << "" << "";
        QTest::newRow("error") << "an answer" << "" << true << QVariant(QStringLiteral("It broke")) << true << false << "T" << brief << false << "" << "";
        QTest::newRow("web media") << "" << "web" << true << QVariant() << true << false << "T" << brief << true << "" << "T";
        QTest::newRow("extension as it was") << "" << "clip.MOV" << true << QVariant() << true << false << "T" << brief << true << "MOV" << "T";
        QTest::newRow("no extension") << "" << "clip" << true << QVariant() << true << false << "T" << brief << true << "bin" << "T";
        QTest::newRow("no route") << "an answer" << "" << true << QVariant() << false << false << "T" << brief << true << "" << "T";
        QTest::newRow("joined") << "" << "clip.mp4" << true << QVariant() << true << true << "T" << brief << true << "mp4" << "T";
        // 70 user-perceived characters: Arabic letters with marks, an emoji family, a flag.
        const QString longBrief = QStringLiteral("مَرْحَبًا 👨‍👩‍👧 🇸🇦 ") + QString(60, QLatin1Char('x'));
        QTest::newRow("empty title cut by graphemes") << "an answer" << "" << true << QVariant() << true << false << "" << longBrief << true << ""
                                                      << QString(QStringLiteral("مَرْحَبًا 👨‍👩‍👧 🇸🇦 ") + QString(50, QLatin1Char('x')));
    }
    void keep()
    {
        QFETCH(QString, text);
        QFETCH(QString, media);
        QFETCH(bool, done);
        QFETCH(QVariant, error);
        QFETCH(bool, route);
        QFETCH(bool, joined);
        QFETCH(QString, title);
        QFETCH(QString, brief);
        QFETCH(bool, kept);
        QFETCH(QString, extension);
        QFETCH(QString, wantTitle);

        Job job(brief);
        job.setTitle(title);
        job.setText(text);
        if (media == QLatin1String("web")) {
            job.setMediaURL(QUrl(QStringLiteral("https://cdn.example.com/a.png")));
        } else if (!media.isEmpty()) {
            write(temp(media), "media bytes");
            job.setMediaURL(QUrl::fromLocalFile(temp(media)));
        }
        job.setMediaKind(media.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("image")));
        if (!error.isNull())
            job.setError(error.toString());
        if (route) {
            Route r;
            r.kind = QStringLiteral("writing");
            r.name = QStringLiteral("Claude Sonnet");
            r.provider = QStringLiteral("anthropic");
            r.why = QStringLiteral("Good with words");
            job.setRoute(r);
        }
        job.setJoined(joined);
        job.setDone(done);

        QSignalSpy changes(&store(), &Creations::itemsChanged);
        QCOMPARE(store().keep(&job), kept);
        QCOMPARE(store().items().size(), kept ? 1 : 0);
        QCOMPARE(changes.size(), kept ? 1 : 0);
        QCOMPARE(reports.touchedIds.size(), kept ? 1 : 0);
        if (!kept) {
            QVERIFY(!QFile::exists(data(QStringLiteral("index.json"))));
            return;
        }
        const auto c = store().items().first();
        QCOMPARE(c.id, job.id());
        QCOMPARE(c.thread, job.thread());
        QCOMPARE(c.title, wantTitle);
        QCOMPARE(c.kind, route ? QStringLiteral("writing") : QStringLiteral("general"));
        QCOMPARE(c.model, route ? QStringLiteral("Claude Sonnet") : QStringLiteral("Tamsor AI"));
        QCOMPARE(c.provider, QStringLiteral("anthropic"));
        QCOMPARE(c.why.has_value(), route);
        if (extension.isEmpty()) {
            QVERIFY(!c.file);
        } else {
            QCOMPARE(*c.file, Ids::stored(job.id()) + QLatin1Char('.') + extension);
            QCOMPARE(Files::read(data(*c.file)), QByteArray("media bytes"));
            QVERIFY(QFile::exists(temp(media))); // the source stays
        }
        // On disk: "checks" always (an empty list), "joined" only when true.
        const auto stored = indexFile();
        QCOMPARE(stored.size(), 1);
        const auto record = stored.first().toObject();
        QCOMPARE(record.value(QStringLiteral("checks")), QJsonValue(QJsonArray()));
        QCOMPARE(record.contains(QStringLiteral("joined")), joined);
        QCOMPARE(record.value(QStringLiteral("id")).toString(), Ids::stored(job.id()));
        // The change is queued for sync under the lower-case id.
        QCOMPARE(Settings::strings(QStringLiteral("mine.pending")).value_or(QStringList()), QStringList{Ids::wire(job.id())});
    }

    // A job is kept once: the second call copies nothing and reports nothing.
    void keepTwice()
    {
        write(temp(QStringLiteral("twice.png")), "first");
        Job job(QStringLiteral("b"));
        job.setMediaURL(QUrl::fromLocalFile(temp(QStringLiteral("twice.png"))));
        job.setDone(true);
        QVERIFY(store().keep(&job));
        // Media files of ours are replaced whole (a new file renamed over the old), never
        // rewritten in place, so the kept copy stays as it was.
        QVERIFY(Files::writeAtomic(temp(QStringLiteral("twice.png")), "second"));
        QVERIFY(!store().keep(&job));
        QCOMPARE(store().items().size(), 1);
        QCOMPARE(reports.touchedIds.size(), 1);
        QCOMPARE(Files::read(data(*store().items().first().file)), QByteArray("first"));
    }

    // A file already under the copy's name is replaced; media of our temporary folder is linked,
    // not copied.
    void mediaCopy()
    {
        Job job(QStringLiteral("b"));
        const QString name = Ids::stored(job.id()) + QStringLiteral(".mp4");
        write(data(name), "stale");
        write(temp(QStringLiteral("made.mp4")), "fresh video");
        job.setMediaURL(QUrl::fromLocalFile(temp(QStringLiteral("made.mp4"))));
        job.setDone(true);
        QVERIFY(store().keep(&job));
        QCOMPARE(Files::read(data(name)), QByteArray("fresh video"));
        struct stat a{}, b{};
        QCOMPARE(::stat(QFile::encodeName(data(name)).constData(), &a), 0);
        QCOMPARE(::stat(QFile::encodeName(temp(QStringLiteral("made.mp4"))).constData(), &b), 0);
        QCOMPARE(a.st_ino, b.st_ino);
        // Removing the creation leaves the source where it was.
        store().remove(store().items().first(), true);
        QVERIFY(!QFile::exists(data(name)));
        QCOMPARE(Files::read(temp(QStringLiteral("made.mp4"))), QByteArray("fresh video"));
    }

    // Media from elsewhere is copied on a worker: the creation joins the list when its copy has
    // ended, in the order the jobs were kept; a second keep meanwhile changes nothing, and a
    // list replaced meanwhile (another account's) drops it and its copy.
    void copiedOffTheMainThread()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        auto finished = [&](const QString &name, const QByteArray &bytes) {
            const QString path = elsewhere.filePath(name);
            write(path, bytes);
            auto job = std::make_unique<Job>(name);
            job->setMediaURL(QUrl::fromLocalFile(path));
            job->setDone(true);
            return job;
        };
        const auto first = finished(QStringLiteral("first.mov"), QByteArray(4 << 20, 'a'));
        const auto second = finished(QStringLiteral("second.png"), "small");

        QSignalSpy changes(&store(), &Creations::itemsChanged);
        QVERIFY(store().keep(first.get()));
        QVERIFY(store().keep(second.get()));
        QVERIFY(store().keeping(first->id()));
        QVERIFY(!store().keep(first.get())); // already on its way
        QVERIFY(store().items().isEmpty());
        QTRY_COMPARE(store().items().size(), 2);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(titles(store().items()), (QStringList{QStringLiteral("second.png"), QStringLiteral("first.mov")}));
        QCOMPARE(reports.touchedIds.size(), 2);
        const auto kept = store().items().last();
        QCOMPARE(*kept.file, Ids::stored(first->id()) + QStringLiteral(".mov"));
        QCOMPARE(Files::read(data(*kept.file)).size(), 4 << 20);
        QVERIFY(!store().keeping(first->id()));
        QCOMPARE(indexFile().size(), 2);
        QVERIFY(QDir(Files::dataDir()).entryList({QStringLiteral("*.part")}).isEmpty());

        // Replaced while copying: nothing comes of it.
        const auto late = finished(QStringLiteral("late.mov"), QByteArray(1 << 20, 'b'));
        QVERIFY(store().keep(late.get()));
        store().replaceAll({});
        QTRY_VERIFY(!store().keeping(late->id()));
        QVERIFY(store().items().isEmpty());
        QVERIFY(!QFile::exists(data(Ids::stored(late->id()) + QStringLiteral(".mov"))));

        // A source that can't be read: kept without a file.
        auto gone = finished(QStringLiteral("gone.mov"), "x");
        QFile::remove(elsewhere.filePath(QStringLiteral("gone.mov")));
        QVERIFY(store().keep(gone.get()));
        QTRY_COMPARE(store().items().size(), 1);
        QVERIFY(!store().items().first().file);
    }

    // put: by date, equal dates stay ahead, an existing id moves.
    void put()
    {
        const auto a = made(QStringLiteral("a"), 30), b = made(QStringLiteral("b"), 20), c = made(QStringLiteral("c"), 10);
        store().replaceAll({a, b, c});
        auto tie = made(QStringLiteral("tie"), 20);
        store().put(tie);
        QCOMPARE(titles(store().items()), (QStringList{"a", "b", "tie", "c"}));
        auto moved = a;
        moved.date = 5;
        store().put(moved);
        QCOMPARE(titles(store().items()), (QStringList{"b", "tie", "c", "a"}));
        auto newest = made(QStringLiteral("new"), 99);
        store().put(newest);
        QCOMPARE(titles(store().items()), (QStringList{"new", "b", "tie", "c", "a"}));
        QCOMPARE(indexFile().size(), 5);
        QVERIFY(reports.touchedIds.isEmpty());
    }

    // remove of a creation that is not there still deletes its file, saves and reports.
    void removeAbsent()
    {
        auto ghost = made(QStringLiteral("ghost"), 1, {}, QStringLiteral("ghost.png"));
        write(data(QStringLiteral("ghost.png")), "x");
        store().remove(ghost, false);
        QVERIFY(!QFile::exists(data(QStringLiteral("ghost.png"))));
        QVERIFY(QFile::exists(data(QStringLiteral("index.json"))));
        QCOMPARE(reports.touchedIds, QList<QUuid>{ghost.id});
        QCOMPARE(Settings::strings(QStringLiteral("mine.deleted")).value_or(QStringList()), QStringList{Ids::wire(ghost.id)});
        store().remove(ghost, true);
        QCOMPARE(reports.touchedIds.size(), 1);
    }

    // replaceAll([]) empties the store and deletes every media copy it named, and nothing else.
    void replaceAllEmpty()
    {
        write(data(QStringLiteral("a.png")), "a");
        write(data(QStringLiteral("b.mp4")), "b");
        write(data(QStringLiteral("other.txt")), "o");
        store().replaceAll({made(QStringLiteral("a"), 2, {}, QStringLiteral("a.png")), made(QStringLiteral("b"), 1, {}, QStringLiteral("b.mp4"))});
        store().replaceAll({});
        QVERIFY(store().items().isEmpty());
        QVERIFY(!QFile::exists(data(QStringLiteral("a.png"))));
        QVERIFY(!QFile::exists(data(QStringLiteral("b.mp4"))));
        QVERIFY(QFile::exists(data(QStringLiteral("other.txt"))));
        QCOMPARE(indexFile().size(), 0);
    }

    // [A3, B2, A1] → [[A1, A3], [B2]], and the model follows with the same groups.
    void threads()
    {
        const auto ta = Ids::fresh(), tb = Ids::fresh();
        store().replaceAll({made(QStringLiteral("A3"), 3, ta), made(QStringLiteral("B2"), 2, tb), made(QStringLiteral("A1"), 1, ta)});
        const auto groups = store().threads();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(titles(groups[0]), (QStringList{"A1", "A3"}));
        QCOMPARE(titles(groups[1]), QStringList{"B2"});
        auto *model = store().property("threads").value<CreationThreads *>();
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->data(model->index(0), CreationThreads::TitleRole).toString(), QStringLiteral("A1"));
        QCOMPARE(model->data(model->index(0), CreationThreads::DateRole).toDouble(), 3.0);
        // A new creation in thread B moves its row to the top, in place.
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        auto b4 = made(QStringLiteral("B4"), 4, tb);
        store().put(b4);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model->data(model->index(0), CreationThreads::ThreadRole).toString(), Ids::stored(tb));
        QCOMPARE(model->data(model->index(0), CreationThreads::CreationsRole).toList().size(), 2);
        QVERIFY(store().threads().isEmpty() == false);
        store().replaceAll({});
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(store().threads().isEmpty());
    }

    // What a relaunch reads back: a damaged index loses only its damaged records (kept in a
    // copy aside), and records it cannot read as creations stay in it as they are.
    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("unread"); // records kept in the file as they are
        QTest::addColumn<bool>("setAside");
        const QByteArray good1 = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","thread":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"one","brief":"b","kind":"general","text":"t","model":"m","provider":"p","date":2})";
        const QByteArray good2 = R"({"id":"A621E1F8-C36C-495A-93FC-0C247A3E6E5F","thread":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"two","brief":"b","kind":"general","text":"t","model":"m","provider":"p","date":1,"file":"A621E1F8-C36C-495A-93FC-0C247A3E6E5F.png"})";
        const QByteArray noModel = R"({"id":"B621E1F8-C36C-495A-93FC-0C247A3E6E5F","thread":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"bad","brief":"b","kind":"general","text":"t","provider":"p","date":1})";
        QTest::newRow("good") << "[" + good1 + "," + good2 + "]" << QStringList{"one", "two"} << 0 << false;
        QTest::newRow("good and bad") << "[" + good1 + "," + noModel + ",42," + good2 + "]" << QStringList{"one", "two"}
                                      << 1 << true;
        QTest::newRow("one record not read") << "[" + noModel + "]" << QStringList{} << 1 << false;
        // A date whose milliseconds overflow is a record like any other that is not read.
        const QByteArray farFuture = R"({"id":"C621E1F8-C36C-495A-93FC-0C247A3E6E5F","thread":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"far","brief":"b","kind":"general","text":"t","model":"m","provider":"p","date":9.2233715e15})";
        QTest::newRow("a date past any calendar") << "[" + good1 + "," + farFuture + "," + good2 + "]"
                                                  << QStringList{"one", "two"} << 1 << false;
        // Cut or spoilt bytes cost only the records they touch.
        QTest::newRow("cut short") << "[" + good1 + "," + good2.left(good2.size() / 2) << QStringList{"one"} << 0 << true;
        QTest::newRow("cut after a record") << "[" + good1 + "," << QStringList{"one"} << 0 << true;
        QTest::newRow("garbage between records") << "[" + good1 + ",\x01\x02\"zz," + good2 + "]" << QStringList{"one", "two"}
                                                 << 0 << true;
        QTest::newRow("garbage inside a record")
            << "[" + good1 + "," + noModel.left(40) + QByteArray("\"x\x00}", 4) + noModel.mid(40) + "," + good2 + "]"
            << QStringList{"one", "two"} << 0 << true;
        QTest::newRow("garbage") << QByteArray("{not json") << QStringList{} << 0 << true;
        QTest::newRow("an object") << QByteArray("{}") << QStringList{} << 0 << true;
        QTest::newRow("empty list") << QByteArray("[]") << QStringList{} << 0 << false;
    }
    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, titles);
        QFETCH(int, unread);
        QFETCH(bool, setAside);
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("2025-01-01T00:00:00Z"));
        write(data(QStringLiteral("index.json")), bytes);
        Recovery::shared().resetForTesting();
        QSignalSpy raised(&Recovery::shared(), &Recovery::raised);
        relaunch();
        QCOMPARE(::titles(store().items()), titles);
        const auto aside = QDir(Files::dataDir()).entryList({QStringLiteral("index.json.bad-*")}, QDir::Files);
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        if (setAside)
            QCOMPARE(Files::read(data(aside.first())), bytes);
        // A damaged library comes back whole from the service: the pull starts over.
        QCOMPARE(Settings::contains(QStringLiteral("mine.since")), !setAside);
        // The user is to be told once.
        QCOMPARE(raised.size(), setAside ? 1 : 0);
        QCOMPARE(Recovery::shared().take(), setAside);
        QVERIFY(!Recovery::shared().take());
        // What was read is written back at once, so the next launch reads it whole; a whole
        // index stays as it was.
        if (setAside) {
            QStringList back;
            for (const auto &record : indexFile())
                back << record.toObject().value(QLatin1String("title")).toString();
            back.removeAll(QStringLiteral("bad"));
            QCOMPARE(back, titles);
        } else {
            QCOMPARE(Files::read(data(QStringLiteral("index.json"))), bytes);
        }
        store().put(made(QStringLiteral("new"), 10));
        QCOMPARE(indexFile().size(), titles.size() + 1 + unread);
        // Set aside once: a second launch of the repaired file adds nothing.
        relaunch();
        QCOMPARE(store().items().size(), titles.size() + 1);
        QCOMPARE(QDir(Files::dataDir()).entryList({QStringLiteral("index.json.bad-*")}, QDir::Files).size(), setAside ? 1 : 0);
    }

    // A stored media name that would reach outside the folder is dropped at load and never deleted.
    void unsafeFileNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("parent") << "../x";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("absolute") << "/tmp/x";
        QTest::newRow("empty") << "";
    }
    void unsafeFileNames()
    {
        QFETCH(QString, file);
        // A file the name points at, which must survive.
        const QString outside = QDir(Files::dataDir()).absoluteFilePath(QStringLiteral("../x"));
        write(outside, "keep me");
        QJsonObject record{{"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                           {"thread", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                           {"title", "t"}, {"brief", "b"}, {"kind", "general"}, {"text", "x"},
                           {"model", "m"}, {"provider", "p"}, {"date", 1}, {"file", file}};
        write(data(QStringLiteral("index.json")), QJsonDocument(QJsonArray{record}).toJson());
        relaunch();
        QCOMPARE(store().items().size(), 1);
        QVERIFY(!store().items().first().file);
        // Even handed in directly, such a name is never deleted.
        auto c = store().items().first();
        c.file = file;
        store().remove(c, true);
        store().replaceAll({c});
        store().replaceAll({});
        QCOMPARE(Files::read(outside), QByteArray("keep me"));
        QFile::remove(outside);
    }

    // Records past the read bounds are not read and stay in the index as they are, behind the
    // creations read: nothing is set aside or told, and once the bounds allow, they read again.
    void indexPastTheBoundsKeepsTheRest_data()
    {
        QTest::addColumn<int>("records"); // the bound on records read
        QTest::addColumn<bool>("bytes"); // bound the bytes read to those of the records read
        QTest::addColumn<int>("read");
        QTest::newRow("fifteen records") << 15 << false << 15;
        QTest::newRow("the bytes of twenty") << 1000 << true << 20;
    }
    void indexPastTheBoundsKeepsTheRest()
    {
        QFETCH(int, records);
        QFETCH(bool, bytes);
        QFETCH(int, read);
        QList<Creation> library;
        for (int i = 0; i < 40; ++i) {
            auto c = made(QStringLiteral("c%1").arg(i), 1000 - i);
            c.text = QString(1000, QLatin1Char('w'));
            library << c;
        }
        const QByteArray original = Creation::encodeList(library);
        write(data(QStringLiteral("index.json")), original);
        Creations::bounds().records = records;
        if (bytes)
            Creations::bounds().bytes = Creation::encodeList(library.first(read)).size();
        Recovery::shared().resetForTesting();
        relaunch();
        QCOMPARE(store().items(), library.first(read));
        QVERIFY(!Recovery::shared().take());
        QVERIFY(QDir(Files::dataDir()).entryList({QStringLiteral("index.json.bad-*")}, QDir::Files).isEmpty());
        // A change writes the rest back as it was.
        store().put(made(QStringLiteral("new"), 2000));
        const QByteArray after = Files::read(data(QStringLiteral("index.json")));
        QVERIFY(after.endsWith(original.mid(Creation::encodeList(library.first(read)).size())));
        Creations::bounds() = {};
        relaunch();
        QCOMPARE(store().items().size(), 41);
        QCOMPARE(store().items().mid(1), library);
    }

    // Nothing is left out of the index to make room, whatever it weighs: a creation that reached
    // the service, one still waiting, one the service refused, each with its media, are all
    // there after ten launches, each of which kept something more.
    void nothingLeftOutAtAnySize()
    {
        QList<Creation> library;
        for (int i = 0; i < 6; ++i) {
            auto c = made(QStringLiteral("c%1").arg(i), 1000 - i, {}, Ids::stored(Ids::fresh()) + QStringLiteral(".png"));
            c.text = QString(200'000, QLatin1Char('w'));
            write(data(*c.file), "png");
            library << c;
        }
        Settings::set(QLatin1String(Settings::syncQueuedAll), true);
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(library.at(2).id)});
        store().replaceAll(library);
        for (int launch = 0; launch < 10; ++launch) {
            relaunch();
            auto more = made(QStringLiteral("later%1").arg(launch), 2000 + launch);
            more.text = QString(200'000, QLatin1Char('v'));
            store().put(more);
        }
        relaunch();
        QCOMPARE(store().items().size(), 16);
        QCOMPARE(store().items().mid(10), library);
        for (const auto &c : std::as_const(library))
            QVERIFY(QFile::exists(data(*c.file)));
        QVERIFY(reports.touchedIds.isEmpty());
    }

    // The user's words and the answer are kept whole at any length, whether kept here or brought
    // by sync: in the index, after a relaunch, and when read back; in memory only their start is
    // held once they are on disk.
    void longTextsKeptWhole()
    {
        const QString face = QString::fromUtf8("😀");
        QString brief = QString(999'999, QLatin1Char('a')) + face + QStringLiteral("tail");
        while (brief.size() < 3'000'000)
            brief += QString::fromUtf8("سؤال طويل جدًا ") + face;
        const QString text = QString(3'000'000, QLatin1Char('t')) + QStringLiteral("\"end\"\n");
        Job job(brief);
        job.setText(text);
        job.setPrompt(text + QStringLiteral(" prompt"));
        job.setDone(true);
        QVERIFY(store().keep(&job));
        const auto kept = store().items().first();
        QCOMPARE(kept.brief.whole(), std::optional<QString>(brief));
        QCOMPARE(kept.text.whole(), std::optional<QString>(text));
        QVERIFY(kept.text.lies() && kept.brief.lies());
        QCOMPARE(kept.text.head(), Text::prefixGraphemes(text, 1000));
        auto brought = made(QStringLiteral("synced"), 1);
        brought.prompt = brief;
        brought.text = text;
        store().put(brought);
        // The index holds them whole.
        const auto file = indexFile();
        QCOMPARE(file.size(), 2);
        QCOMPARE(file.at(0).toObject().value(QLatin1String("brief")).toString(), brief);
        QCOMPARE(file.at(0).toObject().value(QLatin1String("prompt")).toString(), text + QStringLiteral(" prompt"));
        QCOMPARE(file.at(1).toObject().value(QLatin1String("prompt")).toString(), brief);
        relaunch();
        QCOMPARE(store().items().size(), 2);
        QCOMPARE(store().items().first().brief.whole(), std::optional<QString>(brief));
        QCOMPARE(store().items().first().text.whole(), std::optional<QString>(text));
        QCOMPARE(store().items().last().prompt->whole(), std::optional<QString>(brief));
        QCOMPARE(Creations::record(store().items().first()).value("text").toString(), Text::prefixGraphemes(text, 1000));
    }

    // A kept creation survives a relaunch with every field.
    void survivesRelaunch()
    {
        Job job(QStringLiteral("brief"));
        job.setText(QStringLiteral("answer"));
        job.setChecks({{true, QStringLiteral("ok")}});
        job.setCheckScore(9);
        job.setPoints(3);
        job.setDone(true);
        QVERIFY(store().keep(&job));
        const auto before = store().items();
        relaunch();
        QCOMPARE(store().items(), before);
    }
};

QTEST_MAIN(TestCreations)
#include "tst_creations.moc"

// The brief: its request against the stand-in (body, answer defaults, failures), what it
// composes for the maker (answers, documents, build files) and the files and photos it reads,
// with real small files on disk.
#include "API.h"
#include "Await.h"
#include "Brief.h"
#include "BuildFixture.h"
#include "DocReader.h"
#include "Keychain.h"
#include "PickFixture.h"
#include "Pressed.h"
#include "RecentPhotos.h"
#include "Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Build;
using namespace Qt::StringLiterals;

namespace {

StudioInfo essay()
{
    StudioInfo s;
    s.key = u"essay"_s;
    s.name = u"Essay"_s;
    return s;
}

AttachedPhoto tinyPhoto(QColor colour = Qt::red)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return *attachable(image);
}

void putPhoto(Brief &brief, const QString &key, const QString &name)
{
    BriefUpload u;
    u.key = key;
    u.name = name;
    u.photo = tinyPhoto();
    brief.uploads()->append(std::move(u));
}

void addDocument(Brief &brief, const QString &key, const QString &name, const QString &text)
{
    BriefUpload u;
    u.key = key;
    u.name = name;
    u.text = text;
    brief.uploads()->append(std::move(u));
}

QJsonObject question(const QString &key, const QString &text, const QString &kind)
{
    return {{"key", key}, {"text", text}, {"kind", kind}, {"options", QJsonArray()}};
}

// A brief whose questions came from the stand-in.
void answerWith(StandIn &s, Brief &brief, const QJsonArray &questions)
{
    s.script(answer(u"brief"_s, QJsonObject{{"summary", "S"}, {"questions", questions}}));
    Await::result(pressed([&] { return brief.load(u"en"_s); }));
    QCOMPARE(brief.questions().size(), questions.size());
}

QString writeText(const QDir &dir, const QString &name, const QString &text)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    return file.fileName();
}

QString writeImage(const QDir &dir, const QString &name, const QImage &image,
                   QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    const QString path = dir.filePath(name);
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(turn);
    return writer.write(image) ? path : QString();
}

QImage decoded(const QString &base64)
{
    return QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
}

QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> out;
    for (const auto &p : paths)
        out << QUrl::fromLocalFile(p);
    return out;
}

QStringList names(const Brief &brief)
{
    QStringList out;
    for (const auto &u : brief.uploads()->items())
        out << u.name + (u.photo ? u"[photo]"_s : u""_s);
    return out;
}

} // namespace

class TestBrief : public QObject
{
    Q_OBJECT

    StandIn s;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        API::reopenForTesting();
    }

    void init()
    {
        s.reset();
        Settings::set(u"lang"_s, u"en"_s);
        Keychain::write(std::nullopt, u"token"_s);
    }

    // --- The request ---

    void requestBody_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<QStringList>("uploads"); // "p:name" photo, "d:name" document, key "_"
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("attached"); // "-": not sent
        QTest::addColumn<bool>("image");

        QTest::newRow("build, nothing attached") << false << QStringList() << "A website or web app, built and published"
                                                 << "-" << false;
        QTest::newRow("page: the studio's name") << true << QStringList() << "Essay" << "-" << false;
        QTest::newRow("documents only") << false << QStringList{"d:plan.pdf", "d:menu.txt"}
                                        << "A website or web app, built and published" << "plan.pdf, menu.txt" << false;
        QTest::newRow("the request's own photo and document") << true << QStringList{"d:notes.txt", "p:Photo 1"} << "Essay"
                                                              << "notes.txt, Photo 1" << true;
    }

    void requestBody()
    {
        QFETCH(bool, page);
        QFETCH(QStringList, uploads);
        QFETCH(QString, job);
        QFETCH(QString, attached);
        QFETCH(bool, image);

        Brief brief(page ? Brief::Then(essay()) : std::nullopt, u"A shop for my bakery"_s);
        for (const auto &u : uploads) {
            if (u.startsWith(u"p:"_s))
                putPhoto(brief, u"_"_s, u.mid(2));
            else
                addDocument(brief, u"_"_s, u.mid(2), u"text"_s);
        }
        s.script(answer(u"brief"_s, QJsonObject{{"summary", "S"}, {"questions", QJsonArray()}}));
        QVERIFY(brief.loading());
        Await::result(pressed([&] { return brief.load(u"ar"_s); }));

        const auto sent = requestsFor(s, u"brief"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, u"POST"_s);
        const auto body = sent[0].json();
        QCOMPARE(body.value("text").toString(), u"A shop for my bakery"_s);
        QCOMPARE(body.value("job").toString(), job);
        QCOMPARE(body.value("lang").toString(), u"ar"_s);
        QCOMPARE(body.contains("attached"), attached != u"-"_s);
        if (attached != u"-"_s)
            QCOMPARE(body.value("attached").toString(), attached);
        QCOMPARE(body.contains("image"), image);
        if (image) {
            const auto photo = body.value("image").toObject();
            QCOMPARE(photo.keys(), (QStringList{"data", "mime"}));
            QCOMPARE(photo.value("mime").toString(), u"image/jpeg"_s);
            QCOMPARE(photo.value("data").toString(), brief.firstPhoto()->data);
        }
        QVERIFY(!brief.loading());
        QCOMPARE(brief.summary(), u"S"_s);
    }

    void answerDefaults()
    {
        Brief brief(std::nullopt, u"x"_s);
        QSignalSpy loading(&brief, &Brief::loadingChanged);
        s.script(answer(u"brief"_s, json(R"({"summary": 7, "questions": [
            {"key": "a", "text": "Colours?", "kind": "chips", "options": ["Blue", "Green"]},
            {"key": "b", "text": ""},
            {"key": "c"},
            {"key": "d", "text": 5},
            {"text": "No key?", "kind": 3, "options": ["x", 2]},
            {"key": "e", "text": "Logo?", "kind": "upload", "options": "many", "other": true}
        ]})")));
        Await::result(pressed([&] { return brief.load(u"en"_s); }));
        QVERIFY(brief.summary().isEmpty());
        QVERIFY(!brief.error());
        const auto &q = brief.questions();
        QCOMPARE(q.size(), 3);
        QCOMPARE(q[0], (BriefQuestion{u"a"_s, u"Colours?"_s, u"chips"_s, {u"Blue"_s, u"Green"_s}}));
        QVERIFY(!QUuid::fromString(q[1].key).isNull());
        QCOMPARE(q[1].text, u"No key?"_s);
        QCOMPARE(q[1].kind, u"text"_s);
        QVERIFY(q[1].options.isEmpty());
        QCOMPARE(q[2], (BriefQuestion{u"e"_s, u"Logo?"_s, u"upload"_s, {}}));
        // The fresh key can still be answered.
        brief.setAnswer(q[1].key, u"Yes"_s);
        QCOMPARE(brief.composed(false), u"x\n\nWhat I told Tamsor:\n- No key? Yes"_s);
        QCOMPARE(loading.size(), 1); // true from the start, false once
    }

    void answersThatAreNotObjects_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no questions") << QByteArray(R"({"summary": "Only this"})");
        QTest::newRow("questions not an array") << QByteArray(R"({"summary": "Only this", "questions": {"a": 1}})");
        QTest::newRow("an item that is not an object") << QByteArray(R"({"summary": "Only this", "questions": [{"key": "a", "text": "Q"}, 3]})");
    }

    void answersThatAreNotObjects()
    {
        QFETCH(QByteArray, answer);
        Brief brief(std::nullopt, u"x"_s);
        s.script(Build::answer(u"brief"_s, json(answer.constData())));
        Await::result(pressed([&] { return brief.load(u"en"_s); }));
        QCOMPARE(brief.summary(), u"Only this"_s);
        QVERIFY(brief.questions().isEmpty());
        QVERIFY(!brief.loading());
    }

    void failureSetsTheError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("the service's words") << 400 << QByteArray(R"({"error": "Too vague."})") << "Too vague.";
        QTest::newRow("the client's sentence") << 503 << QByteArray("{}")
                                               << "Tamsor's server took too long (503). Tap Try again.";
    }

    void failureSetsTheError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        Brief brief(std::nullopt, u"x"_s);
        s.script(Build::answer(u"brief"_s, json(answer.constData()), status));
        Await::result(pressed([&] { return brief.load(u"en"_s); }));
        QCOMPARE(brief.error(), std::optional(error));
        QVERIFY(brief.questions().isEmpty());
        QVERIFY(!brief.loading());
    }

    void serviceGoneSetsTheError()
    {
        Settings::set(u"apiBase"_s, u"http://127.0.0.1:1/"_s);
        API::reopenForTesting();
        Brief brief(std::nullopt, u"x"_s);
        Await::result(pressed([&] { return brief.load(u"en"_s); }));
        Settings::set(u"apiBase"_s, s.base().toString());
        API::reopenForTesting();
        QVERIFY(brief.error());
        QVERIFY(!brief.error()->isEmpty());
        QVERIFY(!brief.loading());
    }

    void aBriefGoneMidRequestIsLeftAlone()
    {
        auto rule = Build::answer(u"brief"_s, json(R"({"summary": "late"})"));
        rule.insert(u"delay"_s, 0.3);
        s.script(rule);
        auto *brief = new Brief(std::nullopt, u"x"_s);
        auto task = pressed([&] { return brief->load(u"en"_s); });
        delete brief;
        QTest::qWait(500); // the answer comes to a brief that is gone: nothing happens
        Q_UNUSED(task);
    }

    // --- What the maker receives ---

    void composedExample_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << "en"
                                 << "A site for my bakery\n\nWhat I told Tamsor:\n- Which colours? Blue; Green\n- Your logo?  (1 attached)";
        QTest::newRow("Arabic") << "ar"
                                << u"A site for my bakery\n\nما قلته لتامسور:\n- Which colours? Blue; Green\n- Your logo?  (1 مرفق)"_s;
    }

    void composedExample()
    {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        Brief brief(std::nullopt, u"A site for my bakery"_s);
        answerWith(s, brief, {QJsonObject{{"key", "colours"}, {"text", "Which colours?"}, {"kind", "chips"},
                                          {"options", QJsonArray{"Blue", "Green", "Red"}}},
                              question(u"who"_s, u"Who is it for?"_s, u"text"_s),
                              question(u"logo"_s, u"Your logo?"_s, u"upload"_s)});
        brief.setAnswer(u"colours"_s, u"Blue; Green"_s);
        putPhoto(brief, u"logo"_s, u"Photo 1"_s);
        Settings::set(u"lang"_s, lang);
        const auto text = brief.composed(false);
        QCOMPARE(text, expected);
        QCOMPARE(text.split(u'\n').size(), 5);
        QCOMPARE(brief.composed(true), u"A site for my bakery"_s);
    }

    void composedLines_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("uploads"); // keys of photos
        QTest::addColumn<QString>("expected"); // "=": the text alone

        QTest::newRow("nothing answered") << "" << QStringList() << "=";
        QTest::newRow("blanks and line breaks only") << " \n\t " << QStringList() << "=";
        QTest::newRow("blanks with one upload") << " \n " << QStringList{"q"} << "T\n\nWhat I told Tamsor:\n- Q?  (1 attached)";
        QTest::newRow("words trimmed, two uploads") << "  mine \n" << QStringList{"q", "q"}
                                                   << "T\n\nWhat I told Tamsor:\n- Q? mine (2 attached)";
        QTest::newRow("the request's own uploads never count") << "" << QStringList{"_", "_"} << "=";
        QTest::newRow("words, and uploads of the request") << "yes" << QStringList{"_"} << "T\n\nWhat I told Tamsor:\n- Q? yes";
    }

    void composedLines()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, uploads);
        QFETCH(QString, expected);
        Brief brief(std::nullopt, u"T"_s);
        answerWith(s, brief, {question(u"q"_s, u"Q?"_s, u"upload"_s)});
        brief.setAnswer(u"q"_s, answer);
        for (const auto &key : uploads)
            putPhoto(brief, key, u"Photo"_s);
        QCOMPARE(brief.composed(false), expected == u"="_s ? u"T"_s : expected);
    }

    void buildFilesNumberPhotosAmongAllUploads()
    {
        Brief brief(std::nullopt, u"T"_s);
        putPhoto(brief, u"_"_s, u"Photo 1"_s);
        addDocument(brief, u"menu"_s, u"menu.txt"_s, u"Bread"_s);
        putPhoto(brief, u"logo"_s, u"Photo 1"_s);
        const auto files = brief.buildFiles();
        QCOMPARE(files.size(), 3);
        const auto first = files[0].toMap();
        QCOMPARE(first.keys(), (QStringList{"data", "mime", "name"}));
        QCOMPARE(first.value("name").toString(), u"_-1.jpg"_s);
        QCOMPARE(first.value("mime").toString(), u"image/jpeg"_s);
        QCOMPARE(first.value("data").toString(), brief.uploads()->items()[0].photo->data);
        QCOMPARE(files[1].toMap(), (QVariantMap{{"name", "menu.txt"}, {"text", "Bread"}}));
        QCOMPARE(files[2].toMap().value("name").toString(), u"logo-3.jpg"_s);
    }

    void docsText_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << "en" << "\n\nThe attached document (a.txt):\nOne\n\nThe attached document (b.pdf):\nTwo";
        QTest::newRow("Arabic") << "ar" << u"\n\nالمستند المرفق (a.txt):\nOne\n\nالمستند المرفق (b.pdf):\nTwo"_s;
    }

    void docsText()
    {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        Settings::set(u"lang"_s, lang);
        Brief brief(Brief::Then(essay()), u"T"_s);
        putPhoto(brief, u"_"_s, u"Photo 1"_s);
        QVERIFY(brief.docsText().isEmpty());
        addDocument(brief, u"_"_s, u"a.txt"_s, u"One"_s);
        addDocument(brief, u"q"_s, u"b.pdf"_s, u"Two"_s);
        QCOMPARE(brief.docsText(), expected);
        QCOMPARE(brief.firstPhoto()->data, brief.uploads()->items()[0].photo->data);
    }

    void answersNotifyOnlyOnChange()
    {
        Brief brief(std::nullopt, u"T"_s);
        QSignalSpy changed(&brief, &Brief::answersChanged);
        brief.setAnswer(u"a"_s, u"x"_s);
        brief.setAnswer(u"a"_s, u"x"_s);
        QCOMPARE(changed.size(), 1);
        QSignalSpy uploads(&brief, &Brief::uploadsChanged);
        putPhoto(brief, u"a"_s, u"P"_s);
        brief.uploads()->remove(brief.uploads()->items()[0].id.toString());
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(brief.uploads()->count(), 0);
    }

    // --- Reading files ---

    void sevenFilesReadSix()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 1; i <= 7; ++i)
            paths << writeText(QDir(dir.path()), u"f%1.txt"_s.arg(i), u"text %1"_s.arg(i));
        Brief brief(std::nullopt, u"T"_s);
        const auto notes = Await::result(brief.addFiles(urls(paths), u"q"_s, 0));
        QVERIFY(notes.isEmpty());
        QCOMPARE(names(brief), (QStringList{"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt"}));
        QCOMPARE(brief.uploads()->items()[5].text, std::optional(u"text 6"_s));
        QCOMPARE(brief.uploads()->countFor(u"q"_s), 6);
    }

    void roomLeft_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("length"); // of the picked document
        QTest::addColumn<int>("kept"); // -1: no upload
        QTest::addColumn<QString>("note");

        QTest::newRow("room 1,000 with 179,000 held") << 179000 << 0 << 5000 << 1000
                                                       << "doc.txt is long: only the first part was added.";
        QTest::newRow("used outside the brief counts") << 100000 << 79000 << 5000 << 1000
                                                        << "doc.txt is long: only the first part was added.";
        QTest::newRow("it fits") << 100000 << 0 << 5000 << 5000 << "";
        QTest::newRow("exactly full") << 180000 << 0 << 10 << -1 << "No room left for doc.txt. Remove a document first.";
        QTest::newRow("over the budget") << 180001 << 0 << 10 << -1 << "No room left for doc.txt. Remove a document first.";
    }

    void roomLeft()
    {
        QFETCH(int, held);
        QFETCH(int, used);
        QFETCH(int, length);
        QFETCH(int, kept);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const auto path = writeText(QDir(dir.path()), u"doc.txt"_s, QString(length, u'x'));
        Brief brief(std::nullopt, u"T"_s);
        addDocument(brief, u"_"_s, u"held.txt"_s, QString(held, u'h'));
        const auto notes = Await::result(brief.addFiles(urls({path}), u"q"_s, used));
        QCOMPARE(notes, note.isEmpty() ? QStringList() : QStringList{note});
        QCOMPARE(brief.uploads()->count(), kept < 0 ? 1 : 2);
        if (kept >= 0)
            QCOMPARE(brief.uploads()->items()[1].text->size(), kept);
    }

    void twoDocumentsInOnePick()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const auto first = writeText(d, u"one.txt"_s, QString(170000, u'a'));
        const auto second = writeText(d, u"two.txt"_s, QString(20000, u'b'));
        Brief brief(std::nullopt, u"T"_s);
        const auto notes = Await::result(brief.addFiles(urls({first, second}), u"q"_s, 0));
        QCOMPARE(notes, QStringList{u"two.txt is long: only the first part was added."_s});
        QCOMPARE(brief.uploads()->items()[1].text->size(), 10000);
    }

    void picturesAndFiles()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QImage image(4000, 3000, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const auto big = writeImage(d, u"shop.jpg"_s, image);
        const auto notPicture = writeText(d, u"fake.png"_s, u"words in a picture's name"_s);
        const auto unreadable = writeText(d, u"empty.txt"_s, u"   "_s);
        Brief brief(std::nullopt, u"T"_s);
        QSignalSpy reading(&brief, &Brief::readingChanged);
        const auto notes = Await::result(brief.addFiles(urls({big, notPicture, unreadable}), u"logo"_s, 0));
        QCOMPARE(names(brief), (QStringList{"shop.jpg[photo]", "fake.png"}));
        QCOMPARE(brief.uploads()->items()[1].text, std::optional(u"words in a picture's name"_s));
        QCOMPARE(notes, QStringList{u"Couldn't read any words in empty.txt."_s});
        QCOMPARE(decoded(brief.uploads()->items()[0].photo->data).size(), QSize(1600, 1200));
        QCOMPARE(reading.size(), 2);
        QVERIFY(!brief.reading());
        // Kept among the recent photos.
        RecentPhotos::shared().reload();
        const auto kept = RecentPhotos::nameFor(QByteArray::fromBase64(brief.uploads()->items()[0].photo->data.toLatin1()));
        QVERIFY(QFile::exists(QDir(RecentPhotos::shared().dir()).filePath(kept)));
    }

    // Two picks at once: the second waits for the first, so its room counts the first one's
    // text and the budget holds; "reading" lasts until the last one ends.
    void overlappingPicksTakeTurns()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const auto first = writeText(d, u"one.txt"_s, QString(150000, u'a'));
        const auto second = writeText(d, u"two.txt"_s, QString(150000, u'b'));
        Brief brief(std::nullopt, u"T"_s);
        QSignalSpy reading(&brief, &Brief::readingChanged);
        QSignalSpy read(&brief, &Brief::filesRead);
        QList<bool> readingAtEachEnd;
        connect(&brief, &Brief::filesRead, this, [&] { readingAtEachEnd << brief.reading(); });
        brief.startAddFiles(urls({first}), u"q"_s, 0);
        brief.startAddFiles(urls({second}), u"q"_s, 0);
        // On a busy machine the first read may be over before the second pick is made; the
        // picks then do not overlap at all.
        const bool overlapped = read.isEmpty();
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 2, 20000);
        QVERIFY(!brief.reading());
        if (overlapped) {
            QCOMPARE(readingAtEachEnd, (QList<bool>{true, false})); // the second still read
            QCOMPARE(reading.size(), 2);
        }
        QCOMPARE(read[0][0].toStringList(), QStringList());
        QCOMPARE(read[1][0].toStringList(), QStringList{u"two.txt is long: only the first part was added."_s});
        QCOMPARE(names(brief), (QStringList{"one.txt", "two.txt"}));
        qsizetype total = 0;
        for (const auto &u : brief.uploads()->items())
            total += u.text->size();
        QCOMPARE(total, DocReader::budget);
    }

    void aBriefGoneWhilePicksWait()
    {
        QTemporaryDir dir;
        const auto path = writeText(QDir(dir.path()), u"one.txt"_s, u"text"_s);
        auto *brief = new Brief(std::nullopt, u"T"_s);
        brief->startAddFiles(urls({path}), u"q"_s, 0);
        brief->startAddFiles(urls({path}), u"q"_s, 0);
        delete brief;
        QTest::qWait(300); // the reads end, the waiting pick wakes and ends: nothing to touch
    }

    // --- Photos ---

    void addPhoto_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("made");
        QTest::newRow("4000×3000") << QSize(4000, 3000) << QSize(1600, 1200);
        QTest::newRow("tall") << QSize(900, 2400) << QSize(600, 1600);
        QTest::newRow("small, not enlarged") << QSize(300, 200) << QSize(300, 200);
    }

    void addPhoto()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, made);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        Brief brief(std::nullopt, u"T"_s);
        brief.addPhoto(image, u"logo"_s, u"Photo"_s);
        QCOMPARE(brief.uploads()->count(), 1);
        const auto &u = brief.uploads()->items()[0];
        QCOMPARE(u.key, u"logo"_s);
        QCOMPARE(u.name, u"Photo"_s);
        QVERIFY(!u.text);
        QCOMPARE(u.photo->mime, u"image/jpeg"_s);
        QCOMPARE(decoded(u.photo->data).size(), made);
        QCOMPARE(u.photo->preview.size(), made);
        QVERIFY(!u.photo->data.contains(u'\n'));
        brief.addPhoto(QImage(), u"logo"_s, u"Photo"_s);
        QCOMPARE(brief.uploads()->count(), 1);
    }

    void aTurnedPhotoComesOutUpright()
    {
        QTemporaryDir dir;
        // Lying down, red on the left, tagged to be turned a quarter clockwise when shown.
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        const auto path = writeImage(QDir(dir.path()), u"turned.jpg"_s, image, QImageIOHandler::TransformationRotate90);
        Brief brief(std::nullopt, u"T"_s);
        Await::result(brief.addPictures(urls({path}), u"logo"_s, u"Photo"_s));
        QCOMPARE(brief.uploads()->count(), 1);
        const QImage upright = decoded(brief.uploads()->items()[0].photo->data);
        QCOMPARE(upright.size(), QSize(200, 400));
        QVERIFY(upright.pixelColor(100, 50).red() > 180); // red is now on top
        QVERIFY(upright.pixelColor(100, 350).red() < 90);
        QCOMPARE(brief.uploads()->items()[0].name, u"Photo"_s);
    }

    // --- Picks of the photo library ---

    // Pictures become photos named "Photo"; a file that is no picture the app reads is read as
    // the document it may be, after the photos, as a pick of Files reads it (a PDF saved as
    // ".jpg"); a picture in a format the app doesn't decode is said, in the interface
    // language. The reading line shows only while a document is read.
    void photoLibraryPick_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("pick"); // "name:jpeg", "name:pdf", "name:heic"
        QTest::addColumn<QStringList>("uploads");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("read"); // the reading line went on and off

        const QString heicNote = u"IMG_0042.heic can't be attached: its picture format isn't supported."_s;
        QTest::newRow("an ordinary JPEG") << "en" << QStringList{"shop.jpg:jpeg"} << QStringList{"Photo[photo]"}
                                          << QStringList{} << false;
        QTest::newRow("a PDF saved as .jpg") << "en" << QStringList{"scan.jpg:pdf"} << QStringList{"scan.jpg"}
                                             << QStringList{} << true;
        QTest::newRow("a phone's HEIC photo") << "en" << QStringList{"IMG_0042.heic:heic"} << QStringList{}
                                              << QStringList{heicNote} << true;
        QTest::newRow("a phone's HEIC photo, in Arabic")
            << "ar" << QStringList{"IMG_0042.heic:heic"} << QStringList{}
            << QStringList{u"تعذّر إرفاق IMG_0042.heic: صيغة هذه الصورة غير مدعومة."_s} << true;
        QTest::newRow("all three in one pick")
            << "en" << QStringList{"scan.jpg:pdf", "a.jpg:jpeg", "IMG_0042.heic:heic", "b.jpg:jpeg"}
            << QStringList{"Photo[photo]", "Photo[photo]", "scan.jpg"} << QStringList{heicNote} << true;
    }
    void photoLibraryPick()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, pick);
        QFETCH(QStringList, uploads);
        QFETCH(QStringList, notes);
        QFETCH(bool, read);
        Settings::set(u"lang"_s, lang);
        QTemporaryDir dir;
        QList<QUrl> files;
        for (qsizetype i = 0; i < pick.size(); ++i) {
            const QString name = pick[i].section(u':', 0, 0), kind = pick[i].section(u':', 1);
            const QByteArray bytes = kind == "jpeg"_L1  ? PickFixture::jpeg(QColor::fromHsv(int(i) * 60, 200, 200))
                                     : kind == "pdf"_L1 ? PickFixture::pdf(u"Opening hours: nine to five"_s)
                                                        : PickFixture::heic();
            files << PickFixture::write(QDir(dir.path()), name, bytes);
        }
        Brief brief(std::nullopt, u"T"_s);
        QSignalSpy reading(&brief, &Brief::readingChanged);
        QSignalSpy told(&brief, &Brief::filesRead);
        brief.startAddPictures(files, u"logo"_s, u"Photo"_s);
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 20000);
        Settings::set(u"lang"_s, u"en"_s);
        QCOMPARE(told[0][0].toStringList(), notes);
        QCOMPARE(names(brief), uploads);
        QCOMPARE(brief.uploads()->countFor(u"logo"_s), uploads.size());
        for (const auto &u : brief.uploads()->items())
            if (u.text)
                QVERIFY2(u.text->contains(u"Opening hours: nine to five"_s), qPrintable(*u.text));
        QCOMPARE(reading.size(), read ? 2 : 0);
        QVERIFY(!brief.reading());
    }

    void sheetPhotosAreNumberedPerBatch()
    {
        Brief brief(std::nullopt, u"T"_s);
        const auto one = tinyPhoto(Qt::red).toMap();
        const auto two = tinyPhoto(Qt::blue).toMap();
        brief.addPhotos({one, two}, u"logo"_s);
        brief.addPhotos({two, one}, u"logo"_s);
        QCOMPARE(names(brief), (QStringList{"Photo 1[photo]", "Photo 2[photo]", "Photo 1[photo]", "Photo 2[photo]"}));
        QCOMPARE(brief.uploads()->items()[2].photo->data, two.value("data").toString());
    }
};

QTEST_MAIN(TestBrief)
#include "tst_brief.moc"

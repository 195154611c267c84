// The build screen's picks with real files: photos named within their pick, documents within
// the room the waiting documents leave, notes, and two document picks at once.
#include "AttachPick.h"
#include "Await.h"
#include "BuildPicks.h"
#include "BuildSession.h"
#include "DocReader.h"
#include "PickFixture.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString writeText(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return file.fileName();
}

QString writePicture(const QDir &dir, const QString &name, QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return QImageWriter(path, "png").write(image) ? path : QString();
}

QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> out;
    for (const auto &p : paths)
        out << QUrl::fromLocalFile(p);
    return out;
}

QStringList names(const QVariantList &files)
{
    QStringList out;
    for (const auto &f : files)
        out << f.toMap().value("name").toString();
    return out;
}

} // namespace

class TestBuildPicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Settings::set(u"lang"_s, u"en"_s); }

    // Photos are numbered among the photos of their pick: two phone photos the app can't decode
    // take no number (they are said instead).
    void photosAreNamedWithinTheirPick()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << (i == 1 || i == 4 ? PickFixture::write(d, u"IMG_%1.heic"_s.arg(i), PickFixture::heic()).toLocalFile()
                                       : writePicture(d, u"p%1.png"_s.arg(i), QColor::fromHsv(i * 50, 200, 200)));
        paths << writePicture(d, u"seventh.png"_s, Qt::black);
        BuildSession session;
        session.setAttach({QVariantMap{{"name", "menu.txt"}, {"text", "Bread"}}});
        BuildPicks picks;
        picks.setSession(&session);
        QSignalSpy read(&picks, &BuildPicks::documentsRead);
        Await::result(picks.addPhotos(urls(paths)));
        QCOMPARE(names(session.attach()), (QStringList{"menu.txt", "photo-1.jpg", "photo-2.jpg", "photo-3.jpg", "photo-4.jpg"}));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0][0].toStringList(), (QStringList{u"IMG_1.heic can't be attached: its picture format isn't supported."_s,
                                                          u"IMG_4.heic can't be attached: its picture format isn't supported."_s}));
        const auto photo = session.attach()[1].toMap();
        QCOMPARE(photo.value("mime").toString(), u"image/jpeg"_s);
        QVERIFY(!QImage::fromData(QByteArray::fromBase64(photo.value("data").toString().toLatin1()), "JPEG").isNull());
        // A second pick starts again at 1.
        Await::result(picks.addPhotos(urls({paths[0]})));
        QCOMPARE(names(session.attach()).last(), u"photo-1.jpg"_s);
        QCOMPARE(session.attach().size(), 6);
    }

    // A pick of the photo library: a picture waits as a photo; a PDF saved as ".jpg" as the
    // document it is (as from Files), its text within the room the waiting documents leave; a
    // picture format the app doesn't decode is said in the composer's note. The reading line
    // shows only while a document is read, and a pick of photos alone leaves the note as it was.
    void photoPicks_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // jpeg, pdf, heic
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<QVariant>("notes"); // invalid: nothing told
        QTest::addColumn<bool>("read");

        QTest::newRow("an ordinary JPEG") << "en" << "shop.jpg" << "jpeg" << QStringList{"menu.txt", "photo-1.jpg"}
                                          << QVariant() << false;
        QTest::newRow("a PDF saved as .jpg")
            << "en" << "scan.jpg" << "pdf" << QStringList{"menu.txt", "scan.jpg"}
            << QVariant(QStringList{u"scan.jpg is long: only the first part was added."_s}) << true;
        QTest::newRow("a phone's HEIC photo")
            << "en" << "IMG_0042.HEIC" << "heic" << QStringList{"menu.txt"}
            << QVariant(QStringList{u"IMG_0042.HEIC can't be attached: its picture format isn't supported."_s}) << true;
        QTest::newRow("a phone's HEIC photo, in Arabic")
            << "ar" << "IMG_0042.HEIC" << "heic" << QStringList{"menu.txt"}
            << QVariant(QStringList{u"تعذّر إرفاق IMG_0042.HEIC: صيغة هذه الصورة غير مدعومة."_s}) << true;
    }
    void photoPicks()
    {
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QStringList, attached);
        QFETCH(QVariant, notes);
        QFETCH(bool, read);
        Settings::set(u"lang"_s, lang);
        QTemporaryDir dir;
        const QByteArray bytes = kind == "jpeg"_L1  ? PickFixture::jpeg()
                                 : kind == "pdf"_L1 ? PickFixture::pdf(u"Opening hours: nine to five"_s)
                                                    : PickFixture::heic();
        const QUrl file = PickFixture::write(QDir(dir.path()), name, bytes);
        BuildSession session;
        // A waiting document leaves 20 units of room.
        session.setAttach({QVariantMap{{"name", "menu.txt"}, {"text", QString(DocReader::budget - 20, u'm')}}});
        BuildPicks picks;
        picks.setSession(&session);
        QSignalSpy reading(&picks, &BuildPicks::readingChanged);
        QSignalSpy told(&picks, &BuildPicks::documentsRead);
        Await::result(picks.addPhotos({file}));
        QCOMPARE(names(session.attach()), attached);
        QCOMPARE(told.size(), notes.isValid() ? 1 : 0);
        if (notes.isValid())
            QCOMPARE(told[0][0].toStringList(), notes.toStringList());
        QCOMPARE(reading.size(), read ? 2 : 0);
        QVERIFY(!picks.reading());
        if (kind == "pdf"_L1)
            QCOMPARE(session.attach().last().toMap().value("text").toString(), u"Opening hours: nine "_s);
        if (kind == "jpeg"_L1)
            QCOMPARE(session.attach().last().toMap().value("mime").toString(), u"image/jpeg"_s);
    }

    void documentsWithNotes()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const auto plan = writeText(d, u"plan.txt"_s, "Open at eight.");
        const auto blank = writeText(d, u"blank.txt"_s, "   \n");
        const auto logo = writePicture(d, u"logo.png"_s, Qt::red);
        BuildSession session;
        BuildPicks picks;
        picks.setSession(&session);
        QSignalSpy read(&picks, &BuildPicks::documentsRead);
        Await::result(picks.addDocuments(urls({plan, blank, logo})));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0][0].toStringList(), QStringList{u"Couldn't read any words in blank.txt."_s});
        QCOMPARE(names(session.attach()), (QStringList{"plan.txt", "file-2.jpg"}));
        QCOMPARE(session.attach()[0].toMap(), (QVariantMap{{"name", "plan.txt"}, {"text", "Open at eight."}}));
        QVERIFY(!picks.reading());
    }

    void waitingDocumentsTakeRoom()
    {
        QTemporaryDir dir;
        const auto doc = writeText(QDir(dir.path()), u"doc.txt"_s, QByteArray(5000, 'x'));
        BuildSession session;
        session.setAttach({QVariantMap{{"name", "a.txt"}, {"text", QString(179000, u'a')}},
                           QVariantMap{{"name", "p.jpg"}, {"mime", "image/jpeg"}, {"data", QString(50000, u'A')}}});
        BuildPicks picks;
        picks.setSession(&session);
        QSignalSpy read(&picks, &BuildPicks::documentsRead);
        Await::result(picks.addDocuments(urls({doc})));
        QCOMPARE(read[0][0].toStringList(), QStringList{u"doc.txt is long: only the first part was added."_s});
        QCOMPARE(session.attach().last().toMap().value("text").toString().size(), 1000);
    }

    // Two document picks at once: the second waits, its room counts the first one's text, and
    // reading goes on until both are done.
    void overlappingPicksTakeTurns()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const auto first = writeText(d, u"one.txt"_s, QByteArray(150000, 'a'));
        const auto second = writeText(d, u"two.txt"_s, QByteArray(150000, 'b'));
        BuildSession session;
        BuildPicks picks;
        picks.setSession(&session);
        QSignalSpy reading(&picks, &BuildPicks::readingChanged);
        QSignalSpy read(&picks, &BuildPicks::documentsRead);
        QList<bool> readingAtEachEnd;
        connect(&picks, &BuildPicks::documentsRead, this, [&] { readingAtEachEnd << picks.reading(); });
        picks.documents(urls({first}));
        picks.documents(urls({second}));
        // On a busy machine the first read may be over before the second pick is made.
        const bool overlapped = read.isEmpty();
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 2, 20000);
        QVERIFY(!picks.reading());
        if (overlapped) {
            QCOMPARE(readingAtEachEnd, (QList<bool>{true, false}));
            QCOMPARE(reading.size(), 2);
        }
        QCOMPARE(read[1][0].toStringList(), QStringList{u"two.txt is long: only the first part was added."_s});
        QCOMPARE(names(session.attach()), (QStringList{"one.txt", "two.txt"}));
        QCOMPARE(AttachPick::textHeld(session.attach()), DocReader::budget);
    }

    void picksOutliveNothing()
    {
        QTemporaryDir dir;
        const auto path = writeText(QDir(dir.path()), u"one.txt"_s, "text");
        auto *session = new BuildSession;
        auto *picks = new BuildPicks;
        picks->setSession(session);
        picks->documents(urls({path}));
        picks->documents(urls({path}));
        delete session; // the screen's session goes first: the picks add nothing anywhere
        QTest::qWait(200);
        delete picks;
        QTest::qWait(200);
    }
};

QTEST_MAIN(TestBuildPicks)
#include "tst_buildpicks.moc"

// Attached photos: the recipe (size, scale, orientation, huge photos), the loader's order, the
// recent-photos store (names, renewal, trimming, order of quick keeps), a video's four frames
// and the camera picker's worker, and the paste button.
#include "AttachedPhoto.h"
#include "Capture.h"
#include "HostileFixture.h"
#include "MediaFixture.h"
#include "PeakMemory.h"
#include "Pasteboard.h"
#include "PickFixture.h"
#include "RecentPhotos.h"
#include "VideoFrame.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The background is filled first and the left columns are then overwritten up to w / 2, so with an
// odd width the red part is the narrower one. The format has no alpha, which suits JPEG.
QImage halves(int w, int h)
{
    // Left half red, right half blue: which way is up after turning.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Encodes in memory, so callers can compare, wrap or write the bytes without a temporary file. The
// result of write() isn't checked here: a failed encode shows up as empty or short bytes in the
// caller.
QByteArray jpeg(const QImage &image, int quality = 90, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A photo-sized picture written as a progressive JPEG whose colour is halved both ways (what
// cameras and the JPEG library do by default at this quality).
QByteArray progressivePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // image is encoded on the next line.
    QPainter(&image).fillRect(0, 0, w / 2, h, Qt::red);
    const QByteArray bytes = jpeg(image, 80, true);
    // The frame header says so: the first component (brightness) at twice the others' sampling.
    const qsizetype frame = bytes.indexOf("\xFF\xC2");
    // Offsets count from the marker: 2 bytes of marker, 2 of length, 1 of precision, 4 of height
    // and width, 1 of component count, then 3 bytes per component (id, sampling, table). So the
    // first sampling byte is at 11 and the second at 14. 0x22 means two by two, 0x11 one by one. A
    // missing marker gives -1 and is caught before the bytes are read.
    if (frame < 0 || uchar(bytes.at(frame + 11)) != 0x22 || uchar(bytes.at(frame + 14)) != 0x11)
        qFatal("the fixture is not a progressive 4:2:0 JPEG");
    return bytes;
}

// A small distinct JPEG, as Base64.
QString photoText(int n)
{
    QImage image(16, 16, QImage::Format_RGB32);
    // The same n gives the same bytes within a run, which the store tests rely on when they work
    // out a file's name again. The hue steps by 37 degrees, so n = 1 gives hue 37 and value 101,
    // and hues repeat only after 360 values of n.
    image.fill(QColor::fromHsv((n * 37) % 360, 200, 100 + n % 100));
    return QString::fromLatin1(jpeg(image).toBase64());
}

QImage decoded(const AttachedPhoto &photo)
{
    // Naming the format makes this a check too: data that isn't JPEG gives a null image, whose
    // size then fails the caller's comparison.
    return QImage::fromData(QByteArray::fromBase64(photo.data.toLatin1()), "JPEG");
}

// JPEG is lossy and shifts pure colours a little, so this asks for much red and little blue
// instead of an exact value. Green isn't looked at, since the fixtures here contrast red with
// blue.
bool reddish(QColor c)
{
    return c.red() > 180 && c.blue() < 90;
}

QStringList fileNames(const QList<QUrl> &items)
{
    QStringList list;
    for (const auto &url : items)
        list << url.fileName();
    return list;
}

// Deletes the files behind the store's back and then has it read the folder again. Without the
// reload the shared store would still list photos whose files are gone.
void emptyStore()
{
    auto &store = RecentPhotos::shared();
    QDir dir(store.dir());
    for (const auto &name : dir.entryList(QDir::Files))
        dir.remove(name);
    store.reload();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the test of the same name. The tests share one store, RecentPhotos::shared(), so each must begin
// with it empty. Checks on files, decoded pixels and signals are made from outside, through the
// same calls the application would use.
class TestPhotos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and also before each row of a table, so a row never sees photos kept
    // by the row before it.
    void init() { emptyStore(); }

    // --- The recipe ---

    void recipe_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("jpeg");
        QTest::newRow("landscape shrinks") << QSize(4032, 3024) << 1.0 << QSize(1600, 1200);
        QTest::newRow("portrait shrinks by its height") << QSize(3024, 4032) << 1.0 << QSize(1200, 1600);
        QTest::newRow("small keeps its size") << QSize(1200, 800) << 1.0 << QSize(1200, 800);
        QTest::newRow("exactly the bound") << QSize(1600, 1600) << 1.0 << QSize(1600, 1600);
        // The bound of 1600 is in points: at scale 2 it becomes 3200 pixels, and 3024 × 3200 /
        // 4032 gives 2400.
        QTest::newRow("drawn at a display scale of 2") << QSize(4032, 3024) << 2.0 << QSize(3200, 2400);
        // The bound isn't reached here, yet the pixels are doubled, so a small picture keeps its
        // size in points on a dense display.
        QTest::newRow("small at scale 2 is drawn at twice its points") << QSize(300, 200) << 2.0 << QSize(600, 400);
        // 3 × 1600 / 4001 is about 1.2 rows. The expected height is 2, so the last partly covered
        // row isn't dropped.
        QTest::newRow("odd sizes cover the drawing") << QSize(4001, 3) << 1.0 << QSize(1600, 2);
    }

    void recipe()
    {
        QFETCH(QSize, picture);
        QFETCH(qreal, scale);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const auto photo = attachable(image, scale);
        // This must come before the lines that dereference photo, as QVERIFY leaves the test when
        // the optional is empty.
        QVERIFY(photo);
        QCOMPARE(photo->mime, u"image/jpeg"_s);
        QVERIFY(!photo->data.contains(u'\n'));
        // A lenient decode would skip characters that don't belong to Base64 and succeed all the
        // same. The abort option turns any such character into a failure.
        QVERIFY(QByteArray::fromBase64Encoding(photo->data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
        QTEST(decoded(*photo).size(), "jpeg");
        QTEST(photo->preview.size(), "jpeg");
        // The preview carries the scale as its pixel ratio, so 3200 pixels at scale 2 are laid out
        // as 1600 points.
        QCOMPARE(photo->preview.devicePixelRatio(), scale);
        // The map that views and the request router take.
        const auto map = photo->toMap();
        QCOMPARE(map.value(u"data"_s).toString(), photo->data);
        QCOMPARE(map.value(u"preview"_s).value<QImage>().size(), photo->preview.size());
    }

    void nothingFromNothing()
    {
        // A null image has no pixels to encode and a missing file none to read. Both must come
        // back as an empty result, not as a photo with empty data.
        QVERIFY(!attachable(QImage()));
        QVERIFY(!Photos::fromFile(u"/nonexistent/x.jpg"_s));
    }

    void orientationTagIsApplied_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("upright");
        QTest::newRow("small") << QSize(400, 200) << QSize(200, 400);
        // 4000 by 2000 shrinks to 1600 by 800 and is then turned to 800 by 1600. This row catches
        // a loader that applies the bound or the turn to the wrong side when it decodes at a
        // reduced size.
        QTest::newRow("large, decoded shrunk") << QSize(4000, 2000) << QSize(800, 1600);
    }

    void orientationTagIsApplied()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, upright);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"sideways.jpg"_s);
        // Stored lying down with red on the left, tagged "turn a quarter clockwise to show".
        QImageWriter writer(path, "jpeg");
        // This only writes a tag beside the pixels, which stay as they were drawn. The loader has
        // to read the tag and turn the picture itself.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(halves(stored.width(), stored.height())));

        const auto photo = Photos::fromFile(path);
        QVERIFY(photo);
        // The encoded data and the preview are both checked, because turning just one of them
        // would show the user something other than what is sent.
        for (const QImage &image : {decoded(*photo), photo->preview}) {
            QCOMPARE(image.size(), upright);
            // The samples lie an eighth of the height from the top and bottom, well away from the
            // seam in the middle where JPEG blurs the colours. For 200 by 400 they are at x = 100,
            // y = 50 and y = 350.
            const int x = upright.width() / 2, h = upright.height();
            QVERIFY(reddish(image.pixelColor(x, h / 8))); // the red half is now on top
            QVERIFY(!reddish(image.pixelColor(x, h - h / 8)));
        }
    }

    void hugePhotoAttaches()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"48mp.jpg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg(halves(8000, 6000), 70));
        // Closing flushes the buffered bytes to disk; without it the loader could read a cut-off
        // picture.
        file.close();

        const auto photo = Photos::fromFile(path);
        QVERIFY(photo);
        const QImage image = decoded(*photo);
        QCOMPARE(image.size(), QSize(1600, 1200));
        // The red half covers x from 0 to 799 after shrinking, so x = 200 is well inside it.
        QVERIFY(reddish(image.pixelColor(200, 600)));
    }

    // Pictures whose headers promise more than a decoder should take on are refused from the
    // header; what remains is decoded, whole where the format asks for it. Each read runs in a
    // child of the test whose added peak memory is bounded.
    void picturesWithinBounds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // One of three kinds: "refused" when the loader turned the picture down, "nothing" when it
        // gave no photo without refusing, and otherwise the preview's width and height in pixels.
        QTest::addColumn<QString>("outcome");

        QImage picture(3000, 2000, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QByteArray progressive = jpeg(picture, 90, true);
        const QByteArray plainSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
                                    "<rect width=\"300\" height=\"200\" fill=\"red\"/></svg>";

        QTest::newRow("SVG with entities") << u"bomb.svg"_s << Hostile::svgEntities() << u"refused"_s;
        QTest::newRow("SVG with entities, in UTF-16") << u"bomb16.svg"_s << Hostile::svgEntitiesUtf16() << u"refused"_s;
        // The outer SVG is harmless by itself, so the loader also has to judge what is embedded in
        // it.
        QTest::newRow("SVG holding an SVG with entities")
            << u"held.svg"_s << Hostile::svgHolding(Hostile::svgEntities(), "image/svg+xml") << u"refused"_s;
        QTest::newRow("SVG holding a progressive CMYK JPEG")
            << u"held.svg"_s << Hostile::svgHolding(Hostile::progressiveJpeg(6000, 6000, 4), "image/jpeg") << u"refused"_s;
        // A progressive decoder keeps the coefficients of the whole picture, two bytes each. With
        // four full-size components that is 5000 × 5000 × 4 × 2, or 200 million bytes, although
        // the picture has just 25 megapixels.
        QTest::newRow("progressive CMYK JPEG") << u"c.jpg"_s << Hostile::progressiveJpeg(5000, 5000, 4) << u"refused"_s;
        // The size and component count come late in this file, so a check that reads only a short
        // piece from the start would miss them.
        QTest::newRow("progressive CMYK JPEG, its frame after 320 KB of colour profile")
            << u"c.jpg"_s << Hostile::progressiveJpeg(5000, 5000, 4, 320 * 1024) << u"refused"_s;
        // Not a picture (the document reader takes it), whichever decoder would claim it.
        QTest::newRow("PDF named as a photo") << u"forms.jpg"_s << Hostile::pdfForms(7) << u"nothing"_s;
        // The inner PNG would need 8000 × 8000 × 4 bytes, 256 million, once decoded. The expected
        // result is no photo, the same as for a file that isn't a picture.
        QTest::newRow("an icon file holding a large PNG")
            << u"i.ico"_s << Hostile::icoHolding(Hostile::pngWhole(8000, 8000, 8, 6, false)) << u"nothing"_s;
        // A document type declaration alone is no reason to refuse: this row and the next keep the
        // entity check from turning away ordinary drawings.
        QTest::newRow("SVG with a document type alone")
            << u"typed.svg"_s << "<?xml version=\"1.0\"?><!DOCTYPE svg>" + plainSvg << u"300x200"_s;
        QTest::newRow("SVG with a public document type")
            << u"typed.svg"_s
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
               "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" + plainSvg
            << u"300x200"_s;
        // Scanned pages, read at their own depth.
        QTest::newRow("A3 600 dpi grey scan, PNG") << u"a3.png"_s << Hostile::pngWhole(7016, 9921, 8, 0, false) << u"1131x1600"_s;
        QTest::newRow("A3 600 dpi 1-bit scan, PNG") << u"a3.png"_s << Hostile::pngWhole(7016, 9921, 1, 0, false) << u"1131x1600"_s;
        QTest::newRow("A4 600 dpi grey scan, PNG") << u"a4.png"_s << Hostile::pngWhole(4960, 7016, 8, 0, false) << u"1131x1600"_s;
        // Camera photos written progressively, colour halved both ways (4:2:0).
        QTest::newRow("progressive JPEG, 24 MP, 4:2:0") << u"24.jpg"_s << progressivePhoto(6000, 4000) << u"1600x1067"_s;
        // With colour halved both ways there are 1.5 samples per pixel, so the coefficients take
        // 8000 × 6000 × 1.5 × 2, or 144 million bytes. That is less than the smaller CMYK picture
        // above needs, so pixel count alone can't decide.
        QTest::newRow("progressive JPEG, 48 MP, 4:2:0") << u"48.jpg"_s << progressivePhoto(8000, 6000) << u"1600x1200"_s;
        // Interlaced rows arrive in several passes over the whole picture, so it can't be shrunk
        // row by row. At four bytes a pixel this one would take 484 million bytes.
        QTest::newRow("interlaced PNG, 11000 square") << u"i.png"_s << Hostile::pngWhole(11000, 11000, 8, 6, true) << u"refused"_s;
        // Four channels of two bytes make 8 bytes a pixel, here 512 million bytes, twice what the
        // same picture takes at 8 bits.
        QTest::newRow("16-bit PNG, 8000 square") << u"d.png"_s << Hostile::pngWhole(8000, 8000, 16, 6, false) << u"refused"_s;
        QTest::newRow("progressive JPEG, 20000 square") << u"p.jpg"_s << Hostile::progressiveJpeg(20000, 20000) << u"refused"_s;
        QTest::newRow("progressive JPEG, 60000 square") << u"p.jpg"_s << Hostile::progressiveJpeg(60000, 60000) << u"refused"_s;
        // 12000 × 12000 is 144 megapixels. Nothing else about this picture is unusual, so the
        // pixel count has to be enough for the refusal.
        QTest::newRow("plain PNG past 100 megapixels") << u"n.png"_s << Hostile::pngHeader(12000, 12000, 8, 6, false) << u"refused"_s;
        QTest::newRow("plain SVG") << u"plain.svg"_s << plainSvg << u"300x200"_s;
        // This row and the two after it repeat kinds refused above at ordinary sizes, so a loader
        // that rejected every interlaced, 16-bit or progressive picture would fail.
        QTest::newRow("interlaced PNG, 1000 square") << u"i.png"_s << Hostile::pngWhole(1000, 1000, 8, 6, true) << u"1000x1000"_s;
        QTest::newRow("16-bit PNG, 2000 square") << u"d.png"_s << Hostile::pngWhole(2000, 2000, 16, 6, false) << u"1600x1600"_s;
        QTest::newRow("progressive JPEG, 3000 by 2000") << u"p.jpg"_s << progressive << u"1600x1067"_s;
    }

    void picturesWithinBounds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The name matters as well as the bytes: some rows give content that doesn't match the
        // ending.
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The lambda hands back its result as text, and the table is written in the same form.
        // Refusal is tested before the missing photo so the two outcomes stay apart.
        const auto got = PeakMemory::measure([&] {
            const Photos::Loaded loaded = Photos::loadNow(path);
            if (loaded.refused)
                return u"refused"_s;
            if (!loaded.photo)
                return u"nothing"_s;
            return u"%1x%2"_s.arg(loaded.photo->preview.width()).arg(loaded.photo->preview.height());
        });
        QVERIFY(got);
        QTEST(got->text, "outcome");
        // The limit is 200 MiB, counted in KiB. It applies to each row, so refusing a picture only
        // after decoding it fails as well.
        QVERIFY2(got->addedKiB < 200 * 1024, qPrintable(QString::number(got->addedKiB / 1024) + u" MB"_s));
    }

    void loaderKeepsTheOrder()
    {
        QTemporaryDir dir;
        QList<QUrl> files;
        // The empty size marks the file that gets plain words instead of a picture. The other
        // three differ in shape, so a swapped order shows in the preview sizes.
        const QList<QSize> sizes{{300, 100}, {0, 0}, {100, 300}, {5000, 100}};
        for (int i = 0; i < sizes.size(); ++i) {
            const QString path = dir.filePath(u"p%1.png"_s.arg(i));
            if (sizes[i].isEmpty()) {
                QFile broken(path);
                QVERIFY(broken.open(QIODevice::WriteOnly));
                broken.write("not a picture");
            } else {
                QImage image(sizes[i], QImage::Format_RGB32);
                image.fill(Qt::gray);
                QVERIFY(image.save(path));
            }
            files << QUrl::fromLocalFile(path);
        }
        files << QUrl::fromLocalFile(dir.path()); // a folder is no picture
        files << QUrl(u"https://example.com/a.jpg"_s); // nor is a web address

        // waitFor runs an event loop until the task finishes, so the test can go on in a straight
        // line.
        const auto photos = QCoro::waitFor(Photos::load(files, 1));
        // Six addresses went in, and the broken file, the folder and the web address drop out
        // without stopping the rest. The count is checked before the elements are indexed.
        QCOMPARE(photos.size(), 3);
        QCOMPARE(photos[0].preview.size(), QSize(300, 100));
        QCOMPARE(photos[1].preview.size(), QSize(100, 300));
        // 5000 by 100 is held to 1600 wide, and 100 × 1600 / 5000 gives 32.
        QCOMPARE(photos[2].preview.size(), QSize(1600, 32));
    }

    // --- The recent photos ---

    void names_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // FNV-1a 64 as a signed number: negative ones are written with "n" for the minus sign.
        QTest::newRow("empty") << QByteArray() << u"n340d631b7bdddcdb.jpg"_s;
        QTest::newRow("a") << QByteArray("a") << u"n509c23b379fe1374.jpg"_s;
        // The full hash is 089c4407b545986a. It is positive, so there is no "n", and the leading
        // zero is dropped, leaving 15 digits.
        QTest::newRow("positive, no leading zeros") << QByteArray("ab") << u"89c4407b545986a.jpg"_s;
    }

    void names()
    {
        QFETCH(QByteArray, bytes);
        QTEST(RecentPhotos::nameFor(bytes), "name");
    }

    // A photo's name comes from its bytes, so keeping the same photo twice can't make a second
    // file. The third keep has to move photo 1 back to the front instead.
    void keepingAgainRenews()
    {
        auto &store = RecentPhotos::shared();
        QSignalSpy changed(&store, &RecentPhotos::itemsChanged);
        store.keep(photoText(1));
        store.keep(photoText(2));
        store.keep(photoText(1));
        QCOMPARE(store.items().size(), 2);
        const QByteArray first = QByteArray::fromBase64(photoText(1).toLatin1());
        QCOMPARE(store.items().first().fileName(), RecentPhotos::nameFor(first));
        QFile file(store.items().first().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), first); // the bytes as they came
        // Group and others may not read the folder, nor may others enter it. The mask picks out
        // just these bits, so the owner's own rights don't affect the result.
        QCOMPARE(QFileInfo(store.dir()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
        // At least one signal per keep is required, the renewal included, as the order changed.
        // More are accepted, so the store may signal more than once for a keep.
        QVERIFY(changed.size() >= 3);
    }

    void keepsTheNewest24()
    {
        auto &store = RecentPhotos::shared();
        // One more than the store holds: photo 0 is the oldest and has to go, from the list and
        // from the disk alike.
        for (int i = 0; i < 25; ++i)
            store.keep(photoText(i));
        QCOMPARE(store.items().size(), 24);
        const QString first = RecentPhotos::nameFor(QByteArray::fromBase64(photoText(0).toLatin1()));
        const QString last = RecentPhotos::nameFor(QByteArray::fromBase64(photoText(24).toLatin1()));
        QVERIFY(!fileNames(store.items()).contains(first));
        QVERIFY(!QFile::exists(store.dir() + u'/' + first));
        QCOMPARE(store.items().first().fileName(), last);
    }

    void quickKeepsKeepTheirOrder()
    {
        // A full store whose files all carry one stamp (copied in at once), then four keeps
        // within a millisecond, as a video's frames come: all four stay, newest first.
        auto &store = RecentPhotos::shared();
        for (int i = 0; i < 24; ++i)
            store.keep(photoText(100 + i));
        // The shared stamp lies five seconds ahead of the clock. If new photos were stamped with
        // the current time alone, they would sort behind these 24 and be the first to be trimmed.
        const QDateTime same = QDateTime::currentDateTimeUtc().addSecs(5);
        for (const auto &url : store.items()) {
            QFile f(url.toLocalFile());
            // The file has to be open before its time can be set.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(same, QFileDevice::FileModificationTime));
        }
        // The stamps were changed from outside, so the store must read them again before the four
        // keeps.
        store.reload();
        QStringList kept;
        for (int i = 0; i < 4; ++i) {
            store.keep(photoText(200 + i));
            // Prepending builds the expected list newest first, the order in which the store lists
            // its items.
            kept.prepend(RecentPhotos::nameFor(QByteArray::fromBase64(photoText(200 + i).toLatin1())));
        }
        // 24 and 4 make 28, so four of the old ones are trimmed and none of the new.
        QCOMPARE(store.items().size(), 24);
        QCOMPARE(fileNames(store.items()).mid(0, 4), kept);
    }

    void whatIsNotKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not Base64") << u"@@@ not base64 @@@"_s;
        // A lenient decoder would skip the line break and find a valid photo. The store has to
        // decode strictly and turn the text down.
        QTest::newRow("line breaks inside") << photoText(1).insert(8, u'\n');
        // Empty text decodes without error to no bytes, and nameFor gives even those a name, so
        // the store needs its own check for it.
        QTest::newRow("empty") << QString();
    }

    void whatIsNotKept()
    {
        QFETCH(QString, text);
        RecentPhotos::shared().keep(text);
        QVERIFY(RecentPhotos::shared().items().isEmpty());
        // The folder is checked as well as the list, since a leftover file could come back at the
        // next reload.
        QVERIFY(QDir(RecentPhotos::shared().dir()).entryList(QDir::Files).isEmpty());
    }

    void onlyJpgIsListed()
    {
        auto &store = RecentPhotos::shared();
        // All four hold a valid JPEG, so only the name can exclude them. "z.tar.jpg" shows that
        // ending in .jpg isn't enough by itself.
        for (const char *name : {"x.jpeg", "X.JPG", "y.png", "z.tar.jpg"}) {
            QFile f(store.dir() + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromBase64(photoText(7).toLatin1()));
        }
        store.keep(photoText(8));
        QCOMPARE(fileNames(store.items()),
                 QStringList{RecentPhotos::nameFor(QByteArray::fromBase64(photoText(8).toLatin1()))});
    }

    void removeForgets()
    {
        auto &store = RecentPhotos::shared();
        store.keep(photoText(1));
        store.keep(photoText(2));
        // A copy of the address, as the list it came from changes when the photo is removed. The
        // first item is photo 2, the newest.
        const QUrl gone = store.items().first();
        store.remove(gone);
        QCOMPARE(store.items().size(), 1);
        QVERIFY(!QFile::exists(gone.toLocalFile()));
        QVERIFY(!store.items().contains(gone));
    }

    // A kept file's thumbnail is its middle at the size asked for, whatever the
    // picture's proportions: a long thin one (5 KB on disk) is never scaled up to cover the
    // square before the cut (20000 by 1 would cover 78 points at 1,560,000 by 78, half a
    // gigabyte). Each one is made in a child of the test whose added peak memory is bounded.
    void thumbnails_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("side");
        QTest::newRow("20000 by 1") << QSize(20000, 1) << 78;
        QTest::newRow("60000 by 2") << QSize(60000, 2) << 78;
        QTest::newRow("1 by 20000") << QSize(1, 20000) << 78;
        QTest::newRow("60000 by 2, twice the points") << QSize(60000, 2) << 156;
        // The middle square is 200 by 200 and starts at x = 2900, inside the red third that runs
        // from 2000 to 3999.
        QTest::newRow("a panorama, 6000 by 200") << QSize(6000, 200) << 78;
        QTest::newRow("a photo, 4000 by 3000") << QSize(4000, 3000) << 78;
        // Smaller than the thumbnail, so this one has to be enlarged from 40 to 78 to fill the
        // square.
        QTest::newRow("a small square, 40 by 40") << QSize(40, 40) << 78;
    }
    void thumbnails()
    {
        QFETCH(QSize, size);
        QFETCH(int, side);
        // Blue at both ends, red in the middle third along the longer side: the thumbnail is red
        // when its middle was cut.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const bool wide = size.width() >= size.height();
        // Raising the length to at least 3 before dividing keeps the red band one pixel wide or
        // more, even for a tiny picture.
        const int third = std::max(wide ? size.width() : size.height(), 3) / 3;
        QPainter(&picture).fillRect(wide ? QRect(third, 0, third, size.height()) : QRect(0, third, size.width(), third), Qt::red);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"thin.png"_s);
        QVERIFY(picture.save(path));
        // Frees the pixels before measuring begins; for the 4000 by 3000 row they take 48 million
        // bytes.
        picture = QImage();
        const auto got = PeakMemory::measure([&] {
            const QImage thumb = RecentPhotos::thumbnail(path, side);
            if (thumb.isNull())
                return u"nothing"_s;
            // The middle of the thumbnail and a point near its edge, inside the rounded corners.
            const QColor centre = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
            // The red band runs across the whole shorter side, so a thumbnail that fills its
            // square is red here too. Blank bars above and below a thin picture would fail this
            // point.
            const QColor edge = thumb.pixelColor(thumb.width() / 2, 2);
            const bool red = centre.red() > 200 && centre.blue() < 60 && edge.red() > 200 && edge.blue() < 60;
            return u"%1x%2 %3"_s.arg(thumb.width()).arg(thumb.height()).arg(red ? u"red"_s : u"not red"_s);
        });
        QVERIFY(got);
        QCOMPARE(got->text, u"%1x%1 red"_s.arg(side));
        // A 4000 by 3000 picture held whole at four bytes a pixel takes about 46 MiB, more than
        // this limit of 32 MiB.
        QVERIFY2(got->addedKiB < 32 * 1024, qPrintable(QString::number(got->addedKiB / 1024) + u" MB"_s));
    }

    // What is not a picture, or is no longer there, gives no thumbnail.
    void noThumbnail()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"words.jpg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain words, not a picture");
        file.close();
        // The three cases are words under a photo's name, a file that doesn't exist and a folder.
        // Each has to give a null image.
        QVERIFY(RecentPhotos::thumbnail(path, 78).isNull());
        QVERIFY(RecentPhotos::thumbnail(dir.filePath(u"gone.jpg"_s), 78).isNull());
        QVERIFY(RecentPhotos::thumbnail(dir.path(), 78).isNull());
    }

    void storedPhotosGoAsTheyAre()
    {
        auto &store = RecentPhotos::shared();
        store.keep(photoText(1));
        store.keep(photoText(2));
        // The list is newest first, so photo 1 is at index 1 and photo 2 at index 0. They are
        // asked for oldest first, which shows that the result follows the request and not the
        // store.
        const QUrl a = store.items().at(1), b = store.items().at(0);
        const QUrl missing = QUrl::fromLocalFile(store.dir() + u"/gone.jpg"_s);
        const auto photos = QCoro::waitFor(RecentPhotos::photosOf({a, missing, b}));
        QCOMPARE(photos.size(), 2);
        // Equal text means the stored bytes were passed on without encoding them again.
        QCOMPARE(photos[0].toMap().value(u"data"_s).toString(), photoText(1));
        QCOMPARE(photos[1].toMap().value(u"data"_s).toString(), photoText(2));
        QCOMPARE(photos[0].toMap().value(u"mime"_s).toString(), u"image/jpeg"_s);
        QCOMPARE(photos[0].toMap().value(u"preview"_s).value<QImage>().size(), QSize(16, 16));
    }

    // --- A video's frames ---

    void frameTimes_data()
    {
        QTest::addColumn<QVariant>("length"); // invalid: the file doesn't say
        QTest::addColumn<QList<double>>("times");
        // The times are 0.1, 0.4, 0.7 and 0.95 of the length. An unknown length counts as 4
        // seconds, so the first time is then 0.4.
        QTest::newRow("10 s") << QVariant(10.0) << QList<double>{1, 4, 7, 9.5};
        QTest::newRow("length unknown: 4 s") << QVariant() << QList<double>{0.4, 1.6, 2.8, 3.8};
        // A length that is given but unusable differs from an unknown one: all four times fall to
        // the start instead of using the 4 seconds.
        QTest::newRow("not a number") << QVariant(qQNaN()) << QList<double>{0, 0, 0, 0};
        QTest::newRow("negative") << QVariant(-2.0) << QList<double>{0, 0, 0, 0};
    }

    void frameTimes()
    {
        QFETCH(QVariant, length);
        // An invalid variant becomes an empty optional. Converting it straight to a number would
        // give 0 and lose the difference between "unknown" and "zero".
        const auto times = Capture::frameTimes(length.isValid() ? std::optional<double>(length.toDouble())
                                                                : std::nullopt);
        QTEST(times, "times");
    }

    void videoGivesFourFramesInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"ten.mp4"_s);
        MediaFixture::Spec spec;
        spec.videoSeconds = 10;
        spec.timed = true;
        MediaFixture::write(path, spec);

        const auto photos = QCoro::waitFor(Capture::frames(QUrl::fromLocalFile(path), 1));
        QCOMPARE(photos.size(), 4);
        const QList<double> expected{1, 4, 7, 9.5};
        QStringList kept;
        for (int i = 0; i < 4; ++i) {
            const QImage frame = decoded(photos[i]);
            QCOMPARE(frame.size(), QSize(160, 120));
            // The fixture's brightness tells the time of a frame, so the grey at the centre is
            // turned back into seconds.
            const double at = MediaFixture::timeOf(qGray(frame.pixel(80, 60)));
            // The tolerance allows for frame spacing and lossy greys. The expected times are at
            // least 2.5 seconds apart, so one frame can't pass for another.
            QVERIFY2(std::abs(at - expected[i]) < 0.16, qPrintable(u"frame %1 at %2 s"_s.arg(i).arg(at)));
            kept.prepend(RecentPhotos::nameFor(QByteArray::fromBase64(photos[i].data.toLatin1())));
        }
        // Capture::frames itself puts the frames among the recent photos, in playing order, so the
        // last frame is listed first.
        QCOMPARE(fileNames(RecentPhotos::shared().items()), kept);
    }

    void turnedVideoGivesUprightFrames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"turned.mp4"_s);
        MediaFixture::Spec spec;
        spec.videoSeconds = 2;
        spec.marked = true;
        spec.rotation = 90; // a phone held upright
        MediaFixture::write(path, spec);

        const auto photos = QCoro::waitFor(Capture::frames(QUrl::fromLocalFile(path), 1));
        QCOMPARE(photos.size(), 4);
        // The first photo is taken at a tenth of the 2 seconds, 0.2 s in, which is past the
        // unmarked first frame.
        const QImage frame = decoded(photos[0]);
        QCOMPARE(frame.size(), QSize(120, 160));
        // The blue corner (frames after the first) is at the top right once turned.
        const QColor corner = frame.pixelColor(105, 20);
        QVERIFY2(corner.blue() > 180 && corner.red() < 90, qPrintable(corner.name()));
    }

    void bigFramesAreBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"wide.mkv"_s);
        MediaFixture::Spec spec;
        spec.format = u"matroska"_s;
        spec.videoSeconds = 1;
        spec.width = 2000;
        spec.height = 400;
        spec.bFrames = false;
        MediaFixture::write(path, spec);
        const QImage frame = QCoro::waitFor(VideoFrame::at(QUrl::fromLocalFile(path), 0.5, QSize(1600, 1600)));
        // The width sets the factor: 2000 to 1600 is 0.8, and 400 × 0.8 is 320.
        QCOMPARE(frame.size(), QSize(1600, 320));
    }

    // --- The camera picker's worker ---

    void pickerDelivers_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("photos"); // -1: nothing delivered, the note said instead
        QTest::addColumn<QString>("note");
        QTest::newRow("a shot") << "shot" << 1 << "";
        QTest::newRow("a picked picture") << "picture" << 1 << "";
        QTest::newRow("a picked video") << "video" << 4 << "";
        // Zero differs from -1: the recording is reported as done with an empty list, and no note
        // is given.
        QTest::newRow("a recording, all frames failing") << "broken video" << 0 << "";
        QTest::newRow("words under a picture's name")
            << "broken picture" << -1 << "picked.png can't be attached: its picture format isn't supported.";
        QTest::newRow("a PDF saved as .jpg") << "pdf" << -1 << "scan.jpg can't be attached: its picture format isn't supported.";
        QTest::newRow("a phone's HEIC photo")
            << "heic" << -1 << "IMG_0042.heic can't be attached: its picture format isn't supported.";
    }

    void pickerDelivers()
    {
        QFETCH(QString, what);
        QFETCH(int, photos);
        QFETCH(QString, note);
        CameraCapture capture;
        // Both spies are set up before any work starts, so a signal sent early is still counted.
        QSignalSpy done(&capture, &CameraCapture::done);
        QSignalSpy notTaken(&capture, &CameraCapture::notTaken);
        QTemporaryDir dir;
        QString path;
        if (what == u"shot") {
            path = capture.newShotPath();
            QVERIFY(halves(640, 480).save(path));
            capture.photo(QUrl::fromLocalFile(path), true);
        } else if (what == u"picture" || what == u"broken picture") {
            path = dir.filePath(u"picked.png"_s);
            if (what == u"picture") {
                QVERIFY(halves(64, 48).save(path));
            } else {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("no picture");
            }
            capture.picked(QUrl::fromLocalFile(path));
        } else if (what == u"pdf" || what == u"heic") {
            const QUrl file = what == u"pdf" ? PickFixture::write(QDir(dir.path()), u"scan.jpg"_s, PickFixture::pdf(u"Opening hours"_s))
                                             : PickFixture::write(QDir(dir.path()), u"IMG_0042.heic"_s, PickFixture::heic());
            path = file.toLocalFile();
            capture.picked(file);
        } else if (what == u"video") {
            path = dir.filePath(u"picked.mp4"_s);
            MediaFixture::Spec spec;
            spec.videoSeconds = 2;
            MediaFixture::write(path, spec);
            capture.picked(QUrl::fromLocalFile(path));
        } else {
            const QUrl folder = capture.newFolder();
            // The name is joined on without a separator, so newFolder has to return a path that
            // ends in a slash.
            path = folder.toLocalFile() + u"recording.webm"_s;
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
            f.close();
            capture.video(QUrl::fromLocalFile(path), true);
        }
        // Keeps the event loop going until the worker is idle. The signals are counted straight
        // afterwards, so they must have been sent by the time busy() turns false.
        QTRY_VERIFY(!capture.busy());
        if (photos < 0) {
            QCOMPARE(notTaken.size(), 1);
            QCOMPARE(notTaken[0][0].toString(), note);
            QCOMPARE(done.size(), 0);
            // The refused rows are all files the user picked, so a refusal must leave them in
            // place.
            QVERIFY(QFile::exists(path));
            return;
        }
        QCOMPARE(notTaken.size(), 0);
        QCOMPARE(done.size(), 1);
        const auto list = done.first().first().toList();
        QCOMPARE(list.size(), photos);
        QCOMPARE(RecentPhotos::shared().items().size(), photos);
        // What the camera wrote for us is gone; what the user picked stays.
        QCOMPARE(QFile::exists(path), what.startsWith(u"picture") || what == u"video");
    }

    // Cancel while recording: the camera stops and its recording is thrown away, so nothing is
    // delivered, nothing is kept among the recent photos and the file is gone. A recording that
    // ends normally gives its frames.
    void recordingEnds_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled") << true;
        QTest::newRow("finished") << false;
    }
    void recordingEnds()
    {
        QFETCH(bool, cancelled);
        CameraCapture capture;
        QSignalSpy done(&capture, &CameraCapture::done);
        const QUrl folder = capture.newFolder();
        const QString path = folder.toLocalFile() + u"recording.mp4"_s;
        MediaFixture::Spec spec;
        spec.videoSeconds = 2;
        MediaFixture::write(path, spec);
        const int before = int(RecentPhotos::shared().items().size());
        // The flag says whether the user cancelled. The file is a valid video in both rows, so the
        // flag alone decides if frames are delivered.
        capture.recorded(QUrl::fromLocalFile(path), cancelled);
        QTRY_VERIFY(!capture.busy());
        if (cancelled) {
            QCOMPARE(done.size(), 0);
        } else {
            QTRY_COMPARE(done.size(), 1);
            QCOMPARE(done.first().first().toList().size(), 4);
        }
        // Finishing adds the four frames to the recent photos, and cancelling leaves the count as
        // it was.
        QCOMPARE(int(RecentPhotos::shared().items().size()), cancelled ? before : before + 4);
        QVERIFY(!QFile::exists(path));
        // The folder made for the recording has to go too, not just the file, so no empty folders
        // pile up.
        QVERIFY(!QDir(folder.toLocalFile()).exists());
    }

    // --- Paste ---

    void paste_data()
    {
        QTest::addColumn<QString>("clip"); // "<picture>": a picture and no text
        QTest::addColumn<QStringList>("put");
        QTest::newRow("a word among blanks") << u"  word\n"_s << QStringList{u"word"_s};
        // Text made of blanks alone has nothing left after trimming, so no signal is expected at
        // all, not one with an empty string.
        QTest::newRow("blanks and line breaks only") << u"  \n\t \n"_s << QStringList{};
        QTest::newRow("nothing") << QString() << QStringList{};
        QTest::newRow("a picture, no text") << u"<picture>"_s << QStringList{};
        QTest::newRow("inner line breaks stay") << u"\na\nb \n"_s << QStringList{u"a\nb"_s};
    }

    void paste()
    {
        QFETCH(QString, clip);
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        // Each put is added to a new array that is assigned back to the property, so got records
        // how many times the signal came as well as its text.
        component.setData("import Tamsor.Inputs\nPasteInto { property var got: []; onPut: t => got = got.concat([t]) }",
                          QUrl());
        // The pointer owns the created object and, being declared last, destroys it before the
        // component and the engine it depends on.
        std::unique_ptr<QObject> button(component.create());
        QVERIFY2(button, qPrintable(component.errorString()));
        if (clip == u"<picture>")
            QVERIFY(Pasteboard::setImage(halves(8, 8)));
        else
            Pasteboard::setText(clip);
        // The button lives in this thread, so the call runs at once. The next line reads got
        // without waiting, which means the signal has to be sent within paste itself.
        QMetaObject::invokeMethod(button.get(), "paste");
        QTEST(button->property("got").toStringList(), "put");
    }
};

// Creates the application object that the images, clipboard and event loop need, then runs the
// slots. The .moc file is included below because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(TestPhotos)
#include "tst_photos.moc"

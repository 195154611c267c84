/*
 * Checks a process-wide picture cache against real files: a test writes bytes to a temporary file,
 * asks Pictures::at for the image, then reads holds, count and bytes to see what was kept. The
 * cases cover input that cannot be decoded, the limit on memory, scaling to the shown size, files
 * that change or vanish, and the image provider that serves the same pictures to Qt Quick. The
 * cache is static state shared by the tests, so it is emptied before each one, while the files
 * stay on disk.
 */
#include "Files.h"
#include "Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Encodes a plain one-colour PNG in memory, so a test can write it whole, cut it short, or compare
// a decoded pixel with the colour it asked for.
QByteArray png(QColor color, QSize size = {8, 6})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Truncates and refills the existing file instead of putting a new one in its place. The bytes are
// flushed when the QFile goes out of scope, so the caller can read them straight after. A failed
// QVERIFY here returns from this helper alone; the calling test carries on.
void writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// One temporary directory serves the whole run and is removed with the object. Files written by
// one test are still there for the next, so a new test needs file names of its own.
class TestPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QUrl file(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, which is why the tests can
    // compare count() with absolute numbers.
    void init() { Pictures::clear(); }

    void missingFileThenWritten()
    {
        const QUrl url = file("late.png");
        // The failed lookup must leave no trace: if the null image were remembered, the lookup
        // after the write would still come back empty.
        QVERIFY(Pictures::at(url).isNull());
        QVERIFY(!Pictures::holds(url));
        QVERIFY(Files::writeAtomic(url.toLocalFile(), png(Qt::red)));
        const QImage image = Pictures::at(url);
        QCOMPARE(image.size(), QSize(8, 6));
        QVERIFY(Pictures::holds(url));
    }

    void nothingCachedForWhatCannotBeDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("not a picture");
        QTest::newRow("empty") << QByteArray();
        // A PNG starts with an 8-byte signature and a 25-byte header chunk, so 40 bytes hold the
        // dimensions but no pixels. Recognising the header is therefore not enough to count as
        // decoded.
        QTest::newRow("cut picture") << png(Qt::green).first(40);
        // A decoder installed for PDFs would draw it: no picture decoder reads it.
        QTest::newRow("a PDF under a picture's name")
            << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] "
                          "/Count 1 >> endobj\n3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
                          "trailer << /Root 1 0 R >>\n%%EOF\n");
    }
    void nothingCachedForWhatCannotBeDecoded()
    {
        QFETCH(QByteArray, bytes);
        const QUrl url = file(QStringLiteral("bad-%1.png").arg(QTest::currentDataTag()));
        QVERIFY(Files::writeAtomic(url.toLocalFile(), bytes));
        QVERIFY(Pictures::at(url).isNull());
        QVERIFY(!Pictures::holds(url));
        QCOMPARE(Pictures::count(), 0);
        if (bytes.startsWith("%PDF"))
            QVERIFY(!Pictures::looksLikePicture(url));
        // The next call reads the file again and finds the picture once it is there.
        QVERIFY(Files::writeAtomic(url.toLocalFile(), png(Qt::green)));
        QCOMPARE(Pictures::at(url).pixelColor(0, 0), QColor(Qt::green));
    }

    void onlyLocalFiles_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("web address") << QUrl("https://example.com/a.png");
        QTest::newRow("folder") << QUrl::fromLocalFile(QDir::tempPath());
        QTest::newRow("empty") << QUrl();
    }
    void onlyLocalFiles()
    {
        QFETCH(QUrl, url);
        QVERIFY(Pictures::at(url).isNull());
        QCOMPARE(Pictures::count(), 0);
    }

    // Bound in bytes, not in pictures: 4 MB pictures, more than the bound can hold.
    void boundInBytes()
    {
        QList<QUrl> urls;
        // A 1024x1024 picture at 4 bytes per pixel takes 4 MiB, so this is the number that fits
        // plus four. A bound of 64 MiB, for example, would give 16 + 4 = 20 pictures.
        const int many = int(Pictures::kMostBytes / (4 << 20)) + 4;
        for (int i = 0; i < many; ++i) {
            urls << file(QStringLiteral("many-%1.png").arg(i));
            QVERIFY(Files::writeAtomic(urls.last().toLocalFile(), png(QColor(i, 0, 0), {1024, 1024})));
            QVERIFY(!Pictures::at(urls.last()).isNull());
            QVERIFY(Pictures::bytes() <= Pictures::kMostBytes);
        }
        QVERIFY(Pictures::count() < many);
        // Making room must not empty the cache: the total stays within 8 MiB, two of these
        // pictures, of the bound. The newest picture must be among those kept.
        QVERIFY(Pictures::bytes() > Pictures::kMostBytes - (8 << 20));
        QVERIFY(Pictures::holds(urls.last()));
        // Whatever was let go is decoded again when asked for.
        for (const QUrl &url : std::as_const(urls))
            QCOMPARE(Pictures::at(url).size(), QSize(1024, 1024));
        QVERIFY(Pictures::bytes() <= Pictures::kMostBytes);
    }

    // A picture is decoded at the size it is shown (never enlarged), upright, and held at that
    // size; asking whether a file is a picture decodes nothing.
    void decodedAtTheSizeShown_data()
    {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("decoded");
        // A zero height leaves that side free: 3000 * 400 / 4000 = 300. In the box row below,
        // width is the tighter limit, giving 184 * 3 / 4 = 138.
        QTest::newRow("width given") << QSize(4000, 3000) << QSize(400, 0) << QSize(400, 300);
        QTest::newRow("box") << QSize(4000, 3000) << QSize(184, 184) << QSize(184, 138);
        QTest::newRow("smaller than shown") << QSize(300, 200) << QSize(600, 0) << QSize(300, 200);
        QTest::newRow("no size: whole") << QSize(300, 200) << QSize() << QSize(300, 200);
    }
    void decodedAtTheSizeShown()
    {
        QFETCH(QSize, file);
        QFETCH(QSize, shown);
        QFETCH(QSize, decoded);
        // The fetched QSize named file hides the method of that name, hence this->.
        const QUrl url = this->file(QStringLiteral("big-%1.png").arg(QTest::currentDataTag()));
        QVERIFY(Files::writeAtomic(url.toLocalFile(), png(Qt::cyan, file)));
        QVERIFY(Pictures::looksLikePicture(url));
        QVERIFY(!Pictures::create(nullptr, nullptr)->source(url).isEmpty());
        // Building a source string, like the check before it, must leave the cache empty.
        QCOMPARE(Pictures::count(), 0);
        QCOMPARE(Pictures::at(url, shown).size(), decoded);
        // The count follows the decoded pixels, not the file or its full dimensions: 400x300 is
        // 480000 bytes.
        QCOMPARE(Pictures::bytes(), qint64(decoded.width()) * decoded.height() * 4);
    }

    void sidewaysPhotoComesUpright()
    {
        // A JPEG 40 wide and 20 high whose orientation tag says to turn it a quarter.
        QImage wide(40, 20, QImage::Format_RGB32);
        wide.fill(Qt::magenta);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(wide));
        const QUrl url = file("sideways.jpg");
        QVERIFY(Files::writeAtomic(url.toLocalFile(), bytes));
        QCOMPARE(Pictures::at(url).size(), QSize(20, 40));
        // The requested width applies to the upright picture: 20x40 at width 10 is 10x20. Scaling
        // the stored 40x20 to width 10 before turning it would give 5x10.
        QCOMPARE(Pictures::at(url, {10, 0}).size(), QSize(10, 20));
    }

    // A job writes its pictures under names that can come back (a retry, a resumed job): the
    // cache must never show the picture that was there before.
    void aRewrittenFileIsReadAgain_data()
    {
        QTest::addColumn<bool>("atomic");
        QTest::newRow("renamed over") << true;
        QTest::newRow("rewritten in place") << false;
    }
    void aRewrittenFileIsReadAgain()
    {
        QFETCH(bool, atomic);
        // The flag becomes 1 or 0 in the name, so the two rows work on separate files.
        const QUrl url = file(QStringLiteral("try-%1.png").arg(atomic));
        QVERIFY(Files::writeAtomic(url.toLocalFile(), png(Qt::red)));
        QCOMPARE(Pictures::at(url).pixelColor(0, 0), QColor(Qt::red));
        const QString before = Pictures::create(nullptr, nullptr)->source(url);

        // The new picture differs in width as well as colour, 9 against 8.
        const QByteArray blue = png(Qt::blue, {9, 6});
        if (atomic)
            QVERIFY(Files::writeAtomic(url.toLocalFile(), blue));
        else
            writeInPlace(url.toLocalFile(), blue);
        QCOMPARE(Pictures::at(url).pixelColor(0, 0), QColor(Qt::blue));
        // The new picture takes the place of the old one; a stale entry left beside it would make
        // this 2.
        QCOMPARE(Pictures::count(), 1);
        // Image items bound to the source see a new address and load the new picture.
        QVERIFY(Pictures::create(nullptr, nullptr)->source(url) != before);
    }

    void aRemovedFileShowsNothing()
    {
        const QUrl url = file("gone.png");
        QVERIFY(Files::writeAtomic(url.toLocalFile(), png(Qt::red)));
        QVERIFY(!Pictures::at(url).isNull());
        QVERIFY(QFile::remove(url.toLocalFile()));
        // A picture already in memory must not outlive its file, so a lookup has to notice the
        // removal even when it could answer from the cache.
        QVERIFY(Pictures::at(url).isNull());
        QVERIFY(!Pictures::holds(url));
    }

    void providerServesTheSource()
    {
        // A raw # would start the fragment of a URL, so the name has to survive the trip into the
        // source string and back to a path.
        const QUrl url = file("name with spaces #1.png");
        QVERIFY(Files::writeAtomic(url.toLocalFile(), png(Qt::yellow, {20, 10})));
        const QString source = Pictures::create(nullptr, nullptr)->source(url);
        QVERIFY(source.startsWith("image://pictures/"));
        PicturesProvider provider;
        // The provider gets what follows the scheme and provider name, as it would from the QML
        // engine.
        const auto id = source.mid(QStringLiteral("image://pictures/").size());
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, {10, 10}));
        // wait() counts only signals that arrive while it runs, so the response has to finish once
        // the event loop turns, not inside the request.
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait());
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        const QImage image = texture->image();
        // 20x10 fitted into 10x10 keeps its proportions and becomes 10x5.
        QCOMPARE(image.size(), QSize(10, 5));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::yellow));
        QVERIFY(response->errorString().isEmpty());
        // A missing file and an undecodable one both give an empty source, so a bound image item
        // has nothing to request.
        QCOMPARE(Pictures::create(nullptr, nullptr)->source(file("none.png")), QString());
        QVERIFY(Files::writeAtomic(file("bad.png").toLocalFile(), "not a picture"));
        QCOMPARE(Pictures::create(nullptr, nullptr)->source(file("bad.png")), QString());
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"

// The make screen's own state and rules: the send and steer rules, the quick chips and input
// tiles, and attachments within their limits (photos, documents, the shared text budget,
// overlapping picks); the studio ideas against the stand-in.
#include "DocReader.h"
#include "MakeForm.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QImage>
#include <QMimeData>
#include <QGuiApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The default data stands for a photo whose content doesn't matter; pass a value of your own when
// the test has to find this photo again.
QVariantMap photo(const QString &data = QStringLiteral("AAAA"))
{
    return {{QStringLiteral("mime"), QStringLiteral("image/jpeg")}, {QStringLiteral("data"), data}};
}

// The index goes in as the data, so a test can tell which photos of a batch were taken: photos(3)
// carries "0", "1" and "2".
QVariantList photos(int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << photo(QString::number(i));
    return out;
}

// A file without a name adds an empty string instead of being skipped, so the result stays as long
// as the list given.
QStringList names(const QVariantList &files)
{
    QStringList out;
    for (const auto &f : files)
        out << f.toMap().value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

class TestMakeForm : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    StandIn s;

    // The file closes when the function returns, which writes out what is still buffered, so the
    // caller gets the address of a complete file. Opening for writing empties an older file of the
    // same name.
    QUrl textFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return QUrl::fromLocalFile(f.fileName());
    }
    // QImage::save() picks the format from the suffix here, so the name must end in one Qt can
    // write, such as .png.
    QUrl picture(const QString &name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(dir.filePath(name));
        return QUrl::fromLocalFile(dir.filePath(name));
    }
    // Runs a pick to its end.
    void pick(MakeForm &form, const QList<QUrl> &urls)
    {
        // Reading goes on after addFiles() returns, so the helper spins the event loop until the
        // form says it has finished. Looking at the files right after addFiles() could find them
        // not there yet.
        form.addFiles(urls);
        QTRY_VERIFY_WITH_TIMEOUT(!form.readingFiles(), 20'000);
    }

private Q_SLOTS:
    // The address must be in Settings before a form asks for ideas. Signing in once is enough,
    // since no test here signs out.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Store::shared().setSignedIn(true);
    }
    void init()
    {
        // Put back before each test function and data row because quick() switches to Arabic and
        // leaves it so, while the tile titles and the document limit are compared in English.
        Store::shared().setLang(QStringLiteral("en"));
        s.reset();
    }

    // An attachment can take the place of words, and reading outranks both: "a plan" with an
    // attachment still can't go while a file is being read.
    void canGo_data()
    {
        QTest::addColumn<QString>("asking");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<bool>("can");
        QTest::newRow("words") << "a plan" << false << false << true;
        QTest::newRow("spaces and tabs") << " \t " << false << false << false;
        // The blank check takes off spaces and tabs but not line breaks, so " \t " counts as empty
        // and "\n\n" doesn't.
        QTest::newRow("line breaks only count") << "\n\n" << false << false << true;
        QTest::newRow("nothing but a photo") << "" << true << false << true;
        QTest::newRow("reading") << "a plan" << true << true << false;
    }
    void canGo()
    {
        QFETCH(QString, asking);
        QFETCH(bool, attached);
        QFETCH(bool, reading);
        QFETCH(bool, can);
        QCOMPARE(MakeForm::canGo(asking, attached, reading), can);
    }

    // One table feeds two separate rules: whether steering is allowed, and which text would be
    // sent. The second takes no notice of a running make, so the last row still expects "Shorter".
    void steering_data()
    {
        QTest::addColumn<QString>("steer");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("can");
        QTest::addColumn<QString>("sent");
        QTest::newRow("words") << "  Shorter please\n" << false << true << "Shorter please";
        QTest::newRow("spaces only") << "   " << false << false << "";
        // The two rules trim differently: canSteer() lets line breaks count, request() strips them
        // as well and is left with an empty text.
        QTest::newRow("line breaks only: on, nothing sent") << "\n\n" << false << true << "";
        QTest::newRow("while running") << "Shorter" << true << false << "Shorter";
    }
    void steering()
    {
        QFETCH(QString, steer);
        QFETCH(bool, running);
        QFETCH(bool, can);
        QFETCH(QString, sent);
        QCOMPARE(MakeForm::canSteer(steer, running), can);
        QCOMPARE(MakeForm::request(steer), sent);
    }

    void joins()
    {
        // The separator goes between two texts and is left out when the field is empty. A paste is
        // joined with a space, a scan with a line break.
        QCOMPARE(MakeForm::joinPaste(QString(), "pasted"), QStringLiteral("pasted"));
        QCOMPARE(MakeForm::joinPaste("typed", "pasted"), QStringLiteral("typed pasted"));
        QCOMPARE(MakeForm::joinScan(QString(), "scanned"), QStringLiteral("scanned"));
        QCOMPARE(MakeForm::joinScan("typed", "scanned"), QStringLiteral("typed\nscanned"));
    }

    void quick()
    {
        // The order is part of the check, because the third chip depends on the language: it
        // offers Arabic to an English user and English to an Arabic one.
        QCOMPARE(MakeForm::quick(), (QStringList{"Shorter", "More detail", QString::fromUtf8("بالعربي"), "Bolder", "Warmer", "Simpler words"}));
        Store::shared().setLang(QStringLiteral("ar"));
        QCOMPARE(MakeForm::quick().at(2), QStringLiteral("In English"));
        QCOMPARE(MakeForm::quick().size(), 6);
    }

    void tiles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected");
        // The tiles have an order of their own, whatever the order of the inputs: photos then
        // camera comes out as camera then photos.
        QTest::newRow("camera before photos") << "essay" << QStringList{"photos", "camera"}
                                              << QStringList{"camera|Take a photo", "photos|Add photos"};
        QTest::newRow("barcode never") << "essay" << QStringList{"barcode"} << QStringList{};
        QTest::newRow("none") << "essay" << QStringList{} << QStringList{};
        // The same camera input gets a title that fits the studio: the fridge for "meal", the
        // plate for "macros", and plain "Take a photo" for "essay".
        QTest::newRow("meal") << "meal" << QStringList{"camera"} << QStringList{"camera|Photo of the fridge"};
        QTest::newRow("macros") << "macros" << QStringList{"camera"} << QStringList{"camera|Photo of the meal"};
        QTest::newRow("logo studios") << "sig" << QStringList{"photos", "file"} << QStringList{"file|Upload a file", "photos|Add your logo"};
    }
    void tiles()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        QStringList got;
        // Each tile is flattened to "id|title", so a single comparison covers the content, the
        // number and the order.
        for (const auto &t : MakeForm::tiles(key, inputs))
            got << t.toMap().value("id").toString() + "|" + t.toMap().value("title").toString();
        QCOMPARE(got, expected);
    }

    // Ready-made photos fill the room left; the rest go without a word.
    void appendPhotos_data()
    {
        // Six is the limit behind these numbers: with 5 held and 3 given there is room for one, so
        // the form ends at 6 and two are left out.
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("after");
        QTest::newRow("camera 3 with 5") << 5 << 3 << 6;
        QTest::newRow("4 and 5 more") << 4 << 5 << 6;
        QTest::newRow("full") << 6 << 2 << 6;
        QTest::newRow("room") << 0 << 2 << 2;
    }
    void appendPhotos()
    {
        QFETCH(int, held);
        QFETCH(int, given);
        QFETCH(int, after);
        MakeForm form;
        form.appendPhotos(photos(held));
        // The spy is set up after the first batch, so it hears the second one alone.
        QSignalSpy said(&form, &MakeForm::say);
        form.appendPhotos(photos(given));
        QCOMPARE(form.photos().size(), after);
        QCOMPARE(said.count(), 0);
        // The batch is taken from its front: with 4 held and 5 given, index 4 holds the photo with
        // data "0". A full form is left out, since index 6 would lie past the end of its list.
        if (held < 6 && given > 0)
            QCOMPARE(form.photos().at(held).toMap().value("data").toString(), QStringLiteral("0"));
    }

    // The photo picker: with 4 held, 5 picked give the first 2.
    void loadPhotos()
    {
        MakeForm form;
        form.appendPhotos(photos(4));
        QList<QUrl> picked;
        for (int i = 0; i < 5; ++i)
            picked << picture(QStringLiteral("p%1.png").arg(i));
        form.loadPhotos(picked);
        QTRY_COMPARE(form.photos().size(), 6);
        // Reaching six doesn't prove that the count stays there. The pause gives the three surplus
        // pictures time to arrive late, and the count is then checked again.
        QTest::qWait(300);
        QCOMPARE(form.photos().size(), 6);
        // Index 4 is the first picture from disk, behind the four ready-made ones. It was written
        // as PNG, so this shows that it is turned into JPEG on the way in.
        QCOMPARE(form.photos().at(4).toMap().value("mime").toString(), QStringLiteral("image/jpeg"));
    }

    // The file importer: the first six of a pick; pictures become photos.
    void firstSixOfAPick()
    {
        // The names are compared in order, so the documents must stand as they were picked, and n6
        // to n8 must be missing.
        MakeForm form;
        QList<QUrl> urls;
        for (int i = 0; i < 9; ++i)
            urls << textFile(QStringLiteral("n%1.txt").arg(i), "note " + QByteArray::number(i));
        pick(form, urls);
        QCOMPARE(names(form.files()), (QStringList{"n0.txt", "n1.txt", "n2.txt", "n3.txt", "n4.txt", "n5.txt"}));
    }
    void pictureFromImporter()
    {
        MakeForm form;
        QSignalSpy said(&form, &MakeForm::say);
        pick(form, {picture(QStringLiteral("logo.png"))});
        QCOMPARE(form.photos().size(), 1);
        QCOMPARE(form.files().size(), 0);
        // No room: nothing, and nothing said.
        form.appendPhotos(photos(5));
        pick(form, {picture(QStringLiteral("logo2.png"))});
        QCOMPARE(form.photos().size(), 6);
        QCOMPARE(form.files().size(), 0);
        QCOMPARE(said.count(), 0);
    }
    void sixDocuments()
    {
        MakeForm form;
        QList<QUrl> six;
        for (int i = 0; i < 6; ++i)
            six << textFile(QStringLiteral("d%1.txt").arg(i), "doc");
        // Fills the document limit first, so that whatever the spy below hears comes from the
        // later picks.
        pick(form, six);
        QCOMPARE(form.files().size(), 6);
        QSignalSpy said(&form, &MakeForm::say);
        // An image, then a text file: the image comes in, then the limit is said.
        pick(form, {picture(QStringLiteral("a.png")), textFile(QStringLiteral("e.txt"), "more")});
        QCOMPARE(form.photos().size(), 1);
        QCOMPARE(said.count(), 1);
        QCOMPARE(said[0][0].toString(), QStringLiteral("Six documents at most."));
        // A text file first: said at once, the image after it ignored.
        pick(form, {textFile(QStringLiteral("f.txt"), "more"), picture(QStringLiteral("b.png"))});
        // Still one photo although there is room for five more: the text file meets the limit
        // first and ends the pick before b.png is reached.
        QCOMPARE(form.photos().size(), 1);
        QCOMPARE(said.count(), 2);
        QCOMPARE(form.files().size(), 6);
    }
    // The second document of a pick gets the room the first one left.
    void roomOfTheSecond()
    {
        MakeForm form;
        // The budget is counted in characters of text. The first file leaves 100 of them, so the
        // second is cut from 500 to 100 instead of being refused. Plain ASCII keeps bytes and
        // characters equal.
        const QByteArray big(DocReader::budget - 100, 'a');
        pick(form, {textFile(QStringLiteral("big.txt"), big), textFile(QStringLiteral("second.txt"), QByteArray(500, 'b'))});
        QCOMPARE(form.files().size(), 2);
        QCOMPARE(form.files().at(1).toMap().value("text").toString().size(), 100);
    }
    // Two picks at once: reading holds until both end, and together they keep the limits. The
    // second pick starts when the first one's first document is in, so the first is surely
    // still under way: a pick whose reads all end before they are awaited (a busy machine's
    // workers can be that quick) is over before a pick made right after it begins.
    void overlappingPicks()
    {
        // The eight files hold 400,000 characters, more than the form may keep. The sums at the
        // end need a budget of at most 300,000, as six files of 50,000 can't fill a larger one.
        MakeForm form;
        QList<QUrl> a, b;
        for (int i = 0; i < 4; ++i) {
            a << textFile(QStringLiteral("a%1.txt").arg(i), QByteArray(50'000, 'a'));
            b << textFile(QStringLiteral("b%1.txt").arg(i), QByteArray(50'000, 'b'));
        }
        QList<bool> reading;
        connect(&form, &MakeForm::readingFilesChanged, this, [&] { reading << form.readingFiles(); });
        bool second = false;
        // The flag lets this run once. Documents that come in later raise the same signal, those
        // of the second pick included, and would otherwise start that pick again.
        connect(&form, &MakeForm::filesChanged, this, [&] {
            if (second)
                return;
            second = true;
            QCOMPARE(names(form.files()), QStringList{QStringLiteral("a0.txt")});
            form.addFiles(b);
        });
        form.addFiles(a);
        // Both parts are needed: the second pick must have begun, and neither may still be
        // reading.
        QTRY_VERIFY_WITH_TIMEOUT(second && !form.readingFiles(), 20'000);
        // One start and one end: never off while a pick still read.
        QCOMPARE(reading, (QList<bool>{true, false}));
        // The number of files is only bounded while the total is exact: the last document let in
        // is cut to fit, so the budget is used to its last character.
        QVERIFY(form.files().size() <= 6);
        qsizetype total = 0;
        for (const auto &f : form.files())
            total += f.toMap().value("text").toString().size();
        QCOMPARE(total, DocReader::budget);
    }

    // The paste button over the system clipboard: a picture (or a copied picture file) becomes
    // a photo and the words stay; text joins the words after one space; nothing else changes.
    void pasteFromClipboard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("photosBefore");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("photosAfter");
        QTest::newRow("text after the words") << "text" << 0 << "Plan" << "Plan June trip" << 0;
        QTest::newRow("text into an empty field") << "text" << 0 << "" << "June trip" << 0;
        QTest::newRow("a picture") << "image" << 0 << "Plan" << "Plan" << 1;
        QTest::newRow("a picture with six photos") << "image" << 6 << "Plan" << "Plan" << 6;
        QTest::newRow("a copied picture file") << "file" << 2 << "Plan" << "Plan" << 3;
        QTest::newRow("nothing on the clipboard") << "empty" << 0 << "Plan" << "Plan" << 0;
    }
    void pasteFromClipboard()
    {
        QFETCH(QString, kind);
        QFETCH(int, photosBefore);
        QFETCH(QString, field);
        QFETCH(QString, after);
        QFETCH(int, photosAfter);
        // The clipboard takes ownership in setMimeData(), so this object must not be deleted here.
        auto *data = new QMimeData;
        if (kind == QLatin1String("text")) {
            // The spaces and the line break around the words are there to be trimmed: "Plan" has
            // to become "Plan June trip", with one space between.
            data->setText(QStringLiteral("  June trip \n"));
        } else if (kind == QLatin1String("image")) {
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(Qt::magenta);
            data->setImageData(image);
        } else if (kind == QLatin1String("file")) {
            // Carries the file's address and its name as text together. The picture must win, or
            // "copied.png" would end up among the words.
            data->setUrls({picture(QStringLiteral("copied.png"))});
            data->setText(QStringLiteral("copied.png"));
        }
        QGuiApplication::clipboard()->setMimeData(data);
        MakeForm form;
        form.appendPhotos(photos(photosBefore));
        // The field's new text is the return value and is there at once, while a photo may come in
        // later, which is why the photo count is waited for below.
        QCOMPARE(form.pasteInto(field), after);
        if (photosAfter > photosBefore)
            QTRY_COMPARE_WITH_TIMEOUT(form.photos().size(), photosAfter, 10'000);
        // Rows that expect no new photo have nothing to wait for, so a short pause gives an
        // unwanted one the chance to show up.
        QTest::qWait(50);
        QCOMPARE(form.photos().size(), photosAfter);
        QGuiApplication::clipboard()->clear();
    }

    void removing()
    {
        // The data tells the photos apart: "1" is left after index 0 goes. An index past the end,
        // 5 with one photo held, changes nothing.
        MakeForm form;
        form.appendPhotos(photos(2));
        form.removePhoto(0);
        QCOMPARE(form.photos().size(), 1);
        QCOMPARE(form.photos().at(0).toMap().value("data").toString(), QStringLiteral("1"));
        form.removePhoto(5);
        QCOMPARE(form.photos().size(), 1);
    }

    void ideas_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("ideas");
        QTest::newRow("a list") << QJsonObject{{"ideas", QJsonArray{"One", "Two"}}} << 200 << QStringList{"One", "Two"};
        // One entry that isn't text voids the whole list; "One" isn't kept by itself.
        QTest::newRow("not a list of texts") << QJsonObject{{"ideas", QJsonArray{"One", 2}}} << 200 << QStringList{};
        QTest::newRow("missing") << QJsonObject{} << 200 << QStringList{};
        QTest::newRow("refused: unchanged") << QJsonObject{{"error", "no"}} << 500 << QStringList{"Kept"};
    }
    void ideas()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, status);
        QFETCH(QStringList, ideas);
        MakeForm form;
        // Every row starts from a known idea, so a list that was emptied can be told from one that
        // was left alone.
        s.script(QJsonArray{StandIn::answer(QStringLiteral("studio_ideas"), 200, QJsonObject{{"ideas", QJsonArray{"Kept"}}})}, true);
        form.askIdeas(QStringLiteral("essay"), QStringLiteral("ar"));
        QTRY_COMPARE(form.ideas(), QStringList{"Kept"});
        s.script(QJsonArray{StandIn::answer(QStringLiteral("studio_ideas"), status, answer)}, true);
        // In the refused row the ideas already match before the second request. Counting requests
        // makes sure that it was really sent.
        const int before = int(s.requests().size());
        form.askIdeas(QStringLiteral("essay"), QStringLiteral("ar"));
        QTRY_COMPARE(s.requests().size(), before + 1);
        QTRY_COMPARE(form.ideas(), ideas);
        const QJsonObject body = s.requests().constLast().json();
        QCOMPARE(body.value("studio").toString(), QStringLiteral("essay"));
        QCOMPARE(body.value("lang").toString(), QStringLiteral("ar"));
    }
};

// The clipboard and the pictures need a GUI application, so the variant without one won't do here.
QTEST_MAIN(TestMakeForm)
#include "tst_makeform.moc"

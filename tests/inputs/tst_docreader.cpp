// The document reader's notes in both languages (room, size, what can't be opened, locked
// and unreadable Office files, the cut), the cut itself, plain-text encodings, and the
// pickers' types. Files are made in a scratch folder by each test.
#include "DocReader.h"
#include "OfficeFixture.h"
#include "Settings.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
struct Made
{
    QString path;
};

// Runs a read to its end on this thread's event loop.
DocReader::Doc await(const QString &path, qsizetype room)
{
    return QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(path), room));
}
} // namespace

// Qt Test runs initTestCase first, then the slots in the order declared, calling each _data
// function before its test and the test once for each row. The rows lean on files initTestCase
// made, so those names must not be reused for written files.
class TestDocReader : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests and removed with the object. Rows that use a name again, as n.txt
    // and d.docx do, overwrite the earlier file.
    QTemporaryDir m_dir;
    // Truncating keeps no tail of a longer file from an earlier row. The QFile closes on return,
    // so the bytes are on disk before the path is read.
    QString file(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A sparse file of exactly the largest size, and one byte more.
        for (auto [name, size] : {std::pair{"s.txt", DocReader::largest}, std::pair{"t.txt", DocReader::largest + 1}}) {
            QFile f(m_dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize sets the length without writing data, and the gap reads back as zero bytes.
            // That is why the s.txt row expects null characters.
            QVERIFY(f.resize(size));
        }
        // The next three have a .txt name but no regular file behind it: a folder, a link to a
        // target that is never made, and a pipe.
        QDir(m_dir.path()).mkdir(u"folder.txt"_s);
        QVERIFY(QFile::link(m_dir.filePath(u"nowhere"_s), m_dir.filePath(u"dangling.txt"_s)));
        // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader
        // that opened it like a file would hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath(u"pipe.txt"_s)).constData(), 0600) == 0);
        file(u"target.txt"_s, "through a link");
        QVERIFY(QFile::link(m_dir.filePath(u"target.txt"_s), m_dir.filePath(u"link.txt"_s)));
    }

    void notes_data();
    void notes();
    void cut_data();
    void cut();
    void encodings_data();
    void encodings();
    void roomAndTypes();
    void calledOff();
};

// Every row is added twice, once in each language, with the same file and the note in that
// language's words.
void TestDocReader::notes_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data"); // written unless the name is one made in initTestCase
    QTest::addColumn<qsizetype>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note"); // empty: none

    // A marker, not content: notes() then takes the path as it is and writes nothing. It serves
    // the files from initTestCase and also gone.txt and missing.txt, which must stay absent.
    const QByteArray keep = "<made>";
    const QByteArray ten = "0123456789";
    for (const QString &lang : {u"en"_s, u"ar"_s}) {
        const bool ar = lang == u"ar";
        // Puts the language before the name, so the two passes give distinct row names. newRow
        // copies the name, so the temporary string may go at the end of the call.
        auto row = [&](const char *what) -> QTestData & { return QTest::newRow(qPrintable(lang + u": "_s + QLatin1String(what))); };
        // The file is absent, yet the note is about room: the room is judged before the file is
        // opened.
        row("no room, for a file that doesn't exist")
            << lang << "gone.txt" << keep << qsizetype(0) << ""
            << (ar ? u"لا مساحة لـ gone.txt. أزل مستندًا أولًا."_s : u"No room left for gone.txt. Remove a document first."_s);
        row("negative room") << lang << "n.txt" << ten << qsizetype(-5) << ""
                             << (ar ? u"لا مساحة لـ n.txt. أزل مستندًا أولًا."_s : u"No room left for n.txt. Remove a document first."_s);
        // The size limit is inclusive. The zero bytes decode to U+0000, which is not white space,
        // so trimming leaves them and the cut keeps three.
        row("exactly the largest size is read")
            << lang << "s.txt" << keep << qsizetype(3) << QString(3, QChar(0))
            << (ar ? u"s.txt طويل: أُضيف الجزء الأول فقط."_s : u"s.txt is long: only the first part was added."_s);
        row("one byte more is too big") << lang << "t.txt" << keep << qsizetype(100) << ""
                                        << (ar ? u"t.txt كبير جدًا (أكثر من 40 ميغابايت)."_s : u"t.txt is too big (over 40 MB)."_s);
        for (const char *name : {"folder.txt", "dangling.txt", "pipe.txt", "missing.txt"}) {
            row(name) << lang << name << keep << qsizetype(100) << ""
                      << (ar ? u"تعذّر فتح "_s : u"Couldn't open "_s) + QLatin1String(name) + u'.';
        }
        // The counterpart of dangling.txt: a link is followed when its target is a regular file.
        row("a link to a file") << lang << "link.txt" << keep << qsizetype(100) << "through a link" << "";
        row("a locked Word file")
            << lang << "r.docx" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest") << qsizetype(100) << ""
            << (ar ? u"r.docx مقفل أو بصيغة قديمة. احفظ نسخة بلا كلمة مرور بصيغة \u200E.docx."_s
                   : u"r.docx is locked or in an old format. Save a copy without a password as .docx."_s);
        // The first four bytes of the signature are enough. The file's name keeps its capitals in
        // the note, while the suggested ending is in small letters.
        row("an old Excel file") << lang << "OLD.XLSX" << QByteArray("\xD0\xCF\x11\xE0") << qsizetype(100) << ""
                                 << (ar ? u"OLD.XLSX مقفل أو بصيغة قديمة. احفظ نسخة بلا كلمة مرور بصيغة \u200E.xlsx."_s
                                        : u"OLD.XLSX is locked or in an old format. Save a copy without a password as .xlsx."_s);
        // A file with an Office name that isn't a package is not read as plain text, though its
        // bytes are readable words.
        row("a pptx that is not a ZIP") << lang << "x.pptx" << QByteArray("just words") << qsizetype(100) << ""
                                        << (ar ? u"تعذّرت قراءة أي كلمات في x.pptx."_s : u"Couldn't read any words in x.pptx."_s);
        row("only white space") << lang << "w.txt" << QByteArray(" \n\t \r\n  ") << qsizetype(100) << ""
                                << (ar ? u"تعذّرت قراءة أي كلمات في w.txt."_s : u"Couldn't read any words in w.txt."_s);
        // The room is compared with the trimmed text: 3 + 10 + 3 = 16 units come in, 10 are left,
        // and 10 fit a room of 10.
        row("trimmed length = room: whole, no note") << lang << "n.txt" << "  \n" + ten + "\n\n " << qsizetype(10)
                                                     << QString::fromLatin1(ten) << "";
        row("one unit more: cut")
            << lang << "n.txt" << ten + "X" << qsizetype(10) << QString::fromLatin1(ten)
            << (ar ? u"n.txt طويل: أُضيف الجزء الأول فقط."_s : u"n.txt is long: only the first part was added."_s);
        // Only the two ends are trimmed; the blanks and newlines between the words are kept as
        // they are.
        row("inner white space stays") << lang << "i.txt" << QByteArray(" a  \n\n b ") << qsizetype(100) << "a  \n\n b" << "";
        // The emoji is one character but two UTF-16 units, so the text is 5 units long and a room
        // of 3 falls between its halves. The lone half becomes U+FFFD, which keeps the length at
        // 3.
        row("an emoji at the cut") << lang << "e.txt" << QByteArray("ab\xF0\x9F\x98\x80z") << qsizetype(3)
                                   << u"ab\uFFFD"_s
                                   << (ar ? u"e.txt طويل: أُضيف الجزء الأول فقط."_s : u"e.txt is long: only the first part was added."_s);
        row("DATA.CSV is text") << lang << "DATA.CSV" << QByteArray("a,b\n1,2") << qsizetype(100) << "a,b\n1,2" << "";
        row("markup stays text") << lang << "page.html" << QByteArray("<b>bold</b> &amp;") << qsizetype(100)
                                 << "<b>bold</b> &amp;" << "";
        row("A.RTF is RTF") << lang << "A.RTF" << QByteArray("{\\rtf1\\ansi Hello\\par World}") << qsizetype(100)
                            << "Hello\nWorld" << "";
        // Paragraphs are joined by one newline, and the empty one still counts, which gives the
        // blank line.
        row("a docx") << lang << "d.docx" << OfficeFixture::docx(OfficeFixture::paragraphs({"Hello", "", "World"}))
                      << qsizetype(100) << "Hello\n\nWorld" << "";
        // Hello takes 5 units and the two newlines 2, so a room of 8 leaves one letter of World.
        row("a docx cut to its room")
            << lang << "d.docx" << OfficeFixture::docx(OfficeFixture::paragraphs({"Hello", "", "World"})) << qsizetype(8)
            << "Hello\n\nW" << (ar ? u"d.docx طويل: أُضيف الجزء الأول فقط."_s : u"d.docx is long: only the first part was added."_s);
        OfficeFixture::Workbook book;
        book.sheets = {{"S", "<row><c r=\"A1\"><v>1</v></c></row>"}};
        row("a sheet, headed in the language")
            << lang << "b.xlsx" << OfficeFixture::xlsx(book) << qsizetype(100)
            << (ar ? u"[ورقة S]\n1"_s : u"[Sheet S]\n1"_s) << "";
        row("an empty workbook") << lang << "b.xlsx" << OfficeFixture::xlsx({}) << qsizetype(100) << ""
                                 << (ar ? u"تعذّرت قراءة أي كلمات في b.xlsx."_s : u"Couldn't read any words in b.xlsx."_s);
        row("a PDF that is not one") << lang << "REPORT.PDF" << QByteArray("%PDF-nonsense") << qsizetype(100) << ""
                                     << (ar ? u"تعذّرت قراءة أي كلمات في REPORT.PDF."_s : u"Couldn't read any words in REPORT.PDF."_s);
        // A part more than the package may unpack to: the file is too big, not wordless.
        row("a package past what it may unpack")
            << lang << "big.docx" << zipOf({{.name = "word/document.xml", .data = "x", .full = 80'000'001}}) << qsizetype(100)
            << "" << (ar ? u"big.docx كبير جدًا: يتجاوز 80 ميغابايت بعد فكّ ضغطه."_s : u"big.docx is too big: it unpacks to over 80 MB."_s);
        // Pictures in a format the app doesn't read, named as pictures: their format is what
        // is said, not a want of words; a PDF under a picture's name is still read as one.
        // Their headers, then compressed bytes (which no text is made of).
        QByteArray packed;
        // 151 is odd, so the 96 values are all different: 7, 158, 53 and so on. The second is
        // already invalid as UTF-8, being a continuation byte with nothing before it.
        for (int i = 0; i < 96; ++i)
            packed.append(char((i * 151 + 7) & 0xFF));
        // The lengths are given because the headers contain zero bytes, where a plain C string
        // would end. The literal is split after \x18 because the f of "ftyp" is a hex digit and
        // would be taken into the escape. The header is 4 + 8 + 4 + 8 = 24 bytes, the 0x18 it
        // starts with.
        const QByteArray heic = QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + packed;
        const QByteArray avif = QByteArray("\0\0\0\x1C" "ftypavif\0\0\0\0avifmif1miaf", 28) + packed;
        const QByteArray ico = QByteArray("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14) + packed;
        const auto unsupported = [ar](const QString &name) {
            return ar ? u"تعذّر إرفاق "_s + name + u": صيغة هذه الصورة غير مدعومة."_s
                      : name + u" can't be attached: its picture format isn't supported."_s;
        };
        row("a phone's HEIC photo") << lang << "IMG_0042.HEIC" << heic << qsizetype(100) << "" << unsupported(u"IMG_0042.HEIC"_s);
        row("an AVIF picture") << lang << "a.avif" << avif << qsizetype(100) << "" << unsupported(u"a.avif"_s);
        row("a site icon") << lang << "favicon.ico" << ico << qsizetype(100) << "" << unsupported(u"favicon.ico"_s);
        // The content wins over the name: the bytes start as a PDF, so the note is about words and
        // not about a picture format.
        row("a PDF named as a photo, without words")
            << lang << "scan.jpg" << QByteArray("%PDF-nonsense") << qsizetype(100) << ""
            << (ar ? u"تعذّرت قراءة أي كلمات في scan.jpg."_s : u"Couldn't read any words in scan.jpg."_s);
        row("words named as a photo are words") << lang << "note.png" << QByteArray("a note") << qsizetype(100) << "a note" << "";
        // The file really has the newline in its name; only the note shows U+FFFD in its place.
        row("a name with a line break is one line")
            << lang << "two\nlines.txt" << QByteArray() << qsizetype(100) << ""
            << (ar ? u"تعذّرت قراءة أي كلمات في two\uFFFDlines.txt."_s : u"Couldn't read any words in two\uFFFDlines.txt."_s);
    }
}

void TestDocReader::notes()
{
    QFETCH(QString, lang);
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(qsizetype, room);
    QFETCH(QString, text);
    QFETCH(QString, note);
    // read() is given no language, so the setting has to be in place before the read starts.
    Settings::set(u"lang"_s, lang);
    const QString path = data == "<made>" ? m_dir.filePath(name) : file(name, data);
    const DocReader::Doc doc = await(path, room);
    QCOMPARE(doc.text, text);
    QCOMPARE(doc.note.value_or(QString()), note);
    // Holds for every row: a finished read gives text, a note or both, so the user is never left
    // with nothing.
    QVERIFY(!doc.text.isEmpty() || doc.note);
}

void TestDocReader::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("room");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << u"abc"_s << qsizetype(5) << u"abc"_s;
    QTest::newRow("exact") << u"abc"_s << qsizetype(3) << u"abc"_s;
    // The text is 3 units, and a room of 2 ends between the emoji's halves. In the next row a room
    // of 3 ends just after the pair, which stays whole.
    QTest::newRow("inside a pair") << u"a\U0001F600"_s << qsizetype(2) << u"a\uFFFD"_s;
    QTest::newRow("after a pair") << u"a\U0001F600b"_s << qsizetype(3) << u"a\U0001F600"_s;
    QTest::newRow("room 0") << u"abc"_s << qsizetype(0) << u""_s;
}

void TestDocReader::cut()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, room);
    QFETCH(QString, expected);
    const QString got = DocReader::cut(text, room);
    QCOMPARE(got, expected);
    // A split pair is replaced unit for unit, so the result is exactly as long as the room, or as
    // the text if that is shorter.
    QCOMPARE(got.size(), std::min(room, text.size()));
}

void TestDocReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QString arabic = u"مرحبا بالعالم، هذا نص عربي طويل بما يكفي ليتعرف عليه الكاشف. نكتب جملة أخرى هنا أيضا."_s;
    // Every character here exists in Latin-1; one that didn't would be lost in toLatin1() and the
    // Latin-1 row could not match.
    const QString latin = u"Café crème, déjà vu: naïve façade à la française, où l'on mange des crêpes."_s;
    QTest::newRow("UTF-8") << latin.toUtf8() << latin;
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + arabic.toUtf8() << arabic;
    // The mark is written ahead of an encoder's first output, so each encoder is used for one row
    // only.
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16LE with a byte order mark") << QByteArray(le.encode(latin)) << latin;
    QTest::newRow("UTF-16BE with a byte order mark") << QByteArray(be.encode(arabic)) << arabic;
    QStringEncoder cp1256("windows-1256");
    // Whether this encoding can be had by name depends on how Qt was built, so it is checked
    // before use.
    QVERIFY(cp1256.isValid());
    QTest::newRow("windows-1256 Arabic") << QByteArray(cp1256.encode(arabic)) << arabic;
    QTest::newRow("Latin-1") << latin.toLatin1() << latin;
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QTest::newRow("PNG bytes: no words") << png << QString();
    // The same Latin-1 bytes decode in the row before last; three control bytes at the end turn
    // the whole into no text.
    QTest::newRow("control bytes in a legacy encoding") << latin.toLatin1() + "\x01\x02\x03" << QString();
}

void TestDocReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(DocReader::plainText(bytes), expected);
}

void TestDocReader::roomAndTypes()
{
    QCOMPARE(DocReader::room({}), 180'000);
    // 180,000 - 1,000 - 500 leaves 178,500, and the second argument takes off 200 more. In the
    // next check one unit too many gives 0, not -1.
    QCOMPARE(DocReader::room({QString(1000, u'a'), QString(500, u'b')}, 200), 178'300);
    QCOMPARE(DocReader::room({QString(180'001, u'a')}), 0);

    const QStringList types = DocReader::types();
    // The first nine types are checked in order; the Office type below may stand anywhere in the
    // list.
    QCOMPARE(types.mid(0, 9), (QStringList{u"application/pdf"_s, u"text/plain"_s, u"text/csv"_s,
                                           u"text/tab-separated-values"_s, u"application/rtf"_s, u"application/json"_s,
                                           u"text/html"_s, u"application/xml"_s, u"image/*"_s}));
    QVERIFY(types.contains(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s));
    const QStringList filters = DocReader::nameFilters();
    QVERIFY(filters.size() >= 10);
    // Each pattern must be in the first filter, the one that has to cover all kinds of document at
    // once.
    for (const char *glob : {"*.pdf", "*.txt", "*.csv", "*.rtf", "*.json", "*.html", "*.xml", "*.png", "*.jpg", "*.docx",
                             "*.xlsx", "*.pptx"})
        QVERIFY2(filters.first().contains(QLatin1String(glob)), glob);
    // Types that inherit plain text come with it (source files, logs, Markdown).
    QVERIFY(filters.first().contains(u"*.md"_s) || filters.first().contains(u"*.log"_s));
}

// A read called off gives nothing, without reading the package to its end.
void TestDocReader::calledOff()
{
    const QString path = file(u"long.docx"_s, OfficeFixture::docx(OfficeFixture::paragraphs(QStringList(20'000, u"words"_s))));
    int asked = 0;
    // Answers no twice and yes from the third call on. A count below 10 shows the reader stops
    // soon after the yes and doesn't ask once for each of the 20,000 paragraphs.
    const DocReader::Doc doc = DocReader::readNow(path, 1'000'000, false, [&asked] { return ++asked > 2; });
    QCOMPARE(doc.text, QString());
    QVERIFY2(asked < 10, qPrintable(QString::number(asked)));
    // The same file read without the callback gives its words, so the empty text above came from
    // calling off. Its 119,999 units (20,000 words of 5 and the newlines between) fit the room.
    QVERIFY(DocReader::readNow(path, 1'000'000, false).text.startsWith(u"words\nwords"_s));
}

// Starts a QCoreApplication, which gives await() its event loop without needing a display; QImage
// works without one too.
QTEST_GUILESS_MAIN(TestDocReader)
#include "tst_docreader.moc"

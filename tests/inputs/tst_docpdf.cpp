// PDF documents made here with QPdfWriter, read by the real helper: text pages, "scanned" pages
// (lines drawn into a picture) read back by text recognition in English and Arabic, the 20-page
// recognition limit and its note, the 180,000-unit gathering limit and the room, a
// password-protected copy (made by qpdf), documents that run away; and the notes in both
// languages over a stand-in engine. The PDF engine is loaded only when the first PDF is read.
// How the reader holds the helper to its deadlines and answers is tst_pdfhelper's.
//
// No check here waits on the machine's speed: the reads get limits a busy machine never reaches
// by being slow (only memory ends a runaway).
#include "Programs.h"
#include "DocPdf.h"
#include "DocReader.h"
#include "HostileFixture.h"
#include "PdfFixture.h"
#include "PeakMemory.h"
#include "Settings.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <chrono>

using namespace Qt::StringLiterals;
using PdfFixture::Page;
using PdfFixture::makePdf;

namespace {

using namespace std::chrono_literals;

// Limits no machine reaches by being slow.
DocReader::PdfLimits patient()
{
    DocReader::PdfLimits limits;
    limits.opening = limits.pageText = limits.pageScan = limits.document = 24h;
    return limits;
}

bool loaded(const char *library)
{
    QFile maps(u"/proc/self/maps"_s);
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains(library);
}

// A stand-in engine: pages given as texts ("" for a blank page), what recognition finds on
// blank pages, and a count of the pages opened.
class FakeEngine : public PdfEngine
{
public:
    QStringList pages;
    QString recognised;
    Opened opened = Opened::Ok;
    int textsRead = 0;
    int scans = 0;
    Opened open(const QByteArray &) override { return opened; }
    int pageCount() override { return int(pages.size()); }
    QString pageText(int page) override
    {
        ++textsRead;
        return pages.value(page);
    }
    QString scan(int) override
    {
        ++scans;
        return recognised;
    }
};

} // namespace

class TestDocPdf : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString write(const QString &name, const QByteArray &data)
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
        Settings::set(u"lang"_s, u"en"_s);
        DocReader::setPdfLimits(patient());
        // Nothing of the PDF library or the recognizer until a PDF is read.
        QVERIFY(!loaded("libQt6Pdf"));
        QVERIFY(!loaded("libtesseract"));
    }

    void textPages();
    void notesOverAnEngine_data();
    void notesOverAnEngine();
    void gatheringStops();
    void scannedWords();
    void twentyFiveScannedPages();
    void cutNoteReplacesScannedNote();
    void password_data();
    void password();
    void runaways_data();
    void runaways();
    void calledOff();
    void keptToTheRoom_data();
    void keptToTheRoom();
    void roomStopsGathering();

    void cleanup()
    {
        DocReader::setPdfLimits(patient());
        Settings::set(u"lang"_s, u"en"_s);
    }
};

void TestDocPdf::textPages()
{
    const QString path = write(u"REPORT.PDF"_s, makePdf({{{u"Alpha page one"_s}}, {{u"Beta page two"_s, u"second line"_s}}}));
    const DocReader::Doc doc = QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(path), 1000));
    // Read by the helper: the app never maps the PDF library.
    QVERIFY(!loaded("libQt6Pdf"));
    QCOMPARE(doc.note.value_or(QString()), QString());
    QVERIFY2(doc.text.contains(u"Alpha page one"_s), qPrintable(doc.text));
    QVERIFY(doc.text.contains(u"\n\nBeta page two"_s));
}

void TestDocPdf::notesOverAnEngine_data()
{
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("recognised");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("scans");

    for (bool ar : {false, true}) {
        const QString lang = ar ? u"ar: "_s : u"en: "_s;
        const QString five = ar ? u"s.pdf: قُرئت أول 20 صفحة ممسوحة، ولم تُقرأ 5."_s
                                : u"s.pdf: read the first 20 scanned pages. 5 weren't read."_s;
        QTest::newRow(qPrintable(lang + u"25 blank pages, nothing recognised"_s))
            << ar << QStringList(25, QString()) << QString() << QString() << five << 20;
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty << u"S"_s;
        QTest::newRow(qPrintable(lang + u"25 blank pages, words on each"_s))
            << ar << QStringList(25, QString()) << u"S"_s << twenty.join(u"\n\n"_s) << five << 20;
        QTest::newRow(qPrintable(lang + u"text pages and a few blank ones"_s))
            << ar << QStringList{u" one "_s, QString(), u"two"_s, u"  \n "_s, u"three"_s} << QString()
            << u"one\n\ntwo\n\nthree"_s << QString() << 2;
        QStringList mixed(21, QString());
        mixed.prepend(u"text"_s);
        QTest::newRow(qPrintable(lang + u"21 blank pages: one not read"_s))
            << ar << mixed << QString() << u"text"_s
            << (ar ? u"s.pdf: قُرئت أول 20 صفحة ممسوحة، ولم تُقرأ 1."_s : u"s.pdf: read the first 20 scanned pages. 1 weren't read."_s)
            << 20;
    }
}

void TestDocPdf::notesOverAnEngine()
{
    QFETCH(bool, arabic);
    QFETCH(QStringList, pages);
    QFETCH(QString, recognised);
    QFETCH(QString, text);
    QFETCH(QString, note);
    QFETCH(int, scans);
    FakeEngine engine;
    engine.pages = pages;
    engine.recognised = recognised;
    const DocReader::Doc doc = DocReader::pdf(engine, {}, u"s.pdf"_s, arabic);
    QCOMPARE(doc.text, text);
    QCOMPARE(doc.note.value_or(QString()), note);
    QCOMPARE(engine.scans, scans);

    engine.opened = PdfEngine::Opened::Locked;
    QCOMPARE(DocReader::pdf(engine, {}, u"s.pdf"_s, arabic).note.value_or(QString()),
             arabic ? u"s.pdf محمي بكلمة مرور. احفظ نسخة بلا كلمة مرور."_s : u"s.pdf has a password. Save a copy without it."_s);
}

void TestDocPdf::gatheringStops()
{
    // 60 pages of about 4,000 units each: gathering stops after the page that passes 180,000.
    FakeEngine engine;
    engine.pages = QStringList(60, QString(4000, u'w'));
    const DocReader::Doc doc = DocReader::pdf(engine, {}, u"long.pdf"_s, false);
    QVERIFY2(doc.text.size() > DocReader::budget, qPrintable(QString::number(doc.text.size())));
    QCOMPARE(engine.textsRead, 46);
    QVERIFY(!doc.note);

    // The same through the helper, on a real document: the cut note.
    QList<Page> pages;
    for (int p = 0; p < 60; ++p) {
        QStringList lines;
        for (int l = 0; l < 50; ++l)
            lines << u"Page %1 line %2 with words enough to fill it well ok"_s.arg(p, 2, 10, QChar(u'0')).arg(l, 2, 10, QChar(u'0'));
        pages.append({lines});
    }
    const QByteArray data = makePdf(pages, 5);

    // Through the reader: the cut note.
    const DocReader::Doc read = DocReader::readNow(write(u"long.pdf"_s, data), DocReader::budget, false);
    QCOMPARE(read.text.size(), DocReader::budget);
    QCOMPARE(read.note.value_or(QString()), u"long.pdf is long: only the first part was added."_s);
}

void TestDocPdf::scannedWords()
{
    // One line a page: a busy machine can bring a page to its recognition deadline.
    const QByteArray data = makePdf({{{}, {u"The quick brown fox"_s}}, {{}, {u"مرحبا بالعالم"_s}, true}});
    const DocReader::Doc doc = DocReader::readNow(write(u"scan.pdf"_s, data), 10'000, false);
    QVERIFY2(!doc.note, qPrintable(doc.note.value_or(QString())));
    for (const QString &word : {u"quick"_s, u"brown"_s, u"مرحبا"_s, u"بالعالم"_s})
        QVERIFY2(doc.text.contains(word), qPrintable(word + u" in: "_s + doc.text));
    QVERIFY(doc.text.contains(u"\n\n"_s));
}

void TestDocPdf::twentyFiveScannedPages()
{
    QList<Page> pages;
    for (int p = 1; p <= 25; ++p)
        pages.append({{}, {u"Page %1"_s.arg(p)}});
    const QString path = write(u"s.pdf"_s, makePdf(pages));

    // Twenty recognitions take minutes on a busy machine, so the recognizer finds no language
    // here: every page is still rendered and handed over, and the limit and its note are the
    // real ones (scannedWords reads real words back).
    QTemporaryDir noLanguages;
    const QByteArray before = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", QFile::encodeName(noLanguages.path()));
    const auto restore = qScopeGuard([before] {
        if (before.isEmpty())
            qunsetenv("TESSDATA_PREFIX");
        else
            qputenv("TESSDATA_PREFIX", before);
    });

    // Read on a worker (tst_pdfhelper's mainThreadFree shows the main thread runs meanwhile).
    const DocReader::Doc doc = QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(path), 10'000));
    QCOMPARE(doc.text, QString());
    QCOMPARE(doc.note.value_or(QString()), u"s.pdf: read the first 20 scanned pages. 5 weren't read."_s);
}

void TestDocPdf::cutNoteReplacesScannedNote()
{
    // Blank pages: recognition finds nothing on them quickly.
    QList<Page> pages{{{u"Some text at the start of the file"_s}}};
    for (int p = 0; p < 21; ++p)
        pages.append(Page{});
    const DocReader::Doc doc = DocReader::readNow(write(u"mixed.pdf"_s, makePdf(pages)), 10, false);
    QCOMPARE(doc.text, u"Some text "_s);
    QCOMPARE(doc.note.value_or(QString()), u"mixed.pdf is long: only the first part was added."_s);
}

void TestDocPdf::password_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("note");
    QTest::newRow("en") << u"en"_s << u"locked.pdf has a password. Save a copy without it."_s;
    QTest::newRow("ar") << u"ar"_s << u"locked.pdf محمي بكلمة مرور. احفظ نسخة بلا كلمة مرور."_s;
}

void TestDocPdf::password()
{
    QFETCH(QString, lang);
    QFETCH(QString, note);
    TAMSOR_PROGRAM(qpdf, "qpdf", "qpdf");
    const QString plain = write(u"plain.pdf"_s, makePdf({{{u"secret words"_s}}}));
    const QString locked = m_dir.filePath(u"locked.pdf"_s);
    QCOMPARE(QProcess::execute(qpdf, {u"--encrypt"_s, u"user"_s, u"owner"_s, u"256"_s, u"--"_s, plain, locked}), 0);
    Settings::set(u"lang"_s, lang);
    const DocReader::Doc doc = QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(locked), 1000));
    Settings::set(u"lang"_s, u"en"_s);
    QCOMPARE(doc.text, QString());
    QCOMPARE(doc.note.value_or(QString()), note);
}

// Documents that take the PDF library gigabytes or minutes: forms drawn within forms, a page a
// billion points wide. They are read by the helper, so the app's own memory hardly moves (each
// read runs in a child of the test whose added peak is bounded); a helper past its limits is
// ended, and what came before it stays. The forms are held to 192 MiB (memoryMiB; 0: the
// reader's own limit), which ends them as surely and sooner.
void TestDocPdf::runaways_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("memoryMiB");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const int all = int(DocReader::budget);
    QTest::newRow("forms six deep") << Hostile::pdfForms(6) << 192 << u"en"_s << all << QString()
                                    << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    QTest::newRow("forms seven deep, in Arabic")
        << Hostile::pdfForms(7) << 192 << u"ar"_s << all << QString()
        << u"تعذّرت قراءة x.pdf: يحتاج ذاكرة أو وقتًا أكثر مما يُسمح به لمستند."_s;
    QTest::newRow("a page before the forms")
        << Hostile::pdfForms(7, true) << 192 << u"en"_s << all << u"First page"_s
        << u"x.pdf couldn't be read from page 2 on: it takes more memory or time than a document may."_s;
    // The first page fills the room: the forms after it are never opened.
    QTest::newRow("a page that fills the room before the forms")
        << Hostile::pdfForms(7, true) << 0 << u"en"_s << 5 << u"First"_s << u"x.pdf is long: only the first part was added."_s;
    QTest::newRow("a page a billion points wide") << Hostile::pdfWidePage(1e9) << 0 << u"en"_s << all << u"Wide"_s << QString();
}

void TestDocPdf::runaways()
{
    QFETCH(QByteArray, data);
    QFETCH(int, memoryMiB);
    QFETCH(QString, lang);
    QFETCH(int, room);
    QFETCH(QString, text);
    QFETCH(QString, note);
    if (memoryMiB > 0) {
        DocReader::PdfLimits limits = patient();
        limits.memory = qint64(memoryMiB) << 20;
        DocReader::setPdfLimits(limits);
    }
    const QString path = write(u"x.pdf"_s, data);
    const auto got = PeakMemory::measure([&] {
        const DocReader::Doc doc = DocReader::readNow(path, room, lang == u"ar"_s);
        return doc.text + u'\n' + doc.note.value_or(QString());
    });
    QVERIFY(got);
    QCOMPARE(got->text, text + u'\n' + note);
    QVERIFY2(got->addedKiB < 40 * 1024, qPrintable(QString::number(got->addedKiB / 1024) + u" MB"_s));
}

// A read called off ends the helper and gives nothing.
void TestDocPdf::calledOff()
{
    const QString path = write(u"called-off.pdf"_s, makePdf({{{u"Words that are never read"_s}}}));
    const DocReader::Doc doc = DocReader::readNow(path, 1000, false, [] { return true; });
    QCOMPARE(doc.text, QString());
    QCOMPARE(DocReader::readNow(path, 1000, false).text, u"Words that are never read"_s);
}

// A page's text is kept as far as a cut to the room can reach, and no further.
void TestDocPdf::keptToTheRoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");

    QTest::newRow("within the limit") << u"abc"_s << 0 << 10 << u"abc"_s;
    QTest::newRow("one past the limit") << u"abcdefghijk"_s << 0 << 10 << u"abcdefghijk"_s;
    QTest::newRow("far past the limit") << u"abcdefghijklmnop"_s << 0 << 10 << u"abcdefghijk"_s;
    QTest::newRow("after earlier pages") << u"abcdef"_s << 8 << 10 << u"abc"_s;
    QTest::newRow("the limit reached by earlier pages") << u"abc"_s << 10 << 10 << u"a"_s;
    // Ending in white space, the kept text would be trimmed back under the limit.
    QTest::newRow("cut in a run of blanks") << u"abc"_s + QString(20, u' ') + u"z more"_s << 0 << 5 << u"abc   z"_s;
    QTest::newRow("cut in a run of newlines") << u"ab\n\n\n\ncd"_s << 0 << 3 << u"ab\n\nc"_s;
}

void TestDocPdf::keptToTheRoom()
{
    QFETCH(QString, text);
    QFETCH(int, before);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    QCOMPARE(PdfPages::keptOf(text, before, limit), kept);
}

// Gathering stops at the room, not the whole budget: a small room opens one page.
void TestDocPdf::roomStopsGathering()
{
    FakeEngine engine;
    engine.pages = QStringList(60, QString(4000, u'w'));
    const DocReader::Doc doc = DocReader::pdf(engine, {}, u"long.pdf"_s, false, 10);
    QCOMPARE(engine.textsRead, 1);
    QCOMPARE(doc.text, QString(11, u'w'));
    QVERIFY(!doc.note);
}

QTEST_MAIN(TestDocPdf)
#include "tst_docpdf.moc"

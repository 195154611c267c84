// PDF documents made here with QPdfWriter: text pages, "scanned" pages (lines drawn into a
// picture) read back by text recognition in English and Arabic, the 20-page recognition limit
// and its note, the 180,000-unit gathering limit and the room, a password-protected copy (made
// by qpdf), the notes in both languages over a stand-in engine. Stand-in helpers (small Python
// programs) answer as the helper would, or wouldn't: deadlines of a step, a document and a pick,
// answers no document gives, and helpers that can't start. The PDF engine is loaded only when
// the first PDF is read.
//
// No check here waits on the machine's speed: reads of real documents get limits a busy machine
// never reaches (only memory ends a runaway), and a deadline that must pass is either none at
// all or passes on a fact (the stand-in helper's mark moves the reader's clock on).
#include "AttachPick.h"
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
#include <QTimer>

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

qint64 realNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
    QString m_python;
    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
        return path;
    }

    QString mark() const { return m_dir.filePath(u"mark"_s); }
    QString looks() const { return m_dir.filePath(u"looks"_s); }

    // A stand-in helper: a Python program that says lines as the helper does (say(...) writes
    // its lines at once, so the reader takes them together), marks where a test wants the time
    // to pass (mark()), and waits for facts (the reader's looks at its clock, a file).
    QString helper(const QString &name, const QString &body)
    {
        const QString prelude = u"#!"_s + m_python + uR"(
import json, os, signal, sys, time
def say(*lines):
    os.write(1, "".join(json.dumps(line) + "\n" for line in lines).encode())
def mark():
    open(%1, "w").close()
def looks():
    try:
        return os.path.getsize(%2)
    except OSError:
        return 0
def wait_looks(n):
    start = looks()
    while looks() < start + n:
        time.sleep(0.002)
def wait_for(path):
    while not os.path.exists(path):
        time.sleep(0.002)
def hang():
    while True:
        time.sleep(3600)
)"_s.arg(quoted(mark()), quoted(looks()));
        const QString path = write(name, (prelude + body + u'\n').toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    static QString quoted(const QString &path) { return u'"' + path + u'"'; }

    // The reader's clock for one test: real time, moved on by jump once the stand-in helper
    // has made its mark; every look at it is counted (the helper can wait for looks).
    void clockJumpingAtMark(qint64 jump)
    {
        QFile::remove(mark());
        QFile::remove(looks());
        DocReader::setClock([mark = mark(), looks = looks(), jump] {
            QFile counted(looks);
            if (counted.open(QIODevice::Append))
                counted.write(".");
            return realNow() + (QFileInfo::exists(mark) ? jump : 0);
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::set(u"lang"_s, u"en"_s);
        TAMSOR_PROGRAM(python, "python3", "python3");
        m_python = python;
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
    void deadlines_data();
    void deadlines();
    void untrustedAnswers_data();
    void untrustedAnswers();
    void helperCannotStart_data();
    void helperCannotStart();
    void pickRunsOutOfTime();
    void mainThreadFree();

    void cleanup()
    {
        DocReader::setClock({});
        DocReader::setPdfHelper({});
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

    // Read on a worker (mainThreadFree shows the main thread runs meanwhile).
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
// ended, and what came before it stays.
void TestDocPdf::runaways_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const int all = int(DocReader::budget);
    QTest::newRow("forms six deep") << Hostile::pdfForms(6) << u"en"_s << all << QString()
                                    << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    QTest::newRow("forms seven deep, in Arabic")
        << Hostile::pdfForms(7) << u"ar"_s << all << QString() << u"تعذّرت قراءة x.pdf: يحتاج ذاكرة أو وقتًا أكثر مما يُسمح به لمستند."_s;
    QTest::newRow("a page before the forms")
        << Hostile::pdfForms(7, true) << u"en"_s << all << u"First page"_s
        << u"x.pdf couldn't be read from page 2 on: it takes more memory or time than a document may."_s;
    // The first page fills the room: the forms after it are never opened.
    QTest::newRow("a page that fills the room before the forms")
        << Hostile::pdfForms(7, true) << u"en"_s << 5 << u"First"_s << u"x.pdf is long: only the first part was added."_s;
    QTest::newRow("a page a billion points wide") << Hostile::pdfWidePage(1e9) << u"en"_s << all << u"Wide"_s << QString();
}

void TestDocPdf::runaways()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, lang);
    QFETCH(int, room);
    QFETCH(QString, text);
    QFETCH(QString, note);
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

// Deadlines of a step and of the whole document, over stand-in helpers. A row's time passes
// on a fact: where jump is given, the reader's clock moves on by it once the helper marks;
// where a patience is none (0), the helper says the lines that start the step in one write
// with the lines before it, so the step is the one under way when the reader looks.
void TestDocPdf::deadlines_data()
{
    QTest::addColumn<QString>("limits");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const qint64 ages = 1'000'000'000; // far past every limit
    const QString threePages = uR"(say({"ready": True})
say({"opened": "ok", "pages": 10000}, {"step": "text", "page": 0}, {"page": 0, "text": "Page 1"},
    {"step": "text", "page": 1}, {"page": 1, "text": "Page 2"}, {"step": "text", "page": 2},
    {"page": 2, "text": "Page 3"}, {"step": "text", "page": 3})
mark()
hang())"_s;
    const QString threeRead = u"Page 1\n\nPage 2\n\nPage 3"_s;
    QTest::newRow("en: the document's time runs out after three pages")
        << u"patient"_s << ages << threePages << u"en"_s << threeRead
        << u"x.pdf took too long to read: only pages 1 to 3 of 10000 were read."_s;
    QTest::newRow("ar: the document's time runs out after three pages")
        << u"patient"_s << ages << threePages << u"ar"_s << threeRead
        << u"استغرقت قراءة x.pdf وقتًا طويلًا: قُرئت الصفحات 1 إلى 3 فقط من 10000."_s;
    const QString oneRead = uR"(say({"ready": True})
say({"opened": "ok", "pages": 10000}, {"step": "text", "page": 0}, {"page": 0, "text": "Page 1"},
    {"step": "text", "page": 1})
mark()
hang())"_s;
    QTest::newRow("en: the document's time runs out after one page")
        << u"patient"_s << ages << oneRead << u"en"_s << u"Page 1"_s << u"x.pdf took too long to read: only page 1 of 10000 was read."_s;
    QTest::newRow("ar: the document's time runs out after one page")
        << u"patient"_s << ages << oneRead << u"ar"_s << u"Page 1"_s
        << u"استغرقت قراءة x.pdf وقتًا طويلًا: قُرئت الصفحة 1 فقط من 10000."_s;
    const QString firstPage = uR"(say({"ready": True})
say({"opened": "ok", "pages": 3}, {"step": "text", "page": 0})
mark()
hang())"_s;
    QTest::newRow("en: the document's time runs out on its first page")
        << u"patient"_s << ages << firstPage << u"en"_s << QString() << u"x.pdf couldn't be read in the time a document may take."_s;
    QTest::newRow("ar: the document's time runs out on its first page")
        << u"patient"_s << ages << firstPage << u"ar"_s << QString() << u"تعذّرت قراءة x.pdf في الوقت المسموح به لمستند."_s;
    QTest::newRow("the document's time runs out while it opens")
        << u"patient"_s << ages << u"say({\"ready\": True})\nmark()\nhang()"_s << u"en"_s << QString()
        << u"x.pdf couldn't be read in the time a document may take."_s;
    QTest::newRow("opening past its patience")
        << u"opening"_s << qint64(2 * 3600 * 1000) << u"say({\"ready\": True})\nmark()\nhang()"_s << u"en"_s << QString()
        << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    QTest::newRow("a page's text past its patience") << u"no patience for a page's text"_s << qint64(0) << uR"(say({"ready": True})
say({"opened": "ok", "pages": 5}, {"step": "text", "page": 0}, {"page": 0, "text": "One"},
    {"step": "text", "page": 1}, {"page": 1, "text": "Two"}, {"step": "text", "page": 2})
hang())"_s << u"en"_s << u"One\n\nTwo"_s << u"x.pdf couldn't be read from page 3 on: it takes more memory or time than a document may."_s;
    QTest::newRow("a recognition past its patience") << u"no patience for a recognition"_s << qint64(0) << uR"(say({"ready": True})
say({"opened": "ok", "pages": 2}, {"step": "text", "page": 0}, {"step": "scan", "page": 0})
hang())"_s << u"en"_s << QString() << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    // Four looks at the clock after the step began: at least one came after the reader took it.
    QTest::newRow("a recognition may take longer than a page's text") << u"no patience for a page's text"_s << qint64(0)
        << uR"(say({"ready": True})
say({"opened": "ok", "pages": 1}, {"step": "text", "page": 0}, {"step": "scan", "page": 0})
wait_looks(4)
say({"page": 0, "text": "Scanned words"}, {"skipped": 0}, {"end": True})
hang())"_s << u"en"_s << u"Scanned words"_s << QString();
    QTest::newRow("read to its end in time") << u"patient"_s << qint64(0) << uR"(say({"ready": True})
say({"opened": "ok", "pages": 2}, {"step": "text", "page": 0}, {"page": 0, "text": "A"})
say({"step": "text", "page": 1}, {"page": 1, "text": ""}, {"skipped": 0}, {"end": True}))"_s
        << u"en"_s << u"A"_s << QString();
}

void TestDocPdf::deadlines()
{
    QFETCH(QString, limits);
    QFETCH(qint64, jump);
    QFETCH(QString, script);
    QFETCH(QString, lang);
    QFETCH(QString, text);
    QFETCH(QString, note);
    DocReader::PdfLimits set = patient();
    if (limits == u"opening"_s)
        set.opening = 1h;
    else if (limits == u"no patience for a page's text"_s)
        set.pageText = 0ms;
    else if (limits == u"no patience for a recognition"_s)
        set.pageScan = 0ms;
    DocReader::setPdfLimits(set);
    clockJumpingAtMark(jump);
    DocReader::setPdfHelper(helper(u"helper.py"_s, script));
    const QString path = write(u"x.pdf"_s, "%PDF-1.4 stand-in");
    const DocReader::Doc doc = DocReader::readNow(path, DocReader::budget, lang == u"ar"_s);
    QCOMPARE(doc.text, text);
    QCOMPARE(doc.note.value_or(QString()), note);
}

// A helper's answers are checked against what a document can give: a line longer than any
// page's, steps past the page count or out of order, more recognitions or text than allowed.
// Such a helper is ended and what it said in order is kept; each read runs in a child whose
// added memory is bounded.
void TestDocPdf::untrustedAnswers_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const int all = int(DocReader::budget);
    const QString nothing = u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    QTest::newRow("one endless line") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 1}, {"step": "text", "page": 0})
os.write(1, b'{"page": 0, "text": "')
chunk = b"x" * 65536
while True:
    os.write(1, chunk))"_s << all << QString() << nothing;
    QTest::newRow("the same step without end") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 3})
while True:
    say({"step": "text", "page": 0}))"_s << all << QString() << nothing;
    QTest::newRow("pages without end") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 2}, {"step": "text", "page": 0}, {"page": 0, "text": "A"},
    {"step": "text", "page": 1}, {"page": 1, "text": "B"})
page = 2
while True:
    say({"step": "text", "page": page}, {"page": page, "text": "C"})
    page += 1)"_s << all << u"A\n\nB"_s << QString();
    QTest::newRow("a page's text for another page") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 3}, {"step": "text", "page": 0}, {"page": 1, "text": "B"})
hang())"_s << all << QString() << nothing;
    QTest::newRow("a twenty-first recognition") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 30})
for page in range(21):
    say({"step": "text", "page": page}, {"step": "scan", "page": page}, {"page": page, "text": "S"})
hang())"_s << all << QStringList(20, u"S"_s).join(u"\n\n"_s)
        << u"x.pdf couldn't be read from page 21 on: it takes more memory or time than a document may."_s;
    QTest::newRow("more text than the room") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 1}, {"step": "text", "page": 0}, {"page": 0, "text": "x" * 100})
hang())"_s << 10 << QString() << nothing;
    QTest::newRow("more pages once the room is full") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 3}, {"step": "text", "page": 0}, {"page": 0, "text": "abcdefghijkl"},
    {"step": "text", "page": 1})
hang())"_s << 10 << u"abcdefghij"_s << u"x.pdf is long: only the first part was added."_s;
    QTest::newRow("a line that isn't an answer") << uR"(say({"ready": True})
say({"opened": "ok", "pages": 2}, {"step": "text", "page": 0}, {"page": 0, "text": "A"})
os.write(1, b"garbage\n")
hang())"_s << all << u"A"_s << u"x.pdf couldn't be read from page 2 on: it takes more memory or time than a document may."_s;
}

void TestDocPdf::untrustedAnswers()
{
    QFETCH(QString, script);
    QFETCH(int, room);
    QFETCH(QString, text);
    QFETCH(QString, note);
    DocReader::setPdfHelper(helper(u"helper.py"_s, script));
    const QString path = write(u"x.pdf"_s, "%PDF-1.4 stand-in");
    const auto got = PeakMemory::measure([&] {
        const DocReader::Doc doc = DocReader::readNow(path, room, false);
        return doc.text + u'\n' + doc.note.value_or(QString());
    });
    QVERIFY(got);
    QCOMPARE(got->text, text + u'\n' + note);
    QVERIFY2(got->addedKiB < 40 * 1024, qPrintable(QString::number(got->addedKiB / 1024) + u" MB"_s));
}

// A helper that is missing or can't get under way says so plainly, for every PDF; one brought
// down once it is under way was brought down by the document.
void TestDocPdf::helperCannotStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("note");

    const QString en = u"x.pdf wasn't read: PDFs can't be read on this installation (its PDF reader is missing or won't start)."_s;
    const QString ar = u"لم يُقرأ x.pdf: لا يمكن قراءة ملفات PDF على هذا التثبيت (قارئ PDF فيه مفقود أو لا يبدأ)."_s;
    QTest::newRow("missing") << u"missing"_s << u"en"_s << en;
    QTest::newRow("missing, in Arabic") << u"missing"_s << u"ar"_s << ar;
    QTest::newRow("not runnable") << u"not runnable"_s << u"en"_s << en;
    QTest::newRow("its interpreter missing") << u"#!/nonexistent/python3\n"_s << u"en"_s << en;
    QTest::newRow("ends at once") << u"sys.exit(127)"_s << u"en"_s << en;
    QTest::newRow("brought down at once") << u"os.kill(os.getpid(), signal.SIGKILL)"_s << u"ar"_s << ar;
    QTest::newRow("says something else") << u"print('hello')"_s << u"en"_s << en;
    QTest::newRow("brought down once under way")
        << u"say({\"ready\": True})\nos.kill(os.getpid(), signal.SIGKILL)"_s << u"en"_s
        << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
}

void TestDocPdf::helperCannotStart()
{
    QFETCH(QString, program);
    QFETCH(QString, lang);
    QFETCH(QString, note);
    QString path = m_dir.filePath(u"helper-missing"_s);
    if (program == u"not runnable"_s) {
        path = helper(u"helper-plain.py"_s, u"say({\"ready\": True})"_s);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else if (program.startsWith(u"#!"_s)) {
        path = write(u"helper-interpreter"_s, program.toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    } else if (program != u"missing"_s) {
        path = helper(u"helper.py"_s, program);
    }
    DocReader::setPdfHelper(path);
    const QString doc = write(u"x.pdf"_s, makePdf({{{u"Never read"_s}}}));
    const DocReader::Doc read = DocReader::readNow(doc, DocReader::budget, lang == u"ar"_s);
    QCOMPARE(read.text, QString());
    QCOMPARE(read.note.value_or(QString()), note);
}

// The files of one pick share a time: once it has passed, the files after it aren't read, and
// each says why.
void TestDocPdf::pickRunsOutOfTime()
{
    clockJumpingAtMark(1'000'000'000);
    DocReader::setPdfHelper(helper(u"helper.py"_s, uR"(say({"ready": True})
say({"opened": "ok", "pages": 400}, {"step": "text", "page": 0}, {"page": 0, "text": "Page 1"},
    {"step": "text", "page": 1}, {"page": 1, "text": "Page 2"}, {"step": "text", "page": 2})
mark()
hang())"_s));
    const QList<QUrl> urls{QUrl::fromLocalFile(write(u"slow.pdf"_s, "%PDF-1.4 stand-in")),
                           QUrl::fromLocalFile(write(u"notes.txt"_s, "Some notes")),
                           QUrl::fromLocalFile(write(u"later.pdf"_s, "%PDF-1.4 stand-in"))};
    QObject owner;
    QVariantList documents;
    QStringList said;
    AttachPick::Holder holder;
    holder.photoCount = [] { return 0; };
    holder.addPhoto = [](const QVariantMap &) {};
    holder.documents = [&documents] { return documents; };
    holder.addDocument = [&documents](const QVariantMap &d) { documents << d; };
    holder.say = [&said](const QString &s) { said << s; };
    QCoro::waitFor(AttachPick::files(&owner, holder, urls, 1));
    QCOMPARE(said, (QStringList{u"slow.pdf took too long to read: only pages 1 to 2 of 400 were read."_s,
                                u"notes.txt wasn't read: the files picked with it took too long."_s,
                                u"later.pdf wasn't read: the files picked with it took too long."_s}));
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents.first().toMap().value(u"text"_s).toString(), u"Page 1\n\nPage 2"_s);

    // In Arabic.
    Settings::set(u"lang"_s, u"ar"_s);
    clockJumpingAtMark(1'000'000'000);
    said.clear();
    documents.clear();
    QCoro::waitFor(AttachPick::files(&owner, holder, urls, 1));
    QCOMPARE(said, (QStringList{u"استغرقت قراءة slow.pdf وقتًا طويلًا: قُرئت الصفحات 1 إلى 2 فقط من 400."_s,
                                u"لم يُقرأ notes.txt: استغرقت الملفات المختارة معه وقتًا طويلًا."_s,
                                u"لم يُقرأ later.pdf: استغرقت الملفات المختارة معه وقتًا طويلًا."_s}));
}

// A PDF is read on a worker: the helper below finishes only once the main thread has run
// while it waited.
void TestDocPdf::mainThreadFree()
{
    DocReader::PdfLimits set = patient();
    set.document = 10min; // a reader that held the main thread fails here rather than hangs
    DocReader::setPdfLimits(set);
    const QString waiting = m_dir.filePath(u"waiting"_s), ran = m_dir.filePath(u"main-ran"_s);
    QFile::remove(waiting);
    QFile::remove(ran);
    DocReader::setPdfHelper(helper(u"helper.py"_s, uR"(say({"ready": True})
say({"opened": "ok", "pages": 1}, {"step": "text", "page": 0})
open(%1, "w").close()
wait_for(%2)
say({"page": 0, "text": "After the main thread ran"}, {"skipped": 0}, {"end": True}))"_s.arg(quoted(waiting), quoted(ran))));
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, [&] {
        if (QFileInfo::exists(waiting))
            QFile(ran).open(QIODevice::WriteOnly);
    });
    timer.start();
    const DocReader::Doc doc =
        QCoro::waitFor(DocReader::read(QUrl::fromLocalFile(write(u"x.pdf"_s, "%PDF-1.4 stand-in")), DocReader::budget));
    timer.stop();
    QCOMPARE(doc.text, u"After the main thread ran"_s);
    QCOMPARE(doc.note.value_or(QString()), QString());
}

QTEST_MAIN(TestDocPdf)
#include "tst_docpdf.moc"

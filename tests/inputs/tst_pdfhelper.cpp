// How the document reader holds the PDF helper to its limits, over stand-in helpers (small
// shell scripts, which start at once however busy the machine) that answer as the helper would,
// or wouldn't: the deadlines of a step, a document and a pick, with notes that say how far a
// document was read; answers no document gives (an endless line, steps past the page count,
// more text than the room); and helpers that are missing or can't start.
//
// No check here waits on the machine's speed: a deadline that must pass is none at all (0), or
// passes on a fact (the stand-in helper's mark moves the reader's clock on); every other limit
// is one a busy machine never reaches.
#include "AttachPick.h"
#include "DocPdf.h"
#include "DocReader.h"
#include "PeakMemory.h"
#include "Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>

using namespace Qt::StringLiterals;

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

} // namespace

class TestPdfHelper : public QObject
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

    QString mark() const { return m_dir.filePath(u"mark"_s); }
    QString looked() const { return m_dir.filePath(u"looked"_s); }

    // A stand-in helper: a shell script that says lines as the helper does (say '...' '...'
    // writes its lines at once, so the reader takes them together), marks where a test wants
    // the time to pass (mark), waits for facts (wait_looks n: the reader looked at its clock n
    // times since; wait_for file) and hangs until it is ended.
    QString helper(const QString &name, const QString &body)
    {
        const QString prelude = uR"(#!/bin/sh
say() { printf '%s\n' "$@"; }
mark() { : > %1; }
wait_looks() {
    k=0
    while [ $k -lt $1 ]; do
        rm -f %2
        while [ ! -e %2 ]; do sleep 0.01; done
        k=$((k + 1))
    done
}
wait_for() { while [ ! -e "$1" ]; do sleep 0.01; done; }
hang() { exec sleep 1000000; }
)"_s.arg(quoted(mark()), quoted(looked()));
        const QString path = write(name, (prelude + body + u'\n').toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    static QString quoted(const QString &path) { return u'\'' + path + u'\''; }

    // The reader's clock for one test: real time, moved on by jump once the stand-in helper
    // has made its mark; every look at it leaves a file (the helper can wait for looks).
    void clockJumpingAtMark(qint64 jump)
    {
        QFile::remove(mark());
        QFile::remove(looked());
        DocReader::setClock([mark = mark(), looked = looked(), jump] {
            QFile(looked).open(QIODevice::WriteOnly);
            return realNow() + (QFileInfo::exists(mark) ? jump : 0);
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::set(u"lang"_s, u"en"_s);
        DocReader::setPdfLimits(patient());
    }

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

// Deadlines of a step and of the whole document, over stand-in helpers. A row's time passes
// on a fact: where jump is given, the reader's clock moves on by it once the helper marks;
// where a patience is none (0), the helper says the lines that start the step in one write
// with the lines before it, so the step is the one under way when the reader looks.
void TestPdfHelper::deadlines_data()
{
    QTest::addColumn<QString>("limits");
    QTest::addColumn<qint64>("jump");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const qint64 ages = 1'000'000'000; // far past every limit
    const QString threePages = uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 10000}' '{"step": "text", "page": 0}' '{"page": 0, "text": "Page 1"}' '{"step": "text", "page": 1}' '{"page": 1, "text": "Page 2"}' '{"step": "text", "page": 2}' '{"page": 2, "text": "Page 3"}' '{"step": "text", "page": 3}'
mark
hang)"_s;
    const QString threeRead = u"Page 1\n\nPage 2\n\nPage 3"_s;
    QTest::newRow("en: the document's time runs out after three pages")
        << u"patient"_s << ages << threePages << u"en"_s << threeRead
        << u"x.pdf took too long to read: only pages 1 to 3 of 10000 were read."_s;
    QTest::newRow("ar: the document's time runs out after three pages")
        << u"patient"_s << ages << threePages << u"ar"_s << threeRead
        << u"استغرقت قراءة x.pdf وقتًا طويلًا: قُرئت الصفحات 1 إلى 3 فقط من 10000."_s;
    const QString oneRead = uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 10000}' '{"step": "text", "page": 0}' '{"page": 0, "text": "Page 1"}' '{"step": "text", "page": 1}'
mark
hang)"_s;
    QTest::newRow("en: the document's time runs out after one page")
        << u"patient"_s << ages << oneRead << u"en"_s << u"Page 1"_s << u"x.pdf took too long to read: only page 1 of 10000 was read."_s;
    QTest::newRow("ar: the document's time runs out after one page")
        << u"patient"_s << ages << oneRead << u"ar"_s << u"Page 1"_s
        << u"استغرقت قراءة x.pdf وقتًا طويلًا: قُرئت الصفحة 1 فقط من 10000."_s;
    const QString firstPage = uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 3}' '{"step": "text", "page": 0}'
mark
hang)"_s;
    QTest::newRow("en: the document's time runs out on its first page")
        << u"patient"_s << ages << firstPage << u"en"_s << QString() << u"x.pdf couldn't be read in the time a document may take."_s;
    QTest::newRow("ar: the document's time runs out on its first page")
        << u"patient"_s << ages << firstPage << u"ar"_s << QString() << u"تعذّرت قراءة x.pdf في الوقت المسموح به لمستند."_s;
    QTest::newRow("the document's time runs out while it opens")
        << u"patient"_s << ages << u"say '{\"ready\": true}'\nmark\nhang"_s << u"en"_s << QString()
        << u"x.pdf couldn't be read in the time a document may take."_s;
    QTest::newRow("opening past its patience")
        << u"opening"_s << qint64(2 * 3600 * 1000) << u"say '{\"ready\": true}'\nmark\nhang"_s << u"en"_s << QString()
        << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    QTest::newRow("a page's text past its patience") << u"no patience for a page's text"_s << qint64(0) << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 5}' '{"step": "text", "page": 0}' '{"page": 0, "text": "One"}' '{"step": "text", "page": 1}' '{"page": 1, "text": "Two"}' '{"step": "text", "page": 2}'
hang)"_s << u"en"_s << u"One\n\nTwo"_s << u"x.pdf couldn't be read from page 3 on: it takes more memory or time than a document may."_s;
    QTest::newRow("a recognition past its patience") << u"no patience for a recognition"_s << qint64(0) << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 2}' '{"step": "text", "page": 0}' '{"step": "scan", "page": 0}'
hang)"_s << u"en"_s << QString() << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    // Four looks at the clock after the step began: at least one came after the reader took it.
    QTest::newRow("a recognition may take longer than a page's text") << u"no patience for a page's text"_s << qint64(0)
        << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 1}' '{"step": "text", "page": 0}' '{"step": "scan", "page": 0}'
wait_looks 4
say '{"page": 0, "text": "Scanned words"}' '{"skipped": 0}' '{"end": true}'
hang)"_s << u"en"_s << u"Scanned words"_s << QString();
    QTest::newRow("read to its end in time") << u"patient"_s << qint64(0) << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 2}' '{"step": "text", "page": 0}' '{"page": 0, "text": "A"}'
say '{"step": "text", "page": 1}' '{"page": 1, "text": ""}' '{"skipped": 0}' '{"end": true}')"_s
        << u"en"_s << u"A"_s << QString();
}

void TestPdfHelper::deadlines()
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
    DocReader::setPdfHelper(helper(u"helper"_s, script));
    const QString path = write(u"x.pdf"_s, "%PDF-1.4 stand-in");
    const DocReader::Doc doc = DocReader::readNow(path, DocReader::budget, lang == u"ar"_s);
    QCOMPARE(doc.text, text);
    QCOMPARE(doc.note.value_or(QString()), note);
}

// A helper's answers are checked against what a document can give: a line longer than any
// page's, steps past the page count or out of order, more recognitions or text than allowed.
// Such a helper is ended and what it said in order is kept; each read runs in a child whose
// added memory is bounded.
void TestPdfHelper::untrustedAnswers_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const int all = int(DocReader::budget);
    const QString nothing = u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
    QTest::newRow("one endless line") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 1}' '{"step": "text", "page": 0}'
printf '{"page": 0, "text": "'
exec tr '\0' x < /dev/zero)"_s << all << QString() << nothing;
    QTest::newRow("the same step without end") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 3}'
while :; do say '{"step": "text", "page": 0}'; done)"_s << all << QString() << nothing;
    QTest::newRow("pages without end") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 2}' '{"step": "text", "page": 0}' '{"page": 0, "text": "A"}' '{"step": "text", "page": 1}' '{"page": 1, "text": "B"}'
page=2
while :; do
    say "{\"step\": \"text\", \"page\": $page}" "{\"page\": $page, \"text\": \"C\"}"
    page=$((page + 1))
done)"_s << all << u"A\n\nB"_s << QString();
    QTest::newRow("a page's text for another page") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 3}' '{"step": "text", "page": 0}' '{"page": 1, "text": "B"}'
hang)"_s << all << QString() << nothing;
    QTest::newRow("a twenty-first recognition") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 30}'
page=0
while [ $page -le 20 ]; do
    say "{\"step\": \"text\", \"page\": $page}" "{\"step\": \"scan\", \"page\": $page}" "{\"page\": $page, \"text\": \"S\"}"
    page=$((page + 1))
done
hang)"_s << all << QStringList(20, u"S"_s).join(u"\n\n"_s)
        << u"x.pdf couldn't be read from page 21 on: it takes more memory or time than a document may."_s;
    QTest::newRow("more text than the room") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 1}' '{"step": "text", "page": 0}' '{"page": 0, "text": "%1"}'
hang)"_s.arg(QString(100, u'x')) << 10 << QString() << nothing;
    QTest::newRow("more pages once the room is full") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 3}' '{"step": "text", "page": 0}' '{"page": 0, "text": "abcdefghijkl"}' '{"step": "text", "page": 1}'
hang)"_s << 10 << u"abcdefghij"_s << u"x.pdf is long: only the first part was added."_s;
    QTest::newRow("a line that isn't an answer") << uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 2}' '{"step": "text", "page": 0}' '{"page": 0, "text": "A"}'
say garbage
hang)"_s << all << u"A"_s << u"x.pdf couldn't be read from page 2 on: it takes more memory or time than a document may."_s;
}

void TestPdfHelper::untrustedAnswers()
{
    QFETCH(QString, script);
    QFETCH(int, room);
    QFETCH(QString, text);
    QFETCH(QString, note);
    DocReader::setPdfHelper(helper(u"helper"_s, script));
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
void TestPdfHelper::helperCannotStart_data()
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
    QTest::newRow("ends at once") << u"exit 127"_s << u"en"_s << en;
    QTest::newRow("brought down at once") << u"kill -KILL $$"_s << u"ar"_s << ar;
    QTest::newRow("says something else") << u"echo hello"_s << u"en"_s << en;
    QTest::newRow("brought down once under way")
        << u"say '{\"ready\": true}'\nkill -KILL $$"_s << u"en"_s
        << u"x.pdf couldn't be read: it takes more memory or time than a document may."_s;
}

void TestPdfHelper::helperCannotStart()
{
    QFETCH(QString, program);
    QFETCH(QString, lang);
    QFETCH(QString, note);
    QString path = m_dir.filePath(u"helper-missing"_s);
    if (program == u"not runnable"_s) {
        path = helper(u"helper-plain"_s, u"say '{\"ready\": true}'"_s);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else if (program.startsWith(u"#!"_s)) {
        path = write(u"helper-interpreter"_s, program.toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    } else if (program != u"missing"_s) {
        path = helper(u"helper"_s, program);
    }
    DocReader::setPdfHelper(path);
    const QString doc = write(u"x.pdf"_s, "%PDF-1.4 never read");
    const DocReader::Doc read = DocReader::readNow(doc, DocReader::budget, lang == u"ar"_s);
    QCOMPARE(read.text, QString());
    QCOMPARE(read.note.value_or(QString()), note);
}

// The files of one pick share a time: once it has passed, the files after it aren't read, and
// each says why.
void TestPdfHelper::pickRunsOutOfTime()
{
    clockJumpingAtMark(1'000'000'000);
    DocReader::setPdfHelper(helper(u"helper"_s, uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 400}' '{"step": "text", "page": 0}' '{"page": 0, "text": "Page 1"}' '{"step": "text", "page": 1}' '{"page": 1, "text": "Page 2"}' '{"step": "text", "page": 2}'
mark
hang)"_s));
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
void TestPdfHelper::mainThreadFree()
{
    DocReader::PdfLimits set = patient();
    set.document = 10min; // a reader that held the main thread fails here rather than hangs
    DocReader::setPdfLimits(set);
    const QString waiting = m_dir.filePath(u"waiting"_s), ran = m_dir.filePath(u"main-ran"_s);
    QFile::remove(waiting);
    QFile::remove(ran);
    DocReader::setPdfHelper(helper(u"helper"_s, uR"(say '{"ready": true}'
say '{"opened": "ok", "pages": 1}' '{"step": "text", "page": 0}'
: > %1
wait_for %2
say '{"page": 0, "text": "After the main thread ran"}' '{"skipped": 0}' '{"end": true}')"_s.arg(quoted(waiting), quoted(ran))));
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

QTEST_GUILESS_MAIN(TestPdfHelper)
#include "tst_pdfhelper.moc"

#include "DocPdf.h"

#include "OnDemand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace DocReader {

namespace {

QString &helperOverride()
{
    static QString path;
    return path;
}

// The notes of a document read to its end (or as far as the helper came).
Doc withNotes(const PdfPages::Gathered &gathered, const QString &name, bool arabic)
{
    Doc doc{gathered.pages.join(QStringLiteral("\n\n")), std::nullopt};
    if (gathered.skipped > 0) {
        doc.note = arabic ? name + u": قُرئت أول "_s + QString::number(scannedPages) + u" صفحة ممسوحة، ولم تُقرأ "_s
                                + QString::number(gathered.skipped) + u'.'
                          : name + u": read the first "_s + QString::number(scannedPages) + u" scanned pages. "_s
                                + QString::number(gathered.skipped) + u" weren't read."_s;
    }
    return doc;
}

Doc locked(const QString &name, bool arabic)
{
    return {QString(), arabic ? name + u" محمي بكلمة مرور. احفظ نسخة بلا كلمة مرور."_s
                              : name + u" has a password. Save a copy without it."_s};
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true; // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The helper's limits, set in the child before it runs the helper: its address space (except
// in sanitizer builds), and its end when the thread that started it goes away.
void limitHelper()
{
    const rlimit memory{rlim_t(pdfMemory), rlim_t(pdfMemory)};
    if (!sanitized)
        setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

QString pdfHelper()
{
    if (!helperOverride().isEmpty())
        return helperOverride();
    const QString beside = QDir(OnDemand::libraryDir()).filePath(u"tamsor-pdfread"_s);
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"tamsor-pdfread"_s);
}

void setPdfHelper(const QString &path)
{
    helperOverride() = path;
}

QString runaway(const QString &name, int page, bool anything, bool arabic)
{
    const QString why = arabic ? u": يحتاج ذاكرة أو وقتًا أكثر مما يُسمح به لمستند."_s
                               : u": it takes more memory or time than a document may."_s;
    if (!anything)
        return arabic ? u"تعذّرت قراءة "_s + name + why : name + u" couldn't be read"_s + why;
    const QString number = QString::number(page + 1);
    return arabic ? u"تعذّرت قراءة "_s + name + u" من الصفحة "_s + number + u" فصاعدًا"_s + why
                  : name + u" couldn't be read from page "_s + number + u" on"_s + why;
}

Doc pdf(PdfEngine &engine, const QByteArray &data, const QString &name, bool arabic)
{
    switch (engine.open(data)) {
    case PdfEngine::Opened::Failed:
        return {};
    case PdfEngine::Opened::Locked:
        return locked(name, arabic);
    case PdfEngine::Opened::Ok:
        break;
    }
    return withNotes(PdfPages::gather(engine), name, arabic);
}

Doc pdf(const QByteArray &data, const QString &name, bool arabic, const Stop &stop)
{
    QProcess helper;
    helper.setProgram(pdfHelper());
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The recognizer's own threads would compete with the app's: one page is read at a time.
    if (!env.contains(u"OMP_THREAD_LIMIT"_s))
        env.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    // Few memory arenas: each would reserve address space of the helper's allowance.
    env.insert(u"MALLOC_ARENA_MAX"_s, u"2"_s);
    helper.setProcessEnvironment(env);
    helper.setChildProcessModifier(limitHelper);
    if (!QFileInfo(helper.program()).isExecutable())
        return {};
    helper.start(QIODevice::ReadWrite);
    if (!helper.waitForStarted(10'000))
        return {};

    // Where the helper is: the step under way, since when, and what it gave so far.
    QElapsedTimer since;
    since.start();
    std::chrono::milliseconds patience = pdfOpening;
    int page = 0;
    bool opened = false, ended = false;
    PdfPages::Gathered gathered;
    QByteArray pending;
    qsizetype scanned = 0; // how much of pending holds no line's end
    const auto take = [&](const QJsonObject &o) {
        if (o.contains(u"opened"_s)) {
            const QString how = o.value(u"opened"_s).toString();
            if (how == u"locked"_s)
                return std::optional<Doc>(locked(name, arabic));
            if (how != u"ok"_s)
                return std::optional<Doc>(Doc{});
            opened = true;
        } else if (o.contains(u"step"_s)) {
            page = o.value(u"page"_s).toInt();
            patience = o.value(u"step"_s).toString() == u"scan"_s ? pdfPageScan : pdfPageText;
            since.restart();
        } else if (o.contains(u"text"_s)) {
            const QString text = o.value(u"text"_s).toString();
            if (!text.isEmpty())
                gathered.pages << text;
        } else if (o.contains(u"skipped"_s)) {
            gathered.skipped = o.value(u"skipped"_s).toInt();
        } else if (o.value(u"end"_s).toBool()) {
            ended = true;
        }
        return std::optional<Doc>();
    };

    // The document goes in while the helper may already be answering.
    qsizetype written = 0;
    constexpr qsizetype piece = 1 << 16;
    if (data.isEmpty())
        helper.closeWriteChannel();
    bool stopped = false;
    for (;;) {
        if (stop && stop()) {
            stopped = true;
            break;
        }
        if (written < data.size() && helper.bytesToWrite() < piece) {
            const qsizetype n = std::min(piece, data.size() - written);
            helper.write(data.constData() + written, n);
            written += n;
            if (written == data.size())
                helper.closeWriteChannel();
        }
        if (helper.bytesToWrite() > 0)
            helper.waitForBytesWritten(50);
        else if (helper.state() != QProcess::NotRunning)
            helper.waitForReadyRead(100);
        pending += helper.readAllStandardOutput();
        // A long page arrives in many pieces: each is looked through once for its line's end.
        for (qsizetype eol; (eol = pending.indexOf('\n', scanned)) >= 0; scanned = 0) {
            const QJsonObject o = QJsonDocument::fromJson(pending.left(eol)).object();
            pending.remove(0, eol + 1);
            if (const std::optional<Doc> early = take(o)) {
                helper.kill();
                helper.waitForFinished(5'000);
                return *early;
            }
        }
        scanned = pending.size();
        if (ended || helper.state() == QProcess::NotRunning)
            break;
        if (since.elapsed() > patience.count())
            break;
    }
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished(5'000);
    }
    if (ended)
        return withNotes(gathered, name, arabic);
    if (stopped)
        return {};
    // Ended before its end: past its memory, its time, or brought down by the document.
    if (!opened)
        return Doc{QString(), runaway(name, 0, false, arabic)};
    Doc doc = withNotes(gathered, name, arabic);
    doc.note = runaway(name, page, !doc.text.isEmpty(), arabic);
    return doc;
}

} // namespace DocReader

#include "DocPdf.h"

#include "OnDemand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <optional>
#include <mutex>

using namespace Qt::StringLiterals;

namespace DocReader {

namespace {

QString &helperOverride()
{
    static QString path;
    return path;
}

std::mutex limitsLock;
PdfLimits &limitsNow()
{
    static PdfLimits limits;
    return limits;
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
void limitHelper(rlim_t bytes)
{
    const rlimit memory{bytes, bytes};
    if (!sanitized)
        setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

qint64 later(qint64 from, std::chrono::milliseconds by)
{
    return by.count() >= noDue - from ? noDue : from + by.count();
}

// One run of the helper over one document: what it said, checked against what it can have
// read, and how the run ended.
class Run
{
public:
    enum class End {
        Read,       // the helper said it read all it should
        Early,      // it answered at once (locked, or not a PDF it can open)
        CannotRun,  // missing, not runnable, or ended before it was under way
        Broken,     // it answered what it can't have read, or a line past any page's length
        Died,       // ended by its memory limit or brought down by the document
        StepLate,   // a step took longer than its patience
        Late,       // the document's (or the pick's) time ran out
        Stopped,    // called off
    };

    Run(const QString &name, bool arabic, qsizetype limit, const PdfLimits &limits)
        : m_name(name), m_arabic(arabic), m_limit(limit), m_limits(limits),
          // A page's line: its text (at most limit + 2 units, six bytes each at worst in JSON)
          // and a little more.
          m_lineCap(8 * (limit + 2) + 4096)
    {
    }

    End go(const QByteArray &data, const Stop &stop, qint64 due);

    // The result of a run that ended so.
    Doc result(End end) const
    {
        switch (end) {
        case End::Read:
            return withNotes(m_gathered, m_name, m_arabic);
        case End::Early:
            return m_early;
        case End::CannotRun:
            return Doc{QString(), cannotReadPdfs(m_name, m_arabic)};
        case End::Stopped:
            return {};
        case End::Late: {
            if (m_phase == Phase::Reading && complete())
                return withNotes(m_gathered, m_name, m_arabic);
            Doc doc = withNotes(m_gathered, m_name, m_arabic);
            doc.note = tookTooLong(m_name, m_done, m_phase == Phase::Reading ? m_pages : -1, m_arabic);
            return doc;
        }
        case End::Broken:
        case End::Died:
        case End::StepLate:
            break;
        }
        // Ended before its end: past its memory or its patience, brought down by the document,
        // or answering what no document gives. The pages that came are kept.
        if (m_phase != Phase::Reading)
            return Doc{QString(), runaway(m_name, 0, false, m_arabic)};
        if (complete())
            return withNotes(m_gathered, m_name, m_arabic);
        Doc doc = withNotes(m_gathered, m_name, m_arabic);
        doc.note = runaway(m_name, m_inPage ? m_page : m_done, !doc.text.isEmpty(), m_arabic);
        return doc;
    }

private:
    enum class Phase { Starting, Ready, Reading };
    enum class Said { More, Done, Wrong };

    // Everything worth reading came before the helper ended: every page, or more than the room.
    bool complete() const { return (!m_inPage && m_done >= m_pages) || m_total > m_limit; }

    // One line of the helper's answer.
    Said take(const QByteArray &line)
    {
        QJsonParseError error{};
        const QJsonDocument parsed = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !parsed.isObject())
            return Said::Wrong;
        const QJsonObject o = parsed.object();
        const auto whole = [&o](const QString &key, qint64 most) -> std::optional<int> {
            const QJsonValue v = o.value(key);
            if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()) || v.toDouble() < 0 || v.toDouble() > double(most))
                return std::nullopt;
            return int(v.toDouble());
        };
        if (o.contains(u"ready"_s)) {
            if (m_phase != Phase::Starting)
                return Said::Wrong;
            m_phase = Phase::Ready;
            return Said::More;
        }
        if (m_phase == Phase::Starting)
            return Said::Wrong;
        if (o.contains(u"opened"_s)) {
            if (m_phase != Phase::Ready)
                return Said::Wrong;
            const QString how = o.value(u"opened"_s).toString();
            if (how == u"locked"_s || how == u"failed"_s) {
                m_early = how == u"locked"_s ? locked(m_name, m_arabic) : Doc{};
                return Said::Done;
            }
            const std::optional<int> pages = whole(u"pages"_s, std::numeric_limits<int>::max());
            if (how != u"ok"_s || !pages)
                return Said::Wrong;
            m_pages = *pages;
            m_phase = Phase::Reading;
            m_stepDue = later(now(), m_limits.pageText);
            return Said::More;
        }
        if (m_phase != Phase::Reading)
            return Said::Wrong;
        if (o.contains(u"step"_s)) {
            const std::optional<int> page = whole(u"page"_s, m_pages - 1);
            const QString step = o.value(u"step"_s).toString();
            if (!page)
                return Said::Wrong;
            if (step == u"text"_s) {
                // Pages in order, each once, none once the limit is passed.
                if (*page != m_done || m_inPage || m_total > m_limit)
                    return Said::Wrong;
                m_inPage = true;
                m_scanning = false;
                m_page = *page;
                m_stepDue = later(now(), m_limits.pageText);
                return Said::More;
            }
            if (step == u"scan"_s) {
                // The page whose text is under way, once, at most scannedPages in all.
                if (*page != m_page || !m_inPage || m_scanning || m_scans >= scannedPages)
                    return Said::Wrong;
                m_scanning = true;
                ++m_scans;
                m_stepDue = later(now(), m_limits.pageScan);
                return Said::More;
            }
            return Said::Wrong;
        }
        if (o.contains(u"text"_s)) {
            const std::optional<int> page = whole(u"page"_s, m_pages - 1);
            const QJsonValue text = o.value(u"text"_s);
            if (!page || *page != m_page || !m_inPage || !text.isString())
                return Said::Wrong;
            const QString words = text.toString();
            if (m_total + words.size() > m_limit + 2)
                return Said::Wrong;
            m_inPage = false;
            ++m_done;
            m_total += words.size();
            if (!words.isEmpty())
                m_gathered.pages << words;
            return Said::More;
        }
        if (o.contains(u"skipped"_s)) {
            const std::optional<int> skipped = whole(u"skipped"_s, m_pages);
            if (!skipped || m_inPage)
                return Said::Wrong;
            m_gathered.skipped = *skipped;
            return Said::More;
        }
        if (o.value(u"end"_s).toBool() && !m_inPage)
            return Said::Done;
        return Said::Wrong;
    }

    // How a run ends on a line that said Done or Wrong.
    End ending(Said said) const
    {
        if (said == Said::Wrong)
            return m_phase == Phase::Starting ? End::CannotRun : End::Broken;
        return m_phase == Phase::Reading ? End::Read : End::Early;
    }

    // Every whole line received so far; Done or Wrong as soon as one says so.
    Said takeLines(const QByteArray &more)
    {
        m_pending += more;
        // A long page arrives in many pieces: each is looked through once for its line's end.
        for (qsizetype eol; (eol = m_pending.indexOf('\n', m_looked)) >= 0; m_looked = 0) {
            if (eol > m_lineCap)
                return Said::Wrong;
            const Said said = take(m_pending.left(eol));
            m_pending.remove(0, eol + 1);
            if (said != Said::More)
                return said;
        }
        m_looked = m_pending.size();
        return m_pending.size() > m_lineCap ? Said::Wrong : Said::More;
    }

    const QString m_name;
    const bool m_arabic;
    const qsizetype m_limit;
    const PdfLimits m_limits;
    const qsizetype m_lineCap;

    Phase m_phase = Phase::Starting;
    qint64 m_stepDue = noDue;
    int m_pages = 0;        // as the helper counted them
    int m_page = 0;         // the page of the step under way (or the last one)
    int m_done = 0;         // pages whose text came
    bool m_inPage = false;  // a page's text is under way
    bool m_scanning = false;
    int m_scans = 0;
    qsizetype m_total = 0;  // units gathered
    PdfPages::Gathered m_gathered;
    Doc m_early;
    QByteArray m_pending;
    qsizetype m_looked = 0; // how much of m_pending holds no line's end
};

Run::End Run::go(const QByteArray &data, const Stop &stop, qint64 due)
{
    const QString program = pdfHelper();
    if (!QFileInfo(program).isExecutable())
        return End::CannotRun;
    QProcess helper;
    helper.setProgram(program);
    helper.setArguments({u"--limit"_s, QString::number(m_limit), u"--scan-ms"_s,
                         QString::number(std::max<qint64>(1, m_limits.pageScan.count() / 5 * 4))});
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The recognizer's own threads would compete with the app's: one page is read at a time.
    if (!env.contains(u"OMP_THREAD_LIMIT"_s))
        env.insert(u"OMP_THREAD_LIMIT"_s, u"1"_s);
    // Few memory arenas: each would reserve address space of the helper's allowance.
    env.insert(u"MALLOC_ARENA_MAX"_s, u"2"_s);
    helper.setProcessEnvironment(env);
    const auto memory = rlim_t(m_limits.memory);
    helper.setChildProcessModifier([memory] { limitHelper(memory); });

    const qint64 started = now();
    const qint64 documentDue = std::min(due, later(started, m_limits.document));
    m_stepDue = later(started, m_limits.opening);
    helper.start(QIODevice::ReadWrite);
    if (!helper.waitForStarted(10'000))
        return End::CannotRun;

    const auto ended = [&helper] {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished(5'000);
        }
    };
    // The document goes in while the helper may already be answering.
    qsizetype written = 0;
    constexpr qsizetype piece = 1 << 16;
    if (data.isEmpty())
        helper.closeWriteChannel();
    enum class Late { No, Document, Step } late = Late::No;
    for (;;) {
        if (stop && stop()) {
            ended();
            return End::Stopped;
        }
        if (written < data.size() && helper.bytesToWrite() < piece) {
            const qsizetype n = std::min(piece, data.size() - written);
            helper.write(data.constData() + written, n);
            written += n;
            if (written == data.size())
                helper.closeWriteChannel();
        }
        // Writes what is queued too, and takes one pipe's worth of answer at a time, so a
        // helper that answers without end never fills the app's memory between two looks.
        if (helper.state() != QProcess::NotRunning)
            helper.waitForReadyRead(50);
        const Said said = takeLines(helper.readAllStandardOutput());
        if (said != Said::More) {
            ended();
            return ending(said);
        }
        if (helper.state() == QProcess::NotRunning)
            break;
        const qint64 at = now();
        if (at >= documentDue) {
            late = Late::Document;
            break;
        }
        if (at >= m_stepDue) {
            late = Late::Step;
            break;
        }
    }
    // What it said before it ended still counts, down to the end of its answer; how it ended
    // is told by how far that brought it.
    ended();
    const Said said = takeLines(helper.readAllStandardOutput());
    if (said != Said::More)
        return ending(said);
    switch (late) {
    case Late::Document:
        return End::Late;
    case Late::Step:
        // Not even under way in its time: the machine is too busy, not the document.
        return m_phase == Phase::Starting ? End::Late : End::StepLate;
    case Late::No:
        break;
    }
    return m_phase == Phase::Starting ? End::CannotRun : End::Died;
}

} // namespace

PdfLimits pdfLimits()
{
    const std::lock_guard lock(limitsLock);
    return limitsNow();
}

void setPdfLimits(const PdfLimits &limits)
{
    const std::lock_guard lock(limitsLock);
    limitsNow() = limits;
}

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

QString tookTooLong(const QString &name, int read, int pages, bool arabic)
{
    if (read < 1 || pages < 1)
        return arabic ? u"تعذّرت قراءة "_s + name + u" في الوقت المسموح به لمستند."_s
                      : name + u" couldn't be read in the time a document may take."_s;
    const QString of = QString::number(pages);
    if (read == 1)
        return arabic ? u"استغرقت قراءة "_s + name + u" وقتًا طويلًا: قُرئت الصفحة 1 فقط من "_s + of + u'.'
                      : name + u" took too long to read: only page 1 of "_s + of + u" was read."_s;
    const QString last = QString::number(read);
    return arabic ? u"استغرقت قراءة "_s + name + u" وقتًا طويلًا: قُرئت الصفحات 1 إلى "_s + last + u" فقط من "_s + of + u'.'
                  : name + u" took too long to read: only pages 1 to "_s + last + u" of "_s + of + u" were read."_s;
}

QString cannotReadPdfs(const QString &name, bool arabic)
{
    return arabic ? u"لم يُقرأ "_s + name + u": لا يمكن قراءة ملفات PDF على هذا التثبيت (قارئ PDF فيه مفقود أو لا يبدأ)."_s
                  : name + u" wasn't read: PDFs can't be read on this installation (its PDF reader is missing or won't start)."_s;
}

Doc pdf(PdfEngine &engine, const QByteArray &data, const QString &name, bool arabic, qsizetype room)
{
    switch (engine.open(data)) {
    case PdfEngine::Opened::Failed:
        return {};
    case PdfEngine::Opened::Locked:
        return locked(name, arabic);
    case PdfEngine::Opened::Ok:
        break;
    }
    return withNotes(PdfPages::gather(engine, {}, std::clamp<qsizetype>(room, 1, pdfGather)), name, arabic);
}

Doc pdf(const QByteArray &data, const QString &name, bool arabic, const Stop &stop, qsizetype room, qint64 due)
{
    Run run(name, arabic, std::clamp<qsizetype>(room, 1, pdfGather), pdfLimits());
    return run.result(run.go(data, stop, due));
}

} // namespace DocReader

/*
 * Carries one picked file from its path to trimmed text and at most one note. read() settles the
 * cases that need no worker, then runs readNow() on the pool and awaits it; readNow() loads the
 * bytes, settles the format, has words() call the matching reader, and turns an empty or overlong
 * result into a note. Deadlines are compared with now(), whose clock tests can replace, and a
 * shared quitting flag calls off pool reads when the application ends. types() and nameFilters()
 * stand apart from reading: they tell the pickers what to offer, using the system's MIME database.
 */
#include "DocReader.h"
#include "DocPdf.h"
#include "Office.h"
#include "Rtf.h"
#include "XML.h"
#include "Zip.h"

#include "service/Lang.h"

#include "Files.h"
#include "Text.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace DocReader {

namespace {

QString pick(bool arabic, const QString &en, const QString &ar)
{
    return arabic ? ar : en;
}

Doc noted(bool arabic, const QString &en, const QString &ar)
{
    return Doc{QString(), pick(arabic, en, ar)};
}

Doc cannotOpen(const QString &name, bool arabic)
{
    return Doc{QString(), cannotOpenNote(name, arabic)};
}

Doc tooBig(const QString &name, bool arabic)
{
    return noted(arabic, name + u" is too big (over 40 MB)."_s, name + u" كبير جدًا (أكثر من 40 ميغابايت)."_s);
}

Doc tooBigUnpacked(const QString &name, bool arabic)
{
    return noted(arabic, name + u" is too big: it unpacks to over 80 MB."_s,
                 name + u" كبير جدًا: يتجاوز 80 ميغابايت بعد فكّ ضغطه."_s);
}

// Empty text counts as blank too, since all_of holds for an empty range; the check for an archive
// that gave nothing relies on this.
bool blank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

Doc pickTooLong(const QString &name, bool arabic)
{
    return noted(arabic, name + u" wasn't read: the files picked with it took too long."_s,
                 u"لم يُقرأ "_s + name + u": استغرقت الملفات المختارة معه وقتًا طويلًا."_s);
}

// The raw text of the data by the lower-case extension, and a note when there is one.
Doc words(const QByteArray &data, const QString &ext, const QString &name, qsizetype room, bool arabic, const Stop &stop,
          qint64 due)
{
    // Only the PDF reader is handed stop and due; for the other formats the deadline is compared
    // once, before the file is loaded.
    if (ext == u"pdf"_s)
        return pdf(data, name, arabic, stop, room, due);
    if (ext == u"docx"_s || ext == u"xlsx"_s || ext == u"pptx"_s) {
        // Password-protected and older Office files are compound documents.
        if (data.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0")))
            return noted(arabic, name + u" is locked or in an old format. Save a copy without a password as ."_s + ext + u'.',
                         name + u" مقفل أو بصيغة قديمة. احفظ نسخة بلا كلمة مرور بصيغة \u200E."_s + ext + u'.');
        auto zip = Zip::open(data);
        // An empty Doc without a note leaves the wording to readNow(), which then says that no
        // words could be read.
        if (!zip)
            return {};
        // Only docx, xlsx and pptx get this far, so the last branch can take pptx for granted.
        const QString text = ext == u"docx"_s   ? Office::word(*zip, room)
                             : ext == u"xlsx"_s ? Office::sheet(*zip, room, arabic)
                                                : Office::slides(*zip, room, arabic);
        // Nothing came of it because a part was more than the archive may give.
        if (zip->overAllowance() && blank(text))
            return tooBigUnpacked(name, arabic);
        return {text, std::nullopt};
    }
    if (ext == u"rtf"_s)
        return {Rtf::text(data), std::nullopt};
    return {plainText(data), std::nullopt};
}

// Handed out by reference so that setClock() can replace it in place. Nothing locks it, which is
// why it has to be set before a worker may be calling now().
Clock &clockOverride()
{
    static Clock clock;
    return clock;
}

// Set when the application is ending, so a long read gives up and its worker is free.
std::atomic<bool> quitting{false};

// Needs an application object, because the connection below is made to it; read() checks for one
// before calling this. The static flag makes that connection once, however many reads follow.
QThreadPool *workers()
{
    static Workers pool(2);
    // The end of the application waits for running reads: they are called off by quitting.
    static const bool watched = [] {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { quitting = true; });
        return true;
    }();
    Q_UNUSED(watched);
    return pool.get();
}

} // namespace

qint64 now()
{
    // An empty function tests as false, so clearing the override brings back the steady clock,
    // which doesn't jump when the system time is changed.
    if (const Clock &clock = clockOverride())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 pickDue()
{
    // With the clock at 5,000 the pick is due at 185,000; a file whose turn comes at exactly that
    // time is already refused, as readNow() compares with >=.
    return now() + pickTime.count();
}

void setClock(Clock clock)
{
    clockOverride() = std::move(clock);
}

QString nameOf(const QString &path)
{
    return Text::oneLine(QFileInfo(path).fileName());
}

QString cannotOpenNote(const QString &name, bool arabic)
{
    return pick(arabic, u"Couldn't open "_s + name + u'.', u"تعذّر فتح "_s + name + u'.');
}

QString unsupportedPictureNote(const QString &name, bool arabic)
{
    return pick(arabic, name + u" can't be attached: its picture format isn't supported."_s,
                u"تعذّر إرفاق "_s + name + u": صيغة هذه الصورة غير مدعومة."_s);
}

bool namedPicture(const QString &path)
{
    static const QMimeDatabase db;
    // Matching by extension looks at the name alone, so the file isn't opened and needn't exist.
    // An unknown extension gives the default type, which is turned down below.
    const QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    // A type may derive from a picture type without having a name that starts with image/, so its
    // ancestors are checked as well.
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString &name) { return name.startsWith(QLatin1String("image/")); });
}

qsizetype room(const QStringList &attached, qsizetype elsewhere)
{
    qsizetype used = elsewhere;
    for (const QString &text : attached)
        used += text.size();
    // With 150,000 units attached and 40,000 elsewhere the difference is -10,000, which becomes 0;
    // readNow() answers that with its no-room note.
    return std::max<qsizetype>(0, budget - used);
}

QString cut(const QString &trimmed, qsizetype room)
{
    if (trimmed.size() <= room)
        return trimmed;
    // An emoji takes two units, so "ab" and an emoji are 4 units; cut to 3, the text ends in half
    // a pair, and that half is replaced without changing the length.
    QString out = trimmed.left(room);
    // The test of room comes first because back() must not be called on an empty string.
    if (room > 0 && out.back().isHighSurrogate())
        out.back() = QChar(QChar::ReplacementCharacter);
    return out;
}

Doc readNow(const QString &path, qsizetype room, bool arabic, const Stop &stop, qint64 due)
{
    const QString name = nameOf(path);
    // The cheap refusals come first: neither a full request nor a passed deadline touches the
    // file.
    if (room < 1)
        return noted(arabic, u"No room left for "_s + name + u". Remove a document first."_s,
                     u"لا مساحة لـ "_s + name + u". أزل مستندًا أولًا."_s);
    if (now() >= due)
        return pickTooLong(name, arabic);
    try {
        QByteArray data;
        switch (Files::readRegular(path, largest, data)) {
        case Files::Load::CannotOpen:
            return cannotOpen(name, arabic);
        case Files::Load::TooBig:
            return tooBig(name, arabic);
        case Files::Load::Read:
            break;
        }
        // Has to be in place before words() runs and stays until this scope ends. The test of stop
        // before the call matters, as calling an empty std::function throws.
        const XML::Watch watch([&stop] { return stop && stop(); });
        // A PDF under another name (a picture's, say) is still read as the PDF it is.
        const QString ext = data.startsWith("%PDF-") ? u"pdf"_s : QFileInfo(path).suffix().toLower();
        const Doc raw = words(data, ext, name, room, arabic, stop, due);
        // Noted before the bytes are dropped, because the choice of note below still needs to know
        // whether the file was empty.
        const bool nothing = data.isEmpty();
        data.clear();
        // Called off: what was read so far is of no use to anyone.
        if (stop && stop())
            return {};
        const QString text = raw.text.trimmed();
        if (text.isEmpty()) {
            // A reader's own note, such as that of a locked file, says more than the general ones
            // below, so it goes first.
            if (raw.note)
                return Doc{QString(), raw.note};
            // Bytes under a picture's name that no reader took: a picture of another format.
            if (ext != u"pdf"_s && !nothing && namedPicture(path))
                return Doc{QString(), unsupportedPictureNote(name, arabic)};
            return noted(arabic, u"Couldn't read any words in "_s + name + u'.', u"تعذّرت قراءة أي كلمات في "_s + name + u'.');
        }
        if (text.size() <= room)
            return Doc{text, raw.note};
        // A Doc holds one note, so the one about length takes the place of any note the reader
        // gave.
        return Doc{cut(text, room), pick(arabic, name + u" is long: only the first part was added."_s,
                                         name + u" طويل: أُضيف الجزء الأول فقط."_s)};
    } catch (const std::bad_alloc &) {
        // Running out of memory at any step of the read ends as an ordinary note instead of an
        // exception passed on to the caller.
        return cannotOpen(name, arabic);
    }
}

QCoro::Task<Doc> read(QUrl url, qsizetype room, Stop stop, qint64 due)
{
    // The language is taken once, before the work moves to a worker, so all notes of this read are
    // in the same one.
    const bool arabic = Lang::arabic();
    // With no room left readNow() returns before it uses the path as a file, so a bare file name
    // will do for an address that isn't local.
    if (room < 1)
        co_return readNow(url.isLocalFile() ? url.toLocalFile() : url.fileName(), room, arabic);
    if (!url.isLocalFile())
        co_return cannotOpen(Text::oneLine(url.fileName()), arabic);
    const QString path = url.toLocalFile();
    if (!QCoreApplication::instance())
        co_return readNow(path, room, arabic, stop, due);
    // The result is handed over through shared storage, so a worker that never ran (its pool
    // ended first) still leaves a result with a note.
    auto out = std::make_shared<Doc>(cannotOpen(nameOf(path), arabic));
    QThreadPool *pool = workers();
    // Joins the caller's stop with the application's end, and holds its own copy of stop for the
    // worker.
    const Stop called = [stop] { return quitting.load() || (stop && stop()); };
    QFuture<void> work =
        QtConcurrent::run(pool, [path, room, arabic, out, called, due] { *out = readNow(path, room, arabic, called, due); });
    co_await work;
    // Read only after the await, when the worker no longer writes to it, so the shared result
    // needs no lock.
    co_return *out;
}

const QStringList &types()
{
    static const QStringList list = [] {
        QStringList out{QStringLiteral("application/pdf"), QStringLiteral("text/plain"), QStringLiteral("text/csv"),
                        QStringLiteral("text/tab-separated-values"), QStringLiteral("application/rtf"),
                        QStringLiteral("application/json"), QStringLiteral("text/html"), QStringLiteral("application/xml"),
                        QStringLiteral("image/*")};
        const QMimeDatabase db;
        for (const char *ext : {"docx", "xlsx", "pptx"}) {
            // Looks the type up through a made-up name such as "x.docx", so the long Office type
            // names needn't be spelled out; a type the system doesn't know is left out.
            const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + QLatin1String(ext), QMimeDatabase::MatchExtension);
            if (type.isValid() && !type.isDefault())
                out << type.name();
        }
        return out;
    }();
    return list;
}

QStringList nameFilters()
{
    struct Filter
    {
        QString label; // the system's description; empty for pictures
        QStringList globs;
    };
    // The patterns and system descriptions are gathered on the first call and kept; the filter
    // strings are put together anew on each call, with tr2 asked again for the labels that aren't
    // the system's.
    static const QList<Filter> found = [] {
        const QMimeDatabase db;
        const QList<QMimeType> all = db.allMimeTypes();
        QList<Filter> out;
        for (const QString &name : types()) {
            Filter f;
            if (name == u"image/*"_s) {
                for (const QMimeType &t : all)
                    if (t.name().startsWith(QLatin1String("image/")))
                        f.globs << t.globPatterns();
            } else {
                const QMimeType type = db.mimeTypeForName(name);
                if (!type.isValid())
                    continue;
                f.label = type.comment();
                f.globs << type.globPatterns();
                // Types that inherit this one are taken in as well: CSV derives from plain text,
                // so its pattern shows under the plain text filter too.
                for (const QMimeType &t : all)
                    if (t.name() != name && t.inherits(name))
                        f.globs << t.globPatterns();
            }
            f.globs.removeDuplicates();
            // A type without patterns would give a filter that matches nothing, so it gets none.
            if (!f.globs.isEmpty())
                out << f;
        }
        return out;
    }();
    QStringList filters;
    QStringList every;
    for (const Filter &f : found) {
        const QString label = f.label.isEmpty() ? tr2(QStringLiteral("Pictures"), QStringLiteral("الصور")) : f.label;
        filters << label + QStringLiteral(" (") + f.globs.join(u' ') + u')';
        every << f.globs;
    }
    // A pattern can stand under several filters, as CSV's does, but is listed once in the joint
    // one.
    every.removeDuplicates();
    filters.prepend(tr2(QStringLiteral("Documents and pictures"), QStringLiteral("المستندات والصور")) + QStringLiteral(" (")
                    + every.join(u' ') + u')');
    return filters;
}

} // namespace DocReader

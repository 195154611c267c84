#pragma once
// Turns a picked file into plain text for a request: PDF (scanned pages through text
// recognition), Word, Excel, PowerPoint, RTF and anything else as text. The text is trimmed and
// cut to the room the caller still has, and comes back with at most one note for the user, in
// the interface language. Markup (HTML, XML, JSON) stays plain text; no document text is logged.
//
// read() may be called on the main thread: the file work runs on a worker pool owned by the
// application object and the task resumes on the caller's thread. It never throws. Callers
// await each read before the next, so the room of each stays exact.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>

namespace DocReader {

// All documents of one request share this many UTF-16 units of text.
inline constexpr qsizetype budget = 180'000;
// Larger files are refused before they are read.
inline constexpr qint64 largest = 40'000'000;
// At most this many blank PDF pages go through text recognition.
inline constexpr int scannedPages = 20;

struct Doc
{
    QString text;                // may be empty
    std::optional<QString> note; // one message about the file, when there is something to say
};

// Deadlines are times in milliseconds on the reader's clock (now()); noDue is none.
inline constexpr qint64 noDue = std::numeric_limits<qint64>::max();
// How long the files of one pick may take together: a read is given up at the pick's due time,
// and a file whose turn comes after it isn't read (its note says why).
inline constexpr std::chrono::milliseconds pickTime{180'000};

// The reader's clock: monotonic milliseconds.
[[nodiscard]] qint64 now();
// The due time of a pick that starts now.
[[nodiscard]] qint64 pickDue();
// Tests: a clock of their own, so a deadline passes on a fact rather than on the machine's
// speed (set before any read starts; an empty one restores the real clock).
using Clock = std::function<qint64()>;
void setClock(Clock clock);

// Asked now and then during a read; once it says true the read is called off (its result is
// then of no use). Called on the reader's thread.
using Stop = std::function<bool()>;

// The name of a picked file as requests and notes show it: its last path component, on one
// line (control characters replaced).
[[nodiscard]] QString nameOf(const QString &path);

// Notes in the language given, the name as nameOf() gives it: a file that couldn't be opened,
// and one that gave neither a picture nor words, a picture in a format the app doesn't read
// (a phone's HEIC photo, an icon, a PDF under a picture's name where only pictures are taken).
[[nodiscard]] QString cannotOpenNote(const QString &name, bool arabic);
[[nodiscard]] QString unsupportedPictureNote(const QString &name, bool arabic);

// Whether the file's type by its name (or a type it derives from) is a picture: "photo.heic",
// "site.ico", "scan.jpg".
[[nodiscard]] bool namedPicture(const QString &path);

// The room left for the next document: the budget less the texts already attached (and any
// document text the request carries elsewhere). Never below 0.
[[nodiscard]] qsizetype room(const QStringList &attached, qsizetype elsewhere = 0);

// What the document pickers accept, as MIME types, in this order: PDF, plain text, CSV, TSV,
// RTF, JSON, HTML, XML, any image (pictures go to the photo path, not to read()), then Word,
// Excel and PowerPoint when the system knows their types.
[[nodiscard]] const QStringList &types();
// The same for a file dialog: one filter of every pattern first, then one per type, each with
// the patterns of the type and of the types that inherit it.
[[nodiscard]] QStringList nameFilters();

// Reads one picked file (a local file address) for at most room UTF-16 units of text. The read
// is called off when stop says so, and when the application ends; a file is given up at due
// (the pick's), keeping what was read.
QCoro::Task<Doc> read(QUrl url, qsizetype room, Stop stop = {}, qint64 due = noDue);

// The same work on the calling thread, with the language given (tests, benchmarks, workers).
[[nodiscard]] Doc readNow(const QString &path, qsizetype room, bool arabic, const Stop &stop = {}, qint64 due = noDue);

// The steps, open to the tests.
// Trimmed of white space, then the first room units; a high surrogate left alone at the cut
// becomes U+FFFD, so the cut text is exactly room units long.
[[nodiscard]] QString cut(const QString &trimmed, qsizetype room);
// Bytes as text: strict UTF-8 (a leading byte order mark is not text), else the detected
// encoding when it converts without loss and gives no control characters but tab, line feed,
// carriage return and form feed; else nothing.
[[nodiscard]] QString plainText(const QByteArray &bytes);

} // namespace DocReader

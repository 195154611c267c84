#pragma once
// Plain text of Word, Excel and PowerPoint packages (Office Open XML), for a language model to
// read: Word as paragraphs and footnotes, Excel sheets as rows of tab-separated cells with dates
// written out, PowerPoint slides in number order under a heading. Only the elements that carry
// text are read, through the small event reader in XML.h; nothing here reports to the user and
// nothing fails: damaged or missing parts just give less text.
//
// Each reader takes a limit: gathering stops once the text, from its first to its last
// non-white character, is longer than the limit. Trimmed and cut to the limit, the result is
// then exactly what it would have been without one (and still longer than the limit), so the
// document reader passes the room it has and a shared string referenced a million times costs
// nothing more than once. Runs on the caller's thread (the document reader's worker).
#include "Zip.h"
#include "service/Lang.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <limits>
#include <optional>
#include <utility>

namespace Office {

inline constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max() / 2;

// Headings ("Sheet", "Slide") are Arabic when arabic is true; a worker passes the language its
// caller read, since the language setting is read on the main thread.
[[nodiscard]] QString word(Zip &zip, qsizetype limit = unlimited);
[[nodiscard]] QString sheet(Zip &zip, qsizetype limit = unlimited, bool arabic = Lang::arabic());
[[nodiscard]] QString slides(Zip &zip, qsizetype limit = unlimited, bool arabic = Lang::arabic());

// The steps the readers are made of, open to the tests.

// Running text of one Word or slide part: paragraphs as lines, at most one blank line in a
// row, table rows as lines of tab-ended cells; trimmed.
[[nodiscard]] QString prose(const QByteArray &part, qsizetype limit = unlimited);
// Members named prefix + a whole number + ".xml", as (number, name), by number.
[[nodiscard]] QList<std::pair<qint64, QString>> numbered(const Zip &zip, const QString &prefix);
// Whether a number format code shows a date or a time.
[[nodiscard]] bool isDate(QStringView format);
// The zero-based column of a cell reference ("AB12" gives 27), or nothing.
[[nodiscard]] std::optional<int> column(QStringView reference);
// The text of a date serial: a date, a date and time, or a time of day, in UTC; outside the
// dates the number itself.
[[nodiscard]] QString date(double serial, bool system1904);

// Numbers as the packages write them: the whole text must be the number; a leading "+" is
// allowed where a sign is.
[[nodiscard]] std::optional<qint64> wholeNumber(QStringView text);
[[nodiscard]] std::optional<double> decimalNumber(QStringView text);
// The shortest text that reads back as x; whole numbers end in ".0".
[[nodiscard]] QString numberText(double x);

} // namespace Office

// Excel: shared strings, date styles, the workbook's sheets, then each sheet's rows; and the
// number, column and date steps they use.
#include "Office.h"
#include "OfficeText.h"
#include "XML.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Office {

namespace {

// ASCII copy of a short number text, or nothing when it holds anything else.
bool ascii(QStringView text, char *buffer, qsizetype size, qsizetype &length)
{
    if (text.size() >= size)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c > 0x7f)
            return false;
        buffer[i] = char(c);
    }
    length = text.size();
    return true;
}

// A sign-less body after an optional "+" (a "-" is read by from_chars itself).
const char *afterPlus(const char *begin, const char *end)
{
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-' && begin[1] != '+')
        return begin + 1;
    return begin;
}

// A text kept only as far as any cut can reach (limit + 1 units), with one stand-in character
// after that when more non-white text followed: shown in a cell it then fills the room just as
// the whole text would, without the whole text being held (or copied into every cell that
// names it).
class Capped
{
public:
    explicit Capped(qsizetype limit) : m_keep(limit >= unlimited ? unlimited : limit + 1) {}

    // Emptied, keeping its buffer for the next text.
    void clear()
    {
        m_text.resize(0);
        m_more = false;
    }
    void append(QStringView text)
    {
        const qsizetype room = std::max<qsizetype>(m_keep - m_text.size(), 0);
        if (text.size() <= room) {
            m_text.append(text);
            return;
        }
        m_text.append(text.left(room));
        if (!m_more) {
            for (QChar c : text.mid(room))
                if (!c.isSpace()) {
                    m_more = true;
                    break;
                }
        }
    }
    [[nodiscard]] const QString &text() const { return m_text; }
    // The text as kept, with the stand-in when more followed.
    [[nodiscard]] QString done() const { return m_more ? m_text + u'\u2026' : m_text; }
    // Whether more non-white text followed what was kept.
    [[nodiscard]] bool more() const { return m_more; }

private:
    qsizetype m_keep;
    QString m_text;
    bool m_more = false;
};

// The shared strings as one text and where each non-empty one ends in it: a workbook can list
// millions of strings (most of them empty, or a letter each), and a list of strings would cost
// dozens of bytes for each.
class SharedStrings
{
public:
    // A string, with the stand-in of Capped when more followed.
    void append(QStringView s, bool more = false)
    {
        if (more) {
            m_pool.append(s);
            m_pool.append(u'\u2026');
            m_index.append(quint32(m_count));
            m_end.append(quint32(m_pool.size()));
        } else if (!s.isEmpty()) {
            m_pool.append(s);
            m_index.append(quint32(m_count));
            m_end.append(quint32(m_pool.size()));
        }
        ++m_count;
    }
    [[nodiscard]] qsizetype size() const { return m_count; }
    // The string at index i (empty when i is outside the list).
    [[nodiscard]] QString at(qint64 i) const
    {
        if (i < 0 || i >= m_count)
            return {};
        const auto found = std::lower_bound(m_index.cbegin(), m_index.cend(), quint32(i));
        if (found == m_index.cend() || *found != quint32(i))
            return {};
        const qsizetype k = found - m_index.cbegin();
        const qsizetype from = k == 0 ? 0 : m_end.at(k - 1);
        return m_pool.mid(from, m_end.at(k) - from);
    }

private:
    QString m_pool;
    QList<quint32> m_index; // of each non-empty string, ascending
    QList<quint32> m_end;   // where it ends in the pool
    qsizetype m_count = 0;
};

struct Book
{
    SharedStrings shared;
    QList<bool> dated; // one flag per cell format
    bool system1904 = false;
    QList<std::pair<QString, QString>> sheets; // name, member
};

// Shared strings, each kept only as far as a cut can reach (see Capped).
void readShared(Zip &zip, Book &book, qsizetype limit)
{
    const auto part = zip.file(QStringLiteral("xl/sharedStrings.xml"));
    if (!part)
        return;
    Capped current(limit);
    bool on = false, phonetic = false;
    XML xml(
        [&](QStringView name, const XML::Attributes &) {
            if (name == u"si") {
                current.clear();
            } else if (name == u"rPh") {
                phonetic = true;
            } else if (name == u"t") {
                on = !phonetic;
            }
        },
        [&](QStringView text) {
            if (on)
                current.append(text);
        },
        [&](QStringView name) {
            if (name == u"si") {
                book.shared.append(current.text(), current.more());
            } else if (name == u"rPh") {
                phonetic = false;
            } else if (name == u"t") {
                on = false;
            }
        });
    xml.parse(*part);
}

void readStyles(Zip &zip, Book &book)
{
    const auto part = zip.file(QStringLiteral("xl/styles.xml"));
    if (!part)
        return;
    QSet<qint64> formats;
    bool inCellFormats = false;
    XML xml(
        [&](QStringView name, const XML::Attributes &a) {
            if (name == u"numFmt") {
                const auto id = wholeNumber(a.value(u"numFmtId"));
                if (id && isDate(a.value(u"formatCode")))
                    formats.insert(*id);
            } else if (name == u"cellXfs") {
                inCellFormats = true;
            } else if (name == u"xf" && inCellFormats) {
                const qint64 id = wholeNumber(a.value(u"numFmtId")).value_or(0);
                book.dated.append((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || formats.contains(id));
            }
        },
        {},
        [&](QStringView name) {
            if (name == u"cellXfs")
                inCellFormats = false;
        });
    xml.parse(*part);
}

// Longest sheet name kept (the programs that write workbooks allow 31 characters).
constexpr qsizetype kSheetName = 255;

void readSheets(Zip &zip, Book &book)
{
    // The workbook first: which relationships its sheets name. Each name once (a later sheet
    // of the same relationship would only read the same member again), and no more of them
    // than the package has members.
    QList<std::pair<QString, QString>> named; // name, relationship
    QSet<QString> wanted;
    if (const auto part = zip.file(QStringLiteral("xl/workbook.xml"))) {
        const qsizetype most = zip.entries().size();
        XML *self = nullptr;
        XML xml([&](QStringView name, const XML::Attributes &a) {
            if (name == u"workbookPr") {
                const QStringView flag = a.value(u"date1904");
                book.system1904 = flag == u"1" || flag == u"true";
            } else if (name == u"sheet") {
                const QString id = a.value(u"id").toString();
                if (wanted.contains(id))
                    return;
                wanted.insert(id);
                named.append({a.value(u"name").left(kSheetName).toString(), id});
                if (wanted.size() >= most)
                    self->stop();
            }
        });
        self = &xml;
        xml.parse(*part);
    }
    // Then where those relationships lead; the others are not kept.
    QHash<QString, QString> targets;
    if (!wanted.isEmpty()) {
        if (const auto part = zip.file(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            // Targets only ever name members of this package; nothing becomes a file path.
            XML xml([&](QStringView name, const XML::Attributes &a) {
                if (name != u"Relationship" || !a.has(u"Id") || !a.has(u"Target"))
                    return;
                const QString id = a.value(u"Id").toString();
                if (!wanted.contains(id))
                    return;
                const QStringView target = a.value(u"Target");
                targets.insert(id, target.startsWith(u'/') ? target.mid(1).toString() : QStringLiteral("xl/") + target.toString());
            });
            xml.parse(*part);
        }
    }
    // A member is read once, under the first name that points at it.
    QSet<QString> members;
    for (const auto &[title, id] : std::as_const(named)) {
        const auto found = targets.constFind(id);
        if (found == targets.constEnd() || members.contains(*found))
            continue;
        members.insert(*found);
        book.sheets.append({title, *found});
    }
    if (book.sheets.isEmpty()) {
        for (const auto &[number, member] : numbered(zip, QStringLiteral("xl/worksheets/sheet")))
            book.sheets.append({QString::number(number), member});
    }
}

QString display(const Book &book, QStringView type, qint64 style, const QString &value)
{
    if (type == u"s") {
        const auto index = wholeNumber(value);
        return index ? book.shared.at(*index) : QString();
    }
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (!type.isEmpty() && type != u"n")
        return value;
    if (style >= 0 && style < book.dated.size() && book.dated.at(style)) {
        if (const auto x = decimalNumber(value))
            return date(*x, book.system1904);
    }
    return value;
}

} // namespace

QString sheet(Zip &zip, qsizetype limit, bool arabic)
{
    Book book;
    readShared(zip, book, limit);
    readStyles(zip, book);
    readSheets(zip, book);

    const QString heading = arabic ? QStringLiteral("ورقة") : QStringLiteral("Sheet");
    Gather out(limit);
    bool anySheet = false;
    for (const auto &sheetEntry : std::as_const(book.sheets)) {
        if (out.full())
            break;
        // Named, not bound: the cell handler below captures the title.
        const QString &title = sheetEntry.first;
        const auto part = zip.file(sheetEntry.second);
        if (!part)
            continue;
        bool anyRow = false;
        int cells = 0;
        int col = 0;
        QString type;
        qint64 style = 0;
        // Long enough for any number a date could be read from.
        Capped value(std::max<qsizetype>(limit, 512));
        bool inValue = false;
        XML *self = nullptr;
        XML xml(
            [&](QStringView name, const XML::Attributes &a) {
                if (name == u"row") {
                    cells = 0;
                } else if (name == u"c") {
                    col = column(a.value(u"r")).value_or(cells);
                    type = a.value(u"t").toString();
                    style = wholeNumber(a.value(u"s")).value_or(0);
                    value.clear();
                } else if (name == u"v" || name == u"t") {
                    inValue = true;
                }
            },
            [&](QStringView text) {
                if (inValue)
                    value.append(text);
            },
            [&](QStringView name) {
                if (name == u"v" || name == u"t") {
                    inValue = false;
                    return;
                }
                if (name != u"c")
                    return;
                QString shown = display(book, type, style, value.done());
                if (shown.isEmpty() || col > 299)
                    return;
                // The row's line is written as its cells arrive: the same text as joining
                // them with tabs at the row's end.
                if (cells == 0) {
                    if (!anyRow) {
                        if (anySheet)
                            out.append(u"\n\n");
                        out.append(u'[' + heading + u' ' + title + QStringLiteral("]\n"));
                        anyRow = anySheet = true;
                    } else {
                        out.append(u'\n');
                    }
                }
                while (cells < col) {
                    if (cells > 0)
                        out.append(u'\t');
                    ++cells;
                }
                if (cells > 0)
                    out.append(u'\t');
                ++cells;
                shown.replace(u'\n', u' ');
                out.append(shown);
                if (out.full())
                    self->stop();
            });
        self = &xml;
        xml.parse(*part);
    }
    return out.text;
}

std::optional<int> column(QStringView reference)
{
    int value = 0;
    bool any = false;
    for (QChar c : reference) {
        if (c < u'A' || c > u'Z' || value > 19'999)
            break;
        value = value * 26 + (c.unicode() - u'A' + 1);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return value - 1;
}

bool isDate(QStringView format)
{
    QString rest;
    rest.reserve(format.size());
    // Quoted text first, then bracketed sections, then escaped characters.
    QString unquoted;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'"') {
            const qsizetype close = format.indexOf(u'"', i + 1);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        unquoted.append(format[i]);
    }
    QString unbracketed;
    for (qsizetype i = 0; i < unquoted.size(); ++i) {
        if (unquoted[i] == u'[') {
            const qsizetype close = unquoted.indexOf(u']', i + 1);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        unbracketed.append(unquoted[i]);
    }
    for (qsizetype i = 0; i < unbracketed.size(); ++i) {
        if (unbracketed[i] == u'\\' && i + 1 < unbracketed.size() && unbracketed[i + 1] != u'\n') {
            ++i;
            continue;
        }
        rest.append(unbracketed[i]);
    }
    rest = rest.toLower();
    return rest.contains(u'y') || rest.contains(u'd') || rest.contains(QLatin1String("h:"))
           || rest.contains(QLatin1String("m:s"));
}

QString date(double x, bool system1904)
{
    if (!(x >= 0) || !(x < 2958466))
        return numberText(x);
    const double epoch = system1904 ? 24107 : 25569;
    // Seconds since 1970 in UTC, halves rounded away from zero; then the civil date of the day
    // (the proleptic Gregorian calendar, as the formatter would give it).
    const auto seconds = qint64(std::round((x - epoch) * 86400));
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 second = seconds - days * 86400;
    const int hour = int(second / 3600), minute = int(second % 3600 / 60);
    char text[32];
    if (x < 1) {
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
        return QString::fromLatin1(text);
    }
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (x == std::floor(x))
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
    else
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(year), month, day, hour, minute);
    return QString::fromLatin1(text);
}

std::optional<qint64> wholeNumber(QStringView text)
{
    char buffer[32];
    qsizetype length = 0;
    if (text.isEmpty() || !ascii(text, buffer, sizeof buffer, length))
        return std::nullopt;
    const char *end = buffer + length;
    qint64 value = 0;
    const auto [ptr, error] = std::from_chars(afterPlus(buffer, end), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(QStringView text)
{
    char buffer[400];
    qsizetype length = 0;
    if (text.isEmpty() || !ascii(text, buffer, sizeof buffer, length))
        return std::nullopt;
    const char *end = buffer + length;
    double value = 0;
    const auto [ptr, error] = std::from_chars(afterPlus(buffer, end), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

QString numberText(double x)
{
    if (std::isnan(x))
        return QStringLiteral("nan");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const double size = std::fabs(x);
    // Plain digits for everyday sizes, an exponent far beyond them.
    const bool plain = size == 0 || (size >= 1e-4 && size < 1e16);
    const auto [ptr, error] =
        std::to_chars(buffer, buffer + sizeof buffer, x, plain ? std::chars_format::fixed : std::chars_format::scientific);
    if (error != std::errc())
        return QString::number(x);
    QString text = QString::fromLatin1(buffer, ptr - buffer);
    if (plain && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace Office

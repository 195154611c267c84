/*
 * Turns RTF bytes into plain text in one pass from front to back. text() checks the signature and
 * hands the data to a Reader, whose run() loop deals with braces and literal characters and passes
 * backslashes to controlWord(), which in turn gives named words to apply(). A stack of group
 * settings decides whether text is dropped. Code page bytes are not decoded one by one: they
 * gather in a buffer that flushBytes() converts through ICU, and that buffer has to be emptied
 * before other text is appended or the page changes, or the output would come out in the wrong
 * order or the wrong characters.
 */
#include "Rtf.h"

#include <QList>

#include <algorithm>
#include <cctype>

#include <unicode/ucnv.h>

#include <map>
#include <memory>
#include <vector>

namespace Rtf {

namespace {

// Owns one ICU converter. c is null when ICU can't open the name, so check it before use; copying
// is forbidden because two owners would close the same converter twice.
struct Converter
{
    UConverter *c = nullptr;
    explicit Converter(const char *name)
    {
        UErrorCode status = U_ZERO_ERROR;
        c = ucnv_open(name, &status);
        if (U_FAILURE(status))
            c = nullptr;
    }
    ~Converter()
    {
        if (c)
            ucnv_close(c);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
};

// The ICU name of an RTF code page number.
QByteArray codePageName(int page)
{
    switch (page) {
    case 10000:
        return "macintosh";
    case 437:
    case 850:
    case 852:
    case 855:
    case 857:
    case 862:
    case 864:
    case 866:
        return "ibm-" + QByteArray::number(page);
    case 932:
        return "windows-31j";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(page);
    }
}

struct Group
{
    bool skip = false;
    int uc = 1;
};

class Reader
{
public:
    explicit Reader(const QByteArray &data) : d(data) {}

    QString run()
    {
        const qsizetype n = d.size();
        while (i < n) {
            const char ch = d[i];
            if (ch == '{') {
                ++i;
                flushBytes();
                // At the cap nothing is pushed and the group is counted instead, so that its
                // closing brace doesn't pop a real one. With a cap of 1000, the 1002nd nested
                // opening leaves excess at 2, and the next two closings just count it down.
                if (stack.size() >= depthCap)
                    ++excess;
                else
                    stack.append(stack.isEmpty() ? Group{} : stack.last());
                pendingSkip = 0;
            } else if (ch == '}') {
                ++i;
                flushBytes();
                if (excess > 0)
                    --excess;
                else if (stack.size() > 1)
                    stack.removeLast();
                else if (!stack.isEmpty())
                    break; // the document's own group closed
                pendingSkip = 0;
            } else if (ch == '\\') {
                controlWord();
            } else if (ch == '\r' || ch == '\n') {
                ++i;
            } else {
                ++i;
                if (consumeSkip())
                    continue;
                if (skipping())
                    continue;
                if (ch == '\t') {
                    put(u'\t');
                } else if (uchar(ch) >= 0x80) {
                    // Held back rather than decoded, since it may be half of a two-byte character.
                    bytes.append(ch);
                } else {
                    if (!bytes.isEmpty())
                        flushBytes();
                    out.append(QChar(uchar(ch)));
                }
            }
        }
        flushBytes();
        return out;
    }

private:
    bool skipping() const { return !stack.isEmpty() && stack.last().skip; }

    // Characters after a \u that stand in for it in readers without Unicode.
    bool consumeSkip()
    {
        if (pendingSkip > 0) {
            --pendingSkip;
            return true;
        }
        return false;
    }

    void put(QChar c)
    {
        if (skipping())
            return;
        flushBytes();
        out.append(c);
    }
    void put(const QString &s)
    {
        if (skipping())
            return;
        flushBytes();
        out.append(s);
    }

    // Decodes the gathered bytes as one run and empties the buffer even when decoding fails, in
    // which case that run is lost.
    void flushBytes()
    {
        if (bytes.isEmpty())
            return;
        if (!converter) {
            // One converter per code page for the whole document: a document that switches
            // pages between every byte opens each page once, not once a byte.
            // Pages ICU doesn't know share the Western one.
            Converter *&known = converters[codePage];
            if (!known) {
                auto made = std::make_unique<Converter>(codePageName(codePage).constData());
                if (made->c) {
                    known = made.get();
                    opened.push_back(std::move(made));
                } else {
                    if (!western)
                        western = std::make_unique<Converter>("windows-1252");
                    known = western.get();
                }
            }
            converter = known;
        }
        if (converter->c) {
            UErrorCode status = U_ZERO_ERROR;
            // Room for two UTF-16 units per byte plus two, so 3 bytes get 8; cut to the real
            // length after decoding.
            QString text(bytes.size() * 2 + 2, Qt::Uninitialized);
            ucnv_reset(converter->c);
            const int32_t length = ucnv_toUChars(converter->c, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                                 bytes.constData(), int32_t(bytes.size()), &status);
            if (U_SUCCESS(status)) {
                text.resize(length);
                out.append(text);
            }
        }
        bytes.clear();
    }

    // The page holds from here on for the whole document, not just for the current group. Waiting
    // bytes belong to the old page, so they are decoded first; clearing the converter makes the
    // next flush look up the new one.
    void setCodePage(int page)
    {
        flushBytes();
        if (page != codePage) {
            codePage = page;
            converter = nullptr;
        }
    }

    void controlWord()
    {
        const qsizetype n = d.size();
        ++i; // the backslash
        if (i >= n)
            return;
        const char c = d[i];
        if (!std::isalpha(uchar(c))) {
            ++i;
            switch (c) {
            case '\'': {
                // One byte in the document's code page.
                int value = 0;
                int digits = 0;
                while (digits < 2 && i < n && std::isxdigit(uchar(d[i]))) {
                    const char h = d[i++];
                    value = value * 16 + (std::isdigit(uchar(h)) ? h - '0' : (std::tolower(uchar(h)) - 'a' + 10));
                    ++digits;
                }
                if (consumeSkip() || skipping())
                    return;
                // A low value after waiting bytes may be the second half of a character: in page
                // 932, \'83\'41 is the single letter U+30A2, so 41 must join 83 instead of
                // becoming "A".
                if (value < 0x80 && !bytes.isEmpty())
                    bytes.append(char(value));
                else if (value < 0x80)
                    out.append(QChar(value));
                else
                    bytes.append(char(value));
                return;
            }
            case '*':
                if (!stack.isEmpty())
                    stack.last().skip = true;
                return;
            case '\\':
            case '{':
            case '}':
                if (!consumeSkip())
                    put(QChar::fromLatin1(c));
                return;
            case '~':
                if (!consumeSkip())
                    put(QChar(0xA0));
                return;
            case '_':
                if (!consumeSkip())
                    put(QChar(0x2011));
                return;
            case '\n':
            case '\r':
                put(u'\n');
                return;
            case '\t':
                put(u'\t');
                return;
            default:
                consumeSkip();
                return; // optional hyphen, formula marks and the like
            }
        }
        const qsizetype start = i;
        while (i < n && std::isalpha(uchar(d[i])) && i - start < 32)
            ++i;
        const QByteArray word = d.mid(start, i - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus belongs to the number only when a digit follows; otherwise it is left to be read
        // as text.
        if (i < n && d[i] == '-' && i + 1 < n && std::isdigit(uchar(d[i + 1]))) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < n && std::isdigit(uchar(d[i]))) {
            // Digits past the tenth are passed over without being added, so the number can't
            // overflow.
            if (digits < 10)
                param = param * 10 + (d[i] - '0');
            ++digits;
            ++i;
            hasParam = true;
        }
        if (negative)
            param = -param;
        // One space ends the word and is part of it; a second one is text.
        if (i < n && d[i] == ' ')
            ++i;
        apply(word, hasParam, param);
    }

    void apply(const QByteArray &word, bool hasParam, long long param)
    {
        if (word == "bin") {
            // Binary data: skipped by its count, braces and backslashes in it included.
            const qint64 count = hasParam && param > 0 ? param : 0;
            i = qsizetype(std::min<qint64>(d.size(), i + count));
            return;
        }
        if (word == "u") {
            if (!hasParam)
                return;
            long long v = param;
            if (v < 0)
                v += 65536;
            if (!skipping() && v >= 0 && v <= 0xffff)
                put(QChar(char16_t(v)));
            pendingSkip = stack.isEmpty() ? 1 : stack.last().uc;
            return;
        }
        // A control word also stands for one character after a \u.
        if (consumeSkip())
            return;
        if (word == "uc") {
            if (!stack.isEmpty())
                stack.last().uc = int(std::clamp<long long>(hasParam ? param : 1, 0, 16));
        } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict"
                   || word == "fldinst" || word == "themedata" || word == "datastore" || word == "objdata") {
            // Nothing sets skip back to false; text resumes when this group closes.
            if (!stack.isEmpty())
                stack.last().skip = true;
        } else if (word == "ansicpg") {
            if (hasParam && param > 0 && param < 100000)
                setCodePage(int(param));
        } else if (word == "ansi") {
            setCodePage(1252);
        } else if (word == "mac") {
            setCodePage(10000);
        } else if (word == "pc") {
            setCodePage(437);
        } else if (word == "pca") {
            setCodePage(850);
        } else if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page") {
            put(u'\n');
        } else if (word == "tab" || word == "cell") {
            put(u'\t');
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        } else if (word == "lquote") {
            put(QChar(0x2018));
        } else if (word == "rquote") {
            put(QChar(0x2019));
        } else if (word == "ldblquote") {
            put(QChar(0x201C));
        } else if (word == "rdblquote") {
            put(QChar(0x201D));
        }
    }

    // A reference, so the data must outlive the Reader.
    const QByteArray &d;
    qsizetype i = 0;
    QList<Group> stack;
    int excess = 0;
    int pendingSkip = 0;
    int codePage = 1252;
    // Holds converters by pointer, so those kept in the map stay valid as this grows.
    std::vector<std::unique_ptr<Converter>> opened;
    std::unique_ptr<Converter> western;
    std::map<int, Converter *> converters; // by code page, from opened or western
    Converter *converter = nullptr;        // the current page's
    QByteArray bytes;
    QString out;
};

} // namespace

QString text(const QByteArray &data)
{
    qsizetype start = 0;
    while (start < data.size() && std::isspace(uchar(data[start])))
        ++start;
    if (!QByteArrayView(data).sliced(start).startsWith("{\\rtf"))
        return {};
    // The temporary from mid() lives until run() has returned, which the Reader's reference relies
    // on.
    return Reader(data.mid(start)).run();
}

} // namespace Rtf

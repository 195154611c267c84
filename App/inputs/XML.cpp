#include "XML.h"

#include <QByteArrayView>
#include <QXmlStreamReader>

#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace {

// Index just past the first `end` at or after from, or the size when there is none.
qsizetype past(QByteArrayView bytes, QByteArrayView end, qsizetype from)
{
    const qsizetype at = bytes.indexOf(end, from);
    return at < 0 ? bytes.size() : at + end.size();
}

// Index just past the '>' closing the declaration that starts at from ("<!DOCTYPE ..."):
// quoted literals, and comments and instructions inside its bracketed subset, can hold '>'.
qsizetype declarationEnd(QByteArrayView b, qsizetype from)
{
    bool subset = false;
    qsizetype i = from + 2;
    while (i < b.size()) {
        const char c = b[i];
        if (c == '"' || c == '\'') {
            i = past(b, QByteArrayView(&c, 1), i + 1);
        } else if (subset && b.sliced(i).startsWith("<!--")) {
            i = past(b, "-->", i + 4);
        } else if (subset && b.sliced(i).startsWith("<?")) {
            i = past(b, "?>", i + 2);
        } else if (c == '[') {
            subset = true;
            ++i;
        } else if (c == ']') {
            subset = false;
            ++i;
        } else if (c == '>' && !subset) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return b.size();
}

// Index just past the '>' of the tag starting at from; attribute values can hold '>'.
qsizetype tagEnd(QByteArrayView b, qsizetype from)
{
    qsizetype i = from + 1;
    while (i < b.size()) {
        const char c = b[i];
        if (c == '"' || c == '\'')
            i = past(b, QByteArrayView(&c, 1), i + 1);
        else if (c == '>')
            return i + 1;
        else
            ++i;
    }
    return b.size();
}

// Whether markup is in ASCII bytes: not UTF-16 or UTF-32 (a byte-order mark or a zero byte
// among the first four, which UTF-8 and the single-byte encodings never have there).
bool asciiMarkup(QByteArrayView b)
{
    if (b.startsWith("\xFE\xFF") || b.startsWith("\xFF\xFE"))
        return false;
    return !b.first(std::min<qsizetype>(b.size(), 4)).contains('\0');
}

// Whether the part is UTF-8: no declaration, or one that names UTF-8 (or plain ASCII).
bool utf8(QByteArrayView b)
{
    if (b.startsWith("\xEF\xBB\xBF"))
        b = b.sliced(3);
    if (!b.startsWith("<?xml"))
        return true;
    const QByteArrayView declaration = b.first(std::min(past(b, "?>", 5), b.size()));
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    qsizetype q = at + 8;
    while (q < declaration.size() && declaration[q] != '"' && declaration[q] != '\'')
        ++q;
    if (q >= declaration.size())
        return true;
    const qsizetype close = declaration.indexOf(declaration[q], q + 1);
    const QByteArray name = declaration.sliced(q + 1, (close < 0 ? declaration.size() : close) - q - 1).toByteArray().toLower();
    return name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii";
}

// Bytes handed to the stream reader at a time, and the longest run of characters (in bytes)
// it is given without a break: the reader gathers a whole run before reporting it, so one run
// of eighty megabytes would otherwise be eighty megabytes of text at once.
constexpr qsizetype kPiece = qsizetype(1) << 20;
constexpr qsizetype kRun = qsizetype(1) << 16;

// A place near at (at most at, more than from) where a run may break: the start of a UTF-8
// character, outside a reference ("&...;"). -1 when there is none.
qsizetype breakBefore(QByteArrayView b, qsizetype from, qsizetype at, bool references)
{
    qsizetype p = at;
    while (p > from && (uchar(b[p]) & 0xC0) == 0x80)
        --p;
    if (references) {
        for (qsizetype q = p - 1; q > from && q >= p - 64; --q) {
            if (b[q] == ';')
                break;
            if (b[q] == '&') {
                p = q;
                break;
            }
        }
    }
    return p > from ? p : -1;
}

// The UTF-8 character at i of a character past ASCII: its code point and length, or length 0
// where the bytes there are none (overlong forms, surrogates and code points past Unicode too).
std::pair<char32_t, int> utf8At(QByteArrayView b, qsizetype i)
{
    if (uchar(b[i]) < 0x80)
        return {0, 0};
    const QByteArrayView rest = b.sliced(i, std::min<qsizetype>(4, b.size() - i));
    int32_t length = 0;
    UChar32 cp = 0;
    U8_NEXT(reinterpret_cast<const uint8_t *>(rest.data()), length, int32_t(rest.size()), cp);
    return cp < 0 ? std::pair<char32_t, int>{0, 0} : std::pair<char32_t, int>{char32_t(cp), int(length)};
}

// Whether every byte of the part belongs to a UTF-8 character. The stream reader drops the
// whole piece it was given at the first that doesn't, so such a part goes its way alone.
bool wellEncoded(QByteArrayView b)
{
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        // Eight bytes at a time while they are ASCII.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, b.data() + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8At(b, i).second;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The part as the stream reader is given it, a piece at a time: document type declarations
// and the tags of elements deeper than the cap left out, and long runs of characters broken by
// an empty comment (CDATA sections by closing and opening them again), which the reader
// reports as the same characters in pieces. Runs are only broken in UTF-8 parts, between
// characters and outside character references.
class Shaper
{
public:
    explicit Shaper(const QByteArray &part) : b(part), m_shape(asciiMarkup(b)), m_split(m_shape && utf8(b)) {}

    // From byte from on, inside open elements: their start tags (prefix) come first, and the
    // nesting counts from their depth.
    Shaper(const QByteArray &part, qsizetype from, const QByteArray &prefix, int depth) : Shaper(part)
    {
        m_i = m_kept = from;
        m_depth = depth;
        if (!prefix.isEmpty())
            m_queue.append(Piece{0, 0, prefix});
    }

    // The next piece, at most about kPiece bytes; empty once everything was given.
    QByteArray next()
    {
        QByteArray out;
        while (out.size() < kPiece) {
            if (m_queue.isEmpty()) {
                if (m_done)
                    break;
                step();
                continue;
            }
            Piece &front = m_queue.first();
            const QByteArrayView bytes = front.literal.isEmpty() ? b.sliced(front.from, front.to - front.from)
                                                                 : QByteArrayView(front.literal);
            const qsizetype take = std::min(bytes.size(), kPiece - out.size());
            out.append(bytes.first(take));
            if (take == bytes.size()) {
                m_queue.removeFirst();
            } else if (front.literal.isEmpty()) {
                front.from += take;
            } else {
                front.literal.remove(0, take);
            }
        }
        return out;
    }

    // Whether anything was left out or put in so far.
    [[nodiscard]] bool changed() const { return m_changed; }

private:
    struct Piece
    {
        qsizetype from = 0, to = 0;
        QByteArray literal; // when not empty, these bytes instead of the part's
    };

    void keep(qsizetype to)
    {
        if (to > m_kept)
            m_queue.append(Piece{m_kept, to, {}});
        m_kept = std::max(m_kept, to);
    }
    void leaveOut(qsizetype from, qsizetype to)
    {
        keep(from);
        m_kept = to;
        m_changed = true;
    }
    void insert(qsizetype at, const char *bytes)
    {
        keep(at);
        m_queue.append(Piece{0, 0, QByteArray(bytes)});
        m_changed = true;
    }

    qsizetype breakBefore(qsizetype from, qsizetype at, bool references) const
    {
        return ::breakBefore(b, from, at, references);
    }

    // One step: a stretch of characters, or one piece of markup.
    void step()
    {
        const qsizetype n = b.size();
        if (m_i >= n) {
            keep(n);
            m_done = true;
            return;
        }
        if (!m_shape) {
            m_i = n;
            return;
        }
        // Everything up to here is decided; hand it on in pieces, not all at the end.
        if (m_i - m_kept >= kPiece)
            keep(m_i);
        if (m_cdata) {
            const qsizetype window = std::min(n, m_i + kRun + 2);
            const qsizetype close = b.sliced(m_i, window - m_i).indexOf("]]>");
            if (close >= 0 || window == n || !m_split) {
                m_i = close >= 0 ? m_i + close + 3 : (window == n ? n : m_i + kRun);
                m_cdata = close < 0 && m_i < n;
                return;
            }
            const qsizetype at = breakBefore(m_i, m_i + kRun, false);
            m_i = at < 0 ? m_i + kRun : at;
            if (at >= 0)
                insert(at, "]]><![CDATA[");
            return;
        }
        const qsizetype window = std::min(n - m_i, kRun + 1);
        const void *found = std::memchr(b.data() + m_i, '<', size_t(window));
        if (!found) {
            if (m_i + window >= n) {
                m_i = n;
                return;
            }
            const qsizetype at = m_split ? breakBefore(m_i, m_i + kRun, true) : -1;
            m_i = at < 0 ? m_i + kRun : at;
            if (at >= 0)
                insert(at, "<!---->");
            return;
        }
        const qsizetype i = static_cast<const char *>(found) - b.data();
        const char next = i + 1 < n ? b[i + 1] : '\0';
        if (next == '!' && b.sliced(i).startsWith("<!--")) {
            m_i = past(b, "-->", i + 4);
        } else if (next == '!' && b.sliced(i).startsWith("<![CDATA[")) {
            m_i = i + 9;
            m_cdata = true;
        } else if (next == '?') {
            m_i = past(b, "?>", i + 2);
        } else if (next == '!') {
            const qsizetype end = declarationEnd(b, i);
            leaveOut(i, end);
            m_i = end;
        } else {
            const qsizetype end = tagEnd(b, i);
            int level = 0;
            if (next == '/') {
                level = m_depth;
                m_depth = std::max(m_depth - 1, 0);
            } else if (end - i >= 3 && b[end - 1] == '>' && b[end - 2] == '/') {
                level = m_depth + 1; // empty element
            } else {
                level = ++m_depth;
            }
            if (level > XML::depthCap)
                leaveOut(i, end);
            m_i = end;
        }
    }

    const QByteArrayView b;
    const bool m_shape; // markup in ASCII bytes: what is left out can be found
    const bool m_split; // UTF-8: long runs can be broken
    qsizetype m_i = 0;  // where the next step starts
    qsizetype m_kept = 0; // bytes before this are queued or left out
    int m_depth = 0;
    bool m_cdata = false;
    bool m_done = false;
    bool m_changed = false;
    QList<Piece> m_queue;
};

thread_local const std::function<bool()> *t_stop = nullptr;

} // namespace

XML::Watch::Watch(std::function<bool()> stopped) : m_stopped(std::move(stopped)), m_outer(t_stop)
{
    t_stop = &m_stopped;
}

XML::Watch::~Watch()
{
    t_stop = m_outer;
}

bool XML::Watch::stopped()
{
    return t_stop && *t_stop && (*t_stop)();
}

// The quick way through a UTF-8 part: markup read straight from the bytes, taking only what is
// certainly well formed. Whatever may not be (and whatever it doesn't know) is left where it
// starts, with nothing of it reported, for the stream reader to go on from there.
class XMLQuick
{
public:
    XMLQuick(XML &xml, const QByteArray &part) : m_xml(xml), b(part), n(part.size()) {}

    // False when the pass is over (read to its end, or stopped); true when the stream reader
    // goes on from at(), inside open().
    bool run();
    [[nodiscard]] qsizetype at() const { return m_at; }
    [[nodiscard]] const QList<QByteArrayView> &open() const { return m_open; }

private:
    enum class Mode { Content, Attribute, CData, Comment };

    static bool nameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
    static bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // A character XML allows.
    static bool allowed(char32_t c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    }

    bool handOver(qsizetype at)
    {
        m_at = at;
        // From the start nothing is open (a root that waits was not reported).
        if (at == 0)
            m_open.clear();
        return true;
    }
    [[nodiscard]] bool at(qsizetype i, QByteArrayView what) const { return b.sliced(i).startsWith(what); }
    qsizetype skipSpace(qsizetype i) const
    {
        while (i < n && space(b[i]))
            ++i;
        return i;
    }
    // Just past the name at i, or -1: ASCII names as the stream reader takes them, a prefix and
    // a colon before the local part or not (a name with two colons is an error even without
    // namespaces), and short (the stream reader breaks names over 4096 characters in two).
    qsizetype name(qsizetype i) const
    {
        const qsizetype from = i;
        const qsizetype most = from + 256;
        for (int part = 0; part < 2; ++part) {
            if (i >= n || !nameStart(b[i]))
                return -1;
            ++i;
            while (i < n && nameChar(b[i]))
                ++i;
            if (part == 1 || i + 1 >= n || b[i] != ':')
                break;
            ++i;
        }
        return i > most ? -1 : i;
    }

    // The UTF-8 character at i: its code point and length, or length 0 when it isn't one.
    std::pair<char32_t, int> character(qsizetype i) const { return utf8At(b.first(n), i); }

    // The reference at i ("&...;"): the character it stands for and its length, or length 0.
    std::pair<char32_t, int> reference(qsizetype i) const
    {
        static const struct
        {
            QByteArrayView name;
            char32_t c;
        } named[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&apos;", u'\''}};
        for (const auto &e : named)
            if (at(i, e.name))
                return {e.c, int(e.name.size())};
        if (!at(i, "&#"))
            return {0, 0};
        const bool hex = at(i, "&#x");
        qsizetype p = i + (hex ? 3 : 2);
        char32_t value = 0;
        int digits = 0;
        for (; p < n && digits <= 8; ++p, ++digits) {
            const char c = b[p];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(d);
        }
        if (digits == 0 || digits > 8 || p >= n || b[p] != ';' || !allowed(value))
            return {0, 0};
        return {value, int(p + 1 - i)};
    }

    // Whether b[from, to) is certainly well formed as this kind of text.
    bool check(qsizetype from, qsizetype to, Mode mode) const
    {
        const bool references = mode == Mode::Content || mode == Mode::Attribute;
        for (qsizetype p = from; p < to;) {
            const uchar c = uchar(b[p]);
            if (c >= 0x80) {
                const auto [cp, length] = character(p);
                if (length == 0 || !allowed(cp) || p + length > to)
                    return false;
                p += length;
            } else if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) {
                return false;
            } else if (c == '&' && references) {
                const int length = reference(p).second;
                if (length == 0 || p + length > to)
                    return false;
                p += length;
            } else if (c == '<' && mode == Mode::Attribute) {
                return false;
            } else {
                ++p;
            }
        }
        if (mode == Mode::Content && b.sliced(from, to - from).indexOf("]]>") >= 0)
            return false;
        if (mode == Mode::Comment && (b.sliced(from, to - from).indexOf("--") >= 0 || (to > from && b[to - 1] == '-')))
            return false;
        return true;
    }

    // Appends the text of b[from, to) (checked already) to out: references resolved, line ends
    // as the stream reader gives them.
    void decode(qsizetype from, qsizetype to, Mode mode, QString &out) const
    {
        const bool references = mode == Mode::Content || mode == Mode::Attribute;
        const bool attribute = mode == Mode::Attribute;
        for (qsizetype p = from; p < to;) {
            // A stretch of plain ASCII in one go.
            qsizetype q = p;
            while (q < to) {
                const char c = b[q];
                if (uchar(c) >= 0x80 || c == '&' || c == '\r' || (attribute && (c == '\t' || c == '\n')))
                    break;
                ++q;
            }
            if (q > p) {
                out.append(QLatin1StringView(b.data() + p, q - p));
                p = q;
                continue;
            }
            const uchar c = uchar(b[p]);
            char32_t cp = c;
            int length = 1;
            if (c >= 0x80) {
                std::tie(cp, length) = character(p);
            } else if (c == '&' && references) {
                std::tie(cp, length) = reference(p);
            } else if (c == '\r') {
                // A carriage return, alone or before a line feed, is one line end.
                if (p + 1 < to && b[p + 1] == '\n')
                    length = 2;
                cp = attribute ? u' ' : u'\n';
            } else if (attribute && (c == '\t' || c == '\n')) {
                cp = u' ';
            }
            if (cp >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(char16_t(cp)));
            }
            p += length;
        }
    }

    // Reports the characters of b[from, to) in the pieces the stream reader's way gives them (a
    // long run is broken where the shaper breaks it); false when the pass was stopped meanwhile.
    bool text(qsizetype from, qsizetype to, Mode mode)
    {
        if (!m_xml.m_text || from == to)
            return true;
        const bool cdata = mode == Mode::CData;
        qsizetype start = from, m = from;
        for (;;) {
            // Where the shaper looks for the run's end (one byte further in content, two in
            // CDATA, whose end is three bytes long).
            if (cdata ? to - m < kRun : to - m <= kRun)
                return deliver(start, to, mode);
            const qsizetype at = breakBefore(b, m, m + kRun, !cdata);
            if (at < 0) {
                m += kRun;
                continue;
            }
            if (!deliver(start, at, mode))
                return false;
            start = m = at;
        }
    }

    bool deliver(qsizetype from, qsizetype to, Mode mode)
    {
        m_piece.resize(0);
        decode(from, to, mode, m_piece);
        m_xml.m_text(QStringView(m_piece));
        return !m_xml.m_stopped;
    }

    // "<?xml ...?>" at i as the stream reader takes it: version 1.0, then maybe UTF-8 (in any
    // case), then maybe standalone yes or no; just past it, or -1.
    qsizetype declaration(qsizetype i) const
    {
        const auto pseudo = [this](qsizetype p, QByteArrayView key, std::initializer_list<QByteArrayView> values,
                                  bool anyCase) -> qsizetype {
            const qsizetype start = p;
            p = skipSpace(p);
            if (p == start || !at(p, key))
                return -1;
            p = skipSpace(p + key.size());
            if (p >= n || b[p] != '=')
                return -1;
            p = skipSpace(p + 1);
            if (p >= n || (b[p] != '"' && b[p] != '\''))
                return -1;
            const char quote = b[p];
            const qsizetype close = b.indexOf(quote, p + 1);
            if (close < 0)
                return -1;
            const QByteArray given = b.sliced(p + 1, close - p - 1).toByteArray();
            const QByteArray value = anyCase ? given.toLower() : given;
            for (const QByteArrayView v : values)
                if (value == v)
                    return close + 1;
            return -1;
        };
        qsizetype p = pseudo(i + 5, "version", {"1.0"}, false);
        if (p < 0)
            return -1;
        if (const qsizetype e = pseudo(p, "encoding", {"utf-8"}, true); e >= 0)
            p = e;
        if (const qsizetype e = pseudo(p, "standalone", {"yes", "no"}, false); e >= 0)
            p = e;
        p = skipSpace(p);
        return at(p, "?>") ? p + 2 : -1;
    }

    // The constructs after the root's start. Each is checked whole before anything is reported:
    // its end, or hand (the stream reader's from here), or stopped.
    static constexpr qsizetype hand = -1, stopped = -2;

    // The characters waiting for the construct after them: the stream reader reports a run
    // only once it knows what follows (what the shaper leaves of it), so a run before something
    // left to the stream reader is left to it too.
    // The root's start waits the same way: the stream reader gives nothing of a part that
    // comes to less than four bytes once the shaper has left out what it leaves out.
    bool flush()
    {
        if (m_root >= 0) {
            const qsizetype root = m_root, waiting = m_waiting;
            m_root = m_waiting = -1;
            m_open.clear();
            if (startTag(root) == stopped || m_xml.m_stopped)
                return false;
            m_waiting = waiting;
        }
        const qsizetype from = m_waiting, to = m_waitingEnd;
        m_waiting = -1;
        return from < 0 || text(from, to, Mode::Content);
    }
    // Where the stream reader goes on when the construct at i is left to it.
    [[nodiscard]] qsizetype resume(qsizetype i) const { return m_root >= 0 ? 0 : m_waiting >= 0 ? m_waiting : i; }

    qsizetype comment(qsizetype i)
    {
        const qsizetype end = b.indexOf("-->", i + 4);
        if (end < 0 || !check(i + 4, end, Mode::Comment))
            return hand;
        return flush() ? end + 3 : stopped;
    }

    qsizetype cdata(qsizetype i)
    {
        const qsizetype from = i + 9, end = b.indexOf("]]>", from);
        if (end < 0 || !check(from, end, Mode::CData))
            return hand;
        return flush() && text(from, end, Mode::CData) ? end + 3 : stopped;
    }

    // A start tag at i.
    // report false: only checked (the root's, which waits; see flush()).
    qsizetype startTag(qsizetype i, bool report = true)
    {
        const qsizetype nameEnd = name(i + 1);
        if (nameEnd < 0)
            return hand;
        m_spans.resize(0);
        qsizetype p = nameEnd;
        bool empty = false;
        for (;;) {
            const qsizetype before = p;
            p = skipSpace(p);
            if (p >= n)
                return hand;
            if (b[p] == '>') {
                ++p;
                break;
            }
            if (b[p] == '/') {
                if (p + 1 >= n || b[p + 1] != '>')
                    return hand;
                p += 2;
                empty = true;
                break;
            }
            const qsizetype attributeEnd = p == before ? -1 : name(p);
            if (attributeEnd < 0 || m_spans.size() >= 64)
                return hand;
            const qsizetype eq = skipSpace(attributeEnd);
            if (eq >= n || b[eq] != '=')
                return hand;
            const qsizetype quote = skipSpace(eq + 1);
            if (quote >= n || (b[quote] != '"' && b[quote] != '\''))
                return hand;
            const qsizetype close = b.indexOf(b[quote], quote + 1);
            if (close < 0 || !check(quote + 1, close, Mode::Attribute))
                return hand;
            const QByteArrayView attribute = b.sliced(p, attributeEnd - p);
            for (qsizetype k = 0; k < m_spans.size(); k += 4)
                if (b.sliced(m_spans[k], m_spans[k + 1] - m_spans[k]) == attribute)
                    return hand; // given twice
            m_spans << p << attributeEnd << quote + 1 << close;
            p = close + 1;
        }
        // Deeper than the cap: the stream reader's way folds it.
        if (m_open.size() >= XML::depthCap)
            return hand;
        const QByteArrayView qualified = b.sliced(i + 1, nameEnd - i - 1);
        if (!report) {
            m_open.append(qualified);
            return p;
        }
        // The root's start, reported first, reads its own attributes.
        const bool rootFirst = m_root >= 0;
        const QList<qsizetype> spans = rootFirst ? m_spans : QList<qsizetype>();
        if (!flush())
            return stopped;
        if (rootFirst)
            m_spans = spans;
        m_open.append(qualified);
        latin1(m_name, qualified);
        if (m_xml.m_open) {
            // Names and values side by side in one text; the views are made once it is whole.
            m_attributeText.resize(0);
            QList<qsizetype> &at = m_offsets;
            at.resize(0);
            for (qsizetype k = 0; k < m_spans.size(); k += 4) {
                at << m_attributeText.size();
                m_attributeText.append(QLatin1StringView(b.data() + m_spans[k], m_spans[k + 1] - m_spans[k]));
                at << m_attributeText.size();
                decode(m_spans[k + 2], m_spans[k + 3], Mode::Attribute, m_attributeText);
                at << m_attributeText.size();
            }
            m_pairs.resize(0);
            const QStringView all(m_attributeText);
            for (qsizetype k = 0; k + 2 < at.size(); k += 3)
                m_pairs.append({all.sliced(at[k], at[k + 1] - at[k]), all.sliced(at[k + 1], at[k + 2] - at[k + 1])});
            m_xml.m_open(XML::bare(m_name), XML::Attributes(m_pairs));
        }
        if (empty && !m_xml.m_stopped)
            close();
        return p;
    }

    // An end tag at i that closes the innermost open element.
    qsizetype endTag(qsizetype i)
    {
        const qsizetype nameEnd = name(i + 2);
        if (nameEnd < 0)
            return hand;
        const qsizetype p = skipSpace(nameEnd);
        if (p >= n || b[p] != '>' || m_open.isEmpty() || m_open.last() != b.sliced(i + 2, nameEnd - i - 2))
            return hand;
        if (!flush())
            return stopped;
        latin1(m_name, m_open.last());
        close();
        return p + 1;
    }

    void close()
    {
        m_open.removeLast();
        if (m_xml.m_close)
            m_xml.m_close(XML::bare(m_name));
    }

    static void latin1(QString &out, QByteArrayView bytes)
    {
        out.resize(bytes.size());
        QChar *to = out.data();
        for (qsizetype k = 0; k < bytes.size(); ++k)
            to[k] = QLatin1Char(bytes[k]);
    }

    XML &m_xml;
    const QByteArrayView b;
    const qsizetype n;
    qsizetype m_at = 0;
    QList<QByteArrayView> m_open;
    QString m_name, m_piece, m_attributeText;
    qsizetype m_waiting = -1, m_waitingEnd = -1; // characters not reported yet
    qsizetype m_root = -1;                       // the root's start tag, not reported yet
    QList<qsizetype> m_spans;   // name, its end, value, its end: four an attribute
    QList<qsizetype> m_offsets; // where each name and value begins and ends in m_attributeText
    XML::Attributes::Pairs m_pairs;
};

bool XMLQuick::run()
{
    // The stream reader looks at four bytes before it takes any (the encoding).
    if (n < 4)
        return handOver(0);
    qsizetype i = b.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (at(i, "<?xml") && i + 5 < n && space(b[i + 5])) {
        i = declaration(i);
        if (i < 0)
            return handOver(0);
    }
    // Before the root: white space and comments; anything else is the stream reader's from the
    // start (nothing was reported yet).
    for (;;) {
        i = skipSpace(i);
        if (at(i, "<!--")) {
            i = comment(i);
            if (i < 0)
                return handOver(0);
            continue;
        }
        if (i + 1 < n && b[i] == '<' && nameStart(b[i + 1]))
            break;
        return handOver(0);
    }
    // The root: an empty one is reported at once (four bytes at least), any other once what
    // follows its start is taken.
    {
        const qsizetype root = i;
        i = startTag(root, false);
        if (i < 0)
            return handOver(0);
        if (b[i - 2] == '/') {
            m_open.clear();
            startTag(root);
            return false;
        }
        m_root = root;
    }
    unsigned events = 0;
    for (;;) {
        if (m_xml.m_stopped)
            return false;
        if ((++events & 0x3ff) == 0 && XML::Watch::stopped())
            return false;
        // Ending with elements open: the stream reader would stop here too.
        if (i >= n)
            return m_root >= 0 ? handOver(0) : false;
        if (b[i] != '<') {
            // Characters up to the next tag, reported with it; a run the part leaves open is
            // the stream reader's.
            const void *found = std::memchr(b.data() + i, '<', size_t(n - i));
            if (!found)
                return handOver(resume(i));
            const qsizetype end = static_cast<const char *>(found) - b.data();
            if (!check(i, end, Mode::Content))
                return handOver(resume(i));
            m_waiting = i;
            m_waitingEnd = end;
            i = end;
            continue;
        }
        const char next = i + 1 < n ? b[i + 1] : '\0';
        qsizetype end = hand;
        if (next == '/')
            end = endTag(i);
        else if (next == '!' && at(i, "<!--"))
            end = comment(i);
        else if (next == '!' && at(i, "<![CDATA["))
            end = cdata(i);
        else if (nameStart(next))
            end = startTag(i);
        if (end == stopped)
            return false;
        if (end == hand)
            return handOver(resume(i));
        i = end;
        // The root element closed: what may follow it gives nothing more.
        if (m_open.isEmpty())
            return false;
    }
}

QByteArray XML::shaped(const QByteArray &part)
{
    Shaper shaper(part);
    QByteArray out;
    for (QByteArray piece = shaper.next(); !piece.isEmpty(); piece = shaper.next())
        out.append(piece);
    return shaper.changed() ? out : part;
}

QStringView XML::bare(QStringView qualified)
{
    // Empty pieces are passed over: "a:" stays "a:", ":::" stays ":::".
    qsizetype end = qualified.size();
    while (end > 0 && qualified[end - 1] == u':')
        --end;
    if (end == 0)
        return qualified;
    const qsizetype colon = qualified.left(end).lastIndexOf(u':');
    if (colon < 0)
        return end == qualified.size() ? qualified : qualified.left(end);
    return qualified.mid(colon + 1, end - colon - 1);
}

QStringView XML::Attributes::qualifiedName(qsizetype i) const
{
    return m_stream ? m_stream->at(i).qualifiedName() : m_pairs->at(i).first;
}

QStringView XML::Attributes::valueAt(qsizetype i) const
{
    return m_stream ? m_stream->at(i).value() : m_pairs->at(i).second;
}

QStringView XML::Attributes::value(QStringView name) const
{
    for (qsizetype i = size() - 1; i >= 0; --i) {
        if (bare(qualifiedName(i)) == name)
            return valueAt(i);
    }
    return {};
}

bool XML::Attributes::has(QStringView name) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (bare(qualifiedName(i)) == name)
            return true;
    }
    return false;
}

XML::XML(Open open, Text text, Close close)
    : m_open(std::move(open)), m_text(std::move(text)), m_close(std::move(close))
{
}

void XML::parse(const QByteArray &part, Way way)
{
    m_stopped = false;
    if (way == Way::Quick && asciiMarkup(part) && utf8(part) && wellEncoded(part)) {
        XMLQuick quick(*this, part);
        if (quick.run())
            streamFrom(part, quick.at(), quick.open());
        return;
    }
    streamFrom(part, 0, {});
}

void XML::streamFrom(const QByteArray &part, qsizetype from, const QList<QByteArrayView> &open)
{
    // The elements open at from start again, and are not reported again.
    QByteArray prefix;
    for (const QByteArrayView name : open)
        prefix += '<' + name.toByteArray() + '>';
    qsizetype unreported = open.size();
    // Handed over a piece at a time: the reader keeps only what it has not read yet.
    Shaper shaper(part, from, prefix, int(open.size()));
    QXmlStreamReader xml;
    // Undeclared prefixes would end the pass with namespace processing on.
    xml.setNamespaceProcessing(false);
    bool more = true;
    const auto feed = [&] {
        const QByteArray piece = shaper.next();
        more = !piece.isEmpty();
        if (more)
            xml.addData(piece);
    };
    feed();
    int depth = 0;
    unsigned tokens = 0;
    while (!m_stopped) {
        if ((++tokens & 0x3ff) == 0 && Watch::stopped())
            return;
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Only a part the shaper could not read gets here with a deeper element.
            if (++depth > depthCap)
                return;
            if (unreported > 0) {
                --unreported;
                break;
            }
            if (m_open) {
                const QXmlStreamAttributes attributes = xml.attributes();
                m_open(bare(xml.qualifiedName()), Attributes(attributes));
            }
            break;
        case QXmlStreamReader::Characters:
            if (m_text)
                m_text(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (m_close)
                m_close(bare(xml.qualifiedName()));
            break;
        case QXmlStreamReader::Invalid:
            // The end of what was given so far: give the next piece.
            if (more && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                feed();
                if (more)
                    break;
            }
            return;
        case QXmlStreamReader::EndDocument:
        // A declaration the shaper could not take out ends the pass before any of its entities
        // is expanded (the reader reports it before the content), and so does a reference to
        // an entity nobody declared.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return;
        default:
            break;
        }
    }
}

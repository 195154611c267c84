#include "XML.h"

#include <QByteArrayView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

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

// The part as the stream reader is given it, a piece at a time: document type declarations
// and the tags of elements deeper than the cap left out, and long runs of characters broken by
// an empty comment (CDATA sections by closing and opening them again), which the reader
// reports as the same characters in pieces. Runs are only broken in UTF-8 parts, between
// characters and outside character references.
class Shaper
{
public:
    explicit Shaper(const QByteArray &part)
        : b(part), m_shape(asciiMarkup(b)), m_split(m_shape && utf8(b))
    {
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

    // A place near at (at most at, more than from) where a run may break: the start of a UTF-8
    // character, outside a reference ("&...;"). -1 when there is none.
    qsizetype breakBefore(qsizetype from, qsizetype at, bool references) const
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

QStringView XML::Attributes::value(QStringView name) const
{
    for (qsizetype i = m_all.size() - 1; i >= 0; --i) {
        const QXmlStreamAttribute &a = m_all.at(i);
        if (bare(a.qualifiedName()) == name)
            return a.value();
    }
    return {};
}

bool XML::Attributes::has(QStringView name) const
{
    for (const QXmlStreamAttribute &a : m_all) {
        if (bare(a.qualifiedName()) == name)
            return true;
    }
    return false;
}

XML::XML(Open open, Text text, Close close)
    : m_open(std::move(open)), m_text(std::move(text)), m_close(std::move(close))
{
}

void XML::parse(const QByteArray &part)
{
    m_stopped = false;
    // Handed over a piece at a time: the reader keeps only what it has not read yet.
    Shaper shaper(part);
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

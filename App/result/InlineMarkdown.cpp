// Inline Markdown by CommonMark's rules (code spans, backslash escapes, entities, emphasis with
// its delimiter-run algorithm, inline links and autolinks) plus strikethrough with one or two
// tildes. Block syntax is not read and whitespace stays as written.
#include "Markdown.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <list>
#include <vector>

namespace {

// How deep formatting may nest: emphasis, links and pictures inside one another. A pair of
// markers that would nest deeper stays text, so rendering (and freeing) the tree never goes
// deeper than this whatever the answer holds.
constexpr int deepestNesting = 32;
// A link's tail ("(address "title")") or an autolink is at most this long; longer is text.
constexpr qsizetype longestTail = 4096;

struct Node
{
    enum Kind { Text, Code, Emph, Strong, Strike, Link, Image };
    Kind kind = Text;
    QString text;            // Text and Code
    QString href;            // Link; empty when the address may not be opened
    std::list<Node> children; // Emph, Strong, Strike, Link, Image
    int depth = 0;            // how deep the nodes below this one nest (0 for text and code)
};
using Nodes = std::list<Node>;

// The deepest nesting among the nodes from `from` up to `to`.
int deepestIn(Nodes::const_iterator from, Nodes::const_iterator to)
{
    int deepest = 0;
    for (; from != to; ++from)
        deepest = std::max(deepest, from->depth);
    return deepest;
}

struct Delim
{
    Nodes::iterator node;
    QChar ch;
    int count;    // characters left in the run
    int original; // characters the run had
    bool canOpen;
    bool canClose;
    int id; // increases along the text
    qsizetype pos; // where the run begins in the source
};
using Delims = std::list<Delim>;

struct Bracket
{
    Nodes::iterator node;
    bool image;
    int linksBefore; // links closed when the bracket opened: a later one makes it inactive
    int firstDelim; // delimiters from this id on lie inside the brackets
    qsizetype pos;  // where the bracket stands in the source
};

// What the parser learns about where its source could be cut (see inlineCuts()).
struct CutWatch
{
    // Places after a blank where the loop stood at a word's first character, and now and then
    // between two letters or digits of a long run without blanks.
    std::vector<qsizetype> candidates;
    // Places where the loop stood, now and then along a run without candidates.
    std::vector<qsizetype> anywhere;
    // Spans (first, last) of places inside something that pairs across them: emphasis, a
    // bracket and its closing bracket.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    // From here on, more text could still pair with something left open (an opener without
    // its closer, a bracket never closed, a code span's backticks never closed).
    qsizetype openFrom = std::numeric_limits<qsizetype>::max();
    // The same for brackets and backticks only: what no carry can stand for (see inlineCarry()).
    qsizetype hardFrom = std::numeric_limits<qsizetype>::max();
    // The emphasis runs left open at the end, in the order of the source.
    struct Run
    {
        QChar ch;
        int count;
        int original;
        bool canOpen;
        bool canClose;
    };
    std::vector<Run> runs;
};

bool isAsciiPunct(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isWhite(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || c.category() == QChar::Separator_Space;
}

bool isPunct(QChar c)
{
    if (isAsciiPunct(c))
        return true;
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

const QHash<QString, QString> &namedEntities()
{
    // The entities answers actually use; others stay as written.
    static const QHash<QString, QString> table = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", QString(QChar(0xA0))},
        {"copy", "©"}, {"reg", "®"}, {"trade", "™"}, {"hellip", "…"}, {"mdash", "—"}, {"ndash", "–"},
        {"laquo", "«"}, {"raquo", "»"}, {"lsquo", "‘"}, {"rsquo", "’"}, {"ldquo", "“"}, {"rdquo", "”"},
        {"bull", "•"}, {"middot", "·"}, {"times", "×"}, {"divide", "÷"}, {"plusmn", "±"}, {"deg", "°"},
        {"larr", "←"}, {"rarr", "→"}, {"uarr", "↑"}, {"darr", "↓"}, {"harr", "↔"}, {"le", "≤"}, {"ge", "≥"},
        {"ne", "≠"}, {"asymp", "≈"}, {"infin", "∞"}, {"euro", "€"}, {"pound", "£"}, {"yen", "¥"}, {"cent", "¢"},
        {"sect", "§"}, {"para", "¶"}, {"frac12", "½"}, {"frac14", "¼"}, {"frac34", "¾"}, {"check", "✓"},
        {"zwj", QString(QChar(0x200D))}, {"zwnj", QString(QChar(0x200C))}, {"lrm", QString(QChar(0x200E))},
        {"rlm", QString(QChar(0x200F))},
    };
    return table;
}

// An entity or numeric character reference at pos ("&amp;", "&#1575;", "&#x41;"): its text and
// length, or a length of 0.
std::pair<QString, qsizetype> entityAt(QStringView s, qsizetype pos)
{
    static const QRegularExpression re(QStringLiteral("&(?:#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6})|([A-Za-z][A-Za-z0-9]{0,31}));"));
    // The longest reference is 41 characters; a short subject keeps a run of "&#" linear.
    const auto m = re.match(s.sliced(pos, std::min<qsizetype>(48, s.size() - pos)), 0, QRegularExpression::NormalMatch,
                            QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return {{}, 0};
    if (m.hasCaptured(3)) {
        const auto found = namedEntities().constFind(m.captured(3));
        if (found == namedEntities().constEnd())
            return {{}, 0};
        return {*found, m.capturedLength()};
    }
    uint code = m.hasCaptured(1) ? m.captured(1).toUInt() : m.captured(2).toUInt(nullptr, 16);
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    const char32_t c = code;
    return {QString::fromUcs4(&c, 1), m.capturedLength()};
}

// Backslash escapes and entities resolved, as in link addresses and titles.
QString unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == u'\\' && i + 1 < s.size() && isAsciiPunct(s[i + 1])) {
            out += s[i + 1];
            i += 2;
        } else if (s[i] == u'&') {
            const auto [text, length] = entityAt(s, i);
            if (length) {
                out += text;
                i += length;
            } else {
                out += s[i++];
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

class Parser
{
public:
    explicit Parser(QStringView s, CutWatch *watch = nullptr) : m_s(s), m_watch(watch) {}

    Nodes run()
    {
        qsizetype lastCandidate = 0;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos];
            if (m_watch && m_pos > 0) {
                // After a blank at a word's first character; inside a long run without blanks
                // (a text with no spaces), now and then between two letters or digits.
                const QChar before = m_s[m_pos - 1];
                const bool wordStart = isWhite(before) && !isWhite(c);
                const bool inLongWord = m_pos - lastCandidate >= inlineLongWord && before.isLetterOrNumber()
                    && c.isLetterOrNumber();
                if (wordStart || inLongWord) {
                    m_watch->candidates.push_back(m_pos);
                    lastCandidate = m_pos;
                } else if (m_pos - lastCandidate >= inlineLongWord && !c.isLowSurrogate()) {
                    m_watch->anywhere.push_back(m_pos);
                    lastCandidate = m_pos;
                }
            }
            switch (c.unicode()) {
            case u'\\':
                backslash();
                break;
            case u'`':
                codeSpan();
                break;
            case u'*':
            case u'_':
            case u'~':
                delimiterRun(c);
                break;
            case u'[':
                openBracket(false, 1);
                break;
            case u'!':
                if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'[')
                    openBracket(true, 2);
                else
                    m_buffer += m_s[m_pos++];
                break;
            case u']':
                closeBracket();
                break;
            case u'<':
                if (!autolink())
                    m_buffer += m_s[m_pos++];
                break;
            case u'&': {
                const auto [text, length] = entityAt(m_s, m_pos);
                if (length) {
                    m_buffer += text;
                    m_pos += length;
                } else {
                    m_buffer += m_s[m_pos++];
                }
                break;
            }
            default:
                m_buffer += m_s[m_pos++];
            }
        }
        flush();
        processEmphasis(0);
        for (const Bracket &b : m_brackets)
            watchOpen(b.pos + 1);
        return std::move(m_top);
    }

private:
    // From `at` on, more text could still pair with something left open before it (a bracket,
    // backticks, the start of an autolink or of a link's tail): what no carry can stand for.
    void watchOpen(qsizetype at)
    {
        if (!m_watch)
            return;
        m_watch->openFrom = std::min(m_watch->openFrom, at);
        m_watch->hardFrom = std::min(m_watch->hardFrom, at);
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        m_top.push_back(Node{Node::Text, m_buffer, {}, {}});
        m_buffer.clear();
    }

    Nodes::iterator pushText(const QString &text)
    {
        flush();
        m_top.push_back(Node{Node::Text, text, {}, {}});
        return std::prev(m_top.end());
    }

    void backslash()
    {
        if (m_pos + 1 < m_s.size() && (isAsciiPunct(m_s[m_pos + 1]) || m_s[m_pos + 1] == u'\n')) {
            // An escaped line end is a hard break: the break itself stays.
            m_buffer += m_s[m_pos + 1];
            m_pos += 2;
        } else {
            m_buffer += m_s[m_pos++];
        }
    }

    qsizetype runLength(qsizetype from, QChar c) const
    {
        qsizetype end = from;
        while (end < m_s.size() && m_s[end] == c)
            ++end;
        return end - from;
    }

    void codeSpan()
    {
        const qsizetype n = runLength(m_pos, u'`');
        const qsizetype start = m_pos + n;
        for (qsizetype at = m_s.indexOf(u'`', start); at >= 0;) {
            const qsizetype closing = runLength(at, u'`');
            if (closing == n) {
                QString code = m_s.sliced(start, at - start).toString();
                code.replace(u'\n', u' ');
                const bool allSpaces = std::all_of(code.cbegin(), code.cend(), [](QChar ch) { return ch == u' '; });
                if (!allSpaces && code.size() >= 2 && code.front() == u' ' && code.back() == u' ')
                    code = code.sliced(1, code.size() - 2);
                flush();
                m_top.push_back(Node{Node::Code, code, {}, {}});
                m_pos = at + closing;
                return;
            }
            at = m_s.indexOf(u'`', at + closing);
        }
        // No closing run of the same length: the backticks are text, until more text closes them.
        watchOpen(m_pos + 1);
        m_buffer += m_s.sliced(m_pos, n);
        m_pos += n;
    }

    void delimiterRun(QChar c)
    {
        const qsizetype n = runLength(m_pos, c);
        const QChar before = m_pos > 0 ? m_s[m_pos - 1] : QChar(u'\n');
        const QChar after = m_pos + n < m_s.size() ? m_s[m_pos + n] : QChar(u'\n');
        const bool leftFlanking = !isWhite(after) && (!isPunct(after) || isWhite(before) || isPunct(before));
        const bool rightFlanking = !isWhite(before) && (!isPunct(before) || isWhite(after) || isPunct(after));
        bool canOpen = leftFlanking, canClose = rightFlanking;
        if (c == u'_') {
            canOpen = leftFlanking && (!rightFlanking || isPunct(before));
            canClose = rightFlanking && (!leftFlanking || isPunct(after));
        }
        const auto node = pushText(m_s.sliced(m_pos, n).toString());
        m_pos += n;
        // Three or more tildes never strike through.
        if ((canOpen || canClose) && (c != u'~' || n <= 2))
            m_delims.push_back(Delim{node, c, int(n), int(n), canOpen, canClose, m_nextDelim++, m_pos - n});
    }

    void openBracket(bool image, qsizetype length)
    {
        const auto node = pushText(m_s.sliced(m_pos, length).toString());
        m_pos += length;
        m_brackets.push_back(Bracket{node, image, m_linksClosed, m_nextDelim, m_pos - length});
    }

    void skipSpace(qsizetype &p, qsizetype end, bool &sawLineEnd) const
    {
        while (p < end && (m_s[p] == u' ' || m_s[p] == u'\t' || m_s[p] == u'\n')) {
            if (m_s[p] == u'\n') {
                if (sawLineEnd)
                    return;
                sawLineEnd = true;
            }
            ++p;
        }
    }

    // "(address "title")" from p, as an inline link's tail: the raw address and the position
    // after ")", or -1. A tail longer than longestTail is no link. `open` tells whether a tail
    // that is not one yet might still become one with more text.
    qsizetype linkTail(qsizetype p, QString &address, bool &open) const
    {
        const qsizetype end = std::min(m_s.size(), p + longestTail);
        const auto fail = [&](qsizetype at) {
            open = at >= end && end == m_s.size();
            return qsizetype(-1);
        };
        if (p >= end || m_s[p] != u'(')
            return fail(p);
        ++p;
        bool lineEnd = false;
        skipSpace(p, end, lineEnd);
        qsizetype from = p;
        if (p < end && m_s[p] == u'<') {
            ++p;
            while (p < end && m_s[p] != u'>') {
                if (m_s[p] == u'\n' || m_s[p] == u'<')
                    return fail(p);
                p += (m_s[p] == u'\\' && p + 1 < end) ? 2 : 1;
            }
            if (p >= end)
                return fail(p);
            address = unescape(m_s.sliced(from + 1, p - from - 1));
            ++p;
        } else {
            int depth = 0;
            while (p < end) {
                const QChar ch = m_s[p];
                if (isWhite(ch) || ch.unicode() < 0x20)
                    break;
                if (ch == u'\\' && p + 1 < end && isAsciiPunct(m_s[p + 1])) {
                    p += 2;
                    continue;
                }
                // Deeper nesting is not an address (and keeps a run of "[x](" linear).
                if (ch == u'(' && ++depth > 32)
                    return fail(p);
                else if (ch == u')' && depth-- == 0)
                    break;
                ++p;
            }
            if (depth > 0)
                return fail(p);
            address = unescape(m_s.sliced(from, p - from));
        }
        const qsizetype beforeSpace = p;
        skipSpace(p, end, lineEnd);
        if (p < end && p > beforeSpace && (m_s[p] == u'"' || m_s[p] == u'\'' || m_s[p] == u'(')) {
            const QChar close = m_s[p] == u'(' ? QChar(u')') : m_s[p];
            qsizetype q = p + 1;
            while (q < end && m_s[q] != close) {
                if (m_s[q] == u'(' && close == u')')
                    return fail(q);
                q += (m_s[q] == u'\\' && q + 1 < end) ? 2 : 1;
            }
            if (q >= end)
                return fail(q);
            p = q + 1;
            lineEnd = false;
            skipSpace(p, end, lineEnd);
        }
        if (p >= end || m_s[p] != u')')
            return fail(p);
        return p + 1;
    }

    void closeBracket()
    {
        if (m_brackets.empty()) {
            m_buffer += m_s[m_pos++];
            return;
        }
        const Bracket opener = m_brackets.back();
        m_brackets.pop_back();
        if (m_watch)
            m_watch->spans.emplace_back(opener.pos + 1, m_pos);
        QString address;
        // A link may not hold another link: a "[" opened before a link closed is inactive.
        const bool active = opener.image || opener.linksBefore == m_linksClosed;
        bool tailOpen = false;
        const qsizetype end = active ? linkTail(m_pos + 1, address, tailOpen) : -1;
        if (end < 0) {
            // More text may still make these brackets a link.
            if (tailOpen)
                watchOpen(opener.pos + 1);
            m_buffer += m_s[m_pos++];
            return;
        }
        flush();
        // Nesting deeper than allowed: the brackets stay text, and so do all brackets still
        // open before them, which would hold the same nodes and more.
        const int inner = deepestIn(std::next(opener.node), m_top.cend());
        if (inner >= deepestNesting) {
            m_brackets.clear();
            m_buffer += m_s[m_pos++];
            return;
        }
        processEmphasis(opener.firstDelim);
        Node link{opener.image ? Node::Image : Node::Link, {}, {}, {}, deepestIn(std::next(opener.node), m_top.cend()) + 1};
        if (!opener.image && Markdown::mayOpen(address))
            link.href = QUrl(address).toString(QUrl::FullyEncoded);
        link.children.splice(link.children.end(), m_top, std::next(opener.node), m_top.end());
        m_top.erase(opener.node);
        m_top.push_back(std::move(link));
        if (!opener.image)
            ++m_linksClosed;
        m_pos = end;
    }

    bool autolink()
    {
        static const QRegularExpression uri(QStringLiteral("<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^<>\\x00-\\x20]*)>"));
        static const QRegularExpression email(QStringLiteral(
            "<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?"
            "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*)>"));
        // An autolink ends at the first ">" and holds no "<" nor blank: only that much is read,
        // and no more than longestTail.
        const qsizetype last = std::min(m_s.size(), m_pos + longestTail);
        qsizetype end = m_pos + 1;
        while (end < last && m_s[end] != u'>' && m_s[end] != u'<' && m_s[end].unicode() > 0x20)
            ++end;
        if (end >= last) {
            // More text may still close it.
            if (last == m_s.size())
                watchOpen(m_pos + 1);
            return false;
        }
        if (m_s[end] != u'>')
            return false;
        const QStringView candidate = m_s.sliced(m_pos, end + 1 - m_pos);
        for (const auto *re : {&uri, &email}) {
            const auto m = re->match(candidate, 0, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                continue;
            const QString shown = m.captured(1);
            const QString address = re == &email ? QStringLiteral("mailto:") + shown : shown;
            flush();
            Node link{Node::Link, {}, {}, {}, 1};
            if (Markdown::mayOpen(address))
                link.href = QUrl(address).toString(QUrl::FullyEncoded);
            link.children.push_back(Node{Node::Text, shown, {}, {}});
            m_top.push_back(std::move(link));
            m_pos += m.capturedLength();
            return true;
        }
        return false;
    }

    // CommonMark's "process emphasis" over the delimiters from id firstDelim on.
    void processEmphasis(int firstDelim)
    {
        // Per kind of closer, openers at or below this id were already searched in vain.
        QHash<int, int> floors;
        // The delimiters inside a link are the last ones: found from the end, so a link after
        // many open delimiters costs only its own.
        auto current = m_delims.end();
        while (current != m_delims.begin() && std::prev(current)->id >= firstDelim)
            --current;
        while (current != m_delims.end()) {
            if (!current->canClose) {
                ++current;
                continue;
            }
            const int key = (current->ch.unicode() << 8) | (current->canOpen << 4)
                | (current->ch == u'~' ? current->original : current->original % 3);
            const int floor = floors.value(key, firstDelim - 1);
            auto opener = current;
            bool found = false;
            while (opener != m_delims.begin()) {
                --opener;
                if (opener->id <= floor)
                    break;
                if (opener->ch != current->ch || !opener->canOpen)
                    continue;
                if (current->ch == u'~') {
                    if (opener->count == current->count) {
                        found = true;
                        break;
                    }
                    continue;
                }
                const bool oddMatch = (opener->canClose || current->canOpen)
                    && (opener->original + current->original) % 3 == 0
                    && !(opener->original % 3 == 0 && current->original % 3 == 0);
                if (!oddMatch) {
                    found = true;
                    break;
                }
            }
            // Nesting deeper than allowed: the pair stays text (any pair around it would nest
            // deeper still, so the floor below holds for it too).
            int inner = 0;
            if (found) {
                inner = deepestIn(std::next(opener->node), current->node);
                found = inner < deepestNesting;
            }
            if (!found) {
                floors.insert(key, current->id - 1);
                if (!current->canOpen)
                    current = m_delims.erase(current);
                else
                    ++current;
                continue;
            }

            int used = 1;
            Node::Kind kind = Node::Emph;
            if (current->ch == u'~') {
                used = current->count;
                kind = Node::Strike;
            } else if (current->count >= 2 && opener->count >= 2) {
                used = 2;
                kind = Node::Strong;
            }
            if (m_watch)
                m_watch->spans.emplace_back(opener->pos + 1, current->pos);
            opener->node->text.chop(used);
            opener->count -= used;
            current->node->text.remove(0, used);
            current->count -= used;

            Node wrap{kind, {}, {}, {}, inner + 1};
            wrap.children.splice(wrap.children.end(), m_top, std::next(opener->node), current->node);
            m_top.insert(current->node, std::move(wrap));
            m_delims.erase(std::next(opener), current);

            if (opener->count == 0) {
                m_top.erase(opener->node);
                m_delims.erase(opener);
            }
            if (current->count == 0) {
                m_top.erase(current->node);
                current = m_delims.erase(current);
            }
        }
        while (!m_delims.empty() && m_delims.back().id >= firstDelim) {
            // Left open at the end of the source: a later closer could still take it.
            if (m_watch && firstDelim == 0) {
                const Delim &d = m_delims.back();
                m_watch->openFrom = std::min(m_watch->openFrom, d.pos + 1);
                m_watch->runs.insert(m_watch->runs.begin(), CutWatch::Run{d.ch, d.count, d.original, d.canOpen, d.canClose});
            }
            m_delims.pop_back();
        }
    }

    QStringView m_s;
    qsizetype m_pos = 0;
    QString m_buffer;
    Nodes m_top;
    Delims m_delims;
    std::vector<Bracket> m_brackets;
    int m_nextDelim = 0;
    int m_linksClosed = 0;
    CutWatch *m_watch = nullptr;
};

void escapeInto(QString &html, const QString &text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            html += QLatin1String("&amp;");
            break;
        case u'<':
            html += QLatin1String("&lt;");
            break;
        case u'>':
            html += QLatin1String("&gt;");
            break;
        case u'"':
            html += QLatin1String("&quot;");
            break;
        case u'\n':
            html += QLatin1String("<br/>");
            break;
        default:
            html += c;
        }
    }
}

// Notes that `length` characters from `start` of the shown text are in `style`.
void addSpan(QList<InlineSpan> &spans, qsizetype start, qsizetype length, quint8 style, const QString &href)
{
    if (length <= 0 || style == 0)
        return;
    if (!spans.isEmpty()) {
        InlineSpan &last = spans.last();
        if (last.start + last.length == start && last.style == style && last.href == href) {
            last.length += length;
            return;
        }
    }
    spans.append({start, length, style, href});
}

quint8 styleOf(Node::Kind kind)
{
    switch (kind) {
    case Node::Emph:
        return InlineSpan::Italic;
    case Node::Strong:
        return InlineSpan::Bold;
    case Node::Strike:
        return InlineSpan::Strike;
    default:
        return 0;
    }
}

void render(const Nodes &nodes, InlineText &out, quint8 style, const QString &href)
{
    for (const Node &n : nodes) {
        switch (n.kind) {
        case Node::Text:
            escapeInto(out.html, n.text);
            addSpan(out.spans, out.plain.size(), n.text.size(), style, href);
            out.plain += n.text;
            break;
        case Node::Code:
            // Qt's rich text only asks for a fixed pitch here, which the font match ignores:
            // name the monospace family so a code span is set apart.
            out.html += QLatin1String("<code style=\"font-family:monospace\">");
            escapeInto(out.html, n.text);
            out.html += QLatin1String("</code>");
            addSpan(out.spans, out.plain.size(), n.text.size(), style | InlineSpan::Code, href);
            out.plain += n.text;
            break;
        case Node::Emph:
        case Node::Strong:
        case Node::Strike: {
            const char *tag = n.kind == Node::Emph ? "i" : n.kind == Node::Strong ? "b" : "s";
            out.html += QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>');
            render(n.children, out, style | styleOf(n.kind), href);
            out.html += QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>');
            break;
        }
        case Node::Link:
            if (!n.href.isEmpty()) {
                out.html += QLatin1String("<a href=\"");
                escapeInto(out.html, n.href);
                out.html += QLatin1String("\">");
                render(n.children, out, style | InlineSpan::Link, n.href);
                out.html += QLatin1String("</a>");
            } else {
                render(n.children, out, style, href);
            }
            break;
        case Node::Image:
            // Answers never load pictures: the description stands in for it.
            render(n.children, out, style, href);
            break;
        }
    }
}

// Renders nodes as pieces of about `length` shown characters, each cut after a blank at a word's
// first character (inside a long run without blanks, anywhere but inside a surrogate pair); the
// formatting open at a cut is closed at the end of one piece and opened again at the start of
// the next, so the pieces read exactly as the whole.
class PieceWriter
{
public:
    explicit PieceWriter(qsizetype length) : m_length(length) { m_pieces.append(InlineText{}); }

    void nodes(const Nodes &list)
    {
        for (const Node &n : list) {
            switch (n.kind) {
            case Node::Text:
                text(n.text);
                break;
            case Node::Code: {
                // A long code span is cut like text, its face closed and opened again.
                const QString open = QStringLiteral("<code style=\"font-family:monospace\">");
                current().html += open;
                m_open.push_back({open, QStringLiteral("</code>")});
                const quint8 style = m_style;
                m_style |= InlineSpan::Code;
                text(n.text);
                m_style = style;
                m_open.pop_back();
                current().html += QLatin1String("</code>");
                break;
            }
            case Node::Emph:
            case Node::Strong:
            case Node::Strike: {
                const char *tag = n.kind == Node::Emph ? "i" : n.kind == Node::Strong ? "b" : "s";
                wrapped(QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>'),
                        QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>'), n.children, styleOf(n.kind), m_href);
                break;
            }
            case Node::Link:
                if (!n.href.isEmpty()) {
                    QString open = QStringLiteral("<a href=\"");
                    escapeInto(open, n.href);
                    open += QLatin1String("\">");
                    wrapped(open, QStringLiteral("</a>"), n.children, InlineSpan::Link, n.href);
                } else {
                    nodes(n.children);
                }
                break;
            case Node::Image:
                nodes(n.children);
                break;
            }
        }
    }

    QList<InlineText> take() { return std::move(m_pieces); }

private:
    InlineText &current() { return m_pieces.last(); }

    void wrapped(const QString &open, const QString &close, const Nodes &children, quint8 style, const QString &href)
    {
        current().html += open;
        m_open.push_back({open, close});
        const quint8 outerStyle = m_style;
        const QString outerHref = m_href;
        m_style |= style;
        m_href = href;
        nodes(children);
        m_style = outerStyle;
        m_href = outerHref;
        m_open.pop_back();
        current().html += close;
    }

    void text(const QString &t)
    {
        qsizetype from = 0;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QString &plain = current().plain;
            const qsizetype shown = plain.size() + (i - from);
            if (shown < m_length || isWhite(t[i]))
                continue;
            const QChar before = i > from ? t[i - 1] : (plain.isEmpty() ? QChar() : plain.back());
            if (before.isNull())
                continue;
            // After a blank; in a long run without one, anywhere but inside a surrogate pair (the
            // view lays the rows out as one text: a character may go on in the next row).
            const bool inLongWord = shown >= m_length + inlineLongWord && !isWhite(before) && !t[i].isLowSurrogate();
            if (!isWhite(before) && !inLongWord)
                continue;
            add(t.sliced(from, i - from));
            from = i;
            cut();
        }
        add(t.sliced(from));
    }

    void add(const QString &t)
    {
        escapeInto(current().html, t);
        addSpan(current().spans, current().plain.size(), t.size(), m_style, m_href);
        current().plain += t;
    }

    void cut()
    {
        for (auto it = m_open.crbegin(); it != m_open.crend(); ++it)
            current().html += it->second;
        m_pieces.append(InlineText{});
        for (const auto &tag : m_open)
            current().html += tag.first;
    }

    qsizetype m_length;
    QList<InlineText> m_pieces;
    std::vector<std::pair<QString, QString>> m_open;
    quint8 m_style = 0;
    QString m_href;
};

QString carryOf(const std::vector<CutWatch::Run> &runs, bool &ok)
{
    // Each run with what stands beside it in a text that gives it the same flanking: a blank
    // before and a letter after for an opener, punctuation on both sides for a run that may
    // open and close. A run that was partly used cannot be given back this way.
    QString out;
    ok = true;
    for (const auto &run : runs) {
        if (run.count != run.original || !run.canOpen) {
            ok = false;
            return {};
        }
        const QString marks(run.original, run.ch);
        out += run.canClose ? QLatin1String(" .") + marks + QLatin1Char('.') : QLatin1Char(' ') + marks + QLatin1Char('a');
    }
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    return out;
}

} // namespace

InlineCutPlan inlineCutsPast(QStringView carry, QStringView source)
{
    const QString whole = carry.toString() + source.toString();
    CutWatch watch;
    Parser(whole, &watch).run();
    InlineCutPlan plan;
    const qsizetype skip = carry.size();
    for (const auto &span : watch.spans)
        if (span.first <= skip)
            plan.carryPaired = true;
    std::sort(watch.spans.begin(), watch.spans.end());
    std::vector<qsizetype> places = watch.candidates;
    places.insert(places.end(), watch.anywhere.cbegin(), watch.anywhere.cend());
    std::sort(places.begin(), places.end());
    auto span = watch.spans.cbegin();
    qsizetype coveredTo = -1;
    auto candidate = watch.candidates.cbegin();
    for (const qsizetype at : places) {
        for (; span != watch.spans.cend() && span->first <= at; ++span)
            coveredTo = std::max(coveredTo, span->second);
        if (at <= skip || at <= coveredTo)
            continue;
        plan.forced.append(at - skip);
        while (candidate != watch.candidates.cend() && *candidate < at)
            ++candidate;
        if (at < watch.hardFrom && candidate != watch.candidates.cend() && *candidate == at)
            plan.cuts.append(at - skip);
    }
    return plan;
}

std::optional<QString> inlineCarry(QStringView carry, QStringView source)
{
    const QString whole = carry.toString() + source.toString();
    CutWatch watch;
    Parser(whole, &watch).run();
    if (watch.hardFrom != std::numeric_limits<qsizetype>::max())
        return std::nullopt;
    bool ok = false;
    QString out = carryOf(watch.runs, ok);
    if (!ok)
        return std::nullopt;
    return out;
}

QList<InlineText> inlineMarkdownPieces(const QString &source, qsizetype length)
{
    const Nodes nodes = Parser(source).run();
    PieceWriter writer(length);
    writer.nodes(nodes);
    return writer.take();
}

QList<qsizetype> inlineCuts(QStringView source)
{
    CutWatch watch;
    Parser(source, &watch).run();
    // Places covered by a span are out; the spans are few, the candidates one per word.
    std::sort(watch.spans.begin(), watch.spans.end());
    QList<qsizetype> out;
    auto span = watch.spans.cbegin();
    qsizetype coveredTo = -1;
    for (const qsizetype at : watch.candidates) {
        if (at >= watch.openFrom)
            break;
        for (; span != watch.spans.cend() && span->first <= at; ++span)
            coveredTo = std::max(coveredTo, span->second);
        if (at > coveredTo)
            out.append(at);
    }
    return out;
}

InlineText inlineMarkdownText(const QString &source)
{
    const Nodes nodes = Parser(source).run();
    InlineText out;
    out.html.reserve(source.size() + 16);
    render(nodes, out, 0, QString());
    return out;
}

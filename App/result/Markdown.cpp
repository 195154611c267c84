/*
 * Turns Markdown text, which may arrive in pieces, into a flat list of blocks. Stream::feed cuts
 * the text at newlines and hands each whole line to Stream::line, which either closes blocks into
 * m_closed or adds to the open paragraph, table or code in m_pending. The unfinished last line
 * waits in m_line, and tail previews it together with the open state on a copy. The closed blocks
 * followed by the tail are thus the whole document so far. Text direction and the check on links
 * are separate helpers that share no state with the parser.
 */
#include "Markdown.h"

#include <QUrl>

namespace {

bool isBlank(QChar c)
{
    // Every space separator lives in the basic plane, so UTF-16 units are enough here.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

void flushPara(QStringList &para, QList<Markdown::Block> &out)
{
    // Empty input adds no block, so callers flush before every new block without checking first.
    if (para.isEmpty())
        return;
    out.append(Markdown::Block::para(para.join(u' ')));
    para.clear();
}

void flushTable(QList<QStringList> &table, QList<Markdown::Block> &out)
{
    if (table.isEmpty())
        return;
    out.append(Markdown::Block::table(table));
    table.clear();
}

// The cells of a "|" line; empty when it is a separator row ("|---|:--:|", or all cells empty).
QStringList tableRow(QStringView line)
{
    // All pipes at both ends are dropped, but inner empty cells stay: "|a||b|" gives "a", "" and
    // "b".
    qsizetype from = 0, to = line.size();
    while (from < to && line[from] == u'|')
        ++from;
    while (to > from && line[to - 1] == u'|')
        --to;
    QStringList cells;
    bool separator = true;
    for (QStringView cell : line.sliced(from, to - from).split(u'|')) {
        cell = Markdown::trimmed(cell);
        for (QChar c : cell) {
            if (c != u'-' && c != u':' && c != u' ') {
                separator = false;
                break;
            }
        }
        cells.append(cell.toString());
    }
    return separator ? QStringList{} : cells;
}

// "12." or "٣)" followed by a space: the length of the marker, else 0. Digits are any decimal
// digits of Unicode, as a regular expression's \d reads them.
qsizetype numberMarker(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size()) {
        char32_t c = line[i].unicode();
        qsizetype width = 1;
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            width = 2;
        }
        if (!QChar::isDigit(c))
            break;
        i += width;
    }
    // For "12. milk" i stops at 2 and the result is 3, the length of "12."; the caller skips the
    // space itself. A bare "12." gives 0.
    if (i == 0 || i + 1 >= line.size() || (line[i] != u'.' && line[i] != u')') || line[i + 1] != u' ')
        return 0;
    return i + 1;
}

} // namespace

QStringView Markdown::trimmed(QStringView s)
{
    // The result is a view into the caller's text, which must outlive it.
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.sliced(from, to - from);
}

void Markdown::Stream::line(Pending &state, QList<Block> &out, QStringView raw)
{
    const QStringView line = trimmed(raw);

    // The fence test comes first, since inside a fence every other line is code, whatever it looks
    // like. Text after the backticks is dropped.
    if (line.startsWith(u"```")) {
        if (state.fence) {
            out.append(Block::code(state.code.join(u'\n')));
            state.code.clear();
            state.fence = false;
        } else {
            flushPara(state.para, out);
            flushTable(state.table, out);
            state.fence = true;
        }
        return;
    }
    if (state.fence) {
        // The raw line is kept, not the trimmed one, so code keeps its indentation.
        state.code.append(raw.toString());
        return;
    }
    if (line.startsWith(u'|')) {
        // The paragraph is flushed before a row is added, and the table before paragraph text is
        // added, so the two are never open together and blocks stay in document order.
        flushPara(state.para, out);
        QStringList cells = tableRow(line);
        // A separator row adds nothing, yet it does not end the table.
        if (!cells.isEmpty())
            state.table.append(std::move(cells));
        return;
    }

    flushTable(state.table, out);
    if (line.isEmpty()) {
        flushPara(state.para, out);
        return;
    }

    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    // One to six hashes and a space make a heading; "#x" and seven hashes fall through to
    // paragraph text.
    if (hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == u' ') {
        flushPara(state.para, out);
        out.append(Block::heading(line.sliced(hashes + 1).toString(), int(hashes)));
        return;
    }
    if (line == u"---" || line == u"***") {
        flushPara(state.para, out);
        out.append(Block::rule());
        return;
    }
    if (line.size() >= 2 && (line[0] == u'-' || line[0] == u'*' || line[0] == u'•') && line[1] == u' ') {
        flushPara(state.para, out);
        out.append(Block::bullet(QStringLiteral("•"), line.sliced(2).toString()));
        return;
    }
    if (const qsizetype marker = numberMarker(line)) {
        flushPara(state.para, out);
        out.append(Block::bullet(line.first(marker).toString(), line.sliced(marker + 1).toString()));
        return;
    }
    state.para.append(line.toString());
}

void Markdown::Stream::finish(Pending &state, QList<Block> &out)
{
    if (state.fence) {
        out.append(Block::code(state.code.join(u'\n')));
        state.code.clear();
        state.fence = false;
    }
    flushPara(state.para, out);
    flushTable(state.table, out);
}

void Markdown::Stream::feed(QStringView more)
{
    m_fed += more.size();
    for (qsizetype end = more.indexOf(u'\n'); end >= 0; end = more.indexOf(u'\n')) {
        // A line that lies wholly in this piece is parsed in place. Otherwise its start is in
        // m_line: feeding "ab" and then "c\nd" parses "abc" and leaves "d" waiting.
        if (m_line.isEmpty()) {
            line(m_pending, m_closed, more.first(end));
        } else {
            m_line += more.first(end);
            line(m_pending, m_closed, m_line);
            m_line.clear();
        }
        more = more.sliced(end + 1);
    }
    m_line += more;
}

void Markdown::Stream::rewindLine()
{
    // Moves the count back to just after the last newline, so feeding can resume from that offset:
    // after "ab\ncd" m_fed goes from 5 to 3.
    m_fed -= m_line.size();
    m_line.clear();
}

QList<Markdown::Block> Markdown::Stream::tail() const
{
    // Works on a copy, so tail can be called after each piece without closing anything for good.
    // An unclosed fence comes out as a code block.
    Pending state = m_pending;
    QList<Block> out;
    line(state, out, m_line);
    finish(state, out);
    return out;
}

namespace {
// Whether no continuation of this (trimmed, unfinished) line can make it anything but
// paragraph text.
bool onlyParagraph(QStringView line)
{
    // The cases below mirror the tests in Stream::line; a new kind of block there needs its case
    // here, or text is reported as settled too early.
    if (line.isEmpty())
        return false;
    const QChar c = line[0];
    if (c == u'|')
        return false;
    if (c == u'`') {
        // Backticks alone may still become a fence.
        qsizetype ticks = 0;
        while (ticks < line.size() && line[ticks] == u'`')
            ++ticks;
        // "`a" is settled, while "``" may still grow into a fence.
        return ticks < 3 && ticks < line.size();
    }
    if (c == u'#') {
        qsizetype hashes = 0;
        while (hashes < line.size() && line[hashes] == u'#')
            ++hashes;
        // "##" may still become a heading; "#a" no longer can.
        return hashes > 6 || (hashes < line.size() && line[hashes] != u' ');
    }
    if (c == u'-' || c == u'*') {
        // "- x" is an item, and "--" may still become the rule "---".
        if (line.size() < 2 || line[1] == u' ')
            return false;
        // "--" and "---" stay open, but "--x" and "----" can only be text.
        if (line[1] == c && (line.size() < 3 || (line.size() == 3 && line[2] == c)))
            return false;
        return true;
    }
    if (c == u'•')
        return line.size() >= 2 && line[1] != u' ';
    qsizetype i = 0;
    while (i < line.size() && QChar::isDigit(line[i].unicode()))
        ++i;
    if (i == 0)
        return true; // (a digit outside the basic plane is read as paragraph text only when it is)
    if (i == line.size())
        return false;
    if (line[i] != u'.' && line[i] != u')')
        return true;
    // "12." may yet be a list marker, whereas "12.5" is plain text.
    return i + 1 < line.size() && line[i + 1] != u' ';
}
} // namespace

qsizetype Markdown::Stream::settledParagraph() const
{
    // Counts the UTF-16 units of the open paragraph that later input cannot turn into another
    // block; code has none.
    if (m_pending.fence)
        return 0;
    qsizetype joined = 0;
    // Counts the lines as flushPara joins them, with one space between: lengths 5 and 3 give 6 + 4
    // - 1 = 9. A settled last line of 4 then makes 9 + 1 + 4 = 14.
    for (const QString &l : m_pending.para)
        joined += l.size() + 1;
    joined = std::max<qsizetype>(0, joined - 1);
    const QStringView last = trimmed(m_line);
    if (!onlyParagraph(last))
        return joined;
    return joined + (joined > 0 ? 1 : 0) + last.size();
}

void Markdown::Stream::reset()
{
    m_pending = {};
    m_closed.clear();
    m_line.clear();
    m_fed = 0;
}

QList<Markdown::Block> Markdown::blocks(const QString &text)
{
    Stream stream;
    stream.feed(text);
    QList<Block> all = stream.closed();
    // The last line may lack a newline, so the tail is needed to complete the list.
    all.append(stream.tail());
    return all;
}

Markdown::Direction Markdown::direction(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The first strongly directional character decides. Digits and punctuation are passed
        // over, so "12 abc" is left to right and "12" alone is neutral.
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return Direction::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Direction::RightToLeft;
        default:
            break;
        }
    }
    return Direction::Neutral;
}

bool Markdown::mayOpen(const QString &url)
{
    const QUrl u(url);
    if (!u.isValid())
        return false;
    // Only these three schemes pass, each with something to reach: a bare "mailto:", a web address
    // without a host and a relative link are all refused.
    const QString scheme = u.scheme().toLower();
    if (scheme == u"mailto")
        return !u.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !u.host().isEmpty();
}

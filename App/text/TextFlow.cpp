#include "TextFlow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

struct TextFlow::Piece
{
    qsizetype start = 0;
    qsizetype length = 0;
    // The paragraph's separator after the piece ("\n", "\r\n", …): 0 when the paragraph goes on.
    qint8 end = 0;
    bool paragraphStart = true;
    // Characters of the first word, which must fit where the piece before ended for this one to
    // go on on that line; 0 when it goes on inside a word (it then always does).
    int lead = 0;
    // The first strong letter inside: 0 none, 1 left to right, 2 right to left.
    qint8 strong = 0;
    QList<QTextLayout::FormatRange> formats;

    // Geometry: exact when measured at the current width, else estimated.
    bool measured = false;
    bool continues = false;
    qreal top = 0;
    qreal height = 0;
    qreal firstAscent = 0;
    qreal lastTop = 0;
    qreal lastAscent = 0;
    // What the last line takes from the paragraph's leading edge (-1: not known).
    qreal endAdvance = -1;

    // The layout and what it was made from.
    std::unique_ptr<QTextLayout> layout;
    qreal entry = -2;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    bool withPreedit = false;
    quint64 used = 0;
};

namespace {

bool blank(QChar c)
{
    return c.isSpace();
}

// 0 none, 1 left to right, 2 right to left.
qint8 strongOf(QChar c)
{
    switch (c.direction()) {
    case QChar::DirL:
        return 1;
    case QChar::DirR:
    case QChar::DirAL:
        return 2;
    default:
        return 0;
    }
}

qint8 firstStrong(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
            switch (QChar::direction(u)) {
            case QChar::DirL:
                return 1;
            case QChar::DirR:
            case QChar::DirAL:
                return 2;
            default:
                continue;
            }
        }
        if (const qint8 s = strongOf(c))
            return s;
    }
    return 0;
}

// How far around a position the text is read to find a character's or a word's bounds.
constexpr qsizetype graphemeReach = 32;
constexpr qsizetype wordReach = 4096;
// Characters of a first word counted as its lead at most: a longer word never fits beside
// another piece's end anyway.
constexpr int longestLead = 512;

} // namespace

TextFlow::TextFlow()
{
    setFont(QFont());
    m_pieces.emplace_back();
    estimate(m_pieces.back());
}

TextFlow::~TextFlow() = default;

void TextFlow::setFont(const QFont &font)
{
    if (font == m_font && m_lineHeight > 0)
        return;
    m_font = font;
    const QFontMetricsF metrics(m_font);
    m_lineHeight = metrics.height();
    m_ascent = metrics.ascent();
    m_charWidth = std::max<qreal>(1, metrics.averageCharWidth());
    invalidateAll();
}

void TextFlow::setWidth(qreal width)
{
    width = std::max<qreal>(1, width);
    if (width == m_width)
        return;
    m_width = width;
    invalidateAll();
}

void TextFlow::setLineSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    invalidateAll();
}

void TextFlow::setFallbackRightToLeft(bool rightToLeft)
{
    if (rightToLeft == m_fallbackRtl)
        return;
    m_fallbackRtl = rightToLeft;
    // Only paragraphs without a strong letter change; their layouts are found stale when asked.
}

void TextFlow::setDirection(Qt::LayoutDirection direction)
{
    m_direction = direction;
}

void TextFlow::invalidateAll()
{
    for (Piece &piece : m_pieces) {
        piece.layout.reset();
        estimate(piece);
    }
    m_topsFrom = 0;
}

void TextFlow::reset()
{
    m_pieces.clear();
    m_topsFrom = 0;
}

void TextFlow::estimate(Piece &piece) const
{
    const qreal width = m_width > 0 ? m_width : 400;
    const qsizetype shown = piece.length + (piece.withPreedit ? m_preedit.size() : 0);
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(shown) * m_charWidth / width));
    piece.measured = false;
    piece.continues = false;
    piece.height = lines * m_lineHeight + (lines - 1) * m_spacing;
    piece.firstAscent = m_ascent;
    piece.lastTop = piece.height - m_lineHeight;
    piece.lastAscent = m_ascent;
    piece.endAdvance = -1;
}

void TextFlow::refresh(Piece &piece) const
{
    if (piece.paragraphStart || piece.start == 0) {
        piece.lead = 0;
    } else if (!blank(m_text[piece.start - 1])) {
        piece.lead = 0; // goes on inside a word
    } else {
        int lead = 0;
        while (lead < piece.length && lead < longestLead && !blank(m_text[piece.start + lead]))
            ++lead;
        piece.lead = std::max(1, lead);
    }
    piece.strong = firstStrong(QStringView(m_text).sliced(piece.start, piece.length));
}

qsizetype TextFlow::separatorLength(qsizetype at) const
{
    if (at < 0 || at >= m_text.size() || m_given)
        return 0;
    const QChar c = m_text[at];
    if (c == u'\r')
        return at + 1 < m_text.size() && m_text[at + 1] == u'\n' ? 2 : 1;
    if (c == u'\n' || c == QChar::ParagraphSeparator)
        return 1;
    return 0;
}

Qt::LayoutDirection TextFlow::paragraphDirection(qsizetype from, qsizetype to) const
{
    if (m_direction != Qt::LayoutDirectionAuto)
        return m_direction;
    // Enough to know how to cut: the layout itself asks the pieces.
    const qint8 s = firstStrong(QStringView(m_text).sliced(from, std::min(to - from, qsizetype(8192))));
    if (s == 0)
        return m_fallbackRtl ? Qt::RightToLeft : Qt::LeftToRight;
    return s == 2 ? Qt::RightToLeft : Qt::LeftToRight;
}

qsizetype TextFlow::chooseCut(qsizetype from, qsizetype to, Qt::LayoutDirection direction) const
{
    const qsizetype target = from + pieceLength;
    const qsizetype low = from + pieceLength / 2;
    const qsizetype high = std::min(to - 1, from + 2 * pieceLength);
    const qint8 base = direction == Qt::RightToLeft ? 2 : 1;
    // A cut where a run of the other direction would be split would show the run's two parts
    // in the wrong order: a word start whose nearest strong letters on both sides read the
    // paragraph's way is taken first.
    const auto keepsRuns = [&](qsizetype at) {
        qint8 before = 0, after = 0;
        for (qsizetype i = at - 1; i >= std::max(from, at - 64) && !before; --i)
            before = strongOf(m_text[i]);
        for (qsizetype i = at; i < std::min(to, at + 64) && !after; ++i)
            after = strongOf(m_text[i]);
        return (before == 0 || before == base) && (after == 0 || after == base);
    };
    const auto wordStart = [&](qsizetype at) { return at > from && at < to && blank(m_text[at - 1]) && !blank(m_text[at]); };
    qsizetype fallback = -1;
    for (qsizetype d = 0; target - d >= low || target + d <= high; ++d) {
        for (const qsizetype at : {target - d, target + d}) {
            if (at < low || at > high || !wordStart(at))
                continue;
            if (keepsRuns(at))
                return at;
            if (fallback < 0)
                fallback = at;
        }
        // Past a few hundred characters a word start that keeps runs whole is unlikely to come.
        if (fallback >= 0 && d > 256)
            break;
    }
    if (fallback >= 0)
        return fallback;
    // A run without blanks: cut between two characters.
    return cursorStop(target, false) > from ? cursorStop(target, false) : cursorStop(target, true);
}

void TextFlow::cutParagraph(qsizetype from, qsizetype to, bool paragraphStart, std::vector<Piece> &out) const
{
    const Qt::LayoutDirection direction = paragraphDirection(from, to);
    qsizetype at = from;
    bool first = paragraphStart;
    while (to - at > 2 * pieceLength) {
        const qsizetype cut = chooseCut(at, to, direction);
        if (cut <= at || cut >= to)
            break;
        Piece piece;
        piece.start = at;
        piece.length = cut - at;
        piece.paragraphStart = first;
        out.push_back(std::move(piece));
        at = cut;
        first = false;
    }
    Piece piece;
    piece.start = at;
    piece.length = to - at;
    piece.paragraphStart = first;
    out.push_back(std::move(piece));
}

void TextFlow::cut(qsizetype from, qsizetype to, bool paragraphStart, std::vector<Piece> &out) const
{
    qsizetype at = from;
    bool first = paragraphStart;
    for (qsizetype i = from; i < to;) {
        const qsizetype sep = separatorLength(i);
        if (sep == 0) {
            ++i;
            continue;
        }
        cutParagraph(at, i, first, out);
        out.back().end = qint8(sep);
        i += sep;
        at = i;
        first = true;
    }
    if (at < to)
        cutParagraph(at, to, first, out);
    else if (first) {
        // An empty paragraph: after a last separator, or where the text is empty.
        Piece piece;
        piece.start = to;
        piece.paragraphStart = first;
        out.push_back(std::move(piece));
    }
}

void TextFlow::setText(const QString &text)
{
    ++m_revision;
    m_given = false;
    m_text = text;
    if (m_text.capacity() > 2 * m_text.size() + 4096)
        m_text.squeeze();
    reset();
    m_preedit.clear();
    m_preeditAt = -1;
    std::vector<Piece> pieces;
    cut(0, m_text.size(), true, pieces);
    if (pieces.empty())
        pieces.emplace_back();
    m_pieces = std::move(pieces);
    for (Piece &piece : m_pieces) {
        refresh(piece);
        estimate(piece);
    }
    m_pieces.shrink_to_fit();
}

void TextFlow::shift(int from, qsizetype by)
{
    if (by == 0)
        return;
    for (std::size_t i = std::size_t(from); i < m_pieces.size(); ++i)
        m_pieces[i].start += by;
}

void TextFlow::replace(qsizetype from, qsizetype to, const QString &with)
{
    if (m_given)
        return;
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    to = std::clamp<qsizetype>(to, from, m_text.size());
    if (from == to && with.isEmpty())
        return;
    ++m_revision;
    const int a = pieceOf(from);
    int b = pieceOf(to);
    // A piece ending where the change starts may end in another word now; a separator taken
    // out joins the paragraphs on both sides.
    const auto touchesSeparator = [&] {
        for (qsizetype i = from; i < to; ++i)
            if (separatorLength(i) || m_text[i] == u'\n')
                return true;
        for (const QChar c : with)
            if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
                return true;
        return false;
    };
    const qsizetype delta = with.size() - (to - from);
    const Piece &first = m_pieces[std::size_t(a)];
    const Piece &last = m_pieces[std::size_t(b)];
    // Typing inside one piece changes only that piece: away from its ends, or at an end where
    // its paragraph begins or ends (no other piece's word to join).
    const bool endsItsParagraph = std::size_t(a + 1) == m_pieces.size() || m_pieces[std::size_t(a + 1)].paragraphStart;
    const bool alone = first.paragraphStart && endsItsParagraph;
    const bool inside = a == b && (from > first.start || first.paragraphStart)
        && (to < first.start + first.length || (to == first.start + first.length && endsItsParagraph))
        && !touchesSeparator() && first.length + delta <= 2 * pieceLength
        && (alone || first.length + delta >= pieceLength / 4);
    if (m_preeditAt >= 0) {
        m_preedit.clear();
        m_preeditAt = -1;
        m_preeditFormats.clear();
    }
    if (inside) {
        m_text.replace(from, to - from, with);
        Piece &piece = m_pieces[std::size_t(a)];
        piece.length += delta;
        piece.layout.reset();
        refresh(piece);
        shift(a + 1, delta);
        if (std::size_t(a + 1) < m_pieces.size())
            refresh(m_pieces[std::size_t(a + 1)]);
        m_topsFrom = std::min(m_topsFrom, a);
        return;
    }
    // Otherwise the pieces it touched are cut again, with a neighbour on each side that goes on
    // in the same paragraph (its end or start may be in another word now).
    const int lo = a > 0 && !first.paragraphStart ? a - 1 : a;
    const int hi = last.end == 0 && std::size_t(b + 1) < m_pieces.size() ? b + 1 : b;
    const qsizetype rangeFrom = m_pieces[std::size_t(lo)].start;
    const Piece &upper = m_pieces[std::size_t(hi)];
    const qsizetype rangeTo = upper.start + upper.length + upper.end + delta;
    const bool startsParagraph = m_pieces[std::size_t(lo)].paragraphStart;
    const bool hasNext = std::size_t(hi + 1) < m_pieces.size();
    m_text.replace(from, to - from, with);
    if (m_text.capacity() > 2 * m_text.size() + 65536)
        m_text.squeeze();
    std::vector<Piece> pieces;
    cut(rangeFrom, rangeTo, startsParagraph, pieces);
    if (hasNext) {
        // The next piece starts where the range ends: the empty paragraph cut() makes there
        // after a separator is that piece.
        if (!pieces.empty() && pieces.back().length == 0 && pieces.back().end == 0 && pieces.back().start == rangeTo)
            pieces.pop_back();
        m_pieces[std::size_t(hi + 1)].paragraphStart = rangeTo == 0 || endsParagraph(rangeTo);
    }
    for (Piece &piece : pieces) {
        refresh(piece);
        estimate(piece);
    }
    m_pieces.erase(m_pieces.begin() + lo, m_pieces.begin() + hi + 1);
    m_pieces.insert(m_pieces.begin() + lo, std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    const int after = lo + int(pieces.size());
    shift(after, delta);
    if (std::size_t(after) < m_pieces.size())
        refresh(m_pieces[std::size_t(after)]);
    if (m_pieces.empty()) {
        m_pieces.emplace_back();
        estimate(m_pieces.back());
    }
    m_topsFrom = std::min(m_topsFrom, lo);
}

bool TextFlow::endsParagraph(qsizetype at) const
{
    if (at <= 0 || at > m_text.size())
        return false;
    const QChar c = m_text[at - 1];
    if (c == u'\n' || c == QChar::ParagraphSeparator)
        return true;
    return c == u'\r' && (at == m_text.size() || m_text[at] != u'\n');
}

void TextFlow::setPiece(int row, const QString &text, int lead, const QList<QTextLayout::FormatRange> &formats)
{
    if (!m_given) {
        m_given = true;
        m_text.clear();
        m_pieces.clear();
        m_topsFrom = 0;
    }
    if (row < 0 || std::size_t(row) > m_pieces.size())
        return;
    if (std::size_t(row) == m_pieces.size()) {
        Piece piece;
        piece.start = m_text.size();
        piece.length = text.size();
        piece.paragraphStart = row == 0;
        m_text += text;
        m_pieces.push_back(std::move(piece));
        estimate(m_pieces.back());
    } else {
        Piece &piece = m_pieces[std::size_t(row)];
        if (piece.length == text.size() && QStringView(m_text).sliced(piece.start, piece.length) == text
            && piece.formats == formats && piece.lead == std::max(0, lead))
            return;
        m_text.replace(piece.start, piece.length, text);
        const qsizetype delta = text.size() - piece.length;
        piece.length = text.size();
        piece.layout.reset();
        // Its old height stands until it is measured again (the answer keeps its length).
        piece.measured = false;
        shift(row + 1, delta);
    }
    ++m_revision;
    Piece &piece = m_pieces[std::size_t(row)];
    piece.formats = formats;
    piece.lead = std::max(0, lead);
    piece.strong = firstStrong(text);
    m_topsFrom = std::min(m_topsFrom, row);
}

void TextFlow::truncate(int keep)
{
    if (!m_given || keep < 0 || std::size_t(keep) >= m_pieces.size())
        return;
    ++m_revision;
    m_text.truncate(m_pieces[std::size_t(keep)].start);
    m_pieces.erase(m_pieces.begin() + keep, m_pieces.end());
    m_topsFrom = std::min(m_topsFrom, keep);
}

void TextFlow::setPreedit(qsizetype position, const QString &text, const QList<QTextLayout::FormatRange> &formats)
{
    const qsizetype at = text.isEmpty() ? -1 : std::clamp<qsizetype>(position, 0, m_text.size());
    if (at == m_preeditAt && text == m_preedit && formats == m_preeditFormats)
        return;
    // The pieces that showed or will show it are laid out again.
    for (const qsizetype p : {m_preeditAt, at}) {
        if (p < 0)
            continue;
        Piece &piece = m_pieces[std::size_t(pieceOf(p))];
        piece.layout.reset();
        m_topsFrom = std::min(m_topsFrom, pieceOf(p));
    }
    m_preedit = text;
    m_preeditAt = at;
    m_preeditFormats = formats;
}

int TextFlow::pieceOf(qsizetype position) const
{
    // The last piece starting at or before the position.
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                               [](qsizetype p, const Piece &piece) { return p < piece.start; });
    if (it == m_pieces.begin())
        return 0;
    return int(std::distance(m_pieces.begin(), it)) - 1;
}

void TextFlow::updateTops()
{
    const int n = int(m_pieces.size());
    for (int k = std::max(0, m_topsFrom); k < n; ++k) {
        Piece &piece = m_pieces[std::size_t(k)];
        if (k == 0) {
            piece.top = 0;
            continue;
        }
        const Piece &before = m_pieces[std::size_t(k - 1)];
        piece.top = piece.continues ? before.top + before.lastTop + before.lastAscent - piece.firstAscent
                                    : before.top + before.height + m_spacing;
    }
    m_topsFrom = n;
}

qreal TextFlow::height()
{
    if (m_pieces.empty())
        return 0;
    updateTops();
    const Piece &last = m_pieces.back();
    return last.top + last.height;
}

int TextFlow::pieceCount() const
{
    return int(m_pieces.size());
}

qsizetype TextFlow::pieceStart(int piece) const
{
    return piece >= 0 && std::size_t(piece) < m_pieces.size() ? m_pieces[std::size_t(piece)].start : -1;
}

int TextFlow::laidOut() const
{
    return int(std::count_if(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return bool(p.layout); }));
}

int TextFlow::measured() const
{
    return int(std::count_if(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return p.measured; }));
}

int TextFlow::pieceAtY(qreal y)
{
    updateTops();
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), y, [](qreal v, const Piece &piece) { return v < piece.top; });
    if (it == m_pieces.begin())
        return 0;
    return int(std::distance(m_pieces.begin(), it)) - 1;
}

Qt::LayoutDirection TextFlow::directionOf(int k) const
{
    if (m_direction != Qt::LayoutDirectionAuto)
        return m_direction;
    int first = k;
    while (first > 0 && !m_pieces[std::size_t(first)].paragraphStart)
        --first;
    for (std::size_t i = std::size_t(first); i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        if (i > std::size_t(first) && piece.paragraphStart)
            break;
        if (piece.strong)
            return piece.strong == 2 ? Qt::RightToLeft : Qt::LeftToRight;
        if (piece.end > 0)
            break;
    }
    return m_fallbackRtl ? Qt::RightToLeft : Qt::LeftToRight;
}

qreal TextFlow::entryOf(int k) const
{
    const Piece &piece = m_pieces[std::size_t(k)];
    if (k == 0 || piece.paragraphStart)
        return -1;
    const Piece &before = m_pieces[std::size_t(k - 1)];
    return before.measured ? before.endAdvance : -1;
}

bool TextFlow::fresh(int k) const
{
    const Piece &piece = m_pieces[std::size_t(k)];
    const bool preedit = m_preeditAt >= 0 && pieceOf(m_preeditAt) == k;
    return piece.layout && piece.entry == entryOf(k) && piece.direction == directionOf(k) && piece.withPreedit == preedit;
}

QTextLayout *TextFlow::layOutPiece(int k)
{
    Piece &piece = m_pieces[std::size_t(k)];
    piece.used = ++m_clock;
    if (fresh(k))
        return piece.layout.get();
    ++m_made;
    const Qt::LayoutDirection direction = directionOf(k);
    const qreal entry = entryOf(k);
    QString shown = m_text.mid(piece.start, piece.length);
    // A line break inside a given piece breaks the line (a layout breaks only at U+2028).
    if (m_given)
        shown.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, m_font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats = piece.formats;
    const bool withPreedit = m_preeditAt >= 0 && pieceOf(m_preeditAt) == k;
    qsizetype shownLength = shown.size();
    if (withPreedit) {
        const int at = int(m_preeditAt - piece.start);
        layout->setPreeditArea(at, m_preedit);
        for (const auto &f : std::as_const(m_preeditFormats))
            formats.append({at + f.start, f.length, f.format});
        shownLength += m_preedit.size();
    }
    if (!formats.isEmpty())
        layout->setFormats(formats);

    const qreal width = m_width > 0 ? m_width : 400;
    bool continues = false;
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (entry >= 0 && entry < width - 1 && line.isValid()) {
        const qreal room = width - entry;
        line.setLineWidth(room);
        const int whole = piece.lead == 0 ? 1 : int(std::min<qsizetype>(piece.lead, shownLength));
        continues = line.naturalTextWidth() <= room + 0.01 && line.textLength() >= whole;
        if (!continues) {
            layout->endLayout();
            layout->clearLayout();
            layout->beginLayout();
            line = layout->createLine();
        }
    }
    qreal y = 0;
    if (line.isValid()) {
        if (!continues)
            line.setLineWidth(width);
        line.setPosition(QPointF(continues && direction == Qt::LeftToRight ? entry : 0, 0));
        y = line.height() + m_spacing;
    }
    for (QTextLine next = layout->createLine(); next.isValid(); next = layout->createLine()) {
        next.setLineWidth(width);
        next.setPosition(QPointF(0, y));
        y += next.height() + m_spacing;
    }
    layout->endLayout();

    const qreal oldHeight = piece.height;
    const bool oldContinues = piece.continues;
    const qreal oldAscent = piece.firstAscent;
    const int lines = layout->lineCount();
    if (lines > 0) {
        const QTextLine first = layout->lineAt(0);
        const QTextLine last = layout->lineAt(lines - 1);
        piece.height = last.y() + last.height();
        piece.firstAscent = first.ascent();
        piece.lastTop = last.y();
        piece.lastAscent = last.ascent();
        const qreal leading = direction == Qt::LeftToRight ? last.x() : width - (last.x() + last.width());
        piece.endAdvance = leading + last.horizontalAdvance();
    } else {
        piece.height = m_lineHeight;
        piece.firstAscent = m_ascent;
        piece.lastTop = 0;
        piece.lastAscent = m_ascent;
        piece.endAdvance = 0;
    }
    piece.continues = continues;
    piece.measured = true;
    piece.entry = entry;
    piece.direction = direction;
    piece.withPreedit = withPreedit;
    piece.layout = std::move(layout);
    if (oldHeight != piece.height || oldContinues != continues || oldAscent != piece.firstAscent)
        m_topsFrom = std::min(m_topsFrom, k);
    else
        m_topsFrom = std::min(m_topsFrom, k + 1);
    return piece.layout.get();
}

qreal TextFlow::layOut(qreal top, qreal bottom, qsizetype keep)
{
    if (m_pieces.empty())
        return 0;
    updateTops();
    int k = pieceAtY(top);
    const int anchor = k;
    const qreal anchorTop = m_pieces[std::size_t(anchor)].top;
    // The piece whose last line the first one shares.
    if (k > 0 && m_pieces[std::size_t(k)].continues)
        --k;
    const int n = int(m_pieces.size());
    for (; k < n; ++k) {
        updateTops();
        if (m_pieces[std::size_t(k)].top > bottom)
            break;
        layOutPiece(k);
    }
    if (keep >= 0)
        layOutPiece(pieceOf(keep));
    updateTops();
    const qreal moved = m_pieces[std::size_t(anchor)].top - anchorTop;
    // Layouts far from the view go: a view's height of margin on each side.
    const qreal reach = std::max<qreal>(bottom - top, m_lineHeight * 4);
    const int kept = keep >= 0 ? pieceOf(keep) : -1;
    for (int i = 0; i < n; ++i) {
        Piece &piece = m_pieces[std::size_t(i)];
        if (!piece.layout || i == kept)
            continue;
        if (piece.top + piece.height < top - reach || piece.top > bottom + reach)
            piece.layout.reset();
    }
    return moved;
}

bool TextFlow::measureSome(int count, qreal top, qreal bottom)
{
    int done = 0;
    const int n = int(m_pieces.size());
    for (int k = 0; k < n && done < count; ++k) {
        if (m_pieces[std::size_t(k)].measured)
            continue;
        layOutPiece(k);
        updateTops();
        Piece &piece = m_pieces[std::size_t(k)];
        if (piece.top + piece.height < top || piece.top > bottom)
            piece.layout.reset();
        ++done;
    }
    return std::any_of(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return !p.measured; });
}

void TextFlow::release()
{
    for (Piece &piece : m_pieces)
        piece.layout.reset();
}

void TextFlow::draw(QPainter *painter, const QPointF &origin, const QRectF &clip, qsizetype selectFrom, qsizetype selectTo,
                    const Look &look)
{
    if (m_pieces.empty())
        return;
    updateTops();
    int k = pieceAtY(clip.top());
    if (k > 0 && m_pieces[std::size_t(k)].continues)
        --k;
    QTextCharFormat selected;
    selected.setBackground(look.selection);
    selected.setForeground(look.selectedText);
    painter->setPen(look.text);
    const QRectF paintClip = clip.translated(origin);
    for (const int n = int(m_pieces.size()); k < n; ++k) {
        updateTops();
        if (m_pieces[std::size_t(k)].top > clip.bottom())
            break;
        QTextLayout *layout = layOutPiece(k);
        const Piece &piece = m_pieces[std::size_t(k)];
        QList<QTextLayout::FormatRange> selections;
        const qsizetype from = std::max(selectFrom, piece.start);
        const qsizetype to = std::min(selectTo, piece.start + piece.length);
        if (from < to) {
            qsizetype a = from - piece.start, b = to - piece.start;
            if (piece.withPreedit) {
                const qsizetype p = m_preeditAt - piece.start;
                if (a >= p)
                    a += m_preedit.size();
                if (b > p)
                    b += m_preedit.size();
            }
            selections.append({int(a), int(b - a), selected});
        }
        layout->draw(painter, origin + QPointF(0, piece.top), selections, paintClip);
    }
}

TextFlow::Line TextFlow::lineAt(const QPointF &point)
{
    if (m_pieces.empty())
        return {};
    int k = pieceAtY(point.y());
    QTextLayout *layout = layOutPiece(k);
    updateTops();
    // Laying it out may have moved it.
    k = pieceAtY(point.y());
    layout = layOutPiece(k);
    const Piece &piece = m_pieces[std::size_t(k)];
    const qreal y = point.y() - piece.top;
    int line = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        if (layout->lineAt(i).y() <= y)
            line = i;
    }
    if (line == 0 && piece.continues && k > 0) {
        // The first line is shared with the end of the piece before: the part before where this
        // piece starts belongs to that one.
        const Qt::LayoutDirection direction = piece.direction;
        const qreal entry = piece.entry;
        const bool before = direction == Qt::LeftToRight ? point.x() < entry : point.x() > width() - entry;
        if (before) {
            QTextLayout *previous = layOutPiece(k - 1);
            return {k - 1, previous->lineCount() - 1};
        }
    }
    return {k, line};
}

qsizetype TextFlow::positionAt(const QPointF &point)
{
    const Line at = lineAt(point);
    if (at.piece < 0)
        return 0;
    const Piece &piece = m_pieces[std::size_t(at.piece)];
    const QTextLine line = piece.layout->lineAt(at.line);
    qsizetype c = line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    if (piece.withPreedit) {
        const qsizetype p = m_preeditAt - piece.start;
        if (c > p)
            c = c >= p + m_preedit.size() ? c - m_preedit.size() : p;
    }
    return cursorStop(piece.start + std::clamp<qsizetype>(c, 0, piece.length), false);
}

qsizetype TextFlow::characterAt(const QPointF &point)
{
    const Line at = lineAt(point);
    if (at.piece < 0)
        return -1;
    const Piece &piece = m_pieces[std::size_t(at.piece)];
    const QTextLine line = piece.layout->lineAt(at.line);
    const qreal top = piece.top + line.y();
    if (point.y() < top || point.y() > top + line.height())
        return -1;
    const QRectF shown = line.naturalTextRect();
    if (point.x() < shown.left() || point.x() > shown.right())
        return -1;
    const qsizetype c = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    if (c < 0 || c >= piece.length || piece.withPreedit)
        return -1;
    return piece.start + c;
}

const QTextLayout::FormatRange *TextFlow::formatAt(qsizetype position)
{
    if (position < 0 || position >= m_text.size())
        return nullptr;
    const Piece &piece = m_pieces[std::size_t(pieceOf(position))];
    const qsizetype c = position - piece.start;
    for (const auto &range : piece.formats)
        if (c >= range.start && c < range.start + range.length)
            return &range;
    return nullptr;
}

QRectF TextFlow::cursorRect(qsizetype position, int preeditCursor)
{
    if (m_pieces.empty())
        return QRectF(0, 0, 1, m_lineHeight);
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const int k = pieceOf(position);
    QTextLayout *layout = layOutPiece(k);
    updateTops();
    const Piece &piece = m_pieces[std::size_t(k)];
    int c = int(std::clamp<qsizetype>(position - piece.start, 0, piece.length));
    if (piece.withPreedit && position >= m_preeditAt)
        c += position == m_preeditAt && preeditCursor >= 0 ? preeditCursor : int(m_preedit.size());
    if (layout->lineCount() == 0)
        return QRectF(0, piece.top, 1, m_lineHeight);
    QTextLine line = layout->lineForTextPosition(c);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    const qreal x = line.cursorToX(c);
    return QRectF(x, piece.top + line.y(), 1, line.height());
}

std::pair<qsizetype, qsizetype> TextFlow::lineBounds(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    int k = pieceOf(position);
    QTextLayout *layout = layOutPiece(k);
    int c = int(position - m_pieces[std::size_t(k)].start);
    QTextLine line = layout->lineForTextPosition(c);
    if (!line.isValid())
        return {position, position};
    int index = line.lineNumber();
    // The visual line may begin in the piece before (a shared line) and end in the next one.
    int startPiece = k, startLine = index;
    while (startLine == 0 && startPiece > 0 && m_pieces[std::size_t(startPiece)].continues) {
        --startPiece;
        startLine = layOutPiece(startPiece)->lineCount() - 1;
    }
    int endPiece = k, endLine = index;
    for (;;) {
        QTextLayout *l = layOutPiece(endPiece);
        if (endLine < l->lineCount() - 1 || std::size_t(endPiece + 1) >= m_pieces.size())
            break;
        layOutPiece(endPiece + 1);
        if (!m_pieces[std::size_t(endPiece + 1)].continues)
            break;
        ++endPiece;
        endLine = 0;
    }
    const Piece &s = m_pieces[std::size_t(startPiece)];
    const Piece &e = m_pieces[std::size_t(endPiece)];
    const QTextLine first = s.layout->lineAt(startLine);
    const QTextLine last = e.layout->lineAt(endLine);
    const qsizetype from = s.start + first.textStart();
    qsizetype to = e.start + std::min<qsizetype>(last.textStart() + last.textLength(), e.length);
    // A wrapped line ends before the blank it wrapped at.
    const bool lastOfParagraph = endLine == e.layout->lineCount() - 1
        && (std::size_t(endPiece + 1) >= m_pieces.size() || m_pieces[std::size_t(endPiece + 1)].paragraphStart);
    if (!lastOfParagraph && to > from && blank(m_text[to - 1]))
        --to;
    return {from, std::max(from, to)};
}

std::pair<qsizetype, qsizetype> TextFlow::paragraphBounds(qsizetype position) const
{
    if (m_pieces.empty())
        return {0, 0};
    int first = pieceOf(position);
    while (first > 0 && !m_pieces[std::size_t(first)].paragraphStart)
        --first;
    std::size_t last = std::size_t(pieceOf(position));
    while (last + 1 < m_pieces.size() && !m_pieces[last + 1].paragraphStart)
        ++last;
    return {m_pieces[std::size_t(first)].start, m_pieces[last].start + m_pieces[last].length};
}

bool TextFlow::rightToLeftAt(qsizetype position)
{
    if (m_pieces.empty())
        return m_fallbackRtl;
    return directionOf(pieceOf(std::clamp<qsizetype>(position, 0, m_text.size()))) == Qt::RightToLeft;
}

qsizetype TextFlow::cursorStop(qsizetype position, bool forward) const
{
    if (position <= 0)
        return 0;
    if (position >= m_text.size())
        return m_text.size();
    const qsizetype a = std::max<qsizetype>(0, position - graphemeReach);
    const qsizetype b = std::min(m_text.size(), position + graphemeReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + a, b - a);
    finder.setPosition(position - a);
    if (finder.isAtBoundary())
        return position;
    const qsizetype to = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    return to < 0 ? position : a + to;
}

qsizetype TextFlow::nextCharacter(qsizetype position) const
{
    if (position >= m_text.size())
        return m_text.size();
    const qsizetype a = std::max<qsizetype>(0, position - graphemeReach);
    const qsizetype b = std::min(m_text.size(), position + graphemeReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + a, b - a);
    finder.setPosition(position - a);
    const qsizetype to = finder.toNextBoundary();
    return to < 0 ? b : a + to;
}

qsizetype TextFlow::previousCharacter(qsizetype position) const
{
    if (position <= 0)
        return 0;
    const qsizetype a = std::max<qsizetype>(0, position - graphemeReach);
    const qsizetype b = std::min(m_text.size(), position + graphemeReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + a, b - a);
    finder.setPosition(position - a);
    const qsizetype to = finder.toPreviousBoundary();
    return to < 0 ? a : a + to;
}

qsizetype TextFlow::nextWord(qsizetype position) const
{
    const qsizetype size = m_text.size();
    if (position >= size)
        return size;
    if (const qsizetype sep = separatorLength(position))
        return position + sep;
    const qsizetype b = std::min(size, position + wordReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text.constData() + position, b - position);
    finder.setPosition(0);
    qsizetype at = finder.toNextBoundary();
    at = at < 0 ? b : position + at;
    // Then over the blanks to where the next word starts (not past a paragraph's end).
    while (at < size && blank(m_text[at]) && !separatorLength(at))
        ++at;
    return at;
}

qsizetype TextFlow::previousWord(qsizetype position) const
{
    if (position <= 0)
        return 0;
    qsizetype at = position;
    while (at > 0 && blank(m_text[at - 1]) && !separatorLength(at - 1) && !(at >= 2 && separatorLength(at - 2) == 2))
        --at;
    if (at < position && at > 0 && (separatorLength(at - 1) || (at >= 2 && separatorLength(at - 2) == 2)))
        return at;
    if (at == 0)
        return 0;
    if (at >= 2 && separatorLength(at - 2) == 2)
        return at - 2;
    if (separatorLength(at - 1))
        return at - 1;
    const qsizetype a = std::max<qsizetype>(0, at - wordReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text.constData() + a, at - a);
    finder.setPosition(at - a);
    const qsizetype to = finder.toPreviousBoundary();
    return to < 0 ? a : a + to;
}

std::pair<qsizetype, qsizetype> TextFlow::wordAt(qsizetype position) const
{
    const qsizetype size = m_text.size();
    position = std::clamp<qsizetype>(position, 0, size);
    const qsizetype a = std::max<qsizetype>(0, position - wordReach);
    const qsizetype b = std::min(size, position + wordReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text.constData() + a, b - a);
    finder.setPosition(position - a);
    qsizetype from = position;
    if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        const qsizetype p = finder.toPreviousBoundary();
        from = p < 0 ? a : a + p;
    }
    finder.setPosition(from - a);
    const qsizetype n = finder.toNextBoundary();
    const qsizetype to = n < 0 ? b : a + n;
    return {from, std::max(from, to)};
}

#include "TextFlow.h"

#include "TextCuts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

// One QTextLayout: a paragraph, or the stretch of one that a part lays out.
struct TextFlow::Block
{
    // Empty paragraphs share one layout (a text of a million line breaks makes no million).
    std::shared_ptr<QTextLayout> layout;
    // Where its first shown line stands in its piece (its lines stand from 0 in the layout).
    qreal top = 0;
    qsizetype from = 0;       // the text position of its first character
    qsizetype to = 0;         // where its text ends
    qsizetype preeditAt = -1; // where it shows the composing text (-1: it does not)
    int first = 0;            // the lines it shows: [first, end)
    int end = 0;
};

struct TextFlow::Piece
{
    qsizetype start = 0;
    qsizetype length = 0;
    // Whole paragraphs, each laid out alone; else a part of one long paragraph.
    bool whole = true;
    bool first = true; // a part: its paragraph's first
    bool last = true;  // a part: its paragraph's last (it shows its last line)
    bool hard = false; // a part that ends inside one very long grapheme: its lines end there
    // A part inside one very long grapheme (it ends or starts in it): shaped only when it shows
    // (a letter and thousands of marks take long to shape), one line until then.
    bool clustered = false;
    // The first strong letter inside: 0 none, 1 left to right, 2 right to left.
    qint8 strong = 0;
    // A part: its paragraph's direction.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // A part: where the run of text shaped at once that holds its start begins, in one layout of
    // its paragraph (-2: not known yet).
    qsizetype runFrom = -2;

    // Geometry: exact when measured as it stands, else estimated.
    bool measured = false;
    Entry measuredAt;
    Qt::LayoutDirection measuredIn = Qt::LayoutDirectionAuto;
    double top = 0;
    // Its shown lines, each with the spacing after it.
    qreal extent = 0;
    // What a measured part hands on: where its last line (going on in the next part) starts,
    // and where the line(s) to be read before that one start.
    Entry handed{-1, -1};

    // The layout and what it was made from.
    std::vector<Block> blocks;
    bool laid = false;
    Entry madeAt;
    Qt::LayoutDirection madeIn = Qt::LayoutDirectionAuto;
    qsizetype madeWithPreedit = -1;
    quint64 used = 0;
};

namespace {

bool blank(QChar c)
{
    return c.isSpace();
}

qint8 strongOf(char32_t c)
{
    switch (QChar::direction(c)) {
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
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (const qint8 s = strongOf(QChar::surrogateToUcs4(c, text[i + 1])))
                return s;
            ++i;
            continue;
        }
        if (const qint8 s = strongOf(c.unicode()))
            return s;
    }
    return 0;
}

// Scripts whose letters take their shapes from the ones beside them, past grapheme bounds: a
// line that starts inside a word of them is shaped right only with what stands before it.
bool shapedByNeighbours(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Arabic:
    case QChar::Script_Syriac:
    case QChar::Script_Nko:
    case QChar::Script_Mongolian:
    case QChar::Script_Mandaic:
    case QChar::Script_Manichaean:
    case QChar::Script_PsalterPahlavi:
    case QChar::Script_HanifiRohingya:
    case QChar::Script_Sogdian:
    case QChar::Script_Adlam:
    case QChar::Script_PhagsPa:
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Sinhala:
    case QChar::Script_Tibetan:
    case QChar::Script_Myanmar:
    case QChar::Script_Khmer:
    case QChar::Script_Javanese:
    case QChar::Script_Balinese:
    case QChar::Script_TaiTham:
    case QChar::Script_Chakma:
    case QChar::Script_Inherited:
        return true;
    default:
        return false;
    }
}

// How far around a position the text is read to find a word's bounds.
constexpr qsizetype wordReach = 4096;
// One QTextLayout shapes a run of one script and direction in items of at most this many units,
// each on its own (a joined word, an emoji sequence come apart where one ends).
constexpr qsizetype itemLength = 4096;
// A part's layout stays shorter than an item, so it cuts no run itself; where one layout of the
// paragraph cuts one, the part's layout is told to (a bound of formats). A part hands its last
// line on, and the lines to read before it, only as far as the next part's layout stays so
// short: past that (thousands of marks or blanks on one line) the part ends its lines where it
// ends and the next one starts a line of its own.
constexpr qsizetype longestLayout = itemLength - 1;
// A part's layout that starts where a run starts may be longer, up to this.
constexpr qsizetype longestRunLayout = 3 * itemLength;
// Where lines that are laid out but not shown are put: far outside anything drawn or hit, and
// within what a line's place holds (26.6 fixed point: ±33 million; past that it wraps, and a
// line put below comes back above the others, where drawing takes it for the first to draw).
constexpr qreal above = -1e7;
constexpr qreal below = 1e7;
// Marks in a row past this many are measured for how far their ink stands from their line; a
// band is drawn with the lines whose ink reaches into it, up to this far (a few screens).
constexpr qsizetype stackedMarks = 8;
constexpr qreal farthestInk = 8192;
// An edit this far inside a piece leaves its ends as they were.
constexpr qsizetype farFromEnds = 256;

} // namespace

TextFlow::TextFlow()
{
    setFont(QFont());
    setText(QString());
}

TextFlow::~TextFlow() = default;

void TextFlow::setFont(const QFont &font)
{
    if (font == m_font && m_lineHeight > 0)
        return;
    m_font = font;
    const QFontMetricsF metrics(m_font);
    m_lineHeight = metrics.height();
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
    invalidateAll();
}

void TextFlow::setDirection(Qt::LayoutDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    invalidateAll();
}

void TextFlow::invalidateAll()
{
    m_inkReach = 0;
    m_emptyLtr.reset();
    m_emptyRtl.reset();
    for (Piece &piece : m_pieces) {
        std::vector<Block>().swap(piece.blocks);
        piece.laid = false;
        piece.handed = {-1, -1};
        estimate(piece);
    }
    settleDirections(0, int(m_pieces.size()) - 1);
    m_topsFrom = 0;
}

// --- the text and its pieces ---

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

bool TextFlow::endsParagraph(qsizetype at) const
{
    if (at <= 0 || at > m_text.size() || m_given)
        return false;
    const QChar c = m_text[at - 1];
    if (c == u'\n' || c == QChar::ParagraphSeparator)
        return true;
    return c == u'\r' && (at == m_text.size() || m_text[at] != u'\n');
}

qsizetype TextFlow::partEnd(const Piece &piece) const
{
    const qsizetype end = piece.start + piece.length;
    if (!endsParagraph(end))
        return end;
    return end >= 2 && m_text[end - 1] == u'\n' && m_text[end - 2] == u'\r' ? end - 2 : end - 1;
}

Qt::LayoutDirection TextFlow::paragraphDirection(qsizetype from, qsizetype to) const
{
    if (m_direction != Qt::LayoutDirectionAuto)
        return m_direction;
    const qint8 s = firstStrong(QStringView(m_text).sliced(from, to - from));
    if (s == 0)
        return m_fallbackRtl ? Qt::RightToLeft : Qt::LeftToRight;
    return s == 2 ? Qt::RightToLeft : Qt::LeftToRight;
}

void TextFlow::cut(qsizetype from, qsizetype to, qsizetype paragraphFrom, std::vector<Piece> &out) const
{
    const qsizetype n = m_text.size();
    qsizetype pos = from;
    Piece group;
    bool grouping = false;
    const auto flush = [&] {
        if (grouping)
            out.push_back(std::move(group));
        grouping = false;
    };
    while (pos < to) {
        const bool startsParagraph = pos == 0 || pos == paragraphFrom || endsParagraph(pos);
        if (startsParagraph)
            paragraphFrom = pos;
        // The paragraph's end within the stretch, if it ends there.
        qsizetype end = pos;
        while (end < to && !separatorLength(end))
            ++end;
        const bool ends = end < to || to == n;
        const qsizetype sep = end < to ? separatorLength(end) : 0;
        if (startsParagraph && ends && end - pos <= 2 * pieceLength) {
            const qsizetype length = end + sep - pos;
            if (grouping && group.length + length > pieceLength)
                flush();
            if (!grouping) {
                group = Piece{};
                group.start = pos;
                grouping = true;
            }
            group.length += length;
            pos = end + sep;
            continue;
        }
        flush();
        const bool rtl = paragraphDirection(paragraphFrom, end) == Qt::RightToLeft;
        do {
            const TextCuts::Cut c = TextCuts::nextCut(m_text, paragraphFrom, end, rtl, pos, pieceLength);
            Piece part;
            part.whole = false;
            part.start = pos;
            part.first = pos == paragraphFrom;
            part.last = c.at == end && ends;
            part.hard = c.kind == TextCuts::Kind::Hard;
            part.clustered = part.hard || (!out.empty() && !out.back().whole && out.back().hard && !part.first);
            part.length = c.at - pos + (part.last ? sep : 0);
            out.push_back(std::move(part));
            pos = c.at + (c.at == end && ends ? sep : 0);
            if (c.at == end)
                break;
        } while (pos < end);
    }
    flush();
    // The last paragraph is empty where the text ends with a separator (or is empty).
    if (to == n && (n == 0 || endsParagraph(n))) {
        Piece empty;
        empty.start = n;
        out.push_back(std::move(empty));
    }
}

void TextFlow::refresh(Piece &piece) const
{
    piece.strong = piece.whole ? 0 : firstStrong(QStringView(m_text).sliced(piece.start, partEnd(piece) - piece.start));
}

void TextFlow::estimate(Piece &piece) const
{
    const qreal width = m_width > 0 ? m_width : 400;
    const qreal pitch = m_lineHeight + m_spacing;
    const auto lines = [&](qsizetype chars) { return std::max<qreal>(1, std::ceil(qreal(chars) * m_charWidth / width)); };
    qreal count = 0;
    if (piece.clustered) {
        count = 1;
    } else if (!piece.whole) {
        count = lines(partEnd(piece) - piece.start);
    } else if (piece.length == 0) {
        count = 1;
    } else {
        const qsizetype end = piece.start + piece.length;
        for (qsizetype pos = piece.start; pos < end;) {
            qsizetype e = pos;
            while (e < end && !separatorLength(e))
                ++e;
            count += lines(e - pos);
            pos = e + std::max<qsizetype>(1, separatorLength(e));
        }
    }
    piece.measured = false;
    piece.extent = count * pitch;
}

void TextFlow::setText(const QString &text)
{
    ++m_revision;
    m_given = false;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_text = text;
    if (m_text.capacity() > 2 * m_text.size() + 4096)
        m_text.squeeze();
    m_preedit.clear();
    m_preeditAt = -1;
    m_preeditFormats.clear();
    m_inkReach = 0;
    std::vector<Piece> pieces;
    cut(0, m_text.size(), 0, pieces);
    for (Piece &piece : pieces) {
        refresh(piece);
        estimate(piece);
    }
    m_pieces = std::move(pieces);
    m_pieces.shrink_to_fit();
    settleDirections(0, int(m_pieces.size()) - 1);
    m_topsFrom = 0;
}

void TextFlow::move(Piece &piece, qsizetype by)
{
    const auto moveEntry = [by](Entry &e) {
        if (e.line >= 0)
            e.line += by;
        if (e.context >= 0)
            e.context += by;
    };
    piece.start += by;
    if (piece.runFrom >= 0)
        piece.runFrom += by;
    moveEntry(piece.measuredAt);
    moveEntry(piece.madeAt);
    moveEntry(piece.handed);
    if (piece.madeWithPreedit >= 0)
        piece.madeWithPreedit += by;
    for (Block &block : piece.blocks) {
        block.from += by;
        block.to += by;
        if (block.preeditAt >= 0)
            block.preeditAt += by;
    }
}

void TextFlow::shift(int from, qsizetype by)
{
    if (by == 0)
        return;
    for (std::size_t i = std::size_t(std::max(0, from)); i < m_pieces.size(); ++i)
        move(m_pieces[i], by);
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
    if (m_preeditAt >= 0) {
        m_preedit.clear();
        m_preeditAt = -1;
        m_preeditFormats.clear();
    }
    change(from, to, with);
}

void TextFlow::change(qsizetype from, qsizetype to, const QString &with)
{
    const qsizetype delta = with.size() - (to - from);
    const int a = pieceOf(from);
    const int b = pieceOf(to);
    const auto separatorIn = [&] {
        for (qsizetype i = std::max<qsizetype>(0, from - 1); i < std::min(m_text.size(), to + 1); ++i)
            if (separatorLength(i) || m_text[i] == u'\n')
                return true;
        for (const QChar c : with)
            if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
                return true;
        return false;
    };
    // An edit well inside one piece keeps its ends: they read as before.
    if (a == b && !separatorIn()) {
        Piece &piece = m_pieces[std::size_t(a)];
        const qsizetype end = piece.whole ? piece.start + piece.length : partEnd(piece);
        const qsizetype length = piece.length + delta;
        const bool keeps = piece.whole ? (from >= piece.start && to <= end && length <= 2 * pieceLength)
                                       : (from >= piece.start + farFromEnds && to + farFromEnds <= end
                                          && length >= pieceLength / 4 && length <= 3 * pieceLength);
        if (keeps && piece.length > 0) {
            forgetReadingBack(a + 1, to);
            m_text.replace(from, to - from, with);
            piece.length = length;
            std::vector<Block>().swap(piece.blocks);
            piece.laid = false;
            refresh(piece);
            estimate(piece);
            shift(a + 1, delta);
            forgetRuns(a, from + with.size());
            settleDirections(a, a);
            m_topsFrom = std::min(m_topsFrom, a);
            return;
        }
    }
    // Otherwise the pieces it touched are cut again, with a neighbour on each side (their ends
    // may read otherwise now).
    const int n = int(m_pieces.size());
    const int lo = std::max(0, a - 1);
    int hi = std::min(n - 1, b + 1);
    while (hi + 1 < n && m_pieces[std::size_t(hi + 1)].length == 0)
        ++hi;
    const qsizetype regionFrom = m_pieces[std::size_t(lo)].start;
    const qsizetype regionTo = m_pieces[std::size_t(hi)].start + m_pieces[std::size_t(hi)].length + delta;
    qsizetype paragraphFrom = regionFrom;
    if (!m_pieces[std::size_t(lo)].whole) {
        int k = lo;
        while (k > 0 && !m_pieces[std::size_t(k)].whole && !m_pieces[std::size_t(k)].first)
            --k;
        paragraphFrom = m_pieces[std::size_t(k)].start;
    }
    forgetReadingBack(hi + 1, to);
    std::vector<Piece> old;
    old.reserve(std::size_t(hi - lo + 1));
    for (int k = lo; k <= hi; ++k)
        old.push_back(std::move(m_pieces[std::size_t(k)]));
    m_text.replace(from, to - from, with);
    if (m_text.capacity() > 2 * m_text.size() + 65536)
        m_text.squeeze();
    std::vector<Piece> pieces;
    cut(regionFrom, regionTo, paragraphFrom, pieces);
    if (!pieces.empty() && lo > 0 && m_pieces[std::size_t(lo - 1)].hard && !pieces.front().first)
        pieces.front().clustered = true;
    // A piece cut as before from text the edit did not touch keeps its layout and measure.
    for (Piece &piece : pieces) {
        bool kept = false;
        for (Piece &was : old) {
            const qsizetype wasStart = was.start >= to ? was.start + delta : was.start;
            const bool untouched = was.start + was.length <= from || was.start >= to;
            if (untouched && wasStart == piece.start && was.length == piece.length && was.whole == piece.whole
                && was.first == piece.first && was.last == piece.last && was.hard == piece.hard
                && was.clustered == piece.clustered) {
                if (was.start >= to) {
                    // Its layout, when it read back into the changed text, is of no use now.
                    const auto reachesBack = [&](const Entry &e) {
                        return (e.line >= 0 && e.line < to) || (e.context >= 0 && e.context < to);
                    };
                    if (!was.whole && (reachesBack(was.madeAt) || reachesBack(was.measuredAt))) {
                        std::vector<Block>().swap(was.blocks);
                        was.laid = false;
                        was.measured = false;
                        was.madeAt = was.measuredAt = {was.start, -1};
                    }
                    move(was, delta);
                }
                piece = std::move(was);
                was.length = -1; // taken
                kept = true;
                break;
            }
        }
        if (!kept) {
            refresh(piece);
            estimate(piece);
        }
    }
    m_pieces.erase(m_pieces.begin() + lo, m_pieces.begin() + hi + 1);
    m_pieces.insert(m_pieces.begin() + lo, std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    shift(lo + int(pieces.size()), delta);
    if (m_pieces.capacity() > 2 * m_pieces.size() + 64)
        m_pieces.shrink_to_fit();
    forgetRuns(lo, regionTo);
    settleDirections(lo, lo + int(pieces.size()));
    m_topsFrom = std::min(m_topsFrom, lo);
}

void TextFlow::forgetReadingBack(int from, qsizetype changedTo)
{
    // The parts after a change that lay out from before its end (their first line, or the
    // lines read before it, began in the changed text) are laid out and measured again.
    for (std::size_t k = std::size_t(std::max(0, from)); k < m_pieces.size(); ++k) {
        Piece &piece = m_pieces[k];
        const auto before = [&](const Entry &e) {
            return (e.line >= 0 && e.line < changedTo) || (e.context >= 0 && e.context < changedTo);
        };
        if (piece.whole || !(before(piece.madeAt) || before(piece.measuredAt)))
            break;
        std::vector<Block>().swap(piece.blocks);
        piece.laid = false;
        piece.measured = false;
        piece.madeAt = piece.measuredAt = {piece.start, -1};
    }
}

void TextFlow::setPiece(int row, const QString &text, const QList<QTextLayout::FormatRange> &formats)
{
    if (!m_given) {
        m_given = true;
        m_text.clear();
        m_rows.clear();
        m_preedit.clear();
        m_preeditAt = -1;
        m_preeditFormats.clear();
        m_pieces.clear();
        cut(0, 0, 0, m_pieces);
        estimate(m_pieces.front());
        m_topsFrom = 0;
    }
    if (row < 0 || std::size_t(row) > m_rows.size())
        return;
    if (std::size_t(row) == m_rows.size()) {
        const qsizetype at = m_text.size();
        m_rows.push_back({at, 0, formats});
        change(at, at, text);
        m_rows.back().length = text.size();
        ++m_revision;
        return;
    }
    Row &r = m_rows[std::size_t(row)];
    const bool sameText = r.length == text.size() && QStringView(m_text).sliced(r.start, r.length) == text;
    if (sameText && r.formats == formats)
        return;
    ++m_revision;
    if (sameText) {
        // Only the look changed: the pieces that show the row are laid out and measured again.
        r.formats = formats;
        int k = pieceOf(r.start);
        for (; k < int(m_pieces.size()) && m_pieces[std::size_t(k)].start <= r.start + r.length; ++k) {
            Piece &piece = m_pieces[std::size_t(k)];
            std::vector<Block>().swap(piece.blocks);
            piece.laid = false;
            piece.measured = false;
        }
        forgetReadingBack(k, r.start + r.length);
        // The part before the row's first one may lay out its last line into the row.
        if (const int k = pieceOf(r.start); k > 0) {
            std::vector<Block>().swap(m_pieces[std::size_t(k - 1)].blocks);
            m_pieces[std::size_t(k - 1)].laid = false;
            m_pieces[std::size_t(k - 1)].measured = false;
        }
        return;
    }
    const qsizetype delta = text.size() - r.length;
    change(r.start, r.start + r.length, text);
    r.length = text.size();
    r.formats = formats;
    for (std::size_t i = std::size_t(row) + 1; i < m_rows.size(); ++i)
        m_rows[i].start += delta;
}

void TextFlow::truncate(int keep)
{
    if (!m_given || keep < 0 || std::size_t(keep) >= m_rows.size())
        return;
    ++m_revision;
    change(m_rows[std::size_t(keep)].start, m_text.size(), QString());
    m_rows.erase(m_rows.begin() + keep, m_rows.end());
}

void TextFlow::setPreedit(qsizetype position, const QString &text, const QList<QTextLayout::FormatRange> &formats)
{
    const qsizetype at = text.isEmpty() ? -1 : std::clamp<qsizetype>(position, 0, m_text.size());
    if (at == m_preeditAt && text == m_preedit && formats == m_preeditFormats)
        return;
    m_preedit = text;
    m_preeditAt = at;
    m_preeditFormats = formats;
    // The pieces that showed it or show it now are found stale when asked (fresh()).
}

qsizetype TextFlow::preeditIn(qsizetype from, qsizetype to) const
{
    return m_preeditAt >= from && m_preeditAt <= to ? m_preeditAt : -1;
}

// --- geometry ---

int TextFlow::pieceOf(qsizetype position) const
{
    // The last piece starting at or before the position.
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                               [](qsizetype p, const Piece &piece) { return p < piece.start; });
    if (it == m_pieces.begin())
        return 0;
    return int(std::distance(m_pieces.begin(), it)) - 1;
}

Qt::LayoutDirection TextFlow::directionOf(int k) const
{
    const Piece &piece = m_pieces[std::size_t(k)];
    if (!piece.whole)
        return piece.direction;
    qsizetype end = piece.start;
    while (end < piece.start + piece.length && !separatorLength(end))
        ++end;
    return paragraphDirection(piece.start, end);
}

void TextFlow::forgetRuns(int from, qsizetype changedTo)
{
    // The runs of the parts after a change begin where they did unless they began before its end.
    for (std::size_t k = std::size_t(std::max(0, from)); k < m_pieces.size(); ++k) {
        Piece &piece = m_pieces[k];
        if (int(k) > from + 1 && piece.runFrom >= changedTo)
            break;
        piece.runFrom = -2;
    }
}

void TextFlow::settleDirections(int from, int to)
{
    const int n = int(m_pieces.size());
    if (n == 0)
        return;
    int a = std::clamp(from, 0, n - 1);
    while (a > 0 && !m_pieces[std::size_t(a)].whole && !m_pieces[std::size_t(a)].first)
        --a;
    int b = std::clamp(to, 0, n - 1);
    while (b + 1 < n && !m_pieces[std::size_t(b)].whole && !m_pieces[std::size_t(b)].last)
        ++b;
    for (int k = a; k <= b;) {
        if (m_pieces[std::size_t(k)].whole) {
            ++k;
            continue;
        }
        int e = k;
        while (e + 1 < n && !m_pieces[std::size_t(e)].last)
            ++e;
        // A paragraph reads in the direction of its first strong letter.
        Qt::LayoutDirection direction = m_direction;
        if (direction == Qt::LayoutDirectionAuto) {
            direction = m_fallbackRtl ? Qt::RightToLeft : Qt::LeftToRight;
            for (int i = k; i <= e; ++i) {
                if (const qint8 s = m_pieces[std::size_t(i)].strong) {
                    direction = s == 2 ? Qt::RightToLeft : Qt::LeftToRight;
                    break;
                }
            }
        }
        for (int i = k; i <= e; ++i) {
            Piece &part = m_pieces[std::size_t(i)];
            if (part.direction != direction)
                part.runFrom = -2;
            part.direction = direction;
        }
        k = e + 1;
    }
}

TextFlow::Entry TextFlow::entryOf(int k) const
{
    const Piece &piece = m_pieces[std::size_t(k)];
    if (piece.whole || piece.first || k == 0)
        return {piece.start, -1};
    const Piece &before = m_pieces[std::size_t(k - 1)];
    if (before.measured && !before.whole && before.handed.line >= 0)
        return before.handed;
    return {piece.start, -1};
}

bool TextFlow::current(int k) const
{
    const Piece &piece = m_pieces[std::size_t(k)];
    if (!piece.measured)
        return false;
    return piece.whole || (piece.measuredAt == entryOf(k) && piece.measuredIn == directionOf(k));
}

bool TextFlow::fresh(int k) const
{
    const Piece &piece = m_pieces[std::size_t(k)];
    if (!piece.laid)
        return false;
    if (piece.whole)
        return piece.madeWithPreedit == preeditIn(piece.start, partEnd(piece));
    const Entry entry = entryOf(k);
    const qsizetype from = entry.context >= 0 ? entry.context : entry.line;
    return piece.madeAt == entry && piece.madeIn == directionOf(k) && piece.madeWithPreedit == preeditIn(from, partEnd(piece));
}

bool TextFlow::startsLineCleanly(qsizetype at, qsizetype paragraphFrom) const
{
    if (at <= paragraphFrom || at <= 0 || at >= m_text.size())
        return true;
    const auto code = [&](qsizetype i) {
        const QChar c = m_text[i];
        if (c.isLowSurrogate() && i > 0 && m_text[i - 1].isHighSurrogate())
            return QChar::surrogateToUcs4(m_text[i - 1], c);
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_text[i + 1]);
        return char32_t(c.unicode());
    };
    // Characters common to all scripts (blanks, digits, brackets) take the script of the run
    // they stand in, and at the start of a layout the script of the one after them: they read
    // alike only where the runs on both sides are of one script.
    const auto real = [&](qsizetype i) {
        const QChar::Script script = QChar::script(code(i));
        return script > QChar::Script_Common ? script : QChar::Script_Unknown;
    };
    QChar::Script after = QChar::Script_Unknown, before = QChar::Script_Unknown;
    bool common = false;
    for (qsizetype i = at; i < m_text.size() && i < at + 256 && after == QChar::Script_Unknown; ++i) {
        after = real(i);
        common = common || after == QChar::Script_Unknown;
    }
    if (common) {
        for (qsizetype i = at - 1; i >= paragraphFrom && i >= at - 256 && before == QChar::Script_Unknown; --i)
            before = real(i);
        if (before != QChar::Script_Unknown && before != after)
            return false;
    }
    if (blank(m_text[at - 1]))
        return true;
    return !TextCuts::joins(m_text, at) && !shapedByNeighbours(code(at - 1)) && !shapedByNeighbours(code(at));
}

TextFlow::Block TextFlow::makeBlock(qsizetype from, qsizetype to, Qt::LayoutDirection direction, qsizetype runFrom) const
{
    Block block;
    block.from = from;
    block.to = to;
    QString shown = m_text.mid(from, to - from);
    // A line break inside given rows breaks the line (a layout breaks only at U+2028).
    if (m_given)
        shown.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, m_font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    if (m_given) {
        auto row = std::upper_bound(m_rows.begin(), m_rows.end(), from,
                                    [](qsizetype p, const Row &r) { return p < r.start; });
        if (row != m_rows.begin())
            --row;
        for (; row != m_rows.end() && row->start < to; ++row) {
            for (const QTextLayout::FormatRange &range : row->formats) {
                const qsizetype a = std::max(from, row->start + range.start);
                const qsizetype b = std::min(to, row->start + range.start + range.length);
                if (a < b)
                    formats.append({int(a - from), int(b - a), range.format});
            }
        }
    }
    block.preeditAt = preeditIn(from, to);
    if (runFrom >= 0 && runFrom <= from) {
        // Where one layout of the paragraph cuts the run this one starts in (it cuts no run
        // itself: it is shorter than an item), unless the run ends first.
        const qsizetype cut = runFrom + ((from - runFrom) / itemLength + 1) * itemLength;
        if (cut < to) {
            const QList<qsizetype> starts = TextCuts::runStarts(m_text, runFrom, direction == Qt::RightToLeft, from,
                                                                cut, m_given);
            if (starts.isEmpty()) {
                const int at = int(cut - from + (block.preeditAt >= 0 && cut > block.preeditAt ? m_preedit.size() : 0));
                formats.append({at, int(to - cut), QTextCharFormat()});
            }
        }
    }
    if (block.preeditAt >= 0) {
        const int at = int(block.preeditAt - from);
        layout->setPreeditArea(at, m_preedit);
        for (const auto &f : std::as_const(m_preeditFormats))
            formats.append({at + f.start, f.length, f.format});
    }
    if (!formats.isEmpty())
        layout->setFormats(formats);
    const qreal width = m_width > 0 ? m_width : 400;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(width);
    layout->endLayout();
    block.layout = std::move(layout);
    block.end = block.layout->lineCount();
    return block;
}

TextFlow::Block TextFlow::emptyBlock(qsizetype at, Qt::LayoutDirection direction)
{
    std::shared_ptr<QTextLayout> &shared = direction == Qt::RightToLeft ? m_emptyRtl : m_emptyLtr;
    if (!shared) {
        Block made = makeBlock(at, at, direction, -1);
        shared = std::move(made.layout);
        if (shared->lineCount() > 0)
            shared->lineAt(0).setPosition(QPointF(0, 0));
    }
    Block block;
    block.layout = shared;
    block.from = block.to = at;
    block.end = shared->lineCount();
    return block;
}

namespace {

// The text position of a layout's index, the composing text (at `preeditAt`, `length` long)
// standing where it is typed.
qsizetype textOf(qsizetype from, qsizetype preeditAt, qsizetype length, int index)
{
    if (preeditAt < 0 || index <= preeditAt - from)
        return from + index;
    if (index >= preeditAt - from + length)
        return from + index - length;
    return preeditAt;
}

} // namespace

qsizetype TextFlow::runFromOf(int k)
{
    // From the nearest part before it whose run is known, on.
    int known = k;
    while (known > 0 && m_pieces[std::size_t(known)].runFrom == -2 && !m_pieces[std::size_t(known)].first)
        --known;
    for (int i = known; i <= k; ++i) {
        Piece &piece = m_pieces[std::size_t(i)];
        if (piece.runFrom != -2)
            continue;
        if (piece.whole || piece.first || i == 0) {
            piece.runFrom = piece.start;
            continue;
        }
        const Piece &before = m_pieces[std::size_t(i - 1)];
        const QList<qsizetype> starts = TextCuts::runStarts(m_text, paragraphStartOf(i), piece.direction == Qt::RightToLeft,
                                                            before.start, piece.start, m_given);
        piece.runFrom = starts.isEmpty() ? before.runFrom : starts.last();
    }
    return m_pieces[std::size_t(k)].runFrom;
}

qsizetype TextFlow::runFromAt(int k, qsizetype at)
{
    // `at` lies in this part or the one before (a layout's start).
    int j = pieceOf(at);
    j = std::min(j, k);
    const Piece &piece = m_pieces[std::size_t(j)];
    if (piece.whole)
        return -1;
    const qsizetype known = runFromOf(j);
    if (at == piece.start)
        return known;
    const QList<qsizetype> starts = TextCuts::runStarts(m_text, paragraphStartOf(j), piece.direction == Qt::RightToLeft,
                                                        piece.start, at, m_given);
    return starts.isEmpty() ? known : starts.last();
}

qsizetype TextFlow::paragraphStartOf(int k) const
{
    while (k > 0 && !m_pieces[std::size_t(k)].whole && !m_pieces[std::size_t(k)].first)
        --k;
    return m_pieces[std::size_t(k)].start;
}

TextFlow::Piece &TextFlow::layOutPiece(int k)
{
    Piece &piece = m_pieces[std::size_t(k)];
    piece.used = ++m_clock;
    if (fresh(k))
        return piece;
    ++m_made;
    const qreal oldExtent = piece.extent;
    std::vector<Block>().swap(piece.blocks);
    qreal y = 0;
    const auto place = [&](Block &block) {
        block.top = y;
        qreal within = 0;
        for (int i = 0; i < block.layout->lineCount(); ++i) {
            QTextLine line = block.layout->lineAt(i);
            if (i < block.first) {
                line.setPosition(QPointF(0, above));
            } else if (i >= block.end) {
                line.setPosition(QPointF(0, below));
            } else {
                line.setPosition(QPointF(0, within));
                within += line.height() + m_spacing;
            }
        }
        y += within;
    };
    if (piece.whole) {
        const qsizetype end = piece.start + piece.length;
        qsizetype pos = piece.start;
        do {
            qsizetype e = pos;
            while (e < end && !separatorLength(e))
                ++e;
            Block block = e == pos && preeditIn(pos, e) < 0 ? emptyBlock(pos, paragraphDirection(pos, e))
                                                            : makeBlock(pos, e, paragraphDirection(pos, e), -1);
            if (block.layout.use_count() > 1) {
                // The shared layout keeps its line at 0.
                block.top = y;
                y += block.layout->lineAt(0).height() + m_spacing;
            } else {
                place(block);
            }
            piece.blocks.push_back(std::move(block));
            pos = e + std::max<qsizetype>(1, separatorLength(e));
        } while (pos < end);
        piece.madeWithPreedit = preeditIn(piece.start, partEnd(piece));
        piece.handed = {-1, -1};
    } else {
        const Entry entry = entryOf(k);
        const Qt::LayoutDirection direction = directionOf(k);
        const qsizetype end = partEnd(piece);
        const qsizetype from = entry.context >= 0 ? entry.context : entry.line;
        Block block = makeBlock(from, end, direction, runFromAt(k, from));
        QTextLayout *layout = block.layout.get();
        const int n = layout->lineCount();
        const qsizetype length = m_preedit.size();
        const auto startOf = [&](int i) { return textOf(from, block.preeditAt, length, layout->lineAt(i).textStart()); };
        int first = 0;
        if (entry.context >= 0) {
            while (first < n && startOf(first) < entry.line)
                ++first;
            if (first < n && startOf(first) != entry.line)
                ++m_misaligned;
        }
        int last = n;
        Entry handed{-1, -1};
        if (!piece.last && !piece.hard && n > first) {
            // The next part lays out from the line it starts with to its own end, in a layout
            // shorter than an item.
            const qsizetype nextEnd = std::size_t(k + 1) < m_pieces.size() ? partEnd(m_pieces[std::size_t(k + 1)]) : end;
            const qsizetype paragraphFrom = paragraphStartOf(k);
            const bool rtl = direction == Qt::RightToLeft;
            // It starts with this part's last line (which goes on into it), or an earlier one
            // where nothing of what stands before changes how the lines read: no letters joined
            // across, runs of one script alike, the levels of direction alike. Then it needs
            // nothing before it.
            // A layout that starts where one layout of the paragraph starts a run cuts its runs
            // where that one does, however long it is; one that starts inside a run stays
            // shorter than an item.
            for (int i = n - 1; i >= first; --i) {
                const qsizetype s = startOf(i);
                if (nextEnd - s > longestRunLayout)
                    break;
                const bool runStart = s == paragraphFrom
                    || !TextCuts::runStarts(m_text, paragraphFrom, rtl, s - 1, s, m_given).isEmpty();
                if (!runStart && nextEnd - s > longestLayout)
                    continue;
                if ((i == first && entry.context < 0 && entry.line == paragraphFrom)
                    || (startsLineCleanly(s, paragraphFrom) && TextCuts::levelsFrom(m_text, paragraphFrom, end, rtl, s))) {
                    last = i;
                    handed = {s, -1};
                    break;
                }
            }
            // Else its last line, read with the one before it.
            const qsizetype lastStart = startOf(n - 1);
            if (handed.line < 0 && nextEnd - lastStart <= longestLayout) {
                last = n - 1;
                handed.line = lastStart;
                if (n >= 2 && nextEnd - startOf(n - 2) <= longestLayout)
                    handed.context = startOf(n - 2);
            }
        }
        block.first = first;
        block.end = last;
        place(block);
        piece.blocks.push_back(std::move(block));
        piece.handed = handed;
        piece.madeAt = entry;
        piece.madeIn = direction;
        piece.madeWithPreedit = preeditIn(from, end);
        piece.measuredAt = entry;
        piece.measuredIn = direction;
    }
    for (const Block &block : piece.blocks)
        m_inkReach = std::max(m_inkReach, inkBeyond(block));
    piece.laid = true;
    piece.measured = true;
    piece.extent = y;
    if (piece.extent != oldExtent)
        m_topsFrom = std::min(m_topsFrom, k + 1);
    return piece;
}

qreal TextFlow::inkBeyond(const Block &block) const
{
    // Marks stacked on a letter may stand lines above or below its line: only there is the ink
    // measured (the glyphs of a stack); an ordinary line's strays within a line of the font.
    if (block.first >= block.end)
        return 0;
    const QString text = block.layout->text();
    qreal beyond = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isMark()) {
            ++i;
            continue;
        }
        qsizetype e = i;
        while (e < text.size() && text[e].isMark())
            ++e;
        if (e - i >= stackedMarks) {
            const qsizetype from = std::max<qsizetype>(0, i - 1);
            const QTextLine line = block.layout->lineForTextPosition(int(from));
            if (line.isValid() && line.lineNumber() >= block.first && line.lineNumber() < block.end) {
                QRectF ink;
                for (const QGlyphRun &run : block.layout->glyphRuns(int(from), int(e - from)))
                    ink |= run.boundingRect();
                if (!ink.isEmpty())
                    beyond = std::max({beyond, line.y() - ink.top(), ink.bottom() - line.y() - line.height()});
            }
        }
        i = e;
    }
    return beyond;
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
        piece.top = before.top + before.extent;
    }
    m_topsFrom = n;
}

qreal TextFlow::height()
{
    if (m_pieces.empty())
        return m_lineHeight;
    updateTops();
    const Piece &last = m_pieces.back();
    return std::max<qreal>(m_lineHeight, last.top + last.extent - m_spacing);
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
    return int(std::count_if(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return p.laid; }));
}

int TextFlow::measured() const
{
    int count = 0;
    for (int k = 0; k < int(m_pieces.size()); ++k)
        count += current(k) ? 1 : 0;
    return count;
}

bool TextFlow::unmeasured() const
{
    for (int k = 0; k < int(m_pieces.size()); ++k)
        if (!current(k) && !m_pieces[std::size_t(k)].clustered)
            return true;
    return false;
}

int TextFlow::pieceAtY(qreal y)
{
    updateTops();
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), y, [](qreal v, const Piece &piece) { return v < piece.top; });
    if (it == m_pieces.begin())
        return 0;
    return int(std::distance(m_pieces.begin(), it)) - 1;
}

int TextFlow::shownPieceOf(qsizetype position)
{
    int k = pieceOf(position);
    // The end of a part goes on in the line the next part starts with (and on, where a part
    // shows no line of its own).
    for (;;) {
        const Piece &piece = layOutPiece(k);
        if (piece.whole || piece.last || std::size_t(k + 1) >= m_pieces.size() || position < entryOf(k + 1).line)
            return k;
        ++k;
    }
}

qreal TextFlow::layOut(qreal top, qreal bottom, qsizetype keep)
{
    if (m_pieces.empty())
        return 0;
    updateTops();
    int k = pieceAtY(top);
    const int anchor = k;
    const double anchorTop = m_pieces[std::size_t(anchor)].top;
    const int n = int(m_pieces.size());
    for (; k < n; ++k) {
        updateTops();
        if (m_pieces[std::size_t(k)].top > bottom)
            break;
        layOutPiece(k);
    }
    int kept = -1, keptShown = -1;
    if (keep >= 0) {
        kept = pieceOf(keep);
        layOutPiece(kept);
        keptShown = shownPieceOf(keep);
        layOutPiece(keptShown);
    }
    updateTops();
    const qreal moved = qreal(m_pieces[std::size_t(anchor)].top - anchorTop);
    // Layouts far from the view go: a view's height of margin on each side.
    const qreal reach = std::max<qreal>(bottom - top, m_lineHeight * 4);
    for (int i = 0; i < n; ++i) {
        Piece &piece = m_pieces[std::size_t(i)];
        if (!piece.laid || i == kept || i == keptShown)
            continue;
        if (piece.top + piece.extent < top - reach || piece.top > bottom + reach) {
            std::vector<Block>().swap(piece.blocks);
            piece.laid = false;
        }
    }
    return moved;
}

qreal TextFlow::firstLinesHeight(int lines)
{
    qreal height = 0;
    int counted = 0;
    for (int k = 0; k < int(m_pieces.size()) && counted < lines; ++k) {
        const Piece &piece = layOutPiece(k);
        for (const Block &block : piece.blocks)
            for (int i = block.first; i < block.end && counted < lines; ++i, ++counted)
                height += block.layout->lineAt(i).height() + m_spacing;
    }
    height += (lines - counted) * (m_lineHeight + m_spacing);
    return std::max<qreal>(0, height - m_spacing);
}

bool TextFlow::measureSome(int count, qreal top, qreal bottom)
{
    int done = 0;
    const int n = int(m_pieces.size());
    int k = 0;
    for (; k < n && done < count; ++k) {
        if (current(k) || m_pieces[std::size_t(k)].clustered)
            continue;
        layOutPiece(k);
        updateTops();
        Piece &piece = m_pieces[std::size_t(k)];
        if (piece.top + piece.extent < top || piece.top > bottom) {
            std::vector<Block>().swap(piece.blocks);
            piece.laid = false;
        }
        ++done;
    }
    for (; k < n; ++k)
        if (!current(k) && !m_pieces[std::size_t(k)].clustered)
            return true;
    return false;
}

void TextFlow::release()
{
    for (Piece &piece : m_pieces) {
        std::vector<Block>().swap(piece.blocks);
        piece.laid = false;
    }
}

// --- lines ---

TextFlow::Place TextFlow::lineAt(const QPointF &point)
{
    if (m_pieces.empty())
        return {};
    int k = pieceAtY(point.y());
    layOutPiece(k);
    updateTops();
    // Laying it out may have moved it.
    k = pieceAtY(point.y());
    // A piece that shows no line: the next one shows what stands there.
    while (std::size_t(k + 1) < m_pieces.size() && layOutPiece(k).extent <= 0)
        ++k;
    const Piece &piece = layOutPiece(k);
    updateTops();
    const qreal y = point.y() - qreal(piece.top);
    Place found;
    for (int b = 0; b < int(piece.blocks.size()); ++b) {
        const Block &block = piece.blocks[std::size_t(b)];
        for (int i = block.first; i < block.end; ++i) {
            if (found.piece < 0 || block.top + block.layout->lineAt(i).y() <= y)
                found = {k, b, i};
        }
    }
    return found;
}

TextFlow::Place TextFlow::lineOf(qsizetype position, int preeditCursor, int *index)
{
    const int k = shownPieceOf(position);
    const Piece &piece = layOutPiece(k);
    int b = 0;
    for (int i = 0; i < int(piece.blocks.size()); ++i)
        if (piece.blocks[std::size_t(i)].from <= position)
            b = i;
    const Block &block = piece.blocks[std::size_t(b)];
    qsizetype c = std::clamp<qsizetype>(position, block.from, block.to) - block.from;
    if (block.preeditAt >= 0 && position >= block.preeditAt)
        c += position == block.preeditAt && preeditCursor >= 0 ? preeditCursor : m_preedit.size();
    if (index)
        *index = int(c);
    if (block.first >= block.end)
        return {k, b, -1};
    QTextLine line = block.layout->lineForTextPosition(int(c));
    int i = line.isValid() ? line.lineNumber() : block.end - 1;
    i = std::clamp(i, block.first, block.end - 1);
    return {k, b, i};
}

QTextLine TextFlow::textLine(const Place &place) const
{
    return m_pieces[std::size_t(place.piece)].blocks[std::size_t(place.block)].layout->lineAt(place.line);
}

qreal TextFlow::topOf(const Place &place) const
{
    const Piece &piece = m_pieces[std::size_t(place.piece)];
    return qreal(piece.top) + piece.blocks[std::size_t(place.block)].top + textLine(place).y();
}

qsizetype TextFlow::positionAt(const QPointF &point)
{
    const Place at = lineAt(point);
    if (at.piece < 0 || at.line < 0)
        return 0;
    const Block &block = m_pieces[std::size_t(at.piece)].blocks[std::size_t(at.block)];
    const QTextLine line = textLine(at);
    const int c = line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    const qsizetype position = textOf(block.from, block.preeditAt, m_preedit.size(), c);
    return cursorStop(std::clamp(position, block.from, block.to), false);
}

qsizetype TextFlow::characterAt(const QPointF &point)
{
    const Place at = lineAt(point);
    if (at.piece < 0 || at.line < 0)
        return -1;
    const Block &block = m_pieces[std::size_t(at.piece)].blocks[std::size_t(at.block)];
    const QTextLine line = textLine(at);
    const qreal top = topOf(at);
    if (point.y() < top || point.y() > top + line.height())
        return -1;
    const QRectF shown = line.naturalTextRect();
    if (point.x() < shown.left() || point.x() > shown.right())
        return -1;
    const int c = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    if (c < 0 || block.preeditAt >= 0)
        return -1;
    const qsizetype position = block.from + c;
    return position < block.to ? position : -1;
}

const QTextLayout::FormatRange *TextFlow::formatAt(qsizetype position)
{
    if (!m_given || position < 0 || position >= m_text.size())
        return nullptr;
    auto row = std::upper_bound(m_rows.begin(), m_rows.end(), position, [](qsizetype p, const Row &r) { return p < r.start; });
    if (row == m_rows.begin())
        return nullptr;
    --row;
    const qsizetype c = position - row->start;
    for (const auto &range : row->formats)
        if (c >= range.start && c < range.start + range.length)
            return &range;
    return nullptr;
}

QRectF TextFlow::cursorRect(qsizetype position, int preeditCursor)
{
    if (m_pieces.empty())
        return QRectF(0, 0, 1, m_lineHeight);
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    int c = 0;
    const Place at = lineOf(position, preeditCursor, &c);
    updateTops();
    const Piece &piece = m_pieces[std::size_t(at.piece)];
    if (at.line < 0)
        return QRectF(0, qreal(piece.top), 1, m_lineHeight);
    const QTextLine line = textLine(at);
    return QRectF(line.cursorToX(c), topOf(at), 1, line.height());
}

std::pair<qsizetype, qsizetype> TextFlow::lineBounds(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const Place at = lineOf(position);
    if (at.line < 0)
        return {position, position};
    const Piece &piece = m_pieces[std::size_t(at.piece)];
    const Block &block = piece.blocks[std::size_t(at.block)];
    const QTextLine line = textLine(at);
    const qsizetype length = m_preedit.size();
    const qsizetype from = textOf(block.from, block.preeditAt, length, line.textStart());
    qsizetype to = std::min(textOf(block.from, block.preeditAt, length, line.textStart() + line.textLength()), block.to);
    // A wrapped line ends before the blank it wrapped at.
    const bool lastOfParagraph = at.line == block.layout->lineCount() - 1 && (piece.whole || piece.last);
    if (!lastOfParagraph && to > from && blank(m_text[to - 1]))
        --to;
    return {from, std::max(from, to)};
}

std::pair<qsizetype, qsizetype> TextFlow::paragraphBounds(qsizetype position) const
{
    if (m_pieces.empty())
        return {0, 0};
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const int k = pieceOf(position);
    const Piece &piece = m_pieces[std::size_t(k)];
    if (piece.whole) {
        qsizetype from = position;
        while (from > piece.start && !endsParagraph(from))
            --from;
        qsizetype to = position;
        while (to < m_text.size() && !separatorLength(to))
            ++to;
        return {from, to};
    }
    int first = k;
    while (first > 0 && !m_pieces[std::size_t(first)].first)
        --first;
    std::size_t last = std::size_t(k);
    while (last + 1 < m_pieces.size() && !m_pieces[last].last)
        ++last;
    return {m_pieces[std::size_t(first)].start, partEnd(m_pieces[last])};
}

bool TextFlow::rightToLeftAt(qsizetype position)
{
    if (m_pieces.empty())
        return m_fallbackRtl;
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const int k = pieceOf(position);
    if (m_pieces[std::size_t(k)].whole) {
        const auto [from, to] = paragraphBounds(position);
        return paragraphDirection(from, to) == Qt::RightToLeft;
    }
    return directionOf(k) == Qt::RightToLeft;
}

// --- drawing ---

void TextFlow::drawSelection(QPainter *painter, const QPointF &origin, const Piece &piece, const Block &block,
                             qsizetype from, qsizetype to, const QColor &color) const
{
    const qsizetype length = m_preedit.size();
    const qreal width = m_width > 0 ? m_width : 400;
    const bool rtl = block.layout->textOption().textDirection() == Qt::RightToLeft;
    const auto index = [&](qsizetype p) {
        return int(p - block.from + (block.preeditAt >= 0 && p > block.preeditAt ? length : 0));
    };
    for (int i = block.first; i < block.end; ++i) {
        const QTextLine line = block.layout->lineAt(i);
        const qsizetype lineFrom = textOf(block.from, block.preeditAt, length, line.textStart());
        const qsizetype lineTo = textOf(block.from, block.preeditAt, length, line.textStart() + line.textLength());
        const bool lastOfParagraph = i == block.layout->lineCount() - 1 && (piece.whole || piece.last);
        // What lies past the line's end (the next line, the paragraph's break) is selected too:
        // the band reaches the line's far edge and down to the next line.
        const bool goesOn = to > lineTo;
        if (to <= lineFrom || from > lineTo || (from == lineTo && !(lastOfParagraph && goesOn)))
            continue;
        const qsizetype a = std::max(from, lineFrom), b = std::min(to, lineTo);
        QList<QPair<qreal, qreal>> spans;
        if (a < b) {
            for (const QGlyphRun &run : line.glyphRuns(index(a), index(b) - index(a))) {
                const QRectF box = run.boundingRect();
                if (box.width() > 0)
                    spans.append({box.left(), box.right()});
            }
        }
        if (goesOn) {
            const QRectF natural = line.naturalTextRect();
            spans.append(rtl ? QPair<qreal, qreal>(0, natural.left()) : QPair<qreal, qreal>(natural.right(), width));
        }
        const qreal top = qreal(piece.top) + block.top + line.y();
        const qreal height = line.height() + (goesOn ? m_spacing : 0);
        for (const auto &[left, right] : std::as_const(spans))
            if (right > left)
                painter->fillRect(QRectF(origin.x() + left, origin.y() + top, right - left, height), color);
    }
}

void TextFlow::draw(QPainter *painter, const QPointF &origin, const QRectF &clip, qsizetype selectFrom, qsizetype selectTo,
                    const Look &look)
{
    if (m_pieces.empty())
        return;
    updateTops();
    // The lines whose ink may reach into the clip: a line of the font beyond it each way (a
    // letter's marks, a taller script's glyphs), and as far as measured stacks of marks stand.
    // The painter keeps what they draw to its own clip.
    const qreal reach = std::max(m_lineHeight, std::min(m_inkReach, farthestInk));
    int k = pieceAtY(clip.top() - reach);
    QTextCharFormat selected;
    selected.setForeground(look.selectedText);
    painter->setPen(look.text);
    const QRectF paintClip = clip.translated(origin).adjusted(0, -reach, 0, reach);
    for (const int n = int(m_pieces.size()); k < n; ++k) {
        updateTops();
        const Piece &near = m_pieces[std::size_t(k)];
        if (near.top > clip.bottom() + reach)
            break;
        // A piece only near the clip is drawn as it is laid out (the view keeps those around
        // it), never laid out for a stray mark.
        if ((near.top + near.extent < clip.top() || near.top > clip.bottom()) && !fresh(k))
            continue;
        const Piece &piece = layOutPiece(k);
        updateTops();
        for (const Block &block : piece.blocks) {
            if (block.first >= block.end)
                continue;
            QList<QTextLayout::FormatRange> selections;
            if (selectFrom < selectTo && selectTo > block.from && selectFrom <= block.to) {
                drawSelection(painter, origin, piece, block, selectFrom, selectTo, look.selection);
                const qsizetype length = m_preedit.size();
                const auto index = [&](qsizetype p) {
                    return int(std::clamp(p, block.from, block.to) - block.from
                               + (block.preeditAt >= 0 && p > block.preeditAt ? length : 0));
                };
                const int a = index(selectFrom), b = index(selectTo);
                if (a < b)
                    selections.append({a, b - a, selected});
            }
            // Only its shown lines, whatever the clip: the lines read before them and the one
            // handed on are laid out too.
            const QPointF at = origin + QPointF(0, qreal(piece.top) + block.top);
            const QTextLine lastShown = block.layout->lineAt(block.end - 1);
            const QRectF shown(paintClip.left(), at.y(), paintClip.width(), lastShown.y() + lastShown.height());
            const QRectF blockClip = paintClip & shown;
            if (blockClip.isEmpty())
                continue;
            block.layout->draw(painter, at, selections, blockClip);
        }
    }
}

// --- characters and words ---

qsizetype TextFlow::cursorStop(qsizetype position, bool forward) const
{
    return TextCuts::graphemeStop(m_text, position, forward);
}

qsizetype TextFlow::nextCharacter(qsizetype position) const
{
    return TextCuts::nextGrapheme(m_text, position);
}

qsizetype TextFlow::previousCharacter(qsizetype position) const
{
    return TextCuts::previousGrapheme(m_text, position);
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
    return cursorStop(at, true);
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
    return cursorStop(to < 0 ? a : a + to, false);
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
    return {cursorStop(from, false), cursorStop(std::max(from, to), true)};
}

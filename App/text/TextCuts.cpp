/*
 * Places cuts, grapheme stops and run starts by reading windows of a UTF-16 text with Qt's
 * boundary finder and ICU's bidi algorithm. The functions that look for a grapheme bound start
 * their window at safeStart and widen it while the answer may be no more than the window's edge.
 * nextCut builds a Reader over one stretch and runs its candidates through nearest with weaker and
 * weaker tests. Callers pass and get positions in the text they hand over; each window subtracts
 * its own start. No state outlives a call, and finders and Levels point into the caller's text.
 */
#include "TextCuts.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <unicode/ubidi.h>

namespace TextCuts {

namespace {

// Moves a position between the two halves of a surrogate pair back to the first half; other
// positions, the text's ends included, come back as they are.
qsizetype codeStart(QStringView text, qsizetype at)
{
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

// An unpaired surrogate is returned as its own value, so a walk over broken text still advances.
// `at` must be below the size.
char32_t codeAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

qsizetype codeLength(QStringView text, qsizetype at)
{
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// Whether a grapheme rule looks back past this code point: it extends what stands before it
// (marks, joiners and other format characters, variation selectors, emoji modifiers, regional
// indicators, whose pairs are counted from the first).
bool reachesBack(char32_t c)
{
    if ((c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF))
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// A place at or before `at` from which the boundary finder reads every boundary after it as
// the whole text has it: no rule reaches back past its first code point. Where that lies more
// than `reach` back (inside one very long grapheme), the place `reach` back: the boundaries near
// `at` then read as inside it, which they are.
qsizetype safeStart(QStringView text, qsizetype at, qsizetype reach = std::numeric_limits<qsizetype>::max())
{
    // `at` may be the text's size, where there is no unit to read, so the walk starts from the
    // last one. With a letter and three marks, `at` = 3 steps over units 3, 2 and 1 and returns 0,
    // the letter.
    qsizetype a = codeStart(text, std::min(at, text.size() - 1));
    // The comparison comes before the subtraction, so the default `reach` gives a bound of 0: no
    // limit.
    const qsizetype bound = at > reach ? at - reach : 0;
    while (a > bound && reachesBack(codeAt(text, a)))
        a = codeStart(text, a - 1);
    return a;
}

// The finder's window [from, to) reads the boundary at `q` right when the code point at q lies
// whole inside it (or the text ends there).
bool readable(QStringView text, qsizetype to, qsizetype q)
{
    // The finder calls the end of its window a boundary even where the text goes on, so an answer
    // there proves nothing until the next code point has been seen too.
    return to == text.size() || (q < to && q + codeLength(text, q) <= to);
}

QChar::JoiningType joiningAt(char32_t c)
{
    return QChar::joiningType(c);
}

// The bidi levels of `text` read as one paragraph of the given level.
struct Levels
{
    explicit Levels(QStringView text, UBiDiLevel paragraph)
    {
        // On any failure `levels` stays null. Users test it before reading and either take the cut
        // as unclean or fall back to the paragraph's level.
        UErrorCode error = U_ZERO_ERROR;
        bidi.reset(ubidi_openSized(int32_t(text.size()), 0, &error));
        if (U_FAILURE(error))
            return;
        // ICU keeps a pointer to these units and does not copy them, so the viewed text must
        // outlive this object.
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), paragraph,
                      nullptr, &error);
        if (U_FAILURE(error))
            return;
        // The array belongs to `bidi` and goes with it; it holds one level for each UTF-16 unit,
        // so it is indexed like the text.
        levels = ubidi_getLevels(bidi.get(), &error);
        if (U_FAILURE(error))
            levels = nullptr;
    }
    struct Close
    {
        void operator()(UBiDi *b) const { ubidi_close(b); }
    };
    std::unique_ptr<UBiDi, Close> bidi;
    const UBiDiLevel *levels = nullptr;
};

// Whether a left-to-right paragraph's window holds anything the bidi rules would move.
bool needsBidi(QStringView text)
{
    // Valid for a left-to-right paragraph alone: in a right-to-left one even plain Latin letters
    // take another level, so callers test the direction first and skip this scan.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = codeAt(text, i);
        // The second half of a pair was read with the first.
        if (c > 0xFFFF)
            ++i;
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The candidates of one stretch of a paragraph, read once.
class Reader
{
public:
    // Positions asked of this reader must lie in [lo, hi]. The text is borrowed by both finders
    // and has to outlive it.
    Reader(QStringView text, qsizetype from, qsizetype to, bool rightToLeft, qsizetype lo, qsizetype hi)
        : m_text(text)
        , m_level(rightToLeft ? 1 : 0)
    {
        // The line finder and the bidi levels see this much text beyond the candidates, so a
        // window edge, which reads as a boundary, is not mistaken for one. For lo = 500 and hi =
        // 2000 in a long paragraph from 0, the window is [372, 2128).
        constexpr qsizetype margin = 128;
        m_wa = std::max(from, lo - margin);
        m_wb = std::min(to, hi + margin);
        const QStringView window = text.sliced(m_wa, m_wb - m_wa);
        m_lines = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Line, window.data(), window.size());
        // Graphemes get a start of their own, since a run of marks can go back much further than
        // the margin. The limit of 8,192 units keeps the walk bounded.
        m_ga = std::max(from, safeStart(text, lo, 2 * longestCluster));
        m_graphemes = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme, text.data() + m_ga,
                                                            m_wb - m_ga);
        m_bidi = rightToLeft || needsBidi(window);
        if (m_bidi)
            m_levels = std::make_unique<Levels>(window, m_level);
    }

    // Moves the shared finder, so each question sets its position anew and the order of questions
    // does not matter. With a window from 372, p = 1000 is asked as 628.
    bool lineBreak(qsizetype p)
    {
        m_lines->setPosition(p - m_wa);
        return m_lines->isAtBoundary();
    }
    bool grapheme(qsizetype p)
    {
        m_graphemes->setPosition(p - m_ga);
        return m_graphemes->isAtBoundary();
    }
    // The levels on both sides are the paragraph's, and read alike with and without the text
    // across the cut.
    bool levelsClean(qsizetype p)
    {
        // Without bidi every level is the paragraph's, so no cut can disturb one.
        if (!m_bidi)
            return true;
        if (!m_levels || !m_levels->levels)
            return false;
        const UBiDiLevel *whole = m_levels->levels;
        if (whole[p - 1 - m_wa] != m_level || whole[p - m_wa] != m_level)
            return false;
        // Each side is resolved from up to 256 units but compared over the nearest 128. The outer
        // units are context: near the far edge levels may differ because of that edge and not
        // because of the cut.
        constexpr qsizetype reach = 256, compared = 128;
        const qsizetype a = std::max(m_wa, p - reach), b = std::min(m_wb, p + reach);
        const Levels before(m_text.sliced(a, p - a), m_level), after(m_text.sliced(p, b - p), m_level);
        if (!before.levels || !after.levels)
            return false;
        for (qsizetype i = std::max(a, p - compared); i < std::min(b, p + compared); ++i) {
            // `before` counts from a, `after` from p and `whole` from the window's start, so each
            // needs its own offset.
            const UBiDiLevel split = i < p ? before.levels[i - a] : after.levels[i - p];
            if (split != whole[i - m_wa])
                return false;
        }
        return true;
    }

private:
    QStringView m_text;
    UBiDiLevel m_level;
    // The window is [m_wa, m_wb); the graphemes are read from m_ga to the same end.
    qsizetype m_wa = 0, m_wb = 0, m_ga = 0;
    std::unique_ptr<QTextBoundaryFinder> m_lines;
    std::unique_ptr<QTextBoundaryFinder> m_graphemes;
    bool m_bidi = false;
    std::unique_ptr<Levels> m_levels;
};

// The place within [lo, hi] nearest `target` that `fits` takes, or -1.
template<typename Fits>
qsizetype nearest(qsizetype target, qsizetype lo, qsizetype hi, Fits fits)
{
    // Goes on while either side can still reach the range, because the target may stand at one end
    // of it: with target = lo it searches forward alone.
    for (qsizetype d = 0; target - d >= lo || target + d <= hi; ++d) {
        // The earlier place is tried first, so where 999 and 1001 both fit a target of 1000, 999
        // wins.
        if (target - d >= lo && target - d <= hi && fits(target - d))
            return target - d;
        if (d > 0 && target + d <= hi && target + d >= lo && fits(target + d))
            return target + d;
    }
    return -1;
}

} // namespace

qsizetype nextGrapheme(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    if (at >= n)
        return n;
    at = std::max<qsizetype>(at, 0);
    const qsizetype a = safeStart(text, at);
    // Windows of 64, 256, 1,024 units and so on keep the usual short grapheme cheap. For a letter
    // with 100 marks inside a longer text, the first window answers 64, its own end, and is
    // refused; the second answers 101.
    for (qsizetype span = 64;; span *= 4) {
        const qsizetype b = std::min(n, at + span);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + a, b - a);
        finder.setPosition(at - a);
        const qsizetype r = finder.toNextBoundary();
        const qsizetype q = r < 0 ? b : a + r;
        // At the text's end the window's edge is a real boundary, which also ends the loop.
        if (b == n || (q < b && readable(text, b, q)))
            return std::min(q, n);
    }
}

qsizetype previousGrapheme(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    if (at <= 0)
        return 0;
    at = std::min(at, n);
    // Two units past `at` are enough to hold the code point there whole, even a surrogate pair.
    const qsizetype b = std::min(n, at + 2);
    for (qsizetype span = 64;; span *= 4) {
        const qsizetype a = safeStart(text, std::max<qsizetype>(0, at - span));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + a, b - a);
        finder.setPosition(at - a);
        const qsizetype r = finder.toPreviousBoundary();
        const qsizetype q = r < 0 ? a : a + r;
        // An answer at the window's start may be just its edge, so more is read. The loop ends
        // because the start comes down to 0 as the span grows.
        if (q > a || a == 0)
            return q;
    }
}

bool graphemeBoundary(QStringView text, qsizetype at)
{
    const qsizetype n = text.size();
    if (at <= 0 || at >= n)
        return true;
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    // Starts from the code point before `at`, since a boundary depends on what stands on both
    // sides.
    const qsizetype a = safeStart(text, at - 1);
    const qsizetype b = std::min(n, at + codeLength(text, at) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + a, b - a);
    finder.setPosition(at - a);
    return finder.isAtBoundary();
}

qsizetype graphemeStop(QStringView text, qsizetype at, bool forward)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (graphemeBoundary(text, at))
        return at;
    return forward ? nextGrapheme(text, at) : previousGrapheme(text, at);
}

QString shownPrefix(const QString &text, qsizetype graphemes, qsizetype units)
{
    // Read no further than the room: what lies past it is never shown.
    const QStringView room = QStringView(text).first(std::min(text.size(), units + 1));
    qsizetype at = 0;
    for (qsizetype n = 0; n < graphemes && at < text.size(); ++n) {
        const qsizetype next = nextGrapheme(room, at);
        // The grapheme does not fit in the room. With units = 10, a letter and then one with 50
        // marks give boundaries 1 and 11; 11 is too far, so the text is cut at 10.
        if (next > units || (next == room.size() && room.size() < text.size())) {
            qsizetype cut = std::max(at, units);
            if (cut > 0 && cut < text.size() && text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate())
                --cut;
            return text.left(cut);
        }
        at = next;
    }
    return text.left(at);
}

bool joins(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    QChar::JoiningType before = QChar::Joining_None, after = QChar::Joining_None;
    for (qsizetype i = at; i > 0;) {
        i = codeStart(text, i - 1);
        const QChar::JoiningType t = joiningAt(codeAt(text, i));
        if (t != QChar::Joining_Transparent) {
            before = t;
            break;
        }
    }
    // The letter before must connect onwards and the one after backwards. Arabic beh then alef
    // joins; alef then beh does not, as alef connects only to what precedes it.
    if (before != QChar::Joining_Dual && before != QChar::Joining_Left && before != QChar::Joining_Causing)
        return false;
    for (qsizetype i = at; i < text.size(); i += codeLength(text, i)) {
        const QChar::JoiningType t = joiningAt(codeAt(text, i));
        if (t != QChar::Joining_Transparent) {
            after = t;
            break;
        }
    }
    return after == QChar::Joining_Dual || after == QChar::Joining_Right || after == QChar::Joining_Causing;
}

QList<qsizetype> runStarts(QStringView text, qsizetype paragraphFrom, bool rightToLeft, qsizetype from, qsizetype to,
                           bool lineBreaks)
{
    QList<qsizetype> out;
    // `to` is itself a candidate and its unit is read, so it stops at the last unit.
    to = std::min(to, text.size() - 1);
    if (to <= from)
        return out;
    const qsizetype wa = std::max(paragraphFrom, from - 256);
    const QStringView window = text.sliced(wa, to + 1 - wa);
    const UBiDiLevel paragraph = rightToLeft ? 1 : 0;
    std::unique_ptr<Levels> levels;
    if (rightToLeft || needsBidi(window))
        levels = std::make_unique<Levels>(window, paragraph);
    // With no levels, whether not needed or not obtained from ICU, all units count as the
    // paragraph's level and start no run by direction.
    const auto levelAt = [&](qsizetype i) -> UBiDiLevel {
        return levels && levels->levels ? levels->levels[i - wa] : paragraph;
    };
    const auto special = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        return c == u'\t' || c == 0x2028 || c == 0x2029 || c == 0xFFFC || (lineBreaks && c == u'\n');
    };
    // Blanks, digits and marks give Script_Unknown, meaning that they stay in the run they stand
    // in.
    const auto real = [](char32_t c) {
        const QChar::Script script = QChar::script(c);
        if (script <= QChar::Script_Common)
            return QChar::Script_Unknown;
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return QChar::Script_Unknown;
        default:
            return script;
        }
    };
    // The run's script where `from` stands: the last letter's of a script before it.
    QChar::Script script = QChar::Script_Unknown;
    // The search back is limited to 4,096 units; if it finds no letter of a script, the first one
    // after `from` sets the script without starting a run.
    for (qsizetype i = from; i >= paragraphFrom && i > from - 4096 && script == QChar::Script_Unknown; --i) {
        i = codeStart(text, i);
        script = real(codeAt(text, i));
    }
    for (qsizetype i = from + codeLength(text, from); i <= to; i += codeLength(text, i)) {
        const char32_t c = codeAt(text, i);
        const QChar::Script s = real(c);
        // Testing the unit before as well ends the run right after a tab or object, so each stands
        // in a run of its own.
        bool starts = special(i) || special(i - 1) || levelAt(i) != levelAt(i - 1);
        if (s != QChar::Script_Unknown) {
            // In "abc 12 где" read from 0, the blanks and digits leave the script Latin, and the
            // Cyrillic letter at 7 starts a run.
            if (script != QChar::Script_Unknown && s != script && c != u'.')
                starts = true;
            script = s;
        }
        if (starts)
            out.append(i);
    }
    return out;
}

bool levelsFrom(QStringView text, qsizetype from, qsizetype to, bool rightToLeft, qsizetype at)
{
    if (at <= from || at >= to)
        return true;
    constexpr qsizetype reach = 256, compared = 128;
    const qsizetype a = std::max(from, at - reach), b = std::min(to, at + reach);
    const QStringView window = text.sliced(a, b - a);
    if (!rightToLeft && !needsBidi(window))
        return true;
    const UBiDiLevel level = rightToLeft ? 1 : 0;
    // Unlike levelsClean, this compares only the side from `at` on: a layout starting there shows
    // nothing of what stands before.
    const Levels whole(window, level), after(text.sliced(at, b - at), level);
    if (!whole.levels || !after.levels || whole.levels[at - a] != level)
        return false;
    for (qsizetype i = at; i < std::min(b, at + compared); ++i)
        if (whole.levels[i - a] != after.levels[i - at])
            return false;
    return true;
}

Cut nextCut(QStringView text, qsizetype from, qsizetype to, bool rightToLeft, qsizetype at, qsizetype length)
{
    // Past this test more than twice the length is left, so hi is at + 2 * length and still lies
    // before `to`.
    if (to - at <= 2 * length)
        return {to, Kind::End};
    const qsizetype target = at + length;
    const qsizetype lo = at + length / 2;
    const qsizetype hi = std::min(to - 1, at + 2 * length);
    const qsizetype far = std::min(to - 1, at + 3 * length);
    Reader read(text, from, to, rightToLeft, lo, hi);
    const auto word = [&](Reader &r, qsizetype p) { return r.lineBreak(p) && r.grapheme(p) && !joins(text, p); };
    // The levels come last because each check resolves two more stretches of text; most places
    // have already failed the cheaper tests.
    const auto clean = [&](Reader &r, qsizetype p) { return word(r, p) && r.levelsClean(p); };
    if (const qsizetype p = nearest(target, lo, hi, [&](qsizetype q) { return clean(read, q); }); p >= 0)
        return {p, Kind::Clean};
    if (const qsizetype p = nearest(target, lo, hi, [&](qsizetype q) { return word(read, q); }); p >= 0)
        return {p, Kind::Word};
    // A longer piece rather than a cut inside a word.
    if (far > hi) {
        // The first reader's window ends shortly after hi, so these places need a new one.
        // Searching from hi + 1 upwards keeps the longer piece as short as possible.
        Reader further(text, from, to, rightToLeft, hi + 1, far);
        if (const qsizetype p = nearest(hi + 1, hi + 1, far, [&](qsizetype q) { return clean(further, q); }); p >= 0)
            return {p, Kind::Clean};
        if (const qsizetype p = nearest(hi + 1, hi + 1, far, [&](qsizetype q) { return word(further, q); }); p >= 0)
            return {p, Kind::Word};
    }
    if (const qsizetype p = nearest(target, lo, hi, [&](qsizetype q) { return read.grapheme(q) && !joins(text, q); });
        p >= 0)
        return {p, Kind::InWord};
    if (const qsizetype p = nearest(target, lo, hi, [&](qsizetype q) { return read.grapheme(q); }); p >= 0)
        return {p, Kind::InJoined};
    // One grapheme covers all of [lo, hi]: taken whole when it is not too long, else cut. Its
    // bounds are looked for no further than that length either way.
    const qsizetype nearFrom = std::max(from, lo - longestCluster);
    const QStringView near = text.sliced(nearFrom, std::min(to, target + longestCluster + 2) - nearFrom);
    const qsizetype begin = previousGrapheme(near, lo - nearFrom);
    const qsizetype end = nextGrapheme(near, target - nearFrom);
    // A bound at the edge of `near` counts only if it is the paragraph's own start; otherwise the
    // grapheme may go on beyond it. With length 1000 from 0, a grapheme over [400, 3400) is taken
    // whole and the cut falls at 3400.
    if ((begin > 0 || nearFrom == from) && nearFrom + end < to && end < near.size() && end - begin <= longestCluster)
        return {nearFrom + end, joins(text, nearFrom + end) ? Kind::InJoined : Kind::InWord};
    // In short parts: each is shaped whole where it shows, and a key typed after it shapes one.
    qsizetype cut = std::min(to - 1, at + std::min(length, longestClusterPart));
    // Steps forward out of a pair, not back, so that the piece holds at least one unit and the
    // caller's loop advances.
    if (text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate())
        ++cut;
    return {cut, Kind::Hard};
}

} // namespace TextCuts

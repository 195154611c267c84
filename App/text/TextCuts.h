#pragma once
// Where text may be cut, and the user-perceived characters (graphemes) it is made of.
//
// Graphemes are found however far their bounds lie (one character can be a letter and a million
// marks): the boundary finder is given a window that starts where no rule reaches back past it,
// grown until the answer lies inside it.
//
// A paragraph too long to lay out at once is cut into pieces. The best cut is one nothing crosses:
// a line-break opportunity by the Unicode rules, a grapheme boundary, no letters joined across it,
// and the bidi levels on both sides the paragraph's own, resolved alike with and without the text
// across (ICU). Where a run has no such place for a long way (one word, one run of joined letters,
// one grapheme) the cut falls inside it, in that order of preference; past `longestCluster` a
// grapheme is cut for display only (the text itself never changes).
#include <QList>
#include <QString>
#include <QStringView>

namespace TextCuts {

// The first grapheme boundary after `at` (the text's size at its end).
[[nodiscard]] qsizetype nextGrapheme(QStringView text, qsizetype at);
// The last grapheme boundary before `at` (0 at the start).
[[nodiscard]] qsizetype previousGrapheme(QStringView text, qsizetype at);
[[nodiscard]] bool graphemeBoundary(QStringView text, qsizetype at);
// `at` when it is a boundary, else the boundary before it (or after it when `forward`).
[[nodiscard]] qsizetype graphemeStop(QStringView text, qsizetype at, bool forward);

// The start of a text as a preview shows it: its first `graphemes` graphemes, at most `units`
// UTF-16 units of them; a grapheme that would pass that is cut there (for display only: a
// preview of one letter and a million marks shapes a bounded part of it), never inside a
// surrogate pair.
[[nodiscard]] QString shownPrefix(const QString &text, qsizetype graphemes, qsizetype units);

// Whether the letters on both sides of `at` join (Arabic and other joining scripts), marks
// between them left aside.
[[nodiscard]] bool joins(QStringView text, qsizetype at);

// Whether the bidi levels from `at` on, in the paragraph [from, to) read in the direction given,
// come out the same when the text before `at` is left out, the first of them the paragraph's
// own (a layout may start there, its caret where the paragraph's would be).
[[nodiscard]] bool levelsFrom(QStringView text, qsizetype from, qsizetype to, bool rightToLeft, qsizetype at);

// Where one QTextLayout of the paragraph [paragraphFrom, …) of `text`, read in the direction
// given, starts a new run of text shaped at once (Qt's items before it cuts them to 4,096
// units): a letter of another script (blanks, digits and marks go with the run they stand in),
// another level of direction, a tab, a line or paragraph separator (in `lineBreaks` mode a
// "\n" too), an object. The places in (from, to], ascending.
[[nodiscard]] QList<qsizetype> runStarts(QStringView text, qsizetype paragraphFrom, bool rightToLeft, qsizetype from,
                                         qsizetype to, bool lineBreaks);

// How good a cut is, best first.
enum class Kind : quint8 {
    Clean,    // nothing crosses it: a line may break there, levels are the paragraph's
    Word,     // a line may break there, no letters join across (a run of the other direction goes on)
    InWord,   // inside a long word, between two graphemes that do not join
    InJoined, // inside a long run of joined letters, between two graphemes
    Hard,     // inside one grapheme longer than longestCluster: for display only
    End,      // the paragraph's end
};

struct Cut
{
    qsizetype at = 0;
    Kind kind = Kind::End;
};

// A grapheme longer than this (in UTF-16 units) is shown in parts: shaping one takes time in
// proportion to its length, on the thread that draws.
inline constexpr qsizetype longestCluster = 4096;
// Such a grapheme is shown in parts of this many units.
inline constexpr qsizetype longestClusterPart = 256;

// The end of a piece that starts at `at` in the paragraph [from, to) of `text` (read in the
// direction given): about `length` on, never less than half of it, at the best place there is
// within twice the length, or within three times it for a clean or word cut; `to` when the rest
// is at most twice the length.
[[nodiscard]] Cut nextCut(QStringView text, qsizetype from, qsizetype to, bool rightToLeft, qsizetype at,
                          qsizetype length);

} // namespace TextCuts

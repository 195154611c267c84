#pragma once
// Cutting text the way users and the service count it.
#include <QString>

namespace Text {
// Number of user-perceived characters (extended grapheme clusters).
[[nodiscard]] qsizetype graphemeCount(const QString &s);
// The first n user-perceived characters; never splits an emoji or a letter from its marks.
[[nodiscard]] QString prefixGraphemes(const QString &s, qsizetype n);
// A title of at most n user-perceived characters: the text whole when it fits, else cut at the
// last word boundary before the limit with "…" (no space or comma left before it); a word so
// long that cutting before it would lose more than half is cut inside, still with "…".
[[nodiscard]] QString shortened(const QString &s, qsizetype n);
// A title kept before titles were cut at words: when it is exactly the first n characters of
// a longer source (a cut mid-word, without "…"), the source shortened as above; else the
// title as kept.
[[nodiscard]] QString shownTitle(const QString &title, const QString &source, qsizetype n);
// The first n UTF-16 code units, backing off one unit rather than leaving half a surrogate pair.
[[nodiscard]] QString prefixUtf16(const QString &s, qsizetype n);
// The text on one line, as outside names (file names) are written into requests and notes:
// every control character (line breaks and tabs included) and line or paragraph separator
// becomes U+FFFD, so a name can neither start a line of its own nor carry invisible controls.
[[nodiscard]] QString oneLine(const QString &s);
} // namespace Text

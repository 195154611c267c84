#pragma once
// Cutting text the way users and the service count it.
#include <QString>

namespace Text {
// Number of user-perceived characters (extended grapheme clusters).
[[nodiscard]] qsizetype graphemeCount(const QString &s);
// The first n user-perceived characters; never splits an emoji or a letter from its marks.
[[nodiscard]] QString prefixGraphemes(const QString &s, qsizetype n);
// The first n UTF-16 code units, backing off one unit rather than leaving half a surrogate pair.
[[nodiscard]] QString prefixUtf16(const QString &s, qsizetype n);
// The text on one line, as outside names (file names) are written into requests and notes:
// every control character (line breaks and tabs included) and line or paragraph separator
// becomes U+FFFD, so a name can neither start a line of its own nor carry invisible controls.
[[nodiscard]] QString oneLine(const QString &s);
} // namespace Text

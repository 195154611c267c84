#pragma once
// The plain text of an RTF document: groups, the usual text-bearing control words and code
// page bytes, with the destinations that carry no text (font, colour and style tables, document
// information, pictures and every "\*" destination) skipped and binary data passed over by its
// count. Any input gives what was read up to where it stopped making sense; nothing is thrown.
// Nesting is capped: deeper groups are read as part of the group at the cap.
#include <QByteArray>
#include <QString>

namespace Rtf {

// Text of the document; empty when the data is not RTF.
[[nodiscard]] QString text(const QByteArray &data);

// Groups deeper than this are folded into the one at this depth.
inline constexpr int depthCap = 1000;

} // namespace Rtf

#pragma once
// Files a user may pick from the photo library, made in code: an ordinary JPEG, a PDF of words
// saved under a picture's name, and a phone's HEIC photo (no decoder of the app reads it).
// Needs a GUI application object (fonts, the PDF writer).
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QString>
#include <QUrl>

namespace PickFixture {

// A JPEG of one colour, 64 by 48.
[[nodiscard]] QByteArray jpeg(QColor colour = Qt::darkCyan);
// A one-page PDF holding these words as text.
[[nodiscard]] QByteArray pdf(const QString &words);
// The start of a phone's HEIC photo, then compressed bytes (no text is made of them).
[[nodiscard]] QByteArray heic();
// The bytes written into the folder under the name; the file's address (empty when it can't be
// written).
[[nodiscard]] QUrl write(const QDir &dir, const QString &name, const QByteArray &bytes);

} // namespace PickFixture

#include "PickFixture.h"

#include "PdfFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace PickFixture {

QByteArray jpeg(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    // Nothing when it can't be written: the test then fails on a missing photo, not on bytes.
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG") ? out : QByteArray();
}

QByteArray pdf(const QString &words)
{
    return PdfFixture::makePdf({PdfFixture::Page{.lines = {words}}});
}

QByteArray heic()
{
    QByteArray packed;
    for (int i = 0; i < 256; ++i)
        packed.append(char((i * 151 + 7) & 0xFF));
    return QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + packed;
}

QUrl write(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace PickFixture

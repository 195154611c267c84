#include "PdfFixture.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace PdfFixture {

QByteArray makePdf(const QList<Page> &pages, int pointSize)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        const Page &p = pages[i];
        const QRect area = painter.viewport().adjusted(60, 60, -60, -60);
        if (!p.lines.isEmpty()) {
            QFont font(u"DejaVu Sans"_s);
            font.setPointSize(pointSize);
            painter.setFont(font);
            painter.drawText(area, Qt::TextWordWrap, p.lines.join(u'\n'));
        }
        if (!p.drawn.isEmpty()) {
            QImage scan(1240, 1754, QImage::Format_RGB32);
            scan.fill(Qt::white);
            QPainter ink(&scan);
            QFont font(p.arabic ? u"Noto Sans Arabic"_s : u"DejaVu Sans"_s);
            font.setPixelSize(p.drawnPixels);
            ink.setFont(font);
            ink.setPen(Qt::black);
            const int step = p.drawnPixels * 2 + 2;
            for (qsizetype l = 0; l < p.drawn.size(); ++l) {
                const QRect line(80, 120 + int(l) * step, 1080, step - 10);
                ink.drawText(line, (p.arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, p.drawn[l]);
            }
            ink.end();
            painter.drawImage(painter.viewport(), scan);
        }
    }
    painter.end();
    return out;
}

} // namespace PdfFixture

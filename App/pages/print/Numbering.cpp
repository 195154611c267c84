/*
 * Puts "i / N" on the pages of a finished PDF by drawing the numbers into a second PDF and laying
 * its pages over the first's. stamp counts the pages, has numbers draw one page per number, and
 * copies each of those in as a form drawn after the page's own content. On the way it gives the
 * pages one size and removes the document information. An exception from qpdf or a differing page
 * count gives empty bytes.
 */
#include "WebPrintJob.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

namespace {

// Used for both the number pages and the final page box, so a number can be drawn in place without
// scaling or moving.
constexpr double pageWidth = 595.2;
constexpr double pageHeight = 841.8;
// The footer band: 22 pt high, its bottom 44 pt above the paper's, 40 pt in from the sides.
constexpr double side = 40;
// Counted down from the top, as the painter does: 841.8 − 44 = 797.8.
constexpr double bandBottom = pageHeight - 44;

// One page per number, nothing on it but "i / N" where the page's footer goes.
QByteArray numbers(int count)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setResolution(72); // one unit = one point
        // ExactMatch keeps Qt from replacing the size with a standard one close to it, such as A4
        // at 595 × 842 points.
        writer.setPageSize(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        QFont font = QGuiApplication::font();
        font.setPointSizeF(8);
        painter.setFont(font);
        painter.setPen(QColor(142, 142, 147));
        // Measured for the writer, so that widths fit its 72 dpi and not the screen's resolution.
        const QFontMetricsF metrics(font, &writer);
        for (int i = 0; i < count; ++i) {
            // The painter has already opened the first page, so a new one is needed only from the
            // second number on.
            if (i > 0)
                writer.newPage();
            const QString text = QString::number(i + 1) + QStringLiteral(" / ") + QString::number(count);
            const double w = metrics.horizontalAdvance(text);
            // Centred in the band, the text's bottom 6 pt above the band's bottom.
            const double x = side + (pageWidth - 2 * side) / 2 - w / 2;
            // Text hangs below its baseline by the descent: with a descent of 2 the baseline is
            // 797.8 − 6 − 2 = 789.8.
            const double baseline = bandBottom - 6 - metrics.descent();
            painter.drawText(QPointF(x, baseline), text);
        }
    }
    // The painter and then the writer have ended with the scope above, which completes the PDF;
    // read any earlier, the bytes would lack their end.
    return out.data();
}

QPDFObjectHandle pageBox()
{
    // One decimal place is enough to write 595.2 and 841.8 exactly.
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newReal(pageWidth, 1),
        QPDFObjectHandle::newReal(pageHeight, 1)});
}

} // namespace

namespace Numbering {

QByteArray stamp(const QByteArray &pdf)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("page.pdf", pdf.constData(), size_t(pdf.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
        const int count = int(pages.size());

        const QByteArray stampBytes = numbers(count);
        QPDF stamps;
        stamps.setSuppressWarnings(true);
        // qpdf reads this memory without copying it, so stampBytes, like pdf, must stay alive
        // until the writer has run.
        stamps.processMemoryFile("numbers.pdf", stampBytes.constData(), size_t(stampBytes.size()));
        std::vector<QPDFPageObjectHelper> stampPages = QPDFPageDocumentHelper(stamps).getAllPages();
        if (int(stampPages.size()) != count)
            return {};

        for (int i = 0; i < count; ++i) {
            QPDFPageObjectHelper &page = pages[size_t(i)];
            QPDFObjectHandle object = page.getObjectHandle();
            object.replaceKey("/MediaBox", pageBox());
            // A box left from the old size would keep its own bounds inside the new MediaBox.
            for (const char *box : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"})
                object.removeKey(box);
            QPDFObjectHandle number = document.copyForeignObject(stampPages[size_t(i)].getFormXObjectForPage());
            // true asks for a copy when the resources are shared, so that a number added here
            // doesn't show up in another page's resources.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.hasKey("/XObject"))
                resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            int suffix = 1;
            // Takes the first free name: /Fx1, or /Fx2 if the page already uses /Fx1.
            const std::string name = resources.getUniqueResourceName("/Fx", suffix);
            resources.getKey("/XObject").replaceKey(name, number);
            // The page's own drawing is wrapped so that its state cannot move the number.
            page.addPageContents(document.newStream("q\n"), true);
            // The first Q closes the q put in front, then the number is drawn on top in a state of
            // its own. The newline keeps Q apart from the page's last token.
            page.addPageContents(document.newStream("\nQ\nq " + name + " Do Q\n"), false);
        }

        document.getTrailer().removeKey("/Info");
        document.getRoot().removeKey("/Metadata");
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        // Copies the bytes, as the buffer goes away on return.
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace Numbering

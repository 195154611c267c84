#pragma once
// PDF documents made in code for the document reader's tests and benchmark: pages of real
// text, and "scanned" pages whose lines are drawn into a picture. Needs a GUI application
// object (fonts).
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace PdfFixture {

struct Page
{
    QStringList lines; // text written as PDF text
    QStringList drawn; // lines drawn into a picture ("scanned")
    bool arabic = false;
    int drawnPixels = 44; // the drawn lines' size in the picture (1240 × 1754 pixels)
};

// An A4 document of these pages; text in the given point size.
QByteArray makePdf(const QList<Page> &pages, int pointSize = 12);

} // namespace PdfFixture

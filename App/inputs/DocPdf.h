#pragma once
// The PDF step of the document reader. The pages are read by the helper program tamsor-pdfread
// (beside the app's libraries), never in the app: a page whose drawing expands without end
// (forms drawn within forms, pages billions of points wide) can take gigabytes and minutes, and
// a helper can be held to limits. It starts with at most PdfLimits::memory bytes of address
// space and is ended when a step runs past its patience, when the document's time is up, when
// it answers what it can't have read, or when the read is called off; the pages it read before
// then are kept, with a note that says how far it came. Runs on the reader's worker.
#include "DocReader.h"
#include "PdfEngine.h"
#include "PdfPages.h"

#include <chrono>

namespace DocReader {

// Text gathering stops once more than this many units were gathered; later pages stay unopened.
inline constexpr qsizetype pdfGather = PdfPages::gatherLimit;
static_assert(pdfGather == budget && scannedPages == PdfPages::scannedPages);

// What the helper may take: address space; time for starting and opening the document, for one
// page's text and for one page's text recognition (the recognizer itself stops at four fifths
// of it); and time for the whole document, whatever its steps.
struct PdfLimits
{
    qint64 memory = qint64(512) << 20;
    std::chrono::milliseconds opening{10'000};
    std::chrono::milliseconds pageText{5'000};
    std::chrono::milliseconds pageScan{75'000};
    std::chrono::milliseconds document{120'000};
};
[[nodiscard]] PdfLimits pdfLimits();
// Tests: other limits (set before any read starts).
void setPdfLimits(const PdfLimits &limits);

// The helper program; tests point it elsewhere.
[[nodiscard]] QString pdfHelper();
void setPdfHelper(const QString &path);

// The PDF read by the helper for at most room units (gathering stops past them), called off
// once stop() says so, and given up at due (on the reader's clock) if the document's own time
// doesn't end first.
[[nodiscard]] Doc pdf(const QByteArray &data, const QString &name, bool arabic, const Stop &stop = {},
                      qsizetype room = pdfGather, qint64 due = noDue);
// The same loop over a given engine, in this process (tests).
[[nodiscard]] Doc pdf(PdfEngine &engine, const QByteArray &data, const QString &name, bool arabic,
                      qsizetype room = pdfGather);

// The note of a PDF ended before its end: nothing read, or read up to a page (from 0).
[[nodiscard]] QString runaway(const QString &name, int page, bool anything, bool arabic);
// The note of a PDF whose time ran out after `read` of its `pages` pages (pages < 0: before it
// was opened).
[[nodiscard]] QString tookTooLong(const QString &name, int read, int pages, bool arabic);
// The note of every PDF when the helper is missing or can't start.
[[nodiscard]] QString cannotReadPdfs(const QString &name, bool arabic);

} // namespace DocReader

#pragma once
// The PDF step of the document reader. The pages are read by the helper program tamsor-pdfread
// (beside the app's libraries), never in the app: a page whose drawing expands without end
// (forms drawn within forms, pages billions of points wide) can take gigabytes and minutes, and
// a helper can be held to limits. It starts with at most pdfMemory bytes of address space and
// is ended when a step runs past its patience or the read is called off; the pages it read
// before then are kept, with a note that the rest couldn't be read. Runs on the reader's worker.
#include "DocReader.h"
#include "PdfEngine.h"
#include "PdfPages.h"

#include <chrono>

namespace DocReader {

// Text gathering stops once more than this many units were gathered; later pages stay unopened.
inline constexpr qsizetype pdfGather = PdfPages::gatherLimit;
static_assert(pdfGather == budget && scannedPages == PdfPages::scannedPages);

// What the helper may take: address space, and time for opening the document, for one page's
// text and for one page's text recognition (which stops itself after 60 s).
inline constexpr qint64 pdfMemory = qint64(512) << 20;
inline constexpr std::chrono::milliseconds pdfOpening{10'000};
inline constexpr std::chrono::milliseconds pdfPageText{5'000};
inline constexpr std::chrono::milliseconds pdfPageScan{75'000};

// The helper program; tests point it elsewhere.
[[nodiscard]] QString pdfHelper();
void setPdfHelper(const QString &path);

// The PDF read by the helper, called off once stop() says so.
[[nodiscard]] Doc pdf(const QByteArray &data, const QString &name, bool arabic, const Stop &stop = {});
// The same loop over a given engine, in this process (tests).
[[nodiscard]] Doc pdf(PdfEngine &engine, const QByteArray &data, const QString &name, bool arabic);

// The note of a PDF ended before its end: nothing read, or read up to a page (from 0).
[[nodiscard]] QString runaway(const QString &name, int page, bool anything, bool arabic);

} // namespace DocReader

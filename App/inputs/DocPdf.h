#pragma once
// The PDF step of the document reader: page texts, scanned pages through text recognition,
// and the page and length limits. Runs on the reader's worker.
#include "DocReader.h"
#include "PdfEngine.h"

namespace DocReader {

// Text gathering stops once more than this many units were gathered; later pages stay unopened.
inline constexpr qsizetype pdfGather = budget;

// The PDF engine, loaded on first use; null when its plugin can't be loaded.
[[nodiscard]] PdfEngineFactory *pdfEngines();

[[nodiscard]] Doc pdf(const QByteArray &data, const QString &name, bool arabic);
// The same over a given engine.
[[nodiscard]] Doc pdf(PdfEngine &engine, const QByteArray &data, const QString &name, bool arabic);

} // namespace DocReader

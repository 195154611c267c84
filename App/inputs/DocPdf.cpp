#include "DocPdf.h"

#include "OnDemand.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace DocReader {

PdfEngineFactory *pdfEngines()
{
    // The recognizer's own threads would compete with the app's; one page is read at a time.
    // Set before the engine's library (and the recognizer's) is loaded.
    static const bool oneThread = [] {
        if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
            qputenv("OMP_THREAD_LIMIT", "1");
        return true;
    }();
    Q_UNUSED(oneThread);
    using Factory = PdfEngineFactory *(*)();
    const auto factory = OnDemand::entry<Factory>("tamsor_pdfengine", "tamsor_pdfengine_factory");
    return factory ? factory() : nullptr;
}

Doc pdf(const QByteArray &data, const QString &name, bool arabic)
{
    PdfEngineFactory *factory = pdfEngines();
    if (!factory)
        return {};
    const std::unique_ptr<PdfEngine> engine = factory->make();
    return pdf(*engine, data, name, arabic);
}

Doc pdf(PdfEngine &engine, const QByteArray &data, const QString &name, bool arabic)
{
    switch (engine.open(data)) {
    case PdfEngine::Opened::Failed:
        return {};
    case PdfEngine::Opened::Locked:
        return {QString(), arabic ? name + u" محمي بكلمة مرور. احفظ نسخة بلا كلمة مرور."_s
                                  : name + u" has a password. Save a copy without it."_s};
    case PdfEngine::Opened::Ok:
        break;
    }
    QStringList pages;
    qsizetype total = 0;
    int scanned = 0, skipped = 0;
    const int count = engine.pageCount();
    for (int page = 0; page < count; ++page) {
        // Once the whole budget is gathered, later pages are neither read nor counted.
        if (total > pdfGather)
            break;
        QString text = engine.pageText(page).trimmed();
        if (text.isEmpty()) {
            if (scanned >= scannedPages) {
                ++skipped;
            } else {
                ++scanned;
                text = engine.scan(page);
            }
        }
        total += text.size();
        if (!text.isEmpty())
            pages << text;
    }
    Doc doc{pages.join(QStringLiteral("\n\n")), std::nullopt};
    if (skipped > 0) {
        doc.note = arabic ? name + u": قُرئت أول "_s + QString::number(scannedPages) + u" صفحة ممسوحة، ولم تُقرأ "_s
                                + QString::number(skipped) + u'.'
                          : name + u": read the first "_s + QString::number(scannedPages) + u" scanned pages. "_s
                                + QString::number(skipped) + u" weren't read."_s;
    }
    return doc;
}

} // namespace DocReader

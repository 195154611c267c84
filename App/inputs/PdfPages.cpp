#include "PdfPages.h"

namespace PdfPages {

Gathered gather(PdfEngine &engine, const Watcher &watcher)
{
    Gathered out;
    qsizetype total = 0;
    int scanned = 0;
    const int count = engine.pageCount();
    for (int page = 0; page < count; ++page) {
        // Once the whole budget is gathered, later pages are neither read nor counted.
        if (total > gatherLimit)
            break;
        if (watcher.starting)
            watcher.starting(Step::Text, page);
        QString text = engine.pageText(page).trimmed();
        if (text.isEmpty()) {
            if (scanned >= scannedPages) {
                ++out.skipped;
            } else {
                ++scanned;
                if (watcher.starting)
                    watcher.starting(Step::Scan, page);
                text = engine.scan(page);
            }
        }
        if (watcher.read)
            watcher.read(page, text);
        total += text.size();
        if (!text.isEmpty())
            out.pages << text;
    }
    return out;
}

} // namespace PdfPages

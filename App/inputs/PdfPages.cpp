/*
 * Walks an opened engine's pages in order, falling back to recognition for blank ones, and adds up
 * the kept units until the total passes the limit. keptOf cuts each page before it is reported,
 * counted and stored, so the watcher and the result see the same text.
 */
#include "PdfPages.h"

#include <algorithm>

namespace PdfPages {

QString keptOf(const QString &text, qsizetype before, qsizetype limit)
{
    // One unit past the limit is enough to show it was passed: limit 10 with 4 gathered keeps 7,
    // making 11. The floor of 1 covers a before already beyond the limit.
    const qsizetype keep = std::max<qsizetype>(limit - before + 1, 1);
    if (text.size() <= keep)
        return text;
    QString kept = text.left(keep);
    if (kept.back().isSpace()) {
        for (qsizetype i = keep; i < text.size(); ++i) {
            if (!text.at(i).isSpace()) {
                kept.append(text.at(i));
                break;
            }
        }
    }
    return kept;
}

Gathered gather(PdfEngine &engine, const Watcher &watcher, qsizetype limit)
{
    limit = std::clamp<qsizetype>(limit, 0, gatherLimit);
    Gathered out;
    qsizetype total = 0;
    int scanned = 0;
    const int count = engine.pageCount();
    for (int page = 0; page < count; ++page) {
        // Once the limit is passed, later pages are neither read nor counted.
        if (total > limit)
            break;
        if (watcher.starting)
            watcher.starting(Step::Text, page);
        QString text = engine.pageText(page).trimmed();
        if (text.isEmpty()) {
            if (scanned >= scannedPages) {
                // The text stays empty, yet read is still called for this page.
                ++out.skipped;
            } else {
                ++scanned;
                if (watcher.starting)
                    watcher.starting(Step::Scan, page);
                text = engine.scan(page);
            }
        }
        text = keptOf(text, total, limit);
        if (watcher.read)
            watcher.read(page, text);
        total += text.size();
        if (!text.isEmpty())
            out.pages << text;
    }
    return out;
}

} // namespace PdfPages

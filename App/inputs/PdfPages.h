#pragma once
// The page loop of the PDF reader, over an opened engine: page texts in order, blank pages
// through text recognition (at most scannedPages of them), and no page opened once more than
// the limit (at most gatherLimit units) was gathered. It runs in the PDF helper (pdf/main.cpp),
// which tells the app each step as it starts, and over stand-in engines in the tests.
#include "PdfEngine.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace PdfPages {

// Gathering stops once more than this many UTF-16 units were gathered (the whole document
// budget); later pages are neither opened nor counted.
inline constexpr qsizetype gatherLimit = 180'000;
// At most this many blank pages go through text recognition.
inline constexpr int scannedPages = 20;

enum class Step { Text, Scan };

struct Watcher
{
    // A step on a page (from 0) begins.
    std::function<void(Step, int page)> starting;
    // A page gave this text (trimmed page text, or what recognition found; maybe empty).
    std::function<void(int page, const QString &text)> read;
};

struct Gathered
{
    QStringList pages; // the texts that are not empty, in page order
    int skipped = 0;   // blank pages past the recognition limit
};

// limit: the units worth gathering (the reader's room; never more than gatherLimit). The page
// that passes it is kept only as far as any cut to the limit can reach, so no page's text is
// longer than limit + 2 units whatever the page holds.
[[nodiscard]] Gathered gather(PdfEngine &engine, const Watcher &watcher = {}, qsizetype limit = gatherLimit);

// A page's text kept as far as a cut to the limit reaches, when `before` units were gathered
// ahead of it: whole when it doesn't pass the limit; else its first (limit - before + 1) units
// and, when those end in white space, the next character that isn't (the whole text ends in
// one), so the gathered text still passes the limit and its first limit units are unchanged.
[[nodiscard]] QString keptOf(const QString &text, qsizetype before, qsizetype limit);

} // namespace PdfPages

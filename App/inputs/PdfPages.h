#pragma once
// The page loop of the PDF reader, over an opened engine: page texts in order, blank pages
// through text recognition (at most scannedPages of them), and no page opened once more than
// gatherLimit units were gathered. It runs in the PDF helper (pdf/main.cpp), which tells the
// app each step as it starts, and over stand-in engines in the tests.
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

[[nodiscard]] Gathered gather(PdfEngine &engine, const Watcher &watcher = {});

} // namespace PdfPages

#pragma once
// Small files that cost a naive reader gigabytes or hours, made in code for the robustness tests
// and bench_hostile: PDF forms drawn within forms, a page a billion points wide, SVG entities,
// pictures whose headers promise more pixels than a decoder should take on, RTF that switches
// code pages between every byte, and Office packages whose few kilobytes unpack to one endless
// run of text, millions of shared strings or relationships, or one member listed many times.
#include <QByteArray>

namespace Hostile {

// A PDF whose page draws a form that draws the one below it ten times, depth levels down to a
// form holding the text "Hello": 10^depth copies of the text for whoever expands them. With
// plainPageFirst, a page of the text "First page" comes before it.
QByteArray pdfForms(int depth, bool plainPageFirst = false);
// A one-page PDF with a page of side × side points and the text "Wide".
QByteArray pdfWidePage(double side);
// A PDF of this many pages, each with the text "Page" over a form that draws the one below it
// ten times, depth levels down to a short line: every page takes a while to open, and none
// fills the text budget.
QByteArray pdfSlowPages(int pages, int depth);

// An SVG picture declaring one entity of length characters and referring to it refs times.
QByteArray svgEntities(int length = 4000, int refs = 100'000);

// A PNG header (and the start of its data) for width × height pixels of this bit depth and
// colour type (6: RGBA), interlaced or not. Decoders set up the whole picture before finding
// the data cut short.
QByteArray pngHeader(int width, int height, int bitDepth, int colourType, bool interlaced);
// The same picture whole, every pixel zero (for bench_hostile: large to decode, small to keep).
QByteArray pngWhole(int width, int height, int bitDepth, int colourType, bool interlaced);
// The opening of a progressive JPEG of width × height pixels: a decoder sets up the coefficients
// of the whole picture before reading a scan. Three components (colour halved both ways), or
// four at full size (CMYK); profileBytes of colour profile (APP2 segments) before the frame.
QByteArray progressiveJpeg(int width, int height, int components = 3, int profileBytes = 0);
// An SVG whose entities are declared and referred to as in svgEntities, written in UTF-16 with a
// byte order mark.
QByteArray svgEntitiesUtf16(int length = 4000, int refs = 100'000);
// An SVG of 100 × 100 drawing one picture held in it as a data: address of this type.
QByteArray svgHolding(const QByteArray &picture, const QByteArray &mime);
// An icon file whose one directory entry says 256 × 256 and holds these bytes (a PNG, say).
QByteArray icoHolding(const QByteArray &picture);

// RTF whose text alternates between two code pages, switching before every one of its bytes.
QByteArray rtfPageSwitches(int bytes);

// Raw DEFLATE of prefix, then unit written count times, then suffix, made without the whole
// text in memory: each unit is compressed once and repeated (the compressor's history is reset
// around it).
QByteArray deflateRepeated(const QByteArray &prefix, const QByteArray &unit, qint64 count, const QByteArray &suffix);

// A .pptx whose one stored slide (bytes long, no text) is listed records times under the
// names of slides 1 to records, every record declaring its size as full.
QByteArray pptxOneSlideListed(int records, int bytes, quint32 full);
// A .docx whose document is one run of text of this many letters (declared at its true size):
// "a"s, or blanks, or whatever character is given, between the texts before and after.
QByteArray docxOneRun(qint64 letters, char letter = 'a', const QByteArray &before = {}, const QByteArray &after = {});
// A .docx whose document part declares full bytes and inflates to far more (a run of "a"s).
QByteArray docxEndlessRun(qint64 inflated, quint32 declared);
// A .xlsx whose sheet shows the last of count shared strings, each of them unit (in <si>).
QByteArray xlsxSharedStrings(qint64 count, const QByteArray &unit, const QByteArray &last);
// A .xlsx whose sheet shows one cell value of this many "7"s.
QByteArray xlsxLongCell(qint64 digits);
// A .xlsx whose relationships part holds count relationships besides the sheet's.
QByteArray xlsxRelationships(qint64 count);

} // namespace Hostile

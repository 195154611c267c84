#pragma once
// Office packages made in code for the document tests and benchmarks: the XML parts given by
// the test, wrapped in the package structure the readers look for.
#include "ZipWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace OfficeFixture {

// Word paragraphs: each string one <w:p> with one run, "" an empty paragraph.
QByteArray paragraphs(const QStringList &lines);
// A document part around body XML (w: elements).
QByteArray documentXml(const QByteArray &body);
// A .docx with the document part and, when not empty, the footnotes part (body XML).
QByteArray docx(const QByteArray &body, const QByteArray &footnotes = {});

// A slide part around shape-tree XML (a: elements); slideText gives one text box per line.
QByteArray slideXml(const QByteArray &inner);
QByteArray slideText(const QStringList &lines);
// A .pptx with the given slide numbers and parts.
QByteArray pptx(const QList<std::pair<int, QByteArray>> &slides);

struct Sheet
{
    QString name;
    QByteArray rows; // <row> elements
};
// A worksheet part around rows.
QByteArray worksheetXml(const QByteArray &rows);
// A shared-strings part of these strings.
QByteArray sharedStringsXml(const QStringList &strings);
// A .xlsx: sheets in a workbook with relationships, optional shared strings and styles
// (cellXfs of these numFmtIds, plus custom formats id → code), and the 1904 flag.
struct Workbook
{
    QList<Sheet> sheets;
    QStringList shared;
    QList<int> cellFormats;
    QList<std::pair<int, QString>> customFormats;
    bool system1904 = false;
    bool withWorkbook = true;
};
QByteArray xlsx(const Workbook &book);
QList<ZipMember> xlsxMembers(const Workbook &book);

// XML escaping of text.
QByteArray escaped(const QString &text);

} // namespace OfficeFixture

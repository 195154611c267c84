/*
 * Makes small Word, PowerPoint and Excel packages from plain strings or ready XML. Helpers such as
 * paragraphs, slideText and sharedStringsXml escape their text and wrap it in elements.
 * documentXml, slideXml and worksheetXml then put a root element around such pieces, and docx,
 * pptx and xlsx pack the resulting parts with zipOf. Arguments of type QByteArray are inserted as
 * they are, so they must already be well-formed XML in UTF-8. The parts hold only a minimum of
 * markup.
 */
#include "OfficeFixture.h"

namespace OfficeFixture {

// Escapes <, >, & and the double quote, so the result fits both element text and attributes in
// double quotes. An apostrophe stays as it is, so don't use it within single quotes.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray paragraphs(const QStringList &lines)
{
    QByteArray out;
    // An empty line becomes a paragraph without any run, not a run with empty text.
    for (const QString &line : lines)
        out += line.isEmpty() ? QByteArray("<w:p/>") : "<w:p><w:r><w:t>" + escaped(line) + "</w:t></w:r></w:p>";
    return out;
}

QByteArray documentXml(const QByteArray &body)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
           + body + "</w:body></w:document>";
}

QByteArray docx(const QByteArray &body, const QByteArray &footnotes)
{
    QList<ZipMember> members{
        {.name = "[Content_Types].xml", .data = "<Types/>"},
        {.name = "word/document.xml", .data = documentXml(body)},
    };
    // The footnotes part is left out altogether when there is nothing to put in it. The argument
    // holds the footnote elements, without their root.
    if (!footnotes.isEmpty()) {
        members.append({.name = "word/footnotes.xml",
                        .data = R"(<w:footnotes xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                                + footnotes + "</w:footnotes>"});
    }
    return zipOf(members);
}

QByteArray slideXml(const QByteArray &inner)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
           R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
           + inner + "</p:spTree></p:cSld></p:sld>";
}

// Each line gets a shape of its own rather than a paragraph in a shared one. Unlike in paragraphs,
// an empty line still yields a text run.
QByteArray slideText(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += "<p:sp><p:txBody><a:p><a:r><a:t>" + escaped(line) + "</a:t></a:r></a:p></p:txBody></p:sp>";
    return out;
}

QByteArray pptx(const QList<std::pair<int, QByteArray>> &slides)
{
    QList<ZipMember> members{{.name = "ppt/presentation.xml", .data = "<p:presentation/>"}};
    // The numbers go into the part names as given, and the members keep the order of the list, so
    // slides can be out of order or have gaps. The presentation part lists no slides, which leaves
    // the names as the only sign of their order.
    for (const auto &[number, part] : slides) {
        members.append({.name = "ppt/slides/slide" + QByteArray::number(number) + ".xml", .data = part});
        members.append({.name = "ppt/slides/_rels/slide" + QByteArray::number(number) + ".xml.rels",
                        .data = "<Relationships/>"});
    }
    return zipOf(members);
}

QByteArray worksheetXml(const QByteArray &rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData>)"
           + rows + "</sheetData></worksheet>";
}

// A string's position in the list is the index that cells use to refer to it, starting at 0.
// Duplicates are kept, since dropping one would shift those after it.
QByteArray sharedStringsXml(const QStringList &strings)
{
    QByteArray out = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    for (const QString &s : strings)
        out += "<si><t xml:space=\"preserve\">" + escaped(s) + "</t></si>";
    return out + "</sst>";
}

// Returns the members before they are packed, so that a caller can change, add or remove parts and
// then call zipOf.
QList<ZipMember> xlsxMembers(const Workbook &book)
{
    QList<ZipMember> members;
    QByteArray sheets, rels;
    for (qsizetype i = 0; i < book.sheets.size(); ++i) {
        // One number ties the three places together: the first sheet is sheet1.xml, with sheetId 1
        // and relationship rId1. All three must change together.
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"" + escaped(book.sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        members.append({.name = "xl/worksheets/sheet" + n + ".xml", .data = worksheetXml(book.sheets[i].rows)});
    }
    // Without these two parts the worksheets are still packed, but nothing gives their names or
    // links them.
    if (book.withWorkbook) {
        members.append({.name = "xl/workbook.xml",
                        .data = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                                + QByteArray(book.system1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>")
                                + "<sheets>" + sheets + "</sheets></workbook>"});
        members.append({.name = "xl/_rels/workbook.xml.rels",
                        .data = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                + rels + "</Relationships>"});
    }
    if (!book.shared.isEmpty())
        members.append({.name = "xl/sharedStrings.xml", .data = sharedStringsXml(book.shared)});
    if (!book.cellFormats.isEmpty() || !book.customFormats.isEmpty()) {
        QByteArray styles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)";
        for (const auto &[id, code] : book.customFormats)
            styles += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + escaped(code) + "\"/>";
        // The xf in cellStyleXfs isn't a cell format. A reader that counted it with those in
        // cellXfs would be off by one: with cellFormats {0, 2}, style 0 would come out as 14
        // instead of 0.
        styles += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
        // The order is kept because a cell's style number is a position in this list, not a format
        // id.
        for (int id : book.cellFormats)
            styles += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
        styles += "</cellXfs></styleSheet>";
        members.append({.name = "xl/styles.xml", .data = styles});
    }
    return members;
}

QByteArray xlsx(const Workbook &book)
{
    return zipOf(xlsxMembers(book));
}

} // namespace OfficeFixture

/*
 * Builds PDF, SVG, PNG, JPEG, icon, RTF and Office files as byte arrays, many of which describe or
 * unpack to far more than they hold. The PDF builders fill a list of objects in number order and
 * hand it to pdfOf, which works out the byte offsets, so references inside the objects must match
 * positions in that list. The picture builders assemble chunks or segments whose lengths and
 * checksums are computed from the data. The Office builders mostly compress their long part with
 * deflateRepeated and pass it to zipOf together with the unpacked size to declare. No state is
 * kept between calls.
 */
#include "HostileFixture.h"
#include "ZipWriter.h"

#include <QList>

#include <algorithm>

#include <zlib.h>

namespace Hostile {

namespace {

// A PDF of the given objects (numbered from 1, object 1 the catalogue) with its cross-reference
// table.
QByteArray pdfOf(const QList<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    // Each offset is taken just before its object is appended, so it points at the object's
    // number. The table written below relies on this.
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the head of the free list that the format asks for, so the count here and /Size
    // in the trailer are one more than the number of objects: 5 objects give 6.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, as readers find entry n by multiplication. Ten digits,
    // a space, five digits, a space, the letter, a space and the newline make 20, so the blank
    // before the newline matters.
    for (qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
         + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Wraps content as a stream object body. /Length counts the content alone, not the newline put
// before endstream. The dictionary is given without its angle brackets and may be empty.
QByteArray stream(const QByteArray &dictionary, const QByteArray &content)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
         + "\nendstream";
}

const QByteArray kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Appends v with its highest byte first, the order PNG uses for its numbers: 258 becomes 00 00 01
// 02.
void put32be(QByteArray &out, quint32 v)
{
    for (int shift : {24, 16, 8, 0})
        out.append(char((v >> shift) & 0xff));
}

// A PNG chunk: length, type, data, checksum. The length counts only the data, while the CRC covers
// the type and the data, which is why those two are joined first. Exactly four characters of type
// are read, so no terminating zero is needed.
QByteArray chunk(const char type[4], const QByteArray &data)
{
    QByteArray out;
    put32be(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    put32be(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return out;
}

// The signature and the IHDR chunk, which must come before any other chunk. The values are written
// as given, without a check that the bit depth and colour type go together.
QByteArray ihdr(int width, int height, int bitDepth, int colourType, bool interlaced)
{
    QByteArray data;
    put32be(data, quint32(width));
    put32be(data, quint32(height));
    data.append(char(bitDepth));
    data.append(char(colourType));
    data.append('\0'); // compression
    data.append('\0'); // filter
    data.append(char(interlaced ? 1 : 0));
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", data);
}

// Samples per pixel for a PNG colour type. Palette pictures (type 3) take the default, since each
// pixel is a single index.
int channels(int colourType)
{
    switch (colourType) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// Bytes of the filtered rows of one pass (or the whole picture), a filter byte each.
qint64 rowsBytes(qint64 width, qint64 height, int bitsPerPixel)
{
    // An Adam7 pass without pixels has no rows, and so no filter bytes either. Counting them would
    // make the data longer than the picture.
    if (width <= 0 || height <= 0)
        return 0;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, 3 with the
    // filter byte.
    return height * (1 + (width * bitsPerPixel + 7) / 8);
}

} // namespace

QByteArray pdfForms(int depth, bool plainPageFirst)
{
    // 1 catalogue, 2 pages, 3 font, 4 the text form, 5… the forms above it, then the forms page
    // and its content, then the plain page and its content.
    const int top = 4 + depth, page = top + 1, plain = top + 3;
    // With depth 2, top is 6, page 7 and plain 9. The plain page's two objects are written in
    // either case, which keeps the numbering the same. Only /Kids and /Count decide whether the
    // page belongs to the document.
    const QByteArray kids = plainPageFirst ? QByteArray::number(plain) + " 0 R " + QByteArray::number(page) + " 0 R"
                                           : QByteArray::number(page) + " 0 R";
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray(plainPageFirst ? "2" : "1") + " >>",
                              kFont};
    objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>",
                      "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    // The form of a level is object 4 + level and draws object 3 + level, the one just below.
    // Level 1 is thus object 5 and draws the text form 4. Adding an object before these shifts all
    // such numbers.
    for (int level = 1; level <= depth; ++level) {
        objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /X "
                              + QByteArray::number(3 + level) + " 0 R >> >>",
                          QByteArray("/X Do ").repeated(10));
    }
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X " + QByteArray::number(top)
                   + " 0 R >> /Font << /F1 3 0 R >> >> /Contents " + QByteArray::number(page + 1) + " 0 R >>";
    objects << stream({}, "BT /F1 12 Tf 72 740 Td (Top) Tj ET\n/X Do");
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                   + QByteArray::number(plain + 1) + " 0 R >>";
    objects << stream({}, "BT /F1 12 Tf 72 740 Td (First page) Tj ET");
    return pdfOf(objects);
}

QByteArray pdfWidePage(double side)
{
    // Fixed notation without decimals, because PDF numbers have no exponent form: 1e9 must appear
    // as 1000000000.
    const QByteArray size = QByteArray::number(side, 'f', 0);
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + " " + size
                      + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
                  stream({}, "BT /F1 12 Tf 72 72 Td (Wide) Tj ET"), kFont});
}

QByteArray pdfSlowPages(int pages, int depth)
{
    // 1 catalogue, 2 pages, 3 font, 4 the line, 5… the forms above it, then the one content
    // every page shows, then the pages.
    const int top = 4 + depth, content = top + 1, first = top + 2;
    // Page p is object first + p. With depth 2, the shared content is object 7 and the pages start
    // at 8, so they must be appended last and without gaps.
    QByteArray kids;
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(first + p) + " 0 R ";
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>", kFont};
    objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]", "0 0 m 10 10 l S");
    for (int level = 1; level <= depth; ++level) {
        objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /X "
                              + QByteArray::number(3 + level) + " 0 R >> >>",
                          QByteArray("/X Do ").repeated(10));
    }
    objects << stream({}, "BT /F1 12 Tf 72 740 Td (Page) Tj ET\n/X Do");
    // The pages differ only in their object number, so one text serves for all of them. They share
    // the content stream and the top form too, which keeps the file small however many pages there
    // are.
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X "
                            + QByteArray::number(top) + " 0 R >> /Font << /F1 3 0 R >> >> /Contents "
                            + QByteArray::number(content) + " 0 R >>";
    for (int p = 0; p < pages; ++p)
        objects << page;
    return pdfOf(objects);
}

// The expanded text has length × refs characters, while the file grows only by length + 3 × refs
// bytes. The defaults give 400 million characters from about 304,000 bytes.
QByteArray svgEntities(int length, int refs)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(length, 'x')
         + "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><text x=\"0\" y=\"50\">"
         + QByteArray("&e;").repeated(refs) + "</text></svg>\n";
}

QByteArray pngHeader(int width, int height, int bitDepth, int colourType, bool interlaced)
{
    // The first rows' worth of zeros: enough for the decoder to be under way.
    const QByteArray rows(qsizetype(std::min<qint64>(rowsBytes(width, 4, bitDepth * channels(colourType)), 1 << 20)), '\0');
    // qCompress puts a four-byte length before its zlib stream. PNG wants the bare stream, so
    // those four bytes are dropped. No IEND chunk follows.
    return ihdr(width, height, bitDepth, colourType, interlaced) + chunk("IDAT", qCompress(rows).mid(4));
}

QByteArray pngWhole(int width, int height, int bitDepth, int colourType, bool interlaced)
{
    const int bits = bitDepth * channels(colourType);
    qint64 total = 0;
    if (!interlaced) {
        total = rowsBytes(width, height, bits);
    } else {
        // Adam7: each pass a reduced picture of its own.
        static const int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
        static const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
        for (int p = 0; p < 7; ++p) {
            // Rounds up, so a partly filled step still counts. A width of 5 in the second pass
            // gives (5 - 4 + 7) / 8 = 1 column, and a width of 4 gives 0.
            const qint64 w = (width - start[p][0] + step[p][0] - 1) / step[p][0];
            const qint64 h = (height - start[p][1] + step[p][1] - 1) / step[p][1];
            total += rowsBytes(w, h, bits);
        }
    }
    // zlib around raw DEFLATE of zeros (a zero filter byte is a zero too).
    z_stream z{};
    deflateInit(&z, 9);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    // Feeds the same megabyte of zeros again and again, so the unpacked picture is never held in
    // memory. Input is refilled only once zlib has used it up, and the loop goes on while either
    // unfed or unread bytes remain.
    for (qint64 left = total; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const qint64 n = std::min<qint64>(left, zeros.size());
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            z.avail_in = uInt(n);
            left -= n;
        }
        z.next_out = reinterpret_cast<Bytef *>(buffer.data());
        z.avail_out = uInt(buffer.size());
        deflate(&z, Z_NO_FLUSH);
        out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
    }
    // zlib may still hold compressed bytes after taking all its input. Z_FINISH has to be repeated
    // with fresh output space until it reports the end of the stream, or the picture would be cut
    // short.
    for (int result = Z_OK; result != Z_STREAM_END;) {
        z.next_out = reinterpret_cast<Bytef *>(buffer.data());
        z.avail_out = uInt(buffer.size());
        result = deflate(&z, Z_FINISH);
        out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
    }
    deflateEnd(&z);
    QByteArray png = ihdr(width, height, bitDepth, colourType, interlaced);
    // Decoders join the data of consecutive IDAT chunks into one stream, so it may be split
    // anywhere. mid() shortens the last piece to what is left.
    for (qsizetype at = 0; at < out.size(); at += 1 << 20)
        png += chunk("IDAT", out.mid(at, 1 << 20));
    return png + chunk("IEND", {});
}

QByteArray progressiveJpeg(int width, int height, int components, int profileBytes)
{
    // The length field is two bytes and counts itself but not the marker, hence the 2 added. This
    // limits the data to 65,533 bytes.
    const auto segment = [](char marker, const QByteArray &data) {
        const int length = int(data.size()) + 2;
        return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xff) + data;
    };
    QByteArray out("\xFF\xD8", 2);
    // Each piece counts its 12 bytes of identifier towards profileBytes, so 130,000 bytes become
    // two segments of 65,000. A last piece below 12 bytes still carries the whole identifier,
    // making it slightly longer than asked.
    for (int left = profileBytes; left > 0;) {
        const int n = std::min(left, 65000);
        out += segment(char(0xE2), "ICC_PROFILE" + QByteArray(1, '\0') + QByteArray(n - 12, '\x55'));
        left -= n;
    }
    out += segment(char(0xDB), QByteArray(1, '\0') + QByteArray(64, '\1')); // one table of ones
    QByteArray frame;
    frame += char(8);
    // One operand is a QByteArray because adding two chars would give an integer sum instead of
    // two bytes. The high byte goes first, and two bytes limit each side to 65,535.
    frame += char(height >> 8) + QByteArray(1, char(height & 0xff));
    frame += char(width >> 8) + QByteArray(1, char(width & 0xff));
    frame += char(components);
    // The sampling byte 0x22 gives the first of three components two samples each way against one
    // for the others. That is what halves the colour.
    for (int c = 1; c <= components; ++c)
        frame += QByteArray(1, char(c)) + char(components == 3 && c == 1 ? 0x22 : 0x11) + '\0';
    out += segment(char(0xC2), frame); // progressive
    QByteArray huffman(1, '\0');       // DC table 0: one code of one bit
    // The sixteen counts say there is one code of length 1 and none longer. The final zero is its
    // symbol, meaning a DC difference of 0 with no further bits.
    huffman += char(1) + QByteArray(15, '\0') + QByteArray(1, '\0');
    out += segment(char(0xC4), huffman);
    QByteArray scan(1, char(components)); // DC first scan of every component
    for (int c = 1; c <= components; ++c)
        scan += QByteArray(1, char(c)) + '\0';
    // Spectral start and end are both 0, which makes this a DC scan, and the last byte sets no
    // successive approximation.
    scan += QByteArray(3, '\0');
    out += segment(char(0xDA), scan);
    // With the table above, each zero bit decodes as one block with an unchanged DC value, so
    // these 64 bytes cover 512 blocks.
    out += QByteArray(64, '\0');
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

QByteArray svgEntitiesUtf16(int length, int refs)
{
    // The text to replace must stay identical to what svgEntities writes, or the encoding goes
    // undeclared.
    const QByteArray text = svgEntities(length, refs).replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    QByteArray out("\xFF\xFE", 2);
    out.reserve(text.size() * 2 + 2);
    // The text is pure ASCII, so a zero after each byte gives its little-endian UTF-16 unit,
    // matching the FF FE mark.
    for (char c : text)
        out += QByteArray(1, c) + '\0';
    return out;
}

QByteArray svgHolding(const QByteArray &picture, const QByteArray &mime)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\"><image x=\"0\" y=\"0\" width=\"100\" height=\"100\" xlink:href=\"data:"
         + mime + ";base64," + picture.toBase64() + "\"/></svg>";
}

QByteArray icoHolding(const QByteArray &picture)
{
    QByteArray out("\0\0\1\0\1\0", 6); // reserved, icon, one entry
    out += QByteArray("\0\0\0\0\1\0\x20\0", 8); // 256 × 256, no palette, one plane, 32 bits
    // The picture starts right after the 6-byte header and the single 16-byte entry, hence 22.
    // Both numbers are written with the lowest byte first.
    const quint32 size = quint32(picture.size()), at = 22;
    for (quint32 v : {size, at})
        for (int shift : {0, 8, 16, 24})
            out += char((v >> shift) & 0xff);
    return out + picture;
}

QByteArray rtfPageSwitches(int bytes)
{
    QByteArray out = "{\\rtf1\\ansi ";
    out.reserve(bytes * 20 + 16);
    for (int i = 0; i < bytes; ++i)
        out += (i % 2 ? "\\ansicpg1251 \\'e0" : "\\ansicpg1253 \\'e1");
    return out + "}";
}

QByteArray deflateRepeated(const QByteArray &prefix, const QByteArray &unit, qint64 count, const QByteArray &suffix)
{
    z_stream z{};
    // Negative window bits leave out the zlib header and checksum, as ZIP members hold bare
    // DEFLATE.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const auto run = [&z](const QByteArray &in, int flush) {
        QByteArray out;
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        // A full output buffer means that more may be waiting, so the call is repeated with the
        // same flush mode until some room is left over.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || z.avail_in > 0);
        return out;
    };
    // Units go in blocks of about a megabyte: a block compresses well, a lone short unit doesn't.
    const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(unit.size(), 1));
    const qint64 blocks = count / perBlock;
    QByteArray out = run(prefix, Z_FULL_FLUSH);
    // A full flush ends on a byte boundary and forgets earlier text. The block therefore refers to
    // nothing before itself, and its bytes can be copied any number of times. The prefix is
    // flushed likewise for the same reason.
    const QByteArray once = blocks > 0 ? run(unit.repeated(perBlock), Z_FULL_FLUSH) : QByteArray();
    out.reserve(out.size() + once.size() * blocks + 64);
    for (qint64 i = 0; i < blocks; ++i)
        out += once;
    // The remainder must come last, as Z_FINISH marks the final DEFLATE block and a reader stops
    // there.
    out += run(unit.repeated(count - blocks * perBlock) + suffix, Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray pptxOneSlideListed(int records, int bytes, quint32 full)
{
    const QByteArray head = "<p:sld><p:cSld><p:spTree>";
    const QByteArray tail = "</p:spTree></p:cSld></p:sld>";
    // The division rounds down, so the slide can be up to 5 bytes short: for 1000, the 947 bytes
    // between head and tail hold 157 paragraphs, 995 bytes in all. Below 59 it is just the 53
    // bytes of head and tail.
    QByteArray slide = head + QByteArray("<a:p/>").repeated((bytes - head.size() - tail.size()) / 6) + tail;
    QList<ZipMember> members;
    for (int i = 1; i <= records; ++i) {
        ZipMember m{.name = "ppt/slides/slide" + QByteArray::number(i) + ".xml", .deflate = false, .full = full};
        // Only the first record carries the slide. The others set localOf in place of data, yet
        // all give the same packed size.
        if (i == 1)
            m.data = slide;
        else
            m.localOf = 0;
        m.packed = quint32(slide.size());
        members.append(m);
    }
    return zipOf(members);
}

QByteArray docxOneRun(qint64 letters, char letter, const QByteArray &before, const QByteArray &after)
{
    const QByteArray prefix = "<w:document><w:body><w:p><w:r><w:t xml:space=\"preserve\">" + before;
    const QByteArray suffix = after + "</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray unit(1'000'000, letter);
    // Whole millions go in as units and the rest joins the suffix: 2,500,000 letters are 2 units
    // and 500,000 letters more.
    const QByteArray body = deflateRepeated(prefix, unit, letters / unit.size(), QByteArray(letters % unit.size(), letter) + suffix);
    // The declared size is kept in 32 bits, so it is true only while the whole text stays below 4
    // GiB.
    return zipOf({{.name = "word/document.xml", .full = quint32(prefix.size() + letters + suffix.size()), .body = body}});
}

QByteArray docxEndlessRun(qint64 inflated, quint32 declared)
{
    // The length is rounded down to whole units of 1 MiB, so an inflated below that gives an empty
    // run. The declared size is passed on as it is.
    const QByteArray unit(1 << 20, 'a');
    const QByteArray body = deflateRepeated("<w:document><w:body><w:p><w:r><w:t>", unit, inflated / unit.size(),
                                            "</w:t></w:r></w:p></w:body></w:document>");
    return zipOf({{.name = "word/document.xml", .full = declared, .body = body}});
}

namespace {
// A workbook with one sheet and one row holding cells, which is inserted as raw XML. The order of
// the members matters: xlsxRelationships overwrites the second and xlsxLongCell drops the last.
QList<ZipMember> oneSheetBook(const QByteArray &cells)
{
    return {{.name = "xl/workbook.xml", .data = "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
            {.name = "xl/_rels/workbook.xml.rels",
             .data = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {.name = "xl/worksheets/sheet1.xml", .data = "<worksheet><sheetData><row>" + cells + "</row></sheetData></worksheet>"}};
}
} // namespace

QByteArray xlsxSharedStrings(qint64 count, const QByteArray &unit, const QByteArray &last)
{
    const QByteArray tail = "<si><t>" + last + "</t></si></sst>";
    const QByteArray body = deflateRepeated("<sst>", unit, count - 1, tail);
    // String indexes start at 0, so the cell points at count - 1, the string in the tail. With a
    // count of 3, two units take 0 and 1 and last is 2. This needs a count of at least 1 and
    // exactly one <si> in each unit.
    QList<ZipMember> members =
        oneSheetBook("<c r=\"A1\" t=\"s\"><v>" + QByteArray::number(count - 1) + "</v></c>");
    // The 5 is the length of the opening <sst> tag. It must follow any change to that prefix.
    members.append({.name = "xl/sharedStrings.xml", .full = quint32(5 + unit.size() * (count - 1) + tail.size()), .body = body});
    return zipOf(members);
}

QByteArray xlsxLongCell(qint64 digits)
{
    const QByteArray prefix = "<worksheet><sheetData><row><c r=\"A1\" t=\"str\"><v>";
    const QByteArray suffix = "</v></c></row></sheetData></worksheet>";
    const QByteArray unit(1'000'000, '7');
    QList<ZipMember> members = oneSheetBook({});
    // The placeholder sheet goes, so that its name appears only once in the package. The type
    // "str" keeps the value in the cell itself, without shared strings.
    members.removeLast();
    members.append({.name = "xl/worksheets/sheet1.xml",
                    .full = quint32(prefix.size() + digits + suffix.size()),
                    .body = deflateRepeated(prefix, unit, digits / unit.size(), QByteArray(digits % unit.size(), '7') + suffix)});
    return zipOf(members);
}

QByteArray xlsxRelationships(qint64 count)
{
    QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>";
    rels.reserve(count * 80 + 200);
    // These ids are r0, r1 and so on, so none collides with the rId1 that the workbook uses, and
    // the sheet can still be found.
    for (qint64 i = 0; i < count; ++i)
        rels += "<Relationship Id=\"r" + QByteArray::number(i) + "\" Target=\"worksheets/never-named-" + QByteArray::number(i)
              + ".xml\"/>";
    rels += "</Relationships>";
    QList<ZipMember> members = oneSheetBook("<c r=\"A1\"><v>7</v></c>");
    members[1].data = rels;
    return zipOf(members);
}

} // namespace Hostile

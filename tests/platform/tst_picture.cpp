// The outside-picture reader: the format chosen from a picture's own bytes (never another
// decoder's claim), what its header says, the SVG check (declarations weighed on the parsed
// document in any encoding, pictures held inside checked like files, nothing fetched from other
// files), pictures decoded whole at their own depth and shrunk faithfully, and orientation.
// What each shape costs in memory is checked in tst_photos and measured in bench_hostile.
#include "Picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Quality -1 leaves the choice to the format's own writer; the JPEG and WebP rows pass theirs,
// because their expected colour at the middle is exact to the last digit.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// RGB32 has no alpha, so a picture made with the default format comes back opaque whatever it was
// encoded as.
QImage filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

QByteArray png(int w, int h, QColor colour = Qt::red)
{
    return encoded(filled(w, h, colour), "png");
}

// The smallest GIF of w × h: header, screen, no frames.
QByteArray gif(int w, int h)
{
    QByteArray out("GIF89a");
    // Each side goes out low byte first: 40 becomes 28 00. The high byte is wrapped in a
    // QByteArray so that + joins the two bytes instead of adding them as numbers.
    for (int v : {w, h})
        out += char(v & 0xff) + QByteArray(1, char(v >> 8));
    // Three zero bytes (no global colour table, background 0, no aspect ratio), then the trailer
    // 3B. The length is given because the literal starts with a NUL. With no frame in between, the
    // header has a size to report but there is nothing to decode.
    return out + QByteArray("\x00\x00\x00\x3B", 4);
}

QByteArray pdf()
{
    // Used both alone and inside an SVG under the type image/png, so that a reader going by the
    // declared type, or by whatever decoder accepts it, would be caught out.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

QByteArray ico(const QByteArray &held)
{
    // Six bytes of file header (type 1, one entry), then the entry's first eight: width and height
    // 0, which stand for 256, one plane, 32 bits a pixel. The explicit length keeps the NULs.
    QByteArray out("\0\0\1\0\1\0\0\0\0\0\1\0\x20\0", 14);
    // The entry ends with the length of the held picture and its offset, four bytes each, low byte
    // first. The offset is 22: the 6-byte header plus one 16-byte entry.
    for (quint32 v : {quint32(held.size()), 22u})
        for (int shift : {0, 8, 16, 24})
            out += char((v >> shift) & 0xff);
    return out + held;
}

// A JPEG with count bytes of colour profile before its frame.
QByteArray profiled(const QByteArray &jpeg, int count)
{
    QByteArray out = jpeg.left(2);
    // A JPEG segment's length has 16 bits, so a long profile must be split. 320 KB is 327,680
    // bytes: five segments of 60,000 and a last one of 27,680.
    for (int left = count; left > 0; left -= 60000) {
        const int n = std::min(left, 60000) + 2;
        // The length is written high byte first and counts its own two bytes, hence the + 2 above:
        // 60,000 bytes of payload are announced as 60,002, EA 62.
        out += QByteArray("\xFF\xE2", 2) + char(n >> 8) + char(n & 0xff) + QByteArray(n - 2, 'p');
    }
    // The segments went in right after the two-byte start marker; the rest of the file follows
    // unchanged, its frame now pushed far back.
    return out + jpeg.mid(2);
}

QByteArray gzip(const QByteArray &in)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings made above, so it comes after the init. With that much
    // room, the single Z_FINISH call below can complete the stream.
    QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; total_out is what was really written. It must be
    // read before deflateEnd releases the stream.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray utf16(const QByteArray &text)
{
    const QString s = QString::fromUtf8(text);
    // utf16() gives units in the machine's byte order, so the mark FF FE fits a little-endian
    // machine. The size counts units of two bytes, hence the doubling.
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// An SVG of 100 × 100, green, with more inside it.
QByteArray svg(const QByteArray &inside, const QByteArray &prolog = {}, const QByteArray &attributes = {})
{
    // The prolog stands before the root, so an XML declaration or document type can go there. What
    // is inside is painted after the green rectangle: the middle stays green if it was left out or
    // draws nothing there, and changes colour if it covers the square.
    return prolog + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
                    "height=\"100\"" + attributes + "><rect width=\"100\" height=\"100\" fill=\"#00ff00\"/>" + inside + "</svg>";
}

QByteArray image(const QByteArray &href)
{
    // The address goes in unescaped. The picture covers the whole 100 × 100 square, so the one
    // pixel that outcome() looks at tells whether it was drawn.
    return "<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" xlink:href=\"" + href + "\"/>";
}

QByteArray held(const QByteArray &bytes, const QByteArray &type)
{
    // The type is just what the address claims and need not match the bytes; the PDF row relies on
    // that.
    return image("data:" + type + ";base64," + bytes.toBase64());
}

// The opening of a progressive CMYK JPEG (frame and first scan), as the decoder sees it.
QByteArray progressiveCmyk(int w, int h)
{
    // A segment is FF, its marker, a length high byte first that includes its own two bytes, then
    // the data.
    const auto segment = [](char marker, const QByteArray &data) {
        const int n = int(data.size()) + 2;
        return QByteArray("\xFF", 1) + marker + char(n >> 8) + char(n & 0xff) + data;
    };
    QByteArray frame("\x08", 1);
    // Height comes before width in a JPEG frame, both high byte first: 6000 is 17 70. The 4 is the
    // number of components.
    frame += char(h >> 8) + QByteArray(1, char(h & 0xff)) + char(w >> 8) + QByteArray(1, char(w & 0xff)) + char(4);
    // Each component has its number, sampling 1 × 1 (0x11) and quantisation table 0, the one table
    // defined below.
    for (char c = 1; c <= 4; ++c)
        frame += QByteArray(1, c) + "\x11" + QByteArray(1, '\0');
    QByteArray scan(1, char(4));
    for (char c = 1; c <= 4; ++c)
        scan += QByteArray(1, c) + QByteArray(1, '\0');
    // In order: start, a quantisation table of ones, the progressive frame (C2), a Huffman table
    // with a single one-bit code, and a scan of the first coefficient alone. The whole file is 197
    // bytes, yet at 6000 × 6000 its frame announces 36 million pixels.
    return QByteArray("\xFF\xD8", 2) + segment(char(0xDB), QByteArray(1, '\0') + QByteArray(64, '\1')) + segment(char(0xC2), frame)
         + segment(char(0xC4), QByteArray(1, '\0') + char(1) + QByteArray(15, '\0') + QByteArray(1, '\0'))
         + segment(char(0xDA), scan + QByteArray(3, '\0')) + QByteArray(64, '\0') + QByteArray("\xFF\xD9", 2);
}

// What reading gave: "refused", "nothing", or the size and the colour at the middle.
QString outcome(const Picture::Read &read)
{
    // A refusal must come without a picture. If both are set, the text is one that no row expects,
    // so the test fails and shows why.
    if (read.refused)
        return read.image.isNull() ? u"refused"_s : u"refused, yet decoded"_s;
    if (read.image.isNull())
        return u"nothing"_s;
    const QColor c = read.image.pixelColor(read.image.width() / 2, read.image.height() / 2);
    // name() leaves alpha out, so a fully clear pixel gets a word of its own; otherwise it would
    // pass for a solid colour.
    return u"%1x%2 %3"_s.arg(read.image.width()).arg(read.image.height()).arg(c.alpha() == 0 ? u"clear"_s : c.name());
}

// Has the bytes at hand like any buffer but reports itself as a stream, so a reader that asks
// isSequential() sees a device it cannot seek in.
class Sequential : public QBuffer
{
public:
    using QBuffer::QBuffer;
    bool isSequential() const override { return true; }
};

// A picture that stops being read where its decoder is about to set up the picture (at `at`),
// says so, and goes on once let.
class Held : public QBuffer
{
public:
    // QBuffer keeps a pointer to the bytes and does not own them, so they must outlive the device
    // and the thread reading from it.
    Held(QByteArray *bytes, qint64 at)
        : QBuffer(bytes)
        , m_at(at)
    {
    }
    // A handshake of one permit each way: the reading thread releases reached and waits on go; the
    // test waits on reached and releases go.
    QSemaphore reached, go;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        // Stops before the first read that would go past m_at. With m_at 100, reading 8 bytes from
        // 90 goes through (98), and the next 8 from 98 wait (106). The flag lets later reads pass,
        // including those after a seek back.
        if (!m_passed && pos() + most > m_at) {
            m_passed = true;
            reached.release();
            go.acquire();
        }
        return QBuffer::readData(data, most);
    }

private:
    qint64 m_at;
    bool m_passed = false;
};

} // namespace

// Each slot ending in _data fills a table, and the slot of the same name runs once for each row.
// Expected results are mostly texts from outcome(), which makes refusals, empty results and
// decoded pictures comparable in one column.
class TestPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    // The format comes from the bytes; other kinds are no picture, whatever would claim them.
    void formats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("icons");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("read");

        const QImage picture = filled(40, 30, Qt::blue);
        const QByteArray jpeg = encoded(picture, "jpeg", 90);
        QTest::newRow("PNG") << png(40, 30) << false << "png"_ba << QSize(40, 30) << u"40x30 #ff0000"_s;
        // JPEG loses a little, so pure blue comes back as #0000fe; the WebP row at quality 100
        // gets #0000ff.
        QTest::newRow("JPEG") << jpeg << false << "jpeg"_ba << QSize(40, 30) << u"40x30 #0000fe"_s;
        QTest::newRow("JPEG whose frame comes after 320 KB of colour profile")
            << profiled(jpeg, 320 * 1024) << false << "jpeg"_ba << QSize(40, 30) << u"40x30 #0000fe"_s;
        QTest::newRow("JPEG cut before its frame") << jpeg.left(20) << false << QByteArray() << QSize() << u"nothing"_s;
        QTest::newRow("GIF") << gif(40, 30) << false << "gif"_ba << QSize(40, 30) << u"nothing"_s;
        QTest::newRow("WebP") << encoded(picture, "webp", 100) << false << "webp"_ba << QSize(40, 30) << u"40x30 #0000ff"_s;
        QTest::newRow("BMP") << encoded(picture, "bmp") << false << "bmp"_ba << QSize(40, 30) << u"40x30 #0000ff"_s;
        QTest::newRow("TIFF") << encoded(picture, "tiff") << false << "tiff"_ba << QSize(40, 30) << u"40x30 #0000ff"_s;
        QTest::newRow("SVG") << svg({}) << false << "svg"_ba << QSize() << u"100x100 #00ff00"_s;
        QTest::newRow("SVG, gzipped") << gzip(svg({})) << false << "svg"_ba << QSize() << u"100x100 #00ff00"_s;
        QTest::newRow("a PDF, whatever it is called") << pdf() << false << QByteArray() << QSize() << u"nothing"_s;
        // The first look takes markup for SVG and the header says so; that it is no SVG document
        // shows once it is read.
        QTest::newRow("a web page") << "<html><body>hi</body></html>"_ba << false << "svg"_ba << QSize() << u"nothing"_s;
        QTest::newRow("text") << "just words"_ba << false << QByteArray() << QSize() << u"nothing"_s;
        // The same bytes as in the next row. Just the take differs: icon files count as pictures
        // where icons are asked for and not among photos.
        QTest::newRow("an icon file, as a photo") << ico(png(64, 64)) << false << QByteArray() << QSize() << u"nothing"_s;
        QTest::newRow("an icon file, as an icon") << ico(png(64, 64)) << true << "ico"_ba << QSize(64, 64) << u"64x64 #ff0000"_s;
        // The directory says 256 × 256; the picture inside says what it is.
        QTest::newRow("an icon file holding a large PNG")
            << ico(png(3000, 2000)) << true << "ico"_ba << QSize(3000, 2000) << u"100x67 #ff0000"_s;
    }

    void formats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, icons);
        const Picture::Take take = icons ? Picture::Take::Icons : Picture::Take::Photos;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const Picture::Header header = Picture::inspect(&buffer, take);
        QTEST(header.format, "format");
        QTEST(header.size, "size");
        // Inspecting must leave the device at its start, as the same buffer is handed to read()
        // next.
        QCOMPARE(buffer.pos(), 0);
        QTEST(outcome(Picture::read(&buffer, 100, take)), "read");
    }

    // SVG: declarations are refused only where they expand the document past its bound, in any
    // encoding; what the renderer gets reads no other file and holds only checked pictures.
    void svgs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");

        // Left open on purpose: a row closes it with ">" or first adds declarations in brackets.
        const QByteArray type = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"";
        // One entity of 4,000 characters. Referred to 600 times it makes 2.4 million characters
        // out of a few kilobytes, with no nesting at all.
        const QByteArray flat = "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
        QByteArray laughs = "<!DOCTYPE svg [<!ENTITY a0 \"ha\">";
        // Each level names the one before ten times: a0 has 2 characters, a1 20, and a5 would have
        // 200,000.
        for (int i = 1; i <= 5; ++i)
            laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" + QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        laughs += "]>";

        QTest::newRow("plain") << svg({}) << u"100x100 #00ff00"_s;
        QTest::newRow("a public document type, no declarations") << svg({}, type + ">\n") << u"100x100 #00ff00"_s;
        // Here the namespace itself comes from an entity. If the declarations were simply dropped,
        // the root would no longer be an SVG element and nothing would be drawn.
        QTest::newRow("declared names of namespaces, as drawing programs write")
            << "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">"
               "<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">]><svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\" "
               "width=\"100\" height=\"100\"><rect width=\"100\" height=\"100\" fill=\"#00ff00\"/></svg>"_ba
            << u"100x100 #00ff00"_s;
        QTest::newRow("an entity giving a colour")
            << "<!DOCTYPE svg [<!ENTITY c \"#0000ff\">]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
               "height=\"100\"><rect width=\"100\" height=\"100\" fill=\"&c;\"/></svg>"_ba
            << u"100x100 #0000ff"_s;
        QTest::newRow("a public document type with such declarations") << svg({}, type + " [<!ENTITY c \"x\">]>") << u"100x100 #00ff00"_s;
        QTest::newRow("declarations that expand without limit, never referred to") << svg({}, laughs) << u"100x100 #00ff00"_s;
        QTest::newRow("one entity referred to past the text's bound")
            << svg("<text>" + QByteArray("&e;").repeated(600) + "</text>", flat) << u"refused"_s;
        QTest::newRow("the same in an attribute")
            << svg("<text x=\"" + QByteArray("&e;").repeated(600) + "\">t</text>", flat) << u"refused"_s;
        QTest::newRow("the same in UTF-16") << utf16(svg("<text>" + QByteArray("&e;").repeated(600) + "</text>", flat)) << u"refused"_s;
        QTest::newRow("UTF-16 within bounds") << utf16(svg("<text>&e;</text>", flat)) << u"100x100 #00ff00"_s;
        QTest::newRow("entities within entities past the reader's own limit")
            << svg("<text>&a5;</text>", laughs) << u"nothing"_s;
        QTest::newRow("an entity that names itself")
            << svg("<text>&a;</text>", "<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>") << u"nothing"_s;
        // The byte E9 followed by a space is é in Latin-1 but invalid as UTF-8, so this row passes
        // only if the declared encoding is followed.
        QTest::newRow("Latin-1, declared")
            << svg("<!-- caf\xE9 -->", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << u"100x100 #00ff00"_s;
        QTest::newRow("an encoding nobody knows")
            << svg({}, "<?xml version=\"1.0\" encoding=\"x-nonsense\"?>") << u"nothing"_s;
        QTest::newRow("not an SVG document") << "<?xml version=\"1.0\"?><html/>"_ba << u"nothing"_s;
        // With the root and the green rectangle, the document holds two elements more than the
        // bound.
        QTest::newRow("more elements than the bound") << svg("<g/>"_ba.repeated(Picture::mostSvgElements)) << u"refused"_s;
        QTest::newRow("groups nested deeper than the bound")
            << svg("<g>"_ba.repeated(300) + "</g>"_ba.repeated(300)) << u"refused"_s;
        QTest::newRow("groups nested as drawings do") << svg("<g>"_ba.repeated(30) + "</g>"_ba.repeated(30)) << u"100x100 #00ff00"_s;

        // Pictures held inside.
        QTest::newRow("a PNG held") << svg(held(png(10, 10), "image/png")) << u"100x100 #ff0000"_s;
        // A line break after every A falls at odd places within the Base64 groups of four, so the
        // decoding has to skip white space anywhere.
        QTest::newRow("a PNG held, its Base64 broken over lines")
            << svg(image("data:image/png;base64," + png(10, 10).toBase64().replace("A", "A\n"))) << u"100x100 #ff0000"_s;
        QTest::newRow("a PDF held is left out") << svg(held(pdf(), "image/png")) << u"100x100 #00ff00"_s;
        QTest::newRow("an SVG held") << svg(held(svg({}, {}, " fill-opacity=\"1\"").replace("#00ff00", "#0000ff"), "image/svg+xml"))
                                     << u"100x100 #0000ff"_s;
        // Unlike the PDF, which is left out while the rest is drawn, a held picture that breaks a
        // bound has the whole document refused.
        QTest::newRow("an SVG with entities held")
            << svg(held(svg("<text>" + QByteArray("&e;").repeated(600) + "</text>", flat), "image/svg+xml")) << u"refused"_s;
        // The middle SVG is red and the innermost blue. The innermost is already Base64 when the
        // outer replace runs, so its colour is not touched. Red at the end means the middle one
        // was drawn and the innermost was not.
        QTest::newRow("an SVG held three deep is left out")
            << svg(held(svg(held(svg({}).replace("#00ff00", "#0000ff"), "image/svg+xml")).replace("#00ff00", "#ff0000"),
                        "image/svg+xml"))
            << u"100x100 #ff0000"_s;
        QTest::newRow("a progressive CMYK JPEG held") << svg(held(progressiveCmyk(6000, 6000), "image/jpeg")) << u"refused"_s;
        // One flat colour compresses to a small file, yet it stands for 56 million pixels: the
        // size must be judged by the held picture's header, not by its bytes.
        QTest::newRow("a large PNG held") << svg(held(png(8000, 7000), "image/png")) << u"refused"_s;
    }

    void svgs()
    {
        QFETCH(QByteArray, bytes);
        QTEST(outcome(Picture::readBytes(bytes, 100)), "read");
    }

    // The renderer never reads another file for a picture: neither a picture it names nor a
    // style sheet a processing instruction names.
    void svgReadsNoOtherFile_data()
    {
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<QByteArray>("prolog");
        QTest::addColumn<QString>("read");
        QTest::newRow("a picture by its path") << image("$DIR/red.png") << QByteArray() << u"100x100 #00ff00"_s;
        QTest::newRow("a picture by its file address") << image("file://$DIR/red.png") << QByteArray() << u"100x100 #00ff00"_s;
        // Starts with "data" but has no colon after it, so it is a relative path; a check of the
        // first four letters alone would let it through.
        QTest::newRow("a picture by a name starting like data") << image("data/red.png") << QByteArray() << u"100x100 #00ff00"_s;
        // The style sheet would paint the rectangle, black by default, red.
        QTest::newRow("a style sheet") << "<rect width=\"100\" height=\"100\"/>"_ba
                                       << "<?xml-stylesheet type=\"text/css\" href=\"$DIR/red.css\"?>"_ba << u"100x100 #000000"_s;
    }

    void svgReadsNoOtherFile()
    {
        QFETCH(QByteArray, inside);
        QFETCH(QByteArray, prolog);
        QVERIFY(filled(10, 10, Qt::red).save(dir.filePath(u"red.png"_s)));
        // The red files must really exist, or the green result would prove nothing about whether
        // they were read.
        QVERIFY(QDir(dir.path()).mkpath(u"data"_s) && filled(10, 10, Qt::red).save(dir.filePath(u"data/red.png"_s)));
        QFile css(dir.filePath(u"red.css"_s));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("rect { fill: #ff0000; }");
        css.close();
        const QByteArray path = dir.path().toUtf8();
        const QByteArray bytes = svg(inside.replace("$DIR", path), prolog.replace("$DIR", path));
        // Run from the folder too, where a name alone would be looked for.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString got = outcome(Picture::readBytes(bytes, 100));
        // Restored before the comparison, since QTEST leaves the function on failure and the later
        // tests would run in the wrong folder.
        QDir::setCurrent(before);
        QTEST(got, "read");
    }

    // Pictures decoded whole at their own depth are shrunk here: the same picture as the smooth
    // scaling of the whole, every pixel averaged in.
    void wholeShrunkFaithfully_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Blocks of 3 × 5 pixels in black and white, at a size that does not divide evenly by 700.
        // A shrink that skipped pixels would land on black or white where the average is grey.
        QImage stripes(3001, 1999, QImage::Format_Grayscale8);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.scanLine(y)[x] = uchar((x / 3 + y / 5) % 2 ? 255 : 0);
        QImage gradient(2400, 1700, QImage::Format_RGBA64);
        {
            // The braces end the painter before the image is converted and encoded.
            QPainter p(&gradient);
            QLinearGradient g(0, 0, 2400, 1700);
            g.setColorAt(0, QColor(255, 20, 40, 255));
            g.setColorAt(1, QColor(10, 200, 250, 120));
            p.fillRect(gradient.rect(), g);
            p.fillRect(300, 300, 50, 900, Qt::black);
        }
        // The stripes hold just 0 and 255, so the threshold loses nothing and this row has the
        // same content as the grey one.
        QImage mono = stripes.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        QTest::newRow("grey PNG") << encoded(stripes, "png");
        QTest::newRow("1-bit PNG") << encoded(mono, "png");
        QTest::newRow("16-bit PNG with transparency") << encoded(gradient, "png");
        QTest::newRow("palette PNG") << encoded(gradient.convertToFormat(QImage::Format_Indexed8), "png");
        QTest::newRow("TIFF") << encoded(gradient.convertToFormat(QImage::Format_ARGB32), "tiff");
        QTest::newRow("8-bit BMP") << encoded(stripes.convertToFormat(QImage::Format_Indexed8), "bmp");
    }

    void wholeShrunkFaithfully()
    {
        QFETCH(QByteArray, bytes);
        const QImage got = Picture::readBytes(bytes, 700).image;
        QImage whole = QImage::fromData(bytes);
        QVERIFY(!whole.isNull() && !got.isNull());
        // Premultiplied, so that the colour of nearly clear pixels weighs little in the average.
        // Scaling to the size got has, aspect ratio ignored, rules out a difference of one pixel
        // from rounding.
        const QImage expected = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .scaled(got.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(std::max(got.width(), got.height()), 700);
        const QImage a = got.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        qint64 total = 0;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = expected.pixel(x, y);
                // The difference of a pixel is that of its worst channel, alpha included, so an
                // error in one channel is not diluted by the other three.
                const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                total += d;
                worst = std::max(worst, d);
            }
        }
        const double mean = double(total) / (qint64(a.width()) * a.height());
        // The mean catches a shift over the whole picture, the worst pixel a fault in one place,
        // such as along an edge or in the last row.
        QVERIFY2(mean < 2.0 && worst < 48, qPrintable(u"mean %1, worst %2"_s.arg(mean).arg(worst)));
    }

    // A picture decoded whole and its orientation tag: upright once small.
    void wholeTurnedUpright()
    {
        QImage halves(400, 200, QImage::Format_RGB32);
        halves.fill(Qt::blue);
        // The painter is a temporary and ends with this statement, leaving the image free to be
        // written.
        QPainter(&halves).fillRect(0, 0, 200, 200, Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        // The TIFF writer stores this as a tag and leaves the pixels lying as they are; turning
        // them is up to the reader.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(halves));
        const QImage got = Picture::readBytes(bytes, 100).image;
        // Turned, 400 × 200 is 200 × 400, and that shrinks to 50 × 100. Shrinking without turning
        // would give 100 × 50.
        QCOMPARE(got.size(), QSize(50, 100));
        QCOMPARE(got.pixelColor(25, 10).red(), 255);  // the red half now on top
        QCOMPARE(got.pixelColor(25, 90).blue(), 255);
    }

    // A large scan is read while a small picture is read beside it: the decoders' one allocation
    // limit stays at what the scan needs, whichever started or ended last.
    void largeScanBesideASmallPicture()
    {
        QImage scan(8000, 7000, QImage::Format_Grayscale8); // more than the limit at 32 bits a pixel
        scan.fill(200);
        scan.setText(u"Comment"_s, QString(100, u'x')); // its data starts past what is peeked
        QByteArray bytes = encoded(scan, "png");
        // A PNG chunk starts with four bytes of length before its name, so the image data chunk
        // begins 4 bytes ahead of "IDAT".
        const qint64 data = bytes.indexOf("IDAT") - 4;
        QVERIFY(data > 64);
        Held device(&bytes, data);
        // Unbuffered, so that pos() and the amount asked for in Held::readData are the decoder's
        // own and not those of a read-ahead.
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QImage got;
        std::unique_ptr<QThread> reading(QThread::create([&] { got = Picture::read(&device, 100).image; }));
        reading->start();
        // The scan's decoder now stands just before its image data. The small picture below is
        // read start to end in that gap, where a limit it set or restored would hit the scan. Two
        // minutes leave room for slow machines and still end a hang.
        QVERIFY(device.reached.tryAcquire(1, 120'000));
        QCOMPARE(outcome(Picture::readBytes(png(10, 10), 100)), u"10x10 #ff0000"_s);
        device.go.release();
        // The thread writes got, so it may be looked at only after this wait.
        QVERIFY(reading->wait(120'000));
        // 7000 × 100 / 8000 = 87.5, rounded up to 88.
        QCOMPARE(got.size(), QSize(100, 88));
        QCOMPARE(got.pixelColor(50, 40), QColor(200, 200, 200));
    }

    void notFromAStream()
    {
        QByteArray bytes = png(10, 10);
        Sequential stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        // The bytes are a good PNG, so "nothing" can come only from the device being a stream.
        QCOMPARE(outcome(Picture::read(&stream, 100)), u"nothing"_s);
    }
};

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"

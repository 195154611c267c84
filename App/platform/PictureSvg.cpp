// The SVG check: the document is decoded and parsed as XML, its declarations weighed before any
// entity is expanded, and then written out again for the renderer. Qt's SVG renderer expands
// entities without bound, reads the files a picture or a style sheet names, and decodes a picture
// held as a `data:` address with whichever decoder claims its bytes; what it is given has none
// of that left.
#include "PictureFacts.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace Picture::detail {

namespace {

// The XML reader's own bound on what one entity may expand to; a document that passes it is
// not read by the renderer either.
constexpr qint64 kEntityLimit = 4096;
// Groups within groups: drawing programs nest a few dozen deep.
constexpr int kMostDepth = 256;

const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");

bool isGzip(QByteArrayView b)
{
    return b.startsWith("\x1F\x8B");
}

// A gzip stream inflated to at most most + 1 bytes; empty when damaged.
QByteArray gunzip(const QByteArray &in, qint64 most)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    QByteArray piece(1 << 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    int result = Z_OK;
    while (result == Z_OK && out.size() <= most) {
        z.next_out = reinterpret_cast<Bytef *>(piece.data());
        z.avail_out = uInt(piece.size());
        result = inflate(&z, Z_NO_FLUSH);
        out.append(piece.constData(), piece.size() - qsizetype(z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break; // cut short: what came is kept
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR)
        return {};
    return out;
}

// The document's text, decoded as an XML reader would: a byte order mark, else the width of its
// first characters, else its declaration names the encoding; UTF-8 when nothing does. None when
// the encoding is unknown or the bytes aren't text in it.
std::optional<QString> decodeXml(const QByteArray &b)
{
    std::optional<QStringConverter::Encoding> encoding;
    qsizetype skip = 0;
    const auto at = [&b](qsizetype i) { return i < b.size() ? char(b[i]) : char(1); };
    if (b.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringConverter::Utf8, skip = 3;
    } else if (b.startsWith(QByteArrayView("\xFF\xFE\0\0", 4))) {
        encoding = QStringConverter::Utf32LE, skip = 4;
    } else if (b.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        encoding = QStringConverter::Utf32BE, skip = 4;
    } else if (b.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE, skip = 2;
    } else if (b.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE, skip = 2;
    } else if (at(0) == 0 && at(1) == 0) {
        encoding = QStringConverter::Utf32BE;
    } else if (at(1) == 0 && at(2) == 0 && at(3) == 0) {
        encoding = QStringConverter::Utf32LE;
    } else if (at(0) == 0) {
        encoding = QStringConverter::Utf16BE;
    } else if (at(1) == 0) {
        encoding = QStringConverter::Utf16LE;
    }
    QStringDecoder decoder;
    if (encoding) {
        decoder = QStringDecoder(*encoding);
    } else {
        // <?xml version="1.0" encoding="…"?>, in the ASCII range.
        QByteArray name = "UTF-8";
        if (b.startsWith("<?xml")) {
            const qsizetype end = b.indexOf("?>");
            const QByteArray declaration = b.left(end < 0 ? std::min<qsizetype>(b.size(), 1024) : end);
            const qsizetype key = declaration.indexOf("encoding");
            if (key >= 0) {
                const qsizetype open = declaration.indexOf('=', key);
                qsizetype from = open + 1;
                while (from < declaration.size() && (declaration[from] == ' ' || declaration[from] == '\t'))
                    ++from;
                if (open < 0 || from >= declaration.size() || (declaration[from] != '"' && declaration[from] != '\''))
                    return std::nullopt;
                const qsizetype close = declaration.indexOf(declaration[from], from + 1);
                if (close < 0)
                    return std::nullopt;
                name = declaration.mid(from + 1, close - from - 1);
            }
        }
        decoder = QStringDecoder(name.constData());
    }
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(QByteArrayView(b).sliced(std::min(skip, b.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// How many characters each declared entity expands to, worked out without expanding any: an
// entity's own characters plus those of the entities it names, in an order where every entity
// comes after those it names. An entity that names itself (by any way round) gets -1.
QHash<QString, qint64> expansions(const QXmlStreamEntityDeclarations &declared)
{
    struct Entity
    {
        qint64 own = 0;
        QList<QString> named;
        QList<QString> namedBy;
        int waiting = 0;
    };
    QHash<QString, Entity> entities;
    for (const QXmlStreamEntityDeclaration &d : declared) {
        const QString name = d.name().toString();
        if (entities.contains(name))
            continue; // the first declaration holds
        Entity e;
        const QStringView value = d.value();
        for (qsizetype i = 0; i < value.size();) {
            const QChar c = value[i];
            const qsizetype end = c == u'&' ? value.indexOf(u';', i) : -1;
            if (end < 0) {
                ++e.own;
                ++i;
                continue;
            }
            if (value[i + 1] == u'#')
                ++e.own; // a character reference is one character
            else
                e.named.append(value.sliced(i + 1, end - i - 1).toString());
            i = end + 1;
        }
        entities.insert(name, e);
    }
    QList<QString> ready;
    for (auto it = entities.begin(); it != entities.end(); ++it) {
        for (const QString &child : std::as_const(it->named)) {
            const auto found = entities.find(child);
            if (found != entities.end()) {
                found->namedBy.append(it.key());
                ++it->waiting;
            }
        }
        if (it->waiting == 0)
            ready.append(it.key());
    }
    QHash<QString, qint64> out;
    while (!ready.isEmpty()) {
        const QString name = ready.takeLast();
        const Entity &e = entities[name];
        qint64 total = e.own;
        for (const QString &child : e.named) {
            const auto found = out.constFind(child);
            // A predefined entity (&lt; …) is one character; one never declared fails the read.
            total += found != out.constEnd() ? *found : 1;
            total = std::min(total, kEntityLimit + 1);
        }
        out.insert(name, total);
        for (const QString &parent : e.namedBy)
            if (--entities[parent].waiting == 0)
                ready.append(parent);
    }
    for (auto it = entities.cbegin(); it != entities.cend(); ++it)
        if (!out.contains(it.key()))
            out.insert(it.key(), -1);
    return out;
}

// What the references to declared entities in the text add when expanded, or -1 when one of
// them can't be expanded (it names itself, or passes the reader's bound).
qint64 expansionOf(QStringView text, const QHash<QString, qint64> &entities)
{
    qint64 total = 0;
    for (qsizetype i = text.indexOf(u'&'); i >= 0; i = text.indexOf(u'&', i + 1)) {
        const qsizetype end = text.indexOf(u';', i);
        if (end < 0)
            break;
        if (end - i > 256)
            continue; // no name is that long: no reference
        const auto found = entities.constFind(text.sliced(i + 1, end - i - 1).toString());
        if (found == entities.constEnd())
            continue;
        if (*found < 0 || *found > kEntityLimit)
            return -1;
        total += *found;
        if (total > mostSvgText)
            return total;
    }
    return total;
}

// The bytes of a `data:` address (Base64 or percent-encoded); none when it is none.
std::optional<QByteArray> dataOf(QStringView href)
{
    href = href.trimmed();
    if (!href.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = href.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView meta = href.sliced(5, comma - 5);
    const QStringView payload = href.sliced(comma + 1);
    if (meta.endsWith(u";base64", Qt::CaseInsensitive)) {
        QByteArray text = payload.toLatin1();
        text.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return std::move(decoded.decoded);
    }
    return QByteArray::fromPercentEncoding(payload.toUtf8());
}

enum class Held { Kept, Dropped, Refused };

// A picture held by an SVG, checked as a file would be; on success its bytes are what the
// renderer is given (an SVG, checked and written again) and `held` grows by what its decode
// takes. Pictures that are none are dropped, as the renderer would draw nothing for them.
Held checkHeld(QByteArray &bytes, bool nested, qint64 room, qint64 &held, QByteArray &mime)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const Facts f = facts(&buffer, Take::Photos);
    buffer.close();
    if (f.way == Way::None)
        return Held::Dropped;
    qint64 cost = 0;
    if (f.way == Way::Drawn) {
        if (nested)
            return Held::Dropped; // not three deep
        Svg inner = vetSvg(bytes, room - held, true);
        if (inner.refused)
            return Held::Refused;
        if (!inner.picture)
            return Held::Dropped;
        bytes = std::move(inner.bytes);
        QBuffer drawn(&bytes);
        drawn.open(QIODevice::ReadOnly);
        QImageReader reader(&drawn, "svg");
        reader.setAutoDetectImageFormat(false);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return Held::Dropped;
        if (qint64(size.width()) * size.height() > mostPixels)
            return Held::Refused;
        cost = inner.held + qint64(size.width()) * size.height() * 4;
        mime = "image/svg+xml";
    } else {
        if (qint64(f.size.width()) * f.size.height() > mostPixels)
            return Held::Refused;
        cost = costWhole(f);
        mime = "image/" + f.format;
    }
    held += cost;
    return held > room ? Held::Refused : Held::Kept;
}

} // namespace

Svg vetSvg(QByteArray bytes, qint64 room, bool nested)
{
    Svg out;
    if (isGzip(bytes))
        bytes = gunzip(bytes, mostSvgBytes);
    if (bytes.size() > mostSvgBytes) {
        out.refused = true;
        return out;
    }
    const std::optional<QString> decoded = decodeXml(bytes);
    bytes.clear();
    if (!decoded)
        return out;
    const QString &text = *decoded;

    QXmlStreamReader reader(text);
    // The prolog, as far as the root element: the declarations are weighed there, before the
    // reader expands any of them.
    qint64 bodyStart = 0;
    QHash<QString, qint64> entities;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            entities = expansions(reader.entityDeclarations());
            bodyStart = reader.characterOffset();
        } else if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    if (!reader.isStartElement() || reader.name() != u"svg")
        return out;
    if (!entities.isEmpty()) {
        const qint64 grows = expansionOf(QStringView(text).sliced(std::min<qint64>(bodyStart, text.size())), entities);
        if (grows < 0)
            return out; // the reader would stop there: no picture
        if (grows > mostSvgText) {
            out.refused = true;
            return out;
        }
    }

    // The document written out again, element by element, as the reader sees it.
    QByteArray written;
    QXmlStreamWriter writer(&written);
    writer.writeStartDocument();
    qint64 markup = 0;
    int elements = 0, depth = 0;
    const auto refuse = [&out] {
        out = Svg{};
        out.refused = true;
        return out;
    };
    for (bool first = true; !reader.atEnd(); first = false) {
        const QXmlStreamReader::TokenType token = first ? reader.tokenType() : reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (++elements > mostSvgElements || ++depth > kMostDepth)
                return refuse();
            const QXmlStreamAttributes attributes = reader.attributes();
            QList<QStringView> hrefs;
            if (reader.name() == u"image") {
                for (const QXmlStreamAttribute &a : attributes)
                    if (a.name() == u"href")
                        hrefs.append(a.value());
            }
            QByteArray picture, mime;
            if (!hrefs.isEmpty()) {
                const bool alike = std::all_of(hrefs.cbegin(), hrefs.cend(), [&](QStringView h) { return h == hrefs.first(); });
                const std::optional<QByteArray> data = alike ? dataOf(hrefs.first()) : std::nullopt;
                Held verdict = Held::Dropped;
                if (data) {
                    picture = *data;
                    verdict = checkHeld(picture, nested, room, out.held, mime);
                }
                if (verdict == Held::Refused)
                    return refuse();
                if (verdict == Held::Dropped) {
                    // Left out, with all it holds (the reader still counts what it passes).
                    for (int inside = 1; inside > 0 && !reader.atEnd();) {
                        const auto t = reader.readNext();
                        if (t == QXmlStreamReader::StartElement) {
                            ++inside;
                            if (++elements > mostSvgElements)
                                return refuse();
                        } else if (t == QXmlStreamReader::EndElement) {
                            --inside;
                        } else if (t == QXmlStreamReader::Characters) {
                            markup += reader.text().size();
                        }
                        if (markup > mostSvgText)
                            return refuse();
                    }
                    --depth;
                    break;
                }
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            markup += reader.qualifiedName().size();
            for (const QXmlStreamNamespaceDeclaration &n : reader.namespaceDeclarations()) {
                const QString name = n.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + n.prefix().toString();
                writer.writeAttribute(name, n.namespaceUri().toString());
                markup += name.size() + n.namespaceUri().size();
            }
            for (const QXmlStreamAttribute &a : attributes) {
                if (!hrefs.isEmpty() && a.name() == u"href")
                    continue;
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                markup += a.qualifiedName().size() + a.value().size();
            }
            if (!hrefs.isEmpty()) {
                // The picture the renderer is given is the one checked, in one plain form.
                writer.writeAttribute(QStringLiteral("xmlns:xlink"), kXlink);
                writer.writeAttribute(QStringLiteral("xlink:href"), QStringLiteral("data:") + QString::fromLatin1(mime)
                                                                        + QStringLiteral(";base64,")
                                                                        + QString::fromLatin1(picture.toBase64()));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            markup += reader.text().size();
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            markup += reader.text().size();
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::Invalid:
            return Svg{}; // the renderer would stop at the same place: no picture
        default:
            // Processing instructions (a style sheet named by its file), entity references the
            // reader left alone, the document type: none of them reaches the renderer.
            break;
        }
        if (markup > mostSvgText)
            return refuse();
    }
    if (reader.hasError())
        return Svg{};
    out.bytes = std::move(written);
    out.picture = true;
    return out;
}

} // namespace Picture::detail

#include "XML.h"

#include <QBuffer>
#include <QXmlStreamReader>

QStringView XML::bare(QStringView qualified)
{
    // Empty pieces are passed over: "a:" stays "a:", ":::" stays ":::".
    qsizetype end = qualified.size();
    while (end > 0 && qualified[end - 1] == u':')
        --end;
    if (end == 0)
        return qualified;
    const qsizetype colon = qualified.left(end).lastIndexOf(u':');
    if (colon < 0)
        return end == qualified.size() ? qualified : qualified.left(end);
    return qualified.mid(colon + 1, end - colon - 1);
}

QStringView XML::Attributes::value(QStringView name) const
{
    for (qsizetype i = m_all.size() - 1; i >= 0; --i) {
        const QXmlStreamAttribute &a = m_all.at(i);
        if (bare(a.qualifiedName()) == name)
            return a.value();
    }
    return {};
}

bool XML::Attributes::has(QStringView name) const
{
    for (const QXmlStreamAttribute &a : m_all) {
        if (bare(a.qualifiedName()) == name)
            return true;
    }
    return false;
}

XML::XML(Open open, Text text, Close close)
    : m_open(std::move(open)), m_text(std::move(text)), m_close(std::move(close))
{
}

void XML::parse(const QByteArray &part)
{
    m_stopped = false;
    // Read through a device, so the text is decoded a block at a time rather than all at once.
    QByteArray bytes = part;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&device);
    // Undeclared prefixes would end the pass with namespace processing on.
    xml.setNamespaceProcessing(false);
    while (!m_stopped) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (m_open) {
                const QXmlStreamAttributes attributes = xml.attributes();
                m_open(bare(xml.qualifiedName()), Attributes(attributes));
            }
            break;
        case QXmlStreamReader::Characters:
            if (m_text)
                m_text(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            if (m_close)
                m_close(bare(xml.qualifiedName()));
            break;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return;
        default:
            break;
        }
    }
}

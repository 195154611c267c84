// Word and PowerPoint: running text of their XML parts; the numbered members of a package.
#include "Office.h"
#include "OfficeText.h"
#include "XML.h"

#include <algorithm>

namespace Office {

namespace {
// Length a prefix adds to the span when text follows it: from its first non-white character
// to its end (nothing when it is all white space).
qsizetype spanBefore(QStringView prefix)
{
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (!prefix.at(i).isSpace())
            return prefix.size() - i;
    }
    return 0;
}

// Length from the first to the last non-white character.
qsizetype span(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return spanBefore(text.left(end));
}
} // namespace

QString prose(const QByteArray &part, qsizetype limit)
{
    Gather out(limit, true);
    bool on = false;
    int cells = 0;
    XML *self = nullptr;
    XML xml(
        [&](QStringView name, const XML::Attributes &) {
            if (name == u"t") {
                on = true;
            } else if (name == u"tab") {
                // A tab at the start of a line is dropped.
                if (!out.endsWithNewline())
                    out.append(u'\t');
            } else if (name == u"br" || name == u"cr") {
                out.append(u'\n');
            } else if (name == u"tc") {
                ++cells;
            }
        },
        [&](QStringView text) {
            if (on) {
                out.append(text);
                if (out.full())
                    self->stop();
            }
        },
        [&](QStringView name) {
            if (name == u"t") {
                on = false;
            } else if (name == u"tc") {
                --cells;
                out.append(u'\t');
            } else if (name == u"p") {
                out.append(cells <= 0 ? u'\n' : u' ');
            } else if (name == u"tr") {
                out.append(u'\n');
            }
        });
    self = &xml;
    xml.parse(part);
    return out.trimmed();
}

QList<std::pair<qint64, QString>> numbered(const Zip &zip, const QString &prefix)
{
    QList<std::pair<qint64, QString>> found;
    for (auto it = zip.entries().constBegin(); it != zip.entries().constEnd(); ++it) {
        const QString &name = it.key();
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".xml")))
            continue;
        const qsizetype middle = name.size() - prefix.size() - 4;
        if (middle <= 0)
            continue;
        if (const auto number = wholeNumber(QStringView(name).mid(prefix.size(), middle)))
            found.append({*number, name});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return found;
}

QString word(Zip &zip, qsizetype limit)
{
    QString text;
    for (const QString &member : {QStringLiteral("word/document.xml"), QStringLiteral("word/footnotes.xml")}) {
        if (text.size() > limit)
            break;
        const auto part = zip.file(member);
        if (!part)
            continue;
        const QString joint = text.isEmpty() ? QString() : QStringLiteral("\n\n");
        const QString more = prose(*part, limit - spanBefore(text + joint));
        if (!more.isEmpty())
            text += joint + more;
    }
    return text;
}

QString slides(Zip &zip, qsizetype limit, bool arabic)
{
    const QString heading = arabic ? QStringLiteral("شريحة") : QStringLiteral("Slide");
    QString text;
    for (const auto &[number, member] : numbered(zip, QStringLiteral("ppt/slides/slide"))) {
        const auto part = zip.file(member);
        if (!part)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += u'[' + heading + u' ' + QString::number(number) + QStringLiteral("]\n");
        if (span(text) > limit)
            break;
        text += prose(*part, limit - spanBefore(text));
        if (span(text) > limit)
            break;
    }
    return text;
}

} // namespace Office

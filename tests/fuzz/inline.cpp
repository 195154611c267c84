// Inline Markdown: nothing of the input becomes markup (only our own tags appear), formatting
// nests no deeper than the renderer allows, links keep only http, https and mailto addresses,
// the places inlineCuts() offers really cut (the pieces rendered one by one give the rendering
// of the whole), and so do the rows of inlineMarkdownPieces() once the formatting closed and
// opened again at each seam is taken out.
#include "Fuzz.h"
#include "Markdown.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 200'000)
        return 0;
    const QString source = Fuzz::text(data, size);
    const InlineText out = inlineMarkdownText(source);

    // Our tags, in the forms the renderer writes them; no other "<" may be left.
    static const QRegularExpression ours(
        QString::fromLatin1(R"re(<(?:/?(?:i|b|s|code|a)|br/)>|<code style="font-family:monospace">|<a href="([^"<>]*)">)re"));
    QString rest = out.html;
    auto it = ours.globalMatch(out.html);
    int depth = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0) != QLatin1String("<br/>"))
            depth += m.captured(0).startsWith(QLatin1String("</")) ? -1 : 1;
        Fuzz::check(depth <= 33, "formatting nested too deep");
        if (m.capturedLength(1)) {
            QString href = m.captured(1);
            href.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            Fuzz::check(Markdown::mayOpen(href), "a link to an address that may not open");
        }
    }
    rest.remove(ours);
    Fuzz::check(!rest.contains(u'<') && !rest.contains(u'>'), "markup of the input left in the output");

    const QList<qsizetype> cuts = inlineCuts(source);
    QString joined;
    qsizetype from = 0;
    for (qsizetype at : cuts) {
        Fuzz::check(at > from && at <= source.size(), "cuts out of order");
        joined += inlineMarkdownText(source.mid(from, at - from)).html;
        from = at;
    }
    joined += inlineMarkdownText(source.mid(from)).html;
    Fuzz::check(joined == out.html, "pieces at the cuts render differently from the whole");

    static const QRegularExpression seam(
        QString::fromLatin1(R"re(</(b|i|s|code)><\1(?: style="font-family:monospace")?>|</a><a href="[^"]*">)re"));
    QString rows;
    for (const InlineText &row : inlineMarkdownPieces(source, 40))
        rows += row.html;
    for (qsizetype before = -1; before != rows.size();) {
        before = rows.size();
        rows.remove(seam);
    }
    QString whole = out.html;
    for (qsizetype before = -1; before != whole.size();) {
        before = whole.size();
        whole.remove(seam);
    }
    Fuzz::check(rows == whole, "rows read differently from the whole");
    return 0;
}

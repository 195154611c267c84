// Inline Markdown: nothing of the input becomes markup (only our own tags appear), formatting
// nests no deeper than the renderer allows, links keep only http, https and mailto addresses,
// the places inlineCuts() offers really cut (the pieces rendered one by one give the rendering
// of the whole), and so do the rows of inlineMarkdownPieces() once the formatting closed and
// opened again at each seam is taken out; the styled runs given beside the plain text lie in it,
// in order, and the rows' runs put end to end are the whole's.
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

    const auto checkSpans = [](const InlineText &text) {
        qsizetype end = 0;
        for (const InlineSpan &span : text.spans) {
            Fuzz::check(span.length > 0 && span.style != 0, "an empty or unstyled run");
            Fuzz::check(span.start >= end && span.start + span.length <= text.plain.size(), "a run out of order or outside the text");
            Fuzz::check(((span.style & InlineSpan::Link) != 0) == !span.href.isEmpty(), "a link run without its address");
            end = span.start + span.length;
        }
    };
    checkSpans(out);
    // The rows' runs, each moved by where its row starts and joined where two meet.
    QList<InlineSpan> joinedSpans;
    qsizetype offset = 0;
    for (const InlineText &row : inlineMarkdownPieces(source, 40)) {
        checkSpans(row);
        for (InlineSpan span : row.spans) {
            span.start += offset;
            if (!joinedSpans.isEmpty() && joinedSpans.last().start + joinedSpans.last().length == span.start
                && joinedSpans.last().style == span.style && joinedSpans.last().href == span.href)
                joinedSpans.last().length += span.length;
            else
                joinedSpans.append(span);
        }
        offset += row.plain.size();
    }
    Fuzz::check(joinedSpans == out.spans, "rows' runs differ from the whole's");
    return 0;
}

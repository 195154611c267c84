#include "Text.h"

#include <QTextBoundaryFinder>

namespace Text {

qsizetype graphemeCount(const QString &s)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    while (f.toNextBoundary() != -1)
        ++count;
    return count;
}

QString prefixGraphemes(const QString &s, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto next = f.toNextBoundary();
        if (next == -1)
            return s;
        end = next;
    }
    return s.left(end);
}

QString prefixUtf16(const QString &s, qsizetype n)
{
    if (n <= 0)
        return {};
    if (n >= s.size())
        return s;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

QString oneLine(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

} // namespace Text

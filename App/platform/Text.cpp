#include "Text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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
    // The boundary finder reads the whole text it is given, and a title is cut from texts of
    // any length: it is given a window, grown until the cut is sure. A boundary before the
    // window's end is one in the whole text too (the rules look at the characters on either
    // side and back), one at its end may not be.
    for (qsizetype window = std::max<qsizetype>(8 * n, 256);; window *= 4) {
        const bool whole = window >= s.size();
        const qsizetype size = whole ? s.size() : window;
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s.constData(), size);
        qsizetype end = 0;
        qsizetype found = 0;
        for (; found < n; ++found) {
            const auto next = f.toNextBoundary();
            if (next == -1)
                break;
            end = next;
        }
        if (whole)
            return found < n ? s : s.left(end);
        if (found == n && end < size)
            return s.left(end);
    }
}

QString shortened(const QString &s, qsizetype n)
{
    if (n <= 0)
        return {};
    if (prefixGraphemes(s, n).size() == s.size())
        return s;
    const QString whole = prefixGraphemes(s, n - 1);
    QString head = whole;
    // Ends inside a word unless a space follows it: back to the space before that word, unless
    // that would lose more than half of what fits (one very long word).
    if (!s.at(head.size()).isSpace()) {
        qsizetype cut = head.size();
        while (cut > 0 && !head.at(cut - 1).isSpace())
            --cut;
        if (cut * 2 >= head.size())
            head.truncate(cut);
    }
    static const QString trailing = QStringLiteral(",;:-\u2013\u2014\u060C\u061B");
    while (!head.isEmpty() && (head.back().isSpace() || trailing.contains(head.back())))
        head.chop(1);
    if (head.isEmpty())
        head = whole; // nothing but spaces and commas
    return head + QStringLiteral("\u2026");
}

QString shownTitle(const QString &title, const QString &source, qsizetype n)
{
    if (title.size() < source.size() && graphemeCount(title) == n && prefixGraphemes(source, n) == title)
        return shortened(source, n);
    return title;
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

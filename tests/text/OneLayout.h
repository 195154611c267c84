#pragma once
// Text laid out the plain way, one QTextLayout per paragraph, to hold a flow's drawing against:
// where every character starts (the y of its line, the x of its leading edge), and so on which
// line and in which order along it, for the places the flow gives for the same characters.
// Shared by the text engine's tests and the answer's.
#include "TextFlow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

namespace OneLayout {

struct Place
{
    qreal y = 0;
    qreal x = 0;
};

// One paragraph as one QTextLayout would draw it, as the flow does: wrapped at word boundaries
// or anywhere, aligned to its reading start, `spacing` between lines.
struct Paragraph
{
    QString text;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QList<QTextLayout::FormatRange> formats;
};

// The starts of the user-perceived characters of a text (its line breaks left out).
inline std::vector<qsizetype> characterStarts(const QString &text)
{
    std::vector<qsizetype> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary()) {
        const QChar c = text[at];
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator)
            out.push_back(at);
    }
    return out;
}

// Where each of `positions` (relative to the paragraph) stands, the paragraph's first line at `top`.
// Returns the paragraph's height.
inline qreal place(const Paragraph &paragraph, const QFont &font, qreal width, qreal spacing, qreal top,
                   const std::vector<qsizetype> &positions, std::vector<Place> &out)
{
    QString shown = paragraph.text;
    shown.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(paragraph.direction);
    option.setAlignment(paragraph.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(option);
    if (!paragraph.formats.isEmpty())
        layout.setFormats(paragraph.formats);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + spacing;
    }
    layout.endLayout();
    for (const qsizetype p : positions) {
        QTextLine line = layout.lineForTextPosition(int(p));
        if (!line.isValid())
            line = layout.lineAt(layout.lineCount() - 1);
        out.push_back({top + line.y(), line.cursorToX(int(p))});
    }
    if (layout.lineCount() == 0)
        return QFontMetricsF(font).height();
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.y() + last.height();
}

// A text of paragraphs (split at "\n"), each read in the direction `directionOf` gives it.
inline std::vector<Place> places(const QString &text, const QFont &font, qreal width, qreal spacing,
                                 const std::function<Qt::LayoutDirection(const QString &)> &directionOf,
                                 const std::vector<qsizetype> &positions)
{
    std::vector<Place> out;
    out.reserve(positions.size());
    qreal top = 0;
    qsizetype from = 0;
    auto next = positions.cbegin();
    for (;;) {
        qsizetype to = text.indexOf(u'\n', from);
        const bool last = to < 0;
        if (last)
            to = text.size();
        std::vector<qsizetype> mine;
        for (; next != positions.cend() && *next < to; ++next)
            mine.push_back(*next - from);
        const QString paragraph = text.mid(from, to - from);
        top += place({paragraph, directionOf(paragraph), {}}, font, width, spacing, top, mine, out) + spacing;
        if (last)
            break;
        from = to + 1;
    }
    return out;
}

// The rank of each place among the places on its line, left to right (ties in logical order).
inline std::vector<int> ranks(const std::vector<Place> &places)
{
    std::vector<std::size_t> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (places[a].y != places[b].y)
            return places[a].y < places[b].y;
        return places[a].x < places[b].x;
    });
    std::vector<int> out(places.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        rank = i > 0 && places[order[i]].y == places[order[i - 1]].y ? rank + 1 : 0;
        out[order[i]] = rank;
    }
    return out;
}

// How many of `positions` the flow shows elsewhere than `expected` says: on another line (its
// top more than a hundredth of a point away), at another rank among the characters of its line,
// left to right, or more than a hundredth of a point to either side. `first` gets the first such
// position.
inline int differences(TextFlow &flow, const std::vector<qsizetype> &positions, const std::vector<Place> &expected,
                       qsizetype *first = nullptr, Place *got = nullptr)
{
    std::vector<Place> shown;
    shown.reserve(positions.size());
    for (const qsizetype p : positions) {
        const QRectF at = flow.cursorRect(p);
        shown.push_back({at.y(), at.x()});
    }
    // Lines compared by their tops, rounded alike.
    const auto rounded = [](std::vector<Place> places) {
        for (Place &p : places)
            p.y = std::round(p.y * 100) / 100;
        return places;
    };
    const std::vector<Place> mine = rounded(shown), theirs = rounded(expected);
    const std::vector<int> myRanks = ranks(mine), theirRanks = ranks(theirs);
    int count = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (mine[i].y != theirs[i].y || myRanks[i] != theirRanks[i] || std::abs(shown[i].x - expected[i].x) > 0.01) {
            if (count == 0 && first) {
                *first = positions[i];
                if (got)
                    *got = shown[i];
            }
            ++count;
        }
    }
    return count;
}

} // namespace OneLayout

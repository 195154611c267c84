#pragma once
// Text laid out the plain way, one QTextLayout per paragraph, to hold a flow's drawing against:
// where every character starts (the y of its line, the x of its leading edge), and so on which
// line and in which order along it, for the places the flow gives for the same characters.
// Shared by the text engine's tests and the answer's.
#include "TextFlow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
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

// One paragraph laid out as one QTextLayout, its lines `spacing` apart from 0.
inline std::unique_ptr<QTextLayout> laidOut(const Paragraph &paragraph, const QFont &font, qreal width, qreal spacing)
{
    QString shown = paragraph.text;
    shown.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(paragraph.direction);
    option.setAlignment(paragraph.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout->setTextOption(option);
    if (!paragraph.formats.isEmpty())
        layout->setFormats(paragraph.formats);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + spacing;
    }
    layout->endLayout();
    return layout;
}

// How tall a laid out paragraph stands (an empty one a line of the font).
inline qreal heightOf(const QTextLayout &layout, const QFont &font)
{
    if (layout.lineCount() == 0)
        return QFontMetricsF(font).height();
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.y() + last.height();
}

// Where each of `positions` (relative to the paragraph) stands, the paragraph's first line at `top`.
// Returns the paragraph's height.
inline qreal place(const Paragraph &paragraph, const QFont &font, qreal width, qreal spacing, qreal top,
                   const std::vector<qsizetype> &positions, std::vector<Place> &out)
{
    const auto layout = laidOut(paragraph, font, width, spacing);
    for (const qsizetype p : positions) {
        QTextLine line = layout->lineForTextPosition(int(p));
        if (!line.isValid())
            line = layout->lineAt(layout->lineCount() - 1);
        out.push_back({top + line.y(), line.cursorToX(int(p))});
    }
    return heightOf(*layout, font);
}

// A text's paragraphs (split at "\n"), each read in the direction `directionOf` gives it.
inline std::vector<Paragraph> paragraphsOf(const QString &text,
                                           const std::function<Qt::LayoutDirection(const QString &)> &directionOf)
{
    std::vector<Paragraph> out;
    for (const QString &paragraph : text.split(u'\n'))
        out.push_back({paragraph, directionOf(paragraph), {}});
    return out;
}

// Draws paragraphs as one layout of each, one under the other `spacing` apart, the first line's
// top left at `origin`, in the painter's pen. Gives where each line stands.
inline std::vector<QRectF> draw(QPainter *painter, const QPointF &origin, const std::vector<Paragraph> &paragraphs,
                                const QFont &font, qreal width, qreal spacing)
{
    std::vector<QRectF> lines;
    qreal top = origin.y();
    for (const Paragraph &paragraph : paragraphs) {
        const auto layout = laidOut(paragraph, font, width, spacing);
        layout->draw(painter, QPointF(origin.x(), top));
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.emplace_back(origin.x(), top + line.y(), width, line.height());
        }
        top += heightOf(*layout, font) + spacing;
    }
    return lines;
}

// The lines of `lines` (inside `within`) that `mine` does not ink as `theirs` does: in the
// upper and in the lower half of each line, the columns with ink in one and none in the other
// are counted (a missing word, a line not drawn or drawn in half, a line elsewhere), a few
// pixels of antialiasing let be. Dark pixels are ink (text on a light ground).
inline QStringList inkDifferences(const QImage &mine, const QImage &theirs, const std::vector<QRectF> &lines,
                                  const QRect &within)
{
    QStringList out;
    int compared = 0;
    const auto inked = [](const QImage &image, int x, int from, int to) {
        for (int y = from; y <= to; ++y)
            if (qGray(image.pixel(x, y)) < 140)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QRectF &line = lines[i];
        if (line.top() < within.top() || line.bottom() > within.bottom() + 1)
            continue;
        ++compared;
        const int top = int(std::ceil(line.top())) + 1, bottom = int(std::floor(line.bottom())) - 1;
        const int middle = (top + bottom) / 2;
        const int left = std::max(within.left(), int(line.left())), right = std::min(within.right(), int(line.right()));
        for (const auto &[from, to] : {std::pair{top, middle - 1}, std::pair{middle + 1, bottom}}) {
            int ink = 0, differ = 0;
            for (int x = left; x <= right; ++x) {
                const bool a = inked(mine, x, from, to), b = inked(theirs, x, from, to);
                ink += b ? 1 : 0;
                differ += a != b ? 1 : 0;
            }
            if (differ > std::max(3, ink / 50)) {
                out << QStringLiteral("line %1 at y %2, %3 half: %4 of %5 inked columns differ")
                           .arg(i)
                           .arg(line.top())
                           .arg(from == top ? QStringLiteral("upper") : QStringLiteral("lower"))
                           .arg(differ)
                           .arg(ink);
                break;
            }
        }
    }
    if (compared == 0)
        out << QStringLiteral("no line to compare");
    return out;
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

// What the flow draws, band by band as the text item paints it (each band `band` tall, drawn
// with the band as its clip and cut at its edges), against one layout of each paragraph: the
// lines inked otherwise (inkDifferences). Black on white.
inline QStringList drawnDifferences(TextFlow &flow, const std::vector<Paragraph> &paragraphs, const QFont &font,
                                    qreal width, qreal spacing, qreal band = 256)
{
    const QSize size(int(std::ceil(width)) + 2, int(std::ceil(flow.height())) + 2);
    QImage mine(size, QImage::Format_RGB32), theirs(size, QImage::Format_RGB32);
    mine.fill(Qt::white);
    theirs.fill(Qt::white);
    {
        QPainter painter(&mine);
        for (qreal top = 0; top < size.height(); top += band) {
            const QRectF clip(0, top, size.width(), band);
            painter.setClipRect(clip);
            flow.draw(&painter, QPointF(0, 0), clip, 0, 0, {Qt::black, Qt::blue, Qt::white});
        }
    }
    std::vector<QRectF> lines;
    {
        QPainter painter(&theirs);
        painter.setPen(Qt::black);
        lines = draw(&painter, QPointF(0, 0), paragraphs, font, width, spacing);
    }
    return inkDifferences(mine, theirs, lines, QRect(QPoint(0, 0), size));
}

// What a window shows of a text item (`shot`) against one layout of each paragraph drawn with
// its first line's top left at `origin` (in the window), inside `within` (the part of the window
// the item shows its text in): the lines inked otherwise (inkDifferences). Black on white.
inline QStringList shownDifferences(const QImage &shot, const std::vector<Paragraph> &paragraphs, const QFont &font,
                                    qreal width, qreal spacing, const QPointF &origin, const QRect &within)
{
    const QImage mine = shot.convertToFormat(QImage::Format_RGB32);
    QImage theirs(mine.size(), QImage::Format_RGB32);
    theirs.setDevicePixelRatio(1);
    theirs.fill(Qt::white);
    std::vector<QRectF> lines;
    {
        QPainter painter(&theirs);
        painter.setClipRect(within);
        painter.setPen(Qt::black);
        lines = draw(&painter, origin, paragraphs, font, width, spacing);
    }
    return inkDifferences(mine, theirs, lines, within & mine.rect());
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

#pragma once
// How the block views read a block's JSON, in one place: lenient readers (a mistyped value is
// its default), the colour parser of colour swatches, table rows, chart points, the quiz score,
// the code handed to a tests card and the screens of an app mock-up. QML singleton.
#include "PageBlock.h"

#include <QBrush>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <optional>

class Blocks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Blocks(QObject *parent = nullptr);

    // A block made from its object (its type from "type").
    Q_INVOKABLE static PageBlock block(const QJsonObject &j);
    // The text under key; "" for anything but a string.
    Q_INVOKABLE static QString text(const QJsonObject &o, const QString &key);
    // The list under key when every element is a string; else empty.
    Q_INVOKABLE static QStringList texts(const QJsonObject &o, const QString &key);
    // The list under key when every element is an object; else empty.
    Q_INVOKABLE static QJsonArray objects(const QJsonObject &o, const QString &key);
    // A number cut toward zero, true/false as 1/0; else 0.
    Q_INVOKABLE static int integer(const QJsonObject &o, const QString &key);
    // The way the block reads: "ltr" for code and charts (always left to right), else from the
    // first strong letter of its text ("rtl" or "ltr"); "" when it has no letter, so it
    // follows the interface.
    // A tests card (a "code" block whose lang is "tests") is the app's own card and follows
    // the interface ("").
    Q_INVOKABLE static QString direction(const QString &type, const QJsonObject &j);
    // A colour from a hex text: "#" trimmed at both ends, up to eight hex digits (an optional
    // leading "+"), the low 24 bits as red, green, blue; anything else is black.
    Q_INVOKABLE static QColor color(const QString &hex);

    // The fill of a one-series bar: the hue, lighter at the top of each bar, darker at its foot.
    Q_INVOKABLE static QBrush hueGradient(const QColor &hue);

    // The table's rows, each padded or cut to the number of columns; none unless "rows" is an
    // array of arrays of strings.
    Q_INVOKABLE static QVariantList tableRows(const QJsonObject &block);
    [[nodiscard]] static QList<QStringList> rows(const QJsonObject &block, qsizetype columns);

    // One chart point per value that has a label, series by series.
    struct Point
    {
        QString label;
        QString series;
        double value = 0;
        int order = 0;
        friend bool operator==(const Point &, const Point &) = default;
    };
    [[nodiscard]] static QList<Point> points(const QJsonObject &block);
    // The same for QML: {label, series, value, order} maps.
    Q_INVOKABLE static QVariantList chartPoints(const QJsonObject &block);
    // How many distinct series names the points have.
    Q_INVOKABLE static int seriesCount(const QJsonObject &block);
    // The coloured marks of a chart as it draws them, each {key, slot}: a pie's slices (one per
    // point, in order) keyed by label; a line chart's lines and the bar sets of a bar chart with
    // several series keyed by series name, one per name. Each distinct key takes the next
    // palette slot in order of first appearance, so marks that share a label or a name share a
    // colour. A bar chart of one series is drawn in the page's hue: no marks here.
    Q_INVOKABLE static QVariantList chartColours(const QJsonObject &block);
    // The chart's legend, each entry {text, slot}: a pie's labels, or the series names of a
    // chart with several, each once in order of first appearance with the palette slot its
    // marks are drawn in (slices or series that share a label or a name share an entry). Empty
    // when the chart shows no legend (one series that is not a pie).
    Q_INVOKABLE static QVariantList chartLegend(const QJsonObject &block);
    // Text from the page as a chart shows it: QtCharts draws axis labels, legend entries and
    // slice labels as HTML, so every label and series name goes through here to stay plain
    // (no tags, no pictures loaded, entities shown as typed).
    Q_INVOKABLE static QString chartText(const QString &text);
    Q_INVOKABLE static QStringList chartTexts(const QStringList &texts);
    // The value axis for values from `bottom` to `top` (0 included): with whole-number data,
    // whole-number ticks ({min, max, step} with step 1, 2 or 5 times a power of ten and a
    // little room above the top); otherwise {min, max} for the chart's own nice numbers and no
    // step. "whole" says which.
    struct Axis
    {
        double min = 0;
        double max = 1;
        double step = 0;
        bool whole = false;
        friend bool operator==(const Axis &, const Axis &) = default;
    };
    [[nodiscard]] static Axis axis(double bottom, double top, bool whole);
    Q_INVOKABLE static QVariantMap valueAxis(double bottom, double top, bool whole);

    // The quiz score: picks (question position → option position, as a JS object or map) that
    // hit a numeric "answer" of a question that exists.
    Q_INVOKABLE static int quizRight(const QJsonObject &block, const QVariant &picked);
    // "R of T right" in the language in force.
    Q_INVOKABLE static QString quizLine(const QJsonObject &block, const QVariant &picked);

    // The code a tests card checks: the "code" of the first sibling "code" block in JS or TS
    // (any case); "" when it has none; none when no sibling matches.
    [[nodiscard]] static std::optional<QString> codeUnderTest(const QList<PageBlock> &siblings);
    // The same for QML: undefined when none. siblings: a list of blocks.
    Q_INVOKABLE static QVariant testCode(const QVariant &siblings);

    // The mock-up's screens (all objects, else none) and the first screen with that id (-1 none).
    Q_INVOKABLE static QJsonArray screens(const QJsonObject &block);
    Q_INVOKABLE static int screenIndex(const QJsonObject &block, const QString &id);
    // A tab entry "Label > id": {label (as written), target (trimmed; undefined without ">")}.
    Q_INVOKABLE static QVariantMap tabEntry(const QString &entry);
};

/*
 * Reads loosely typed block JSON into plain values for the views. The small readers text, texts,
 * objects and numeric check types and fall back to a default, and the rest builds on them. The
 * chart functions for colours, legend and series count all start from points(), so they agree on
 * which series exist. Everything is static and keeps no changing state, so calls need no order.
 * Functions taking a QVariant from QML also accept one that wraps a JS value.
 */
#include "Blocks.h"

#include "Lang.h"
#include "Markdown.h"

#include <QJSValue>
#include <QLinearGradient>
#include <algorithm>
#include <cmath>

Blocks::Blocks(QObject *parent) : QObject(parent) {}

PageBlock Blocks::block(const QJsonObject &j)
{
    return PageBlock(text(j, QStringLiteral("type")), j);
}

QString Blocks::direction(const QString &type, const QJsonObject &j)
{
    const PageBlock b(type, j);
    if (b.type == QLatin1String("code") && text(j, QStringLiteral("lang")).toLower() == QLatin1String("tests"))
        return {}; // its source panel stays left to right by itself
    if (b.type == QLatin1String("code") || b.type == QLatin1String("chart"))
        return QStringLiteral("ltr");
    switch (Markdown::direction(b.plain())) {
    case Markdown::Direction::LeftToRight:
        return QStringLiteral("ltr");
    case Markdown::Direction::RightToLeft:
        return QStringLiteral("rtl");
    default:
        return {};
    }
}

QBrush Blocks::hueGradient(const QColor &hue)
{
    // Relative to each bar drawn, so every bar shows the whole gradient whatever its height.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, hue.lighter(135));
    gradient.setColorAt(1, hue);
    return QBrush(gradient);
}

QString Blocks::text(const QJsonObject &o, const QString &key)
{
    // A missing key gives an undefined value, which is no string either, so it reads as "" too. A
    // number is not converted: 5 gives "", not "5".
    const auto v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

QStringList Blocks::texts(const QJsonObject &o, const QString &key)
{
    const auto v = o.value(key);
    if (!v.isArray())
        return {};
    QStringList out;
    for (const auto &e : v.toArray()) {
        // One bad element empties the whole list. Skipping it instead would shift the later ones,
        // and points() would pair labels with the wrong values.
        if (!e.isString())
            return {};
        out << e.toString();
    }
    return out;
}

QJsonArray Blocks::objects(const QJsonObject &o, const QString &key)
{
    const auto v = o.value(key);
    if (!v.isArray())
        return {};
    const auto array = v.toArray();
    // All or nothing here as well, since quizRight() and screenIndex() work with positions in this
    // list.
    for (const auto &e : array)
        if (!e.isObject())
            return {};
    return array;
}

namespace {
// A JSON number (or boolean) as a double; nothing otherwise.
std::optional<double> numeric(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

// Cuts toward zero and clamps to the int range: 2.9 gives 2, -2.9 gives -2. The range checks must
// come before the cast, because casting a double that does not fit an int is undefined behaviour.
int cut(double d)
{
    if (std::isnan(d))
        return 0;
    const double t = std::trunc(d);
    if (t >= 2147483647.0)
        return 2147483647;
    if (t <= -2147483648.0)
        return -2147483647 - 1;
    return int(t);
}
} // namespace

int Blocks::integer(const QJsonObject &o, const QString &key)
{
    return cut(numeric(o.value(key)).value_or(0));
}

QColor Blocks::color(const QString &hex)
{
    // from and to bound the part that is kept, to excluded. A text of nothing but "#" ends with
    // from equal to to, and so gives black.
    qsizetype from = 0, to = hex.size();
    while (from < to && hex.at(from) == QLatin1Char('#'))
        ++from;
    while (to > from && hex.at(to - 1) == QLatin1Char('#'))
        --to;
    auto rest = QStringView(hex).mid(from, to - from);
    if (rest.startsWith(QLatin1Char('+')))
        rest = rest.mid(1);
    const QColor black(0, 0, 0);
    if (rest.isEmpty())
        return black;
    quint64 value = 0;
    for (const QChar c : rest) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            return black;
        value = value * 16 + quint64(digit);
        // Checked after every digit, so value never exceeds 32 bits before the next multiplication
        // and the 64-bit product cannot overflow. The limit is on the value, so leading zeros do
        // not count toward it.
        if (value > 0xFFFFFFFFull)
            return black;
    }
    // Bits above the low 24 are dropped: "FF102030" gives 16, 32, 48. Short forms are not
    // expanded: "F00" is 0x000F00, so red 0, green 15, blue 0.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QList<QStringList> Blocks::rows(const QJsonObject &block, qsizetype columns)
{
    const auto v = block.value(QLatin1String("rows"));
    if (!v.isArray())
        return {};
    QList<QStringList> out;
    for (const auto &row : v.toArray()) {
        if (!row.isArray())
            return {};
        QStringList cells;
        for (const auto &cell : row.toArray()) {
            // A single cell that is not a string drops the whole table, not just its row.
            if (!cell.isString())
                return {};
            cells << cell.toString();
        }
        if (cells.size() > columns)
            cells.resize(columns);
        while (cells.size() < columns)
            cells << QString();
        out << cells;
    }
    return out;
}

QVariantList Blocks::tableRows(const QJsonObject &block)
{
    QVariantList out;
    // When "columns" is missing or mistyped the count is 0: each row is cut to an empty list, but
    // the number of rows stays.
    for (const auto &r : rows(block, texts(block, QStringLiteral("columns")).size()))
        out << r;
    return out;
}

QList<Blocks::Point> Blocks::points(const QJsonObject &block)
{
    const auto labels = texts(block, QStringLiteral("labels"));
    QList<Point> out;
    for (const auto &s : objects(block, QStringLiteral("series"))) {
        const auto series = s.toObject();
        const auto name = text(series, QStringLiteral("name"));
        const auto values = series.value(QLatin1String("values")).toArray();
        // Stops at the shorter of the two lists. A value that is not a number becomes 0 and keeps
        // its place: labels W1, W2 with values 3, "x", 9 give W1 3 and W2 0, and the 9 is dropped.
        // The order is the position within its own series, so it restarts at 0 for each one.
        for (qsizetype i = 0; i < values.size() && i < labels.size(); ++i)
            out << Point{labels.at(i), name, numeric(values.at(i)).value_or(0), int(i)};
    }
    return out;
}

QVariantList Blocks::chartPoints(const QJsonObject &block)
{
    QVariantList out;
    for (const auto &p : points(block))
        out << QVariantMap{{QStringLiteral("label"), p.label},
                           {QStringLiteral("series"), p.series},
                           {QStringLiteral("value"), p.value},
                           {QStringLiteral("order"), p.order}};
    return out;
}

int Blocks::seriesCount(const QJsonObject &block)
{
    // Counts names found on points, so a series without a point does not count and two series with
    // the same name count once.
    QStringList names;
    for (const auto &p : points(block))
        if (!names.contains(p.series))
            names << p.series;
    return int(names.size());
}

QVariantList Blocks::chartColours(const QJsonObject &block)
{
    const auto all = points(block);
    const auto kind = text(block, QStringLiteral("chart"));
    const bool pie = kind == QLatin1String("pie");
    QStringList keys;
    if (pie) {
        // Labels are kept even when repeated, because each slice needs its own entry.
        for (const auto &p : all)
            keys << p.label;
    } else {
        for (const auto &p : all)
            if (!keys.contains(p.series))
                keys << p.series;
        if (kind != QLatin1String("line") && keys.size() < 2)
            return {};
    }
    // The position in seen is the palette slot. Pie labels A, B, A give slots 0, 1, 0.
    QStringList seen;
    QVariantList out;
    for (const auto &key : keys) {
        auto slot = seen.indexOf(key);
        if (slot < 0) {
            slot = seen.size();
            seen << key;
        }
        out << QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("slot"), int(slot)}};
    }
    return out;
}

QVariantList Blocks::chartLegend(const QJsonObject &block)
{
    const bool pie = text(block, QStringLiteral("chart")) == QLatin1String("pie");
    if (!pie && seriesCount(block) < 2)
        return {};
    QStringList seen;
    QVariantList out;
    for (const auto &p : points(block)) {
        const auto &key = pie ? p.label : p.series;
        if (seen.contains(key))
            continue;
        // The slot is the number of keys seen before this one, so the key must be added to seen
        // only afterwards. This has to number keys the way chartColours() does, or the legend
        // would show other colours than the marks.
        out << QVariantMap{{QStringLiteral("text"), key}, {QStringLiteral("slot"), int(seen.size())}};
        seen << key;
    }
    return out;
}

QString Blocks::chartText(const QString &text)
{
    return text.toHtmlEscaped();
}

QStringList Blocks::chartTexts(const QStringList &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const auto &t : texts)
        out << chartText(t);
    return out;
}

Blocks::Axis Blocks::axis(double bottom, double top, bool whole)
{
    // Pulls 0 into the range, so bottom is at most 0 and top at least 0 from here on.
    bottom = std::min(bottom, 0.0);
    top = std::max(top, 0.0);
    // An infinite or NaN bound gives the default axis, 0 to 1 without a step.
    if (!std::isfinite(bottom) || !std::isfinite(top))
        return {};
    // When both bounds are 0 the axis still gets a height of 1.
    if (!whole)
        return {bottom, top > bottom ? top * 1.1 : bottom + 1, 0, false};
    // About four steps over the span, each 1, 2 or 5 times a power of ten, never below 1.
    const double span = std::max(top - bottom, 1.0);
    // For 0 to 37 this is 9.25; 1, 2 and 5 are too small, so the step becomes 10. A span of 4 or
    // less skips the loop and keeps step 1.
    const double raw = span / 4;
    double step = 1;
    for (double power = 1; step < raw; power *= 10) {
        for (const double m : {1.0, 2.0, 5.0}) {
            step = m * power;
            if (step >= raw)
                break;
        }
        if (power > 1e15)
            break;
    }
    const double min = std::floor(bottom / step) * step;
    // Both ends fall on multiples of the step: a top of 37 with step 10 becomes 40.7 with its
    // headroom, then 50. The lower limit min + step keeps the axis from collapsing when all values
    // are 0.
    const double max = std::max(std::ceil(top * 1.1 / step) * step, min + step);
    return {min, max, step, true};
}

QVariantMap Blocks::valueAxis(double bottom, double top, bool whole)
{
    const auto a = axis(bottom, top, whole);
    return {{QStringLiteral("min"), a.min}, {QStringLiteral("max"), a.max}, {QStringLiteral("step"), a.step},
            {QStringLiteral("whole"), a.whole}};
}

int Blocks::quizRight(const QJsonObject &block, const QVariant &picked)
{
    const auto questions = objects(block, QStringLiteral("items"));
    QVariantMap map = picked.toMap();
    // An object coming from QML can arrive wrapped in a QJSValue, which toMap() leaves empty, so
    // it is unwrapped first.
    if (map.isEmpty() && picked.canConvert<QJSValue>())
        map = picked.value<QJSValue>().toVariant().toMap();
    int right = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const int q = it.key().toInt(&ok);
        // Keys that are no number or point past the questions are skipped and do not affect the
        // score.
        if (!ok || q < 0 || q >= questions.size())
            continue;
        const auto answer = numeric(questions.at(q).toObject().value(QLatin1String("answer")));
        // A question without a numeric answer can never be right. The answer is cut like any
        // integer, so 1.7 matches option 1.
        if (answer && it.value().toInt() == cut(*answer))
            ++right;
    }
    return right;
}

QString Blocks::quizLine(const QJsonObject &block, const QVariant &picked)
{
    // The total counts every question, answered or not.
    const auto r = QString::number(quizRight(block, picked));
    const auto t = QString::number(objects(block, QStringLiteral("items")).size());
    return tr2(r + QStringLiteral(" of ") + t + QStringLiteral(" right"), r + QStringLiteral(" من ") + t + QStringLiteral(" صحيحة"));
}

std::optional<QString> Blocks::codeUnderTest(const QList<PageBlock> &siblings)
{
    static const QStringList langs{QStringLiteral("javascript"), QStringLiteral("js"), QStringLiteral("typescript"),
                                   QStringLiteral("ts")};
    // The first match wins, so the order of the siblings matters.
    for (const auto &b : siblings)
        if (b.type == QLatin1String("code") && langs.contains(b.s(QStringLiteral("lang")).toLower()))
            return b.s(QStringLiteral("code"));
    return std::nullopt;
}

QVariant Blocks::testCode(const QVariant &siblings)
{
    QList<PageBlock> blocks;
    auto list = siblings.toList();
    if (list.isEmpty() && siblings.canConvert<QJSValue>())
        list = siblings.value<QJSValue>().toVariant().toList();
    // Elements that are not blocks are skipped.
    for (const auto &v : list)
        if (v.canConvert<PageBlock>())
            blocks << v.value<PageBlock>();
    const auto code = codeUnderTest(blocks);
    // An invalid QVariant reaches QML as undefined, which keeps "no code block" apart from a block
    // whose code is empty.
    return code ? QVariant(*code) : QVariant();
}

QJsonArray Blocks::screens(const QJsonObject &block)
{
    return objects(block, QStringLiteral("screens"));
}

int Blocks::screenIndex(const QJsonObject &block, const QString &id)
{
    const auto list = screens(block);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto v = list.at(i).toObject().value(QLatin1String("id"));
        // The type check keeps a screen without an id from matching an empty id, which reading it
        // through text() would allow.
        if (v.isString() && v.toString() == id)
            return int(i);
    }
    return -1;
}

QVariantMap Blocks::tabEntry(const QString &entry)
{
    // Splitting gives at least one part even for an empty entry, so first() is valid. "Home >
    // main" gives the label "Home " with its space and the target "main"; anything after a second
    // ">" is ignored.
    const auto parts = entry.split(QLatin1Char('>'));
    QVariantMap out{{QStringLiteral("label"), parts.first()}};
    if (parts.size() >= 2) {
        // Spaces and tabs only, at both ends.
        auto target = QStringView(parts.at(1));
        while (!target.isEmpty() && (target.front() == QLatin1Char(' ') || target.front() == QLatin1Char('\t')))
            target = target.mid(1);
        while (!target.isEmpty() && (target.back() == QLatin1Char(' ') || target.back() == QLatin1Char('\t')))
            target.chop(1);
        out.insert(QStringLiteral("target"), target.toString());
    }
    return out;
}

/*
 * Turns a chart block's JSON into words, reading it through the lenient readers of Blocks, so a
 * missing or mistyped field falls back to a default instead of failing. Both functions are static
 * and keep no state, so they can be called in any order.
 */
#include "BlockWords.h"
#include "Blocks.h"

#include "Lang.h"

#include <QLocale>

BlockWords::BlockWords(QObject *parent)
    : QObject(parent)
{
}

QString BlockWords::chartName(const QJsonObject &block)
{
    const QString title = Blocks::text(block, QStringLiteral("title"));
    if (!title.trimmed().isEmpty())
        return title;
    const QString kind = Blocks::text(block, QStringLiteral("chart"));
    if (kind == QLatin1String("pie"))
        return tr2(QStringLiteral("Pie chart"), QString::fromUtf8("مخطط دائري"));
    if (kind == QLatin1String("line"))
        return tr2(QStringLiteral("Line chart"), QString::fromUtf8("مخطط خطي"));
    // Any other kind ends up here, a missing or mistyped one included.
    return tr2(QStringLiteral("Bar chart"), QString::fromUtf8("مخطط أعمدة"));
}

QString BlockWords::chartValues(const QJsonObject &block)
{
    const auto points = Blocks::points(block);
    if (points.isEmpty())
        return {};
    const QString comma = tr2(QStringLiteral(", "), QString::fromUtf8("، "));
    const QString semicolon = tr2(QStringLiteral("; "), QString::fromUtf8("؛ "));
    // Series in the order they first come, each with its values in order.
    QStringList names;
    // Runs parallel to names: values[i] belongs to names[i], so both must grow together. Series
    // that share a name merge into one entry.
    QList<QStringList> values;
    for (const auto &p : points) {
        qsizetype at = names.indexOf(p.series);
        if (at < 0) {
            at = names.size();
            names.append(p.series);
            values.append(QStringList());
        }
        // The C locale keeps the decimal point and digits the same whatever language the words
        // around them use.
        values[at].append(p.label + QLatin1Char(' ')
                          + QLocale::c().toString(p.value, 'g', QLocale::FloatingPointShortest));
    }
    QStringList parts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString list = values.at(i).join(comma);
        parts.append(names.size() > 1 && !names.at(i).isEmpty() ? names.at(i) + QStringLiteral(": ") + list : list);
    }
    QString words = parts.join(semicolon);
    const QString unit = Blocks::text(block, QStringLiteral("unit"));
    if (!unit.trimmed().isEmpty())
        words += QStringLiteral(" (") + unit + QLatin1Char(')');
    return words;
}

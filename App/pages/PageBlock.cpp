#include "PageBlock.h"

#include "Json.h"

PageBlock::PageBlock(QString type_, QJsonObject j_) : id(QUuid::createUuid()), type(std::move(type_)), j(std::move(j_)) {}

QString PageBlock::s(const QString &key) const
{
    const auto v = j.value(key);
    return v.isString() ? v.toString() : QString();
}

QStringList PageBlock::list(const QString &key) const
{
    return Json::allStrings(j, QLatin1StringView(key.toLatin1())).value_or(QStringList());
}

QList<QJsonObject> PageBlock::items() const
{
    return Json::allObjects(j, QLatin1StringView("items")).value_or(QList<QJsonObject>());
}

QJsonArray PageBlock::itemList() const
{
    QJsonArray out;
    for (const auto &o : items())
        out.append(o);
    return out;
}

namespace {
QString field(const QJsonObject &o, const char *key)
{
    const auto v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QStringList bulleted(const QStringList &items)
{
    QStringList out;
    out.reserve(items.size());
    for (const auto &i : items)
        out << QStringLiteral("• ") + i;
    return out;
}
} // namespace

QString PageBlock::plain() const
{
    const QString nl = QStringLiteral("\n");
    if (type == QLatin1String("heading") || type == QLatin1String("text"))
        return s(QStringLiteral("text"));
    if (type == QLatin1String("list") || type == QLatin1String("checklist"))
        return bulleted(list(QStringLiteral("items"))).join(nl);
    if (type == QLatin1String("table")) {
        QStringList lines{list(QStringLiteral("columns")).join(QStringLiteral(" | "))};
        // Rows count only as a list of lists of strings; anything else gives none.
        const auto rows = j.value(QLatin1String("rows"));
        if (rows.isArray()) {
            QStringList rowLines;
            bool ok = true;
            for (const auto &row : rows.toArray()) {
                if (!row.isArray()) {
                    ok = false;
                    break;
                }
                QStringList cells;
                for (const auto &cell : row.toArray()) {
                    if (!cell.isString()) {
                        ok = false;
                        break;
                    }
                    cells << cell.toString();
                }
                if (!ok)
                    break;
                rowLines << cells.join(QStringLiteral(" | "));
            }
            if (ok)
                lines += rowLines;
        }
        return lines.join(nl);
    }
    if (type == QLatin1String("code"))
        return s(QStringLiteral("code"));
    if (type == QLatin1String("draft"))
        return s(QStringLiteral("text"));
    if (type == QLatin1String("quote")) {
        QString out = QStringLiteral("“") + s(QStringLiteral("text")) + QStringLiteral("”");
        const auto by = s(QStringLiteral("by"));
        if (!by.isEmpty())
            out += QStringLiteral(" — ") + by;
        return out;
    }
    QStringList lines;
    if (type == QLatin1String("stats")) {
        for (const auto &o : items())
            lines << field(o, "label") + QStringLiteral(": ") + field(o, "value");
        return lines.join(nl);
    }
    if (type == QLatin1String("timeline")) {
        for (const auto &o : items())
            lines << field(o, "time") + QLatin1Char(' ') + field(o, "title");
        return lines.join(nl);
    }
    if (type == QLatin1String("cards")) {
        for (const auto &o : items())
            lines << field(o, "title") + nl + field(o, "body");
        return lines.join(QStringLiteral("\n\n"));
    }
    if (type == QLatin1String("quiz")) {
        for (const auto &o : items())
            lines << field(o, "q");
        return lines.join(nl);
    }
    return {};
}

NextStudio::NextStudio(const QJsonObject &o)
    : label(Json::str(o, QLatin1StringView("label"))),
      studio(Json::str(o, QLatin1StringView("studio"), QStringLiteral("ask"))),
      text(Json::str(o, QLatin1StringView("text")))
{
}

size_t qHash(const NextStudio &n, size_t seed) noexcept
{
    return qHashMulti(seed, n.label, n.studio, n.text);
}

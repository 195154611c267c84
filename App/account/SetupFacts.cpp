#include "SetupFacts.h"

namespace SetupFacts {
namespace {
const QString kPlace = QStringLiteral("Lives in ");
const QString kBusiness = QStringLiteral("Has a business: ");
const QString kUses = QStringLiteral("Mostly uses Tamsor for: ");
} // namespace

QString trimmed(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

std::optional<QString> place(const QString &city, const QString &countryName)
{
    QStringList parts;
    const QString c = trimmed(city);
    if (!c.isEmpty())
        parts << c;
    if (!countryName.isEmpty())
        parts << countryName;
    if (parts.isEmpty())
        return std::nullopt;
    return kPlace + parts.join(QStringLiteral(", "));
}

QStringList businesses(const QList<Business> &list)
{
    QStringList out;
    for (const auto &b : list) {
        const QString name = trimmed(b.name);
        if (name.isEmpty())
            continue;
        // The website part goes by the field as typed, its text trimmed.
        out << kBusiness + name + (b.site.isEmpty() ? QString() : QStringLiteral(" (") + trimmed(b.site) + QLatin1Char(')'));
    }
    return out;
}

std::optional<QString> uses(const QStringList &names)
{
    if (names.isEmpty())
        return std::nullopt;
    return kUses + names.join(QStringLiteral(", "));
}

bool ours(const QString &fact)
{
    return fact.startsWith(QLatin1String("Lives in")) || fact.startsWith(QLatin1String("Has a business:"))
        || fact.startsWith(QLatin1String("Mostly uses Tamsor for:"));
}

QStringList merged(const QStringList &fresh, const QStringList &older)
{
    QStringList out = fresh;
    for (const auto &f : older)
        if (!ours(f))
            out << f;
    if (out.size() > kMaxFacts)
        out.resize(kMaxFacts);
    return out;
}

Place readPlace(const QString &rest, const QList<Countries::Country> &countries)
{
    QStringList pieces = rest.split(QStringLiteral(", "));
    const QString last = pieces.last();
    for (const auto &c : countries)
        if (c.name == last) {
            pieces.removeLast();
            return {pieces.join(QStringLiteral(", ")), c.code};
        }
    return {rest, std::nullopt};
}

Business readBusiness(const QString &rest)
{
    const auto open = rest.lastIndexOf(QStringLiteral(" ("));
    if (rest.endsWith(QLatin1Char(')')) && open >= 0)
        return {rest.left(open), rest.mid(open + 2, rest.size() - open - 3)};
    return {rest, {}};
}
} // namespace SetupFacts

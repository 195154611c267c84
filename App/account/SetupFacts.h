#pragma once
// The personal facts onboarding writes and reads back, as plain functions: the place, business
// and uses sentences (their fixed words stay English in every interface language), the list to
// store, and the reading of earlier facts. Any thread.
#include "Countries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace SetupFacts {
struct Business
{
    QString name;
    QString site;
    bool operator==(const Business &) const = default;
};

inline constexpr int kMaxFacts = 50;

// Without leading and trailing spaces and tabs (line breaks stay).
[[nodiscard]] QString trimmed(const QString &text);
// "Lives in <city>, <country>" of the non-empty ones; nothing when both are empty.
[[nodiscard]] std::optional<QString> place(const QString &city, const QString &countryName);
// "Has a business: <name>[ (<site>)]" per business whose trimmed name is not empty.
[[nodiscard]] QStringList businesses(const QList<Business> &list);
// "Mostly uses Tamsor for: <names>", nothing when no use is chosen.
[[nodiscard]] std::optional<QString> uses(const QStringList &names);
// Whether a stored fact is of a kind onboarding writes.
[[nodiscard]] bool ours(const QString &fact);
// The list to store: the new facts, then the older ones not of our kinds, the first 50.
[[nodiscard]] QStringList merged(const QStringList &fresh, const QStringList &older);

// What a place fact's rest ("<city>, <country>") says, against the country list.
struct Place
{
    QString city;
    std::optional<QString> country; // a code, when the last piece names one
};
[[nodiscard]] Place readPlace(const QString &rest, const QList<Countries::Country> &countries);
// A business fact's rest: "<name> (<site>)" splits at the last " (", else the whole is the name.
[[nodiscard]] Business readBusiness(const QString &rest);
} // namespace SetupFacts

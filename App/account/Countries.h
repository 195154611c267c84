#pragma once
// The regions a user can say they live in, named in the interface language: every ISO
// two-letter region ICU knows, the Gulf first (BH SA AE KW QA OM), then the rest sorted as a
// reader of that language expects (ICU's collator for it). Any thread.
#include <QList>
#include <QString>

namespace Countries {
struct Country
{
    QString code;
    QString name;
    bool operator==(const Country &) const = default;
};

// The list, with names in `locale` (an ICU locale id such as "en", "ar") and sorted with
// that locale's collator.
[[nodiscard]] QList<Country> list(const QByteArray &locale);
// The list in an interface language ("ar", else English), made once per language.
[[nodiscard]] const QList<Country> &forLanguage(const QString &lang);
// The list in the current interface language.
[[nodiscard]] const QList<Country> &current();
// Every name a stored fact may use for a region: the current language's list, then the other's.
[[nodiscard]] QList<Country> anyLanguage();
// The name of a code in the current language; the code itself when it has none.
[[nodiscard]] QString name(const QString &code);
// The system's region: a code of the list, or empty (also under the "C" locale).
[[nodiscard]] QString systemRegion();
} // namespace Countries

#pragma once
// The regions a user can say they live in, named in the system's locale whatever the interface
// language (the place fact sent to the service, and read back, uses the same names): every ISO
// two-letter region ICU knows, the Gulf first (BH SA AE KW QA OM), then the rest by name in
// Unicode scalar order after canonical composition (NFC), not the locale's collation, so a name
// that begins with "Å" comes after every plain "Z". Any thread.
#include <QList>
#include <QString>

namespace Countries {
struct Country
{
    QString code;
    QString name;
    bool operator==(const Country &) const = default;
};

// The system locale as ICU has it from the environment ("C" gives "en_US_POSIX"), or the one a
// test set.
[[nodiscard]] QByteArray systemLocale();
// The list, with names in `locale` (an ICU locale id such as "en", "ar", "ar_BH").
[[nodiscard]] QList<Country> list(const QByteArray &locale);
// The list in the system locale (kept after the first call; tests may set the locale, an empty
// one going back to the environment's).
[[nodiscard]] const QList<Country> &system();
void setSystemLocaleForTesting(const QByteArray &locale);
// The name of a code in the system list; the code itself when it has none.
[[nodiscard]] QString name(const QString &code);
// The system's region: a code of the list, or empty (also under the "C" locale).
[[nodiscard]] QString systemRegion();
} // namespace Countries

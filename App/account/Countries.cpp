#include "Countries.h"

#include "Lang.h"

#include <QMutex>
#include <algorithm>
#include <memory>
#include <optional>

#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace Countries {
namespace {
QMutex g_lock;
std::optional<QList<Country>> g_english;
std::optional<QList<Country>> g_arabic;

bool letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct CollatorClose
{
    void operator()(UCollator *c) const { ucol_close(c); }
};
} // namespace

QList<Country> list(const QByteArray &locale)
{
    QList<Country> all;
    for (const char *const *code = uloc_getISOCountries(); code && *code; ++code) {
        const QByteArray c(*code);
        if (c.size() != 2 || !letter(c[0]) || !letter(c[1]))
            continue;
        UChar buffer[256];
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray id = "und_" + c;
        const int32_t n = uloc_getDisplayCountry(id.constData(), locale.constData(), buffer, 256, &status);
        if (U_FAILURE(status) || n <= 0)
            continue;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), n)
                                 .normalized(QString::NormalizationForm_C);
        const QString code2 = QString::fromLatin1(c);
        if (name == code2)
            continue; // no name for it in this locale
        all.append({code2, name});
    }
    static const char *const first[] = {"BH", "SA", "AE", "KW", "QA", "OM"};
    QList<Country> out;
    for (const char *f : first) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [f](const Country &c) { return c.code == QLatin1String(f); });
        if (it != all.cend())
            out.append(*it);
    }
    QList<Country> rest;
    for (const auto &c : all)
        if (!std::any_of(out.cbegin(), out.cend(), [&c](const Country &o) { return o.code == c.code; }))
            rest.append(c);
    // As a reader of the language sorts: "Åland" with the A's, Arabic by its own alphabet.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, CollatorClose> collator(ucol_open(locale.constData(), &status));
    if (U_SUCCESS(status) && collator) {
        std::stable_sort(rest.begin(), rest.end(), [&collator](const Country &a, const Country &b) {
            return ucol_strcoll(collator.get(), reinterpret_cast<const UChar *>(a.name.utf16()), int32_t(a.name.size()),
                                reinterpret_cast<const UChar *>(b.name.utf16()), int32_t(b.name.size()))
                == UCOL_LESS;
        });
    } else {
        std::stable_sort(rest.begin(), rest.end(), [](const Country &a, const Country &b) {
            return a.name.localeAwareCompare(b.name) < 0;
        });
    }
    return out + rest;
}

const QList<Country> &forLanguage(const QString &lang)
{
    QMutexLocker lock(&g_lock);
    const bool arabic = lang == QLatin1String("ar");
    auto &cached = arabic ? g_arabic : g_english;
    if (!cached)
        cached = list(arabic ? QByteArrayLiteral("ar") : QByteArrayLiteral("en"));
    return *cached;
}

const QList<Country> &current()
{
    return forLanguage(Lang::current());
}

QList<Country> anyLanguage()
{
    const bool arabic = Lang::current() == QLatin1String("ar");
    return forLanguage(arabic ? QStringLiteral("ar") : QStringLiteral("en"))
        + forLanguage(arabic ? QStringLiteral("en") : QStringLiteral("ar"));
}

QString name(const QString &code)
{
    for (const auto &c : current())
        if (c.code == code)
            return c.name;
    return code;
}

QString systemRegion()
{
    const QByteArray locale(uloc_getDefault());
    // ICU turns the "C" and "POSIX" locales into en_US_POSIX: no region of the user's.
    if (locale.endsWith("_POSIX") || locale == "c" || locale == "C")
        return {};
    char country[ULOC_COUNTRY_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(locale.constData(), country, ULOC_COUNTRY_CAPACITY, &status);
    if (U_FAILURE(status))
        return {};
    const QString code = QString::fromLatin1(country);
    for (const auto &c : current())
        if (c.code == code)
            return code;
    return {};
}
} // namespace Countries

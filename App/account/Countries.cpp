#include "Countries.h"

#include <QMutex>
#include <algorithm>
#include <optional>

#include <unicode/uloc.h>

namespace Countries {
namespace {
QMutex g_lock;
QByteArray g_locale;
std::optional<QList<Country>> g_list;

bool letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
} // namespace

QByteArray systemLocale()
{
    {
        QMutexLocker lock(&g_lock);
        if (!g_locale.isEmpty())
            return g_locale;
    }
    return QByteArray(uloc_getDefault());
}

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
    // Scalar values in order (the names are NFC already), stable: the same order whatever the
    // locale, not a reader's collation.
    std::stable_sort(rest.begin(), rest.end(), [](const Country &a, const Country &b) {
        return a.name.toUcs4() < b.name.toUcs4();
    });
    return out + rest;
}

const QList<Country> &system()
{
    const QByteArray locale = systemLocale();
    QMutexLocker lock(&g_lock);
    if (!g_list)
        g_list = list(locale);
    return *g_list;
}

void setSystemLocaleForTesting(const QByteArray &locale)
{
    QMutexLocker lock(&g_lock);
    g_locale = locale;
    g_list.reset();
}

QString name(const QString &code)
{
    for (const auto &c : system())
        if (c.code == code)
            return c.name;
    return code;
}

QString systemRegion()
{
    const QByteArray locale = systemLocale();
    // ICU turns the "C" and "POSIX" locales into en_US_POSIX: no region of the user's.
    if (locale.endsWith("_POSIX") || locale == "c" || locale == "C")
        return {};
    char country[ULOC_COUNTRY_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(locale.constData(), country, ULOC_COUNTRY_CAPACITY, &status);
    if (U_FAILURE(status))
        return {};
    const QString code = QString::fromLatin1(country);
    for (const auto &c : system())
        if (c.code == code)
            return code;
    return {};
}
} // namespace Countries

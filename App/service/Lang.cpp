/*
 * Picks the interface language from the stored setting, else the test override or system locale,
 * and words point counts to match. Nothing is cached here.
 */
#include "Lang.h"

#include "Settings.h"

#include <QLocale>

namespace {
std::optional<QStringList> &systemOverride()
{
    static std::optional<QStringList> languages;
    return languages;
}
} // namespace

QString Lang::current()
{
    if (auto stored = Settings::string(QStringLiteral("lang")))
        return *stored;
    const auto languages = systemOverride() ? *systemOverride() : QLocale::system().uiLanguages();
    // Only the first preference counts: "ar-EG" before "en-US" gives "ar", the reverse order "en".
    if (!languages.isEmpty() && languages.first().startsWith(QLatin1String("ar")))
        return QStringLiteral("ar");
    return QStringLiteral("en");
}

QString Lang::pointsWord(qint64 count, bool brief)
{
    if (arabic())
        return QStringLiteral("نقطة");
    if (count == 1)
        return brief ? QStringLiteral("pt") : QStringLiteral("point");
    return brief ? QStringLiteral("pts") : QStringLiteral("points");
}

void Lang::setSystemLanguagesForTesting(std::optional<QStringList> languages)
{
    // Passing nothing brings the system's own list back.
    systemOverride() = std::move(languages);
}

Lang *Lang::create(QQmlEngine *, QJSEngine *)
{
    static Lang instance;
    // The instance is a function static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

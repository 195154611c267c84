#include "Site.h"

#include "API.h"
#include "Settings.h"

namespace Site {

QString host()
{
    if (const auto set = Settings::string(QStringLiteral("siteHost")); set && !set->trimmed().isEmpty())
        return set->trimmed();
    const QUrl base = API::shared().base();
    const int port = base.port();
    return port > 0 ? base.host() + QLatin1Char(':') + QString::number(port) : base.host();
}

QString display(const QString &slug)
{
    return host() + QStringLiteral("/s/") + slug + QLatin1Char('/');
}

bool usable(const QString &slug)
{
    if (slug.isEmpty() || slug == QLatin1String(".") || slug == QLatin1String(".."))
        return false;
    for (const QChar c : slug)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return false;
    return true;
}

std::optional<QUrl> url(const QUrl &base, const QString &slug)
{
    if (!usable(slug) || !base.isValid())
        return std::nullopt;
    const auto segment = QString::fromLatin1(QUrl::toPercentEncoding(slug));
    const QUrl relative(QStringLiteral("s/") + segment + QLatin1Char('/'), QUrl::StrictMode);
    if (!relative.isValid())
        return std::nullopt;
    const auto made = base.resolved(relative);
    if (!made.isValid() || made.isRelative())
        return std::nullopt;
    return made;
}

std::optional<QUrl> url(const QString &slug)
{
    return url(API::shared().base(), slug);
}

} // namespace Site

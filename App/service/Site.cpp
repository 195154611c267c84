/*
 * Builds the host and page address text, preferring a non-blank "siteHost" setting to the API's
 * base URL.
 */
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
    // QUrl gives -1 when no port is written.
    return port > 0 ? base.host() + QLatin1Char(':') + QString::number(port) : base.host();
}

QString display(const QString &slug)
{
    return host() + QStringLiteral("/s/") + slug + QLatin1Char('/');
}

} // namespace Site

/*
 * Judges a URL by its scheme and host text alone, without a name lookup; the loopback test matters
 * only for http.
 */
#include "Origin.h"

#include <QHostAddress>

namespace Origin {

bool isLoopback(const QUrl &url)
{
    const auto host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool mayCarryToken(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const auto scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopback(url);
}

} // namespace Origin

#pragma once
// Where the service serves the sites its build agent publishes: "s/<slug>/" under the base URL.
// One place for the address, so the build screen, its published note and Mine's build tiles
// agree.
#include <QString>
#include <QUrl>
#include <optional>

namespace Sites {

// True for a slug that is one plain path segment: not empty, not "." or "..", and without
// "/", "\", "?" or "#". Anything else would leave the "s/" folder or change the address.
[[nodiscard]] bool usable(const QString &slug);

// The site's address: "s/" + slug + "/" resolved against base, the slug percent-encoded as one
// segment; nothing for a slug that is not usable or a base that is not an address.
[[nodiscard]] std::optional<QUrl> url(const QUrl &base, const QString &slug);
// The same against the service's base URL.
[[nodiscard]] std::optional<QUrl> url(const QString &slug);

// The public host name shown for published sites: the "siteHost" setting when it holds a
// name, else the service's host.
[[nodiscard]] QString host();
// The address as shown to people: host + "/s/" + slug + "/" (no scheme; the slug as given).
[[nodiscard]] QString display(const QString &slug);

} // namespace Sites

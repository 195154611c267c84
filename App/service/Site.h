#pragma once
// Where the service serves the sites its build agent publishes, "s/<slug>/" under the base URL,
// and how that place is shown to the user: "host/s/slug/", without a scheme. The host is the
// setting "siteHost" when it names one, else the service's own host (with its port when it has
// one). Main thread.
#include <QString>
#include <QUrl>
#include <optional>

namespace Site {
[[nodiscard]] QString host();
[[nodiscard]] QString display(const QString &slug);

// True for a slug that is one plain path segment: not empty, not "." or "..", and without
// "/", "\", "?" or "#". Anything else would leave the "s/" folder or change the address.
[[nodiscard]] bool usable(const QString &slug);
// The site's address: "s/" + slug + "/" resolved against base, the slug percent-encoded as one
// segment; nothing for a slug that is not usable or a base that is not an address.
[[nodiscard]] std::optional<QUrl> url(const QUrl &base, const QString &slug);
// The same against the service's base URL.
[[nodiscard]] std::optional<QUrl> url(const QString &slug);
} // namespace Site

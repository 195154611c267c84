#pragma once
// Where a published site is shown to the user: "host/s/slug/", without a scheme. The host is
// the setting "siteHost" when it names one, else the service's own host (with its port when
// it has one). Main thread.
#include <QString>

namespace Site {
[[nodiscard]] QString host();
[[nodiscard]] QString display(const QString &slug);
} // namespace Site

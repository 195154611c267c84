#pragma once
// Facts about a packaged food from its barcode, for a request: one line with the product's
// name, brand, pack and serving size and its nutrition per 100 g, from the public food
// database (its base address is the "foodBase" setting). When the database doesn't know the
// code, or can't be reached, the line still names the code and asks the assistant.
//
// Main thread (the request is asynchronous). The lookup goes through a network manager of its
// own, never through the service's client: it carries no token and keeps no cookies.
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace Product {

inline constexpr auto kDefaultBase = "https://world.openfoodfacts.org";
inline constexpr int kTimeoutMs = 8000;

// The database's product address for a code, or an empty address when none can be made: a
// code that is not all numeric (digits of any script and other number characters count), or
// a base that is not https (plain http only on this machine).
[[nodiscard]] QUrl address(const QString &code, const QString &base);

// The line for the request built from the database's reply (its body); the not-found line
// when the body is not an object with a "product" object.
[[nodiscard]] QString fromReply(const QString &code, const QByteArray &body);

// Looks the code up. Never fails: every failure gives a line that still names the code.
QCoro::Task<QString> describe(QString code);

} // namespace Product

/*
 * Turns a scanned code into one line of text for a request. describe drives it: the base address
 * comes from the settings, address builds and vets the URL, one GET fetches the body, and
 * fromReply turns the JSON into the line. A code or base that gives no URL ends in scannedCode
 * without touching the network, while a failed request or an unusable body ends in notFound.
 */
#include "Product.h"

#include "Cancel.h"
#include "Json.h"
#include "Lang.h"
#include "Origin.h"
#include "Settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <charconv>
#include <memory>

namespace Product {

namespace {

QString scannedCode(const QString &code)
{
    return Lang::pick(QStringLiteral("Scanned code: "), QStringLiteral("الرمز الممسوح: ")) + code;
}

QString notFound(const QString &code)
{
    return Lang::pick(QStringLiteral("Scanned barcode ") + code
                          + QStringLiteral(" (not in the food database: tell me what it is)."),
                      QStringLiteral("باركود ") + code + QStringLiteral(" (غير موجود في قاعدة الأغذية: قل لي ما هو)."));
}

bool allNumeric(const QString &code)
{
    if (code.isEmpty())
        return false;
    // Checked by code point, not by QChar: a digit outside the basic plane is two surrogates in
    // UTF-16, and neither half counts as a number alone.
    const auto points = code.toUcs4();
    for (const char32_t c : points)
        if (!QChar::isNumber(c))
            return false;
    return true;
}

// Spaces and tabs at both ends, nothing else.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

struct Nutrient
{
    const char *label;
    const char *key;
};
// The order here is the order in the finished line. Each key is looked up in the reply's
// "nutriments" object, and its label is written after the value.
constexpr Nutrient kNutrients[] = {
    {"kcal", "energy-kcal_100g"}, {"protein g", "proteins_100g"}, {"carbs g", "carbohydrates_100g"},
    {"sugar g", "sugars_100g"},   {"fat g", "fat_100g"},          {"fibre g", "fiber_100g"},
    {"salt g", "salt_100g"},
};

// As C's "%.1f" writes it, whatever the locale: a point, no grouping, ties to even.
QString oneDecimal(double v)
{
    // Room for any finite double: the largest has 309 digits before the point, plus a sign, the
    // point and one decimal. to_chars writes no terminating zero, so the length comes from end. A
    // tie such as 0.25 gives "0.2".
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1);
    return error == std::errc() ? QString::fromLatin1(text, end - text) : QString();
}

// Deletes a network object once the event that is being handled has finished with it.
struct Later
{
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

} // namespace

QUrl address(const QString &code, const QString &base)
{
    if (!allNumeric(code))
        return {};
    QString root = base.trimmed();
    // Trailing slashes go so that the path added below doesn't start with a double one.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The code goes in as one path segment, whatever script its digits are in.
    const QString text = root + QStringLiteral("/api/v2/product/")
                       + QString::fromLatin1(QUrl::toPercentEncoding(code))
                       + QStringLiteral(".json?fields=product_name,brands,serving_size,nutriments,quantity");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const bool safe = url.scheme() == QLatin1String("https")
                   || (url.scheme() == QLatin1String("http") && Origin::isLoopback(url));
    return safe ? url : QUrl();
}

QString fromReply(const QString &code, const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return notFound(code);
    const QJsonObject top = doc.object();
    if (!top.value(QLatin1String("product")).isObject())
        return notFound(code);
    const QJsonObject product = Json::object(top, QLatin1String("product"));

    QStringList parts;
    const auto brands = Json::optStr(product, QLatin1String("brands"));
    // The joining space is there even when one side is empty, so trimming removes what is left
    // over: "Oats " becomes "Oats", and " (Brand)" becomes "(Brand)".
    parts.append(trimBlanks(Json::str(product, QLatin1String("product_name")) + QLatin1Char(' ')
                            + (brands ? QLatin1Char('(') + *brands + QLatin1Char(')') : QString())));
    if (const auto quantity = Json::optStr(product, QLatin1String("quantity")))
        parts.append(QStringLiteral("pack ") + *quantity);
    if (const auto serving = Json::optStr(product, QLatin1String("serving_size")))
        parts.append(QStringLiteral("serving ") + *serving);
    const QJsonObject nutriments = Json::object(product, QLatin1String("nutriments"));
    QStringList values;
    // The test is whether a number came back, not its value, so a 0 is still listed, as "0.0 sugar
    // g". Nutrients without a number are left out.
    for (const auto &n : kNutrients)
        if (const auto v = Json::optNumber(nutriments, QLatin1String(n.key)))
            values.append(oneDecimal(*v) + QLatin1Char(' ') + QLatin1String(n.label));
    if (!values.isEmpty())
        parts.append(QStringLiteral("per 100 g: ") + values.join(QStringLiteral(", ")));

    const QString prefix = Lang::pick(QStringLiteral("Scanned barcode "), QStringLiteral("باركود ")) + code
                         + QStringLiteral(": ");
    // For example "Scanned barcode 123: Oats (Brand); pack 500 g; per 100 g: 370.0 kcal, 13.0
    // protein g". Only the prefix follows the chosen language; the part names and nutrient labels
    // stay English.
    return prefix + parts.join(QStringLiteral("; "));
}

// The code is taken by value because the coroutine uses it after suspending, when a caller's
// string may be gone.
QCoro::Task<QString> describe(QString code)
{
    const QString base = Settings::string(QStringLiteral("foodBase")).value_or(QString::fromLatin1(kDefaultBase));
    const QUrl url = address(code, base);
    if (url.isEmpty())
        co_return scannedCode(code);

    // A manager of its own per lookup: nothing (cookies, connections) is shared with the
    // service's client or kept between lookups.
    // The reply is the manager's child; both go once the reply has finished telling its end.
    std::unique_ptr<QNetworkAccessManager, Later> manager(new QNetworkAccessManager);
    QNetworkRequest request(url);
    // Counts time without any data moving, so a slow but steady reply may take longer than this in
    // all.
    request.setTransferTimeout(kTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TamsorAI/1.0 (iOS)"));
    QNetworkReply *reply = manager->get(request);
    try {
        co_await Async::finished(reply);
    } catch (...) {
        co_return notFound(code);
    }
    // Any status goes: a product in the body counts, whatever the status line says.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Qt reports statuses such as 404 as errors too, so error() alone can't tell an answer from a
    // failed connection; only the latter has no status. A reply cut off after its headers also
    // passes, and its incomplete JSON then gives the not-found line in fromReply.
    if (reply->error() != QNetworkReply::NoError && !answered)
        co_return notFound(code);
    const QByteArray body = reply->readAll();
    co_return fromReply(code, body);
}

} // namespace Product

// The typed service actions: account sign-in and sign-out, writing and catalogue requests.
#include "API.h"

#include "Json.h"
#include "Keychain.h"
#include "Lang.h"
#include "Settings.h"

#include <QJsonArray>

namespace {

// A value from the user's settings or from the service, made safe for a query string:
// "&", "=", "+" and "#" cannot add or end a parameter. Plain keywords come out unchanged.
QString query(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QCoro::Task<> API::signIn(QString path, QJsonObject body)
{
    const auto answer = co_await call(path, QStringLiteral("POST"), body);
    const auto token = Json::optStr(answer, QLatin1StringView("token"));
    // An empty token would store nothing (an empty value deletes the key) and leave the user
    // signed out after a "successful" sign-in.
    if (!token || token->isEmpty())
        throw Failure(tr2(QStringLiteral("Sign-in didn't finish. Try again."),
                          QStringLiteral("لم يكتمل الدخول. حاول مرة أخرى.")),
                      0);
    Keychain::write(*token, QStringLiteral("token"));
    Settings::remove(QStringLiteral("tokenSource"));
    Settings::remove(QStringLiteral("tokenExpires"));
}

QCoro::Task<QString> API::startSignIn(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("app"), QStringLiteral("ai")},
                           {QStringLiteral("website"), QString()}};
    const auto answer = co_await call(QStringLiteral("api/account?action=start"), QStringLiteral("POST"), body);
    co_return Json::str(answer, QLatin1StringView("message"));
}

QCoro::Task<> API::verify(QString email, QString code)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("app"), QStringLiteral("ai")}};
    co_await signIn(QStringLiteral("api/account?action=verify"), body);
}

QCoro::Task<> API::passwordSignIn(QString email, QString password)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("app"), QStringLiteral("ai")}};
    co_await signIn(QStringLiteral("api/account?action=review-login"), body);
}

QCoro::Task<> API::signOut()
{
    try {
        const QJsonObject empty;
        co_await call(QStringLiteral("api/account?action=logout"), QStringLiteral("POST"), empty);
    } catch (...) {
        // Signing out works offline too: the local part below is what counts.
    }
    Keychain::write(std::nullopt, QStringLiteral("token"));
}

QCoro::Task<QJsonObject> API::shape(QString text, QString lang)
{
    const QJsonObject body{{QStringLiteral("text"), text}, {QStringLiteral("lang"), lang}};
    co_return co_await call(QStringLiteral("api/ai?action=shape"), QStringLiteral("POST"), body);
}

QCoro::Task<QJsonObject> API::write(QString brief, std::optional<QString> kind, QString lang)
{
    QJsonObject body{{QStringLiteral("brief"), brief}, {QStringLiteral("lang"), lang}};
    if (kind)
        body.insert(QStringLiteral("kind"), *kind);
    co_return co_await call(QStringLiteral("api/ai?action=write"), QStringLiteral("POST"), body);
}

QCoro::Task<QJsonObject> API::fix(QString brief, QString answer, QString reason)
{
    const QJsonObject body{{QStringLiteral("brief"), brief},
                           {QStringLiteral("answer"), answer},
                           {QStringLiteral("reason"), reason}};
    co_return co_await call(QStringLiteral("api/ai?action=fix"), QStringLiteral("POST"), body);
}

QCoro::Task<QJsonObject> API::rewrite(QString prompt, QString target, QString lang)
{
    const QJsonObject body{{QStringLiteral("prompt"), prompt},
                           {QStringLiteral("target"), target},
                           {QStringLiteral("lang"), lang}};
    co_return co_await call(QStringLiteral("api/ai?action=rewrite"), QStringLiteral("POST"), body);
}

QCoro::Task<QJsonObject> API::job(QString id)
{
    // Query-safe characters (the slash among them) stay as they are; "&", "=", "+", "#" do not.
    const auto encoded = QString::fromLatin1(QUrl::toPercentEncoding(id, "/?:@!$'()*,;"));
    co_return co_await call(QStringLiteral("api/ai?action=job&id=") + encoded);
}

QCoro::Task<> API::saveContext(QStringList facts, QMap<QString, bool> sources, bool mask)
{
    QJsonObject sourceObject;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        sourceObject.insert(it.key(), it.value());
    const QJsonObject body{{QStringLiteral("facts"), QJsonArray::fromStringList(facts)},
                           {QStringLiteral("sources"), sourceObject},
                           {QStringLiteral("mask"), mask}};
    co_await call(QStringLiteral("api/ai?action=context"), QStringLiteral("POST"), body);
}

QCoro::Task<QJsonObject> API::studios(QString profile, QString lang)
{
    const auto audience = Settings::string(QStringLiteral("forWhom")).value_or(QString());
    // A catalogue that is not an object must not empty the one on screen and the kept copy (a
    // real answer of {} still does).
    co_return co_await exchangeObject(QStringLiteral("api/ai?action=studios&profile=") + query(profile) +
                                          QStringLiteral("&lang=") + query(lang) + QStringLiteral("&g=") +
                                          query(audience),
                                      QStringLiteral("GET"), std::nullopt, Cancellation(), true);
}

QCoro::Task<QJsonObject> API::libPrompt(QString id)
{
    // Only letters and digits stay unencoded.
    const auto encoded = QString::fromLatin1(QUrl::toPercentEncoding(id, {}, "-._~"));
    co_return co_await call(QStringLiteral("api/ai?action=lib&id=") + encoded);
}

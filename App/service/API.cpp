#include "API.h"

#include "ApiReply.h"
#include "Json.h"
#include "Keychain.h"
#include "Lang.h"
#include "Origin.h"
#include "Settings.h"
#include "SignOn.h"
#include "Spend.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>

#ifndef TAMSOR_SERVICE_ORIGIN
#error "TAMSOR_SERVICE_ORIGIN must name the built-in service origin"
#endif

namespace {

API *&instance()
{
    static API *api = nullptr;
    return api;
}

API::Pace &paceRef()
{
    static API::Pace pace;
    return pace;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Errors

API::Failure::Failure(QString message, int status)
    : message(std::move(message))
    , status(status)
{
}

const char *API::Failure::what() const noexcept
{
    m_what = message.toUtf8();
    return m_what.constData();
}

API::Transport::Transport(QNetworkReply::NetworkError code, const QString &platformText)
    : code(code)
    , message(transportSentence(code, platformText))
{
}

QString API::transportSentence(QNetworkReply::NetworkError code, const QString &platformText)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return tr2(QStringLiteral("Can't reach Tamsor. Check your connection."),
                   QStringLiteral("تعذّر الوصول إلى تامسور. تحقّق من اتصالك."));
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // a transfer timeout; a cancel never gets here
        return tr2(QStringLiteral("Tamsor took too long to answer. Check your connection and try again."),
                   QStringLiteral("تأخّر تامسور في الرد. تحقّق من اتصالك وحاول مجددًا."));
    case QNetworkReply::RemoteHostClosedError:
        return tr2(QStringLiteral("The connection to Tamsor was cut. Check your connection and try again."),
                   QStringLiteral("انقطع الاتصال بتامسور. تحقّق من اتصالك وحاول مجددًا."));
    case QNetworkReply::SslHandshakeFailedError:
        return tr2(QStringLiteral("Couldn't make a secure connection to Tamsor. Check your connection and the computer's date."),
                   QStringLiteral("تعذّر إنشاء اتصال آمن بتامسور. تحقّق من اتصالك ومن تاريخ الحاسوب."));
    default:
        break;
    }
    return platformText;
}

const char *API::Transport::what() const noexcept
{
    m_what = message.toUtf8();
    return m_what.constData();
}

QString API::sentenceOf(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->message;
    if (const auto *transport = dynamic_cast<const Transport *>(&e))
        return transport->message;
    return QString::fromUtf8(e.what());
}

QString API::statusSentence(int status)
{
    const auto n = QString::number(status);
    if (status < 500)
        return tr2(QStringLiteral("Tamsor AI couldn't do that (%1). Tap Try again.").arg(n),
                   QStringLiteral("تعذّر ذلك على تامسور (%1). اضغط حاول مجددًا.").arg(n));
    return tr2(QStringLiteral("Tamsor's server took too long (%1). Tap Try again.").arg(n),
               QStringLiteral("تأخر خادم تامسور (%1). اضغط حاول مجددًا.").arg(n));
}

QString API::streamSentence(int status)
{
    const auto n = QString::number(status);
    return tr2(QStringLiteral("Tamsor AI didn't answer (%1). Try again.").arg(n),
               QStringLiteral("لم يجب تامسور (%1). حاول مرة أخرى.").arg(n));
}

QString API::droppedSentence()
{
    return tr2(QStringLiteral("The connection dropped before this reached Tamsor. Try again."),
               QStringLiteral("انقطع الاتصال قبل أن يصل هذا إلى تامسور. حاول مرة أخرى."));
}

QString API::silentSentence()
{
    return tr2(QStringLiteral("Tamsor stopped answering about this. Try again."),
               QStringLiteral("توقّف تامسور عن الرد بشأن هذا. حاول مرة أخرى."));
}

// ---------------------------------------------------------------------------------------------
// The instance

API::API()
{
    const auto configured = Settings::string(QStringLiteral("apiBase"));
    m_base = QUrl(configured ? *configured : QStringLiteral(TAMSOR_SERVICE_ORIGIN));
    m_calls = new QNetworkAccessManager(this);
    m_lanes = new ApiReply::Lanes(this);
}

void API::prepareTransport()
{
    (void)QSslConfiguration::defaultConfiguration();
}

API &API::shared()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!instance())
        instance() = new API;
    return *instance();
}

void API::reopenForTesting()
{
    if (instance())
        instance()->deleteLater();
    instance() = nullptr;
}

void API::setPaceForTesting(const Pace &pace)
{
    paceRef() = pace;
}

const API::Pace &API::pace()
{
    return paceRef();
}

// ---------------------------------------------------------------------------------------------
// Requests

API::Built API::request(const QString &path, const QString &method, const std::optional<QJsonObject> &body) const
{
    Built built;
    const QUrl url = m_base.resolved(QUrl(path));
    built.request = QNetworkRequest(url);
    built.request.setTransferTimeout(int(pace().request.count()));
    // The token never leaves for plain http off this machine, nor for any other origin a
    // redirect might point at.
    if (Origin::mayCarryToken(url)) {
        if (const auto token = Keychain::read(QStringLiteral("token"))) {
            built.request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
            built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                       QNetworkRequest::SameOriginRedirectPolicy);
            built.token = token;
        }
    }
    if (body) {
        built.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        built.body = Json::compact(*body);
        built.hasBody = true;
    }
    built.verb = method.toUtf8();
    return built;
}

void API::refused(const std::optional<QString> &sent)
{
    // Several requests may be in flight: a late 401 for a token that has since been replaced
    // must not delete the new one.
    if (Keychain::read(QStringLiteral("token")) != sent)
        return;
    Keychain::write(std::nullopt, QStringLiteral("token"));
    SignOn::refused();
}

QCoro::Task<QJsonObject> API::call(QString path, QString method, std::optional<QJsonObject> body, Cancellation cancel)
{
    co_return co_await exchangeObject(std::move(path), std::move(method), std::move(body), std::move(cancel), false);
}

QCoro::Task<QJsonObject> API::exchangeObject(QString path, QString method, std::optional<QJsonObject> body,
                                             Cancellation cancel, bool objectOnly)
{
    QPointer<API> self(this);
    // The press that asked keeps its control busy across the turn, and the request stays its own.
    Spend::Later press;
    co_await ApiReply::answersFirst();
    if (!self)
        throw Cancelled{};
    // Made once a connection is free for it: it carries the token as it is when it leaves.
    const auto lane = co_await m_lanes->take(cancel);
    if (!self)
        throw Cancelled{};
    auto built = request(path, method, body);
    auto exchanging = press.send([&] {
        return ApiReply::exchange(*m_calls, built.request, built.verb, built.body, built.hasBody, cancel);
    });
    const auto answer = co_await std::move(exchanging);
    const auto document = QJsonDocument::fromJson(answer.body);
    const auto object = document.isObject() ? document.object() : QJsonObject();
    if (answer.status == 401 && path.startsWith(QLatin1String("api/ai")))
        refused(built.token);
    if (answer.status >= 200 && answer.status <= 299) {
        if (objectOnly && !document.isObject())
            throw Failure(statusSentence(answer.status), answer.status);
        co_return object;
    }
    if (const auto error = Json::optStr(object, QLatin1StringView("error")))
        throw Failure(*error, answer.status);
    throw Failure(statusSentence(answer.status), answer.status);
}

QCoro::Task<QString> API::text(QString path, QJsonObject body, Cancellation cancel)
{
    QPointer<API> self(this);
    Spend::Later press;
    co_await ApiReply::answersFirst();
    if (!self)
        throw Cancelled{};
    const auto lane = co_await m_lanes->take(cancel);
    if (!self)
        throw Cancelled{};
    auto built = request(path, QStringLiteral("POST"), body);
    auto exchanging = press.send([&] {
        return ApiReply::exchange(*m_calls, built.request, built.verb, built.body, true, cancel);
    });
    const auto answer = co_await std::move(exchanging);
    if (answer.status >= 200 && answer.status <= 299)
        co_return QString::fromUtf8(answer.body);
    const auto n = QString::number(answer.status);
    throw Failure(tr2(QStringLiteral("Couldn't lay out the PDF (%1).").arg(n),
                      QStringLiteral("تعذّر تجهيز ملف PDF (%1).").arg(n)),
                  answer.status);
}

// Publishing operations of the build session. The domain call is here because the session's
// own file loading checks a custom domain through it.
#include "BuildSession.h"

#include "API.h"
#include "Haptics.h"

#include <QPointer>

QCoro::Task<bool> BuildSession::domainCall(QString action, QJsonObject extra, QString busy)
{
    if (!m_projectId)
        co_return false;
    QPointer<BuildSession> self(this);
    setShipping(busy);
    setDomainError(std::nullopt);
    QJsonObject body = extra;
    body.insert(QStringLiteral("project"), *m_projectId);
    const QString path = QStringLiteral("api/ai?action=") + action;
    std::optional<QJsonObject> answer;
    std::optional<QString> failure;
    try {
        answer = co_await API::shared().call(path, QStringLiteral("POST"), body, m_gone);
    } catch (const Cancelled &) {
        co_return false;
    } catch (const std::exception &e) {
        failure = API::sentenceOf(e);
    }
    if (!self)
        co_return false;
    bool ok = false;
    if (answer) {
        if (const auto domain = answer->value(QLatin1StringView("domain")); domain.isObject()) {
            if (const auto parsed = SiteDomain::parse(domain.toObject())) {
                const bool wasLive = m_domain && m_domain->live;
                setDomain(parsed);
                if (parsed->live && !wasLive)
                    Haptics::success();
            }
        }
        ok = true;
    } else {
        setDomainError(failure);
        Haptics::failure();
    }
    setShipping(std::nullopt);
    co_return ok;
}

/*
 * Holds the account state behind the QML singleton and fills it from one service answer. A refresh
 * suspends while the service replies, then passes what it got through setters that emit a signal
 * only on a real change. A session number ties the two halves together: it rises with each sign-in
 * or sign-out, and an answer that comes back under a different number is dropped.
 */
#include "Store.h"

#include "API.h"
#include "Json.h"
#include "Keychain.h"
#include "Lang.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "SignOn.h"

#include <algorithm>
#include <limits>

namespace {
int clampedInt(qint64 v)
{
    // Limits before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
    // count.
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool tokenHeld()
{
    return Keychain::read(QStringLiteral("token")).has_value();
}
} // namespace

Points Points::from(const QJsonObject &o)
{
    Points p;
    p.kind = Json::str(o, QLatin1String("kind"), p.kind);
    auto left = Json::optInteger(o, QLatin1String("shown"));
    // Tests for presence, not for zero: "shown" 0 with "left" 40 gives 0.
    if (!left)
        left = Json::optInteger(o, QLatin1String("left"));
    p.left = clampedInt(left.value_or(0));
    if (auto of = Json::optInteger(o, QLatin1String("of")))
        p.of = clampedInt(*of);
    p.keepGoing = Json::boolean(o, QLatin1String("keepGoing"));
    p.paused = Json::boolean(o, QLatin1String("paused"));
    return p;
}

Store::Store(QObject *parent)
    : QObject(parent)
{
    // The client reads "apiBase" once, when it comes into being.
    API::shared();
    // Set directly rather than through the setters, so construction emits nothing and the session
    // count stays 0.
    m_signedIn = tokenHeld();
    m_lang = Lang::current();
    // Left over from an older version of the app.
    Settings::remove(QStringLiteral("history"));
}

Store &Store::shared()
{
    static Store instance(nullptr);
    return instance;
}

Store *Store::create(QQmlEngine *, QJSEngine *)
{
    auto *store = &shared();
    // The instance is a function-local static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

QCoro::Task<> Store::refresh()
{
    if (!m_signedIn)
        co_return;
    // Taken before the wait, since a sign-out can run while the call is suspended.
    const auto session = m_session;
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=me"), QStringLiteral("GET"));
    } catch (const API::Failure &failure) {
        // The client has deleted the refused token. A 401 for a token that has since been
        // replaced (a new sign-in, a renewed token) leaves the new session alone.
        if (failure.status == 401 && session == m_session && !tokenHeld())
            setSignedIn(false);
        co_return;
    } catch (...) {
        // Offline or a server fault: keep showing what we had.
        co_return;
    }
    // Comparing the flag would miss a sign-out followed by a new sign-in: signedIn is true again,
    // but the count has gone from, say, 1 to 3.
    if (session != m_session)
        co_return;
    setEmail(Json::optStr(answer, QLatin1String("email")));
    setName(Json::optStr(answer, QLatin1String("name")));
    const auto points = answer.value(QLatin1String("points"));
    if (points.isObject())
        setPoints(Points::from(points.toObject()));
    const auto models = answer.value(QLatin1String("models"));
    if (models.isObject()) {
        const auto map = models.toObject();
        // All or nothing: one value that is not a boolean keeps the previous map, while an empty
        // object passes and clears it.
        if (std::all_of(map.begin(), map.end(), [](const auto &v) { return v.isBool(); })) {
            QMap<QString, bool> next;
            for (auto it = map.begin(); it != map.end(); ++it)
                next.insert(it.key(), it.value().toBool());
            setModels(next);
        }
    }
}

QCoro::Task<> Store::signOut()
{
    try {
        co_await API::shared().signOut();
    } catch (...) {
        // Signing out here does not depend on the service hearing of it.
    }
    SignOn::signedOutHere();
    // Unfinished work belongs to the account that started it.
    PendingJobs::shared().clear();
    // This also raises the session count, so a refresh still waiting cannot put the old account's
    // data back.
    setSignedIn(false);
    setEmail(std::nullopt);
    setPoints(std::nullopt);
}

void Store::startRefresh()
{
    // A QCoro task starts at once and runs on when the returned task is discarded.
    refresh();
}

void Store::startSignOut()
{
    signOut();
}

void Store::setSignedIn(bool v)
{
    if (m_signedIn == v)
        return;
    m_signedIn = v;
    // Raised before the signal, so a refresh started by a handler belongs to the new session.
    ++m_session;
    Q_EMIT signedInChanged();
}

void Store::setEmail(std::optional<QString> v)
{
    if (m_email == v)
        return;
    m_email = std::move(v);
    Q_EMIT emailChanged();
}

void Store::setName(std::optional<QString> v)
{
    if (m_name == v)
        return;
    m_name = std::move(v);
    Q_EMIT nameChanged();
}

void Store::setPoints(std::optional<Points> v)
{
    if (m_points == v)
        return;
    m_points = std::move(v);
    Q_EMIT pointsChanged();
}

void Store::setLang(const QString &v)
{
    Settings::set(QStringLiteral("lang"), v);
    if (m_lang == v)
        return;
    m_lang = v;
    Q_EMIT langChanged();
}

void Store::setModels(const QMap<QString, bool> &v)
{
    if (m_models == v)
        return;
    m_models = v;
    Q_EMIT modelsChanged();
}

QVariant Store::qmlEmail() const
{
    // An invalid QVariant reaches QML as undefined.
    return m_email ? QVariant(*m_email) : QVariant();
}

QVariant Store::qmlName() const
{
    return m_name ? QVariant(*m_name) : QVariant();
}

QVariant Store::qmlPoints() const
{
    return m_points ? QVariant::fromValue(*m_points) : QVariant();
}

QVariantMap Store::qmlModels() const
{
    QVariantMap out;
    for (auto it = m_models.cbegin(); it != m_models.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

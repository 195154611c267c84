#include "ConnectHub.h"
#include "Favicons.h"

#include "API.h"
#include "Files.h"
#include "Haptics.h"
#include "Json.h"
#include "Keychain.h"
#include "Lang.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

// One web sign-in waiting for its window: ended once, with the callback or with nothing.
class SignInWait : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ended(const QUrl &callback);
};

namespace {

ConnectHub::Pace &pace()
{
    static ConnectHub::Pace p;
    return p;
}

// Spaces and tabs at both ends; line breaks stay.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// A valid address from a text member, or none.
std::optional<QUrl> addressOf(const QJsonObject &o, QLatin1StringView key)
{
    const auto text = Json::optStr(o, key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// The value of the callback's "error" item, when it has one with a value.
std::optional<QString> callbackError(const QUrl &callback)
{
    const QUrlQuery query(callback);
    if (!query.hasQueryItem(QStringLiteral("error")))
        return std::nullopt;
    const auto value = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString couldNotStart()
{
    return tr2(QStringLiteral("Couldn't start the sign-in."), QStringLiteral("تعذّر بدء تسجيل الدخول."));
}

} // namespace

QVariantMap ConnectHub::textMembers(const QJsonObject &o)
{
    QVariantMap out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isString())
            out.insert(it.key(), it.value().toString());
    }
    return out;
}

// --- AppInfo ---

AppInfo::AppInfo(const QJsonObject &o)
    : id(Json::optStr(o, QLatin1String("id")).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
    , name(Json::str(o, QLatin1String("name")))
    , url(Json::str(o, QLatin1String("url")))
    , what(Json::str(o, QLatin1String("what")))
    , site(Json::str(o, QLatin1String("site")))
    , token(Json::optStr(o, QLatin1String("token")))
    , tokenOnly(Json::boolean(o, QLatin1String("tokenOnly")))
{
}

// --- The hub ---

void ConnectHub::setPaceForTesting(const Pace &p)
{
    pace() = p;
}

ConnectHub::ConnectHub(QObject *parent)
    : QObject(parent)
    , m_phone(Connections::list())
    , m_phoneUnreadable(Connections::unreadable())
{
    m_searchWait.setSingleShot(true);
    QObject::connect(&m_searchWait, &QTimer::timeout, this, [this] { find(); });
    QObject::connect(&m_poll, &QTimer::timeout, this, &ConnectHub::poll);
    QObject::connect(&Favicons::shared(), &Favicons::arrived, this, [this] {
        ++m_favicons;
        Q_EMIT faviconsChanged();
    });
}

ConnectHub::~ConnectHub()
{
    // Called off on the next turn: a reply aborted now would resume its coroutine inside this
    // destructor, where the hub still looks alive.
    auto gone = m_gone;
    auto search = m_search;
    QPointer<SignInWait> wait = m_wait;
    const auto end = [gone, search, wait] {
        gone.cancel();
        search.cancel();
        if (wait)
            Q_EMIT wait->ended(QUrl());
    };
    if (auto *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, end);
    else
        end();
}

void ConnectHub::start()
{
    startLoadAll();
    searchSoon();
    m_poll.start(pace().poll);
    // Asked of the secret service on its own thread; the screen says so when nothing keeps them
    // for good, and follows every write that lands elsewhere.
    QObject::connect(&Keychain::notes(), &KeychainNotes::keepingChanged, this, [this] {
        if (const auto known = Keychain::knownKeeping())
            showKeeping(*known);
    });
    [](QPointer<ConnectHub> hub) -> QCoro::Task<> {
        const auto keeping = co_await Keychain::keeping();
        if (hub)
            hub->showKeeping(Keychain::knownKeeping().value_or(keeping));
    }(this);
}

void ConnectHub::showKeeping(Keychain::Keeping keeping)
{
    QString until;
    if (keeping == Keychain::Keeping::UntilLogout)
        until = QStringLiteral("logout");
    else if (keeping == Keychain::Keeping::UntilQuit)
        until = QStringLiteral("quit");
    if (m_keptUntil == until)
        return;
    m_keptUntil = until;
    Q_EMIT keptUntilChanged();
}

void ConnectHub::setQ(const QString &q)
{
    if (m_q == q)
        return;
    m_q = q;
    Q_EMIT qChanged();
    searchSoon();
}

void ConnectHub::searchSoon()
{
    // A newer text calls off the wait and the search in flight; the one made after the last
    // change is the one that reaches the service.
    m_search.cancel();
    m_searchWait.start(pace().search);
}

QVariantList ConnectHub::qmlApps() const
{
    QVariantList out;
    for (const auto &a : m_apps)
        out.append(QVariant::fromValue(a));
    return out;
}

QVariantList ConnectHub::qmlPhone() const
{
    QVariantList out;
    for (const auto &s : m_phone)
        out.append(QVariantMap{{QStringLiteral("name"), s.name}, {QStringLiteral("url"), s.url},
                               {QStringLiteral("token"), s.token}});
    return out;
}

void ConnectHub::setApps(const QList<AppInfo> &apps)
{
    if (m_apps == apps)
        return;
    m_apps = apps;
    Q_EMIT appsChanged();
}

void ConnectHub::setSearching(bool on)
{
    if (m_searching == on)
        return;
    m_searching = on;
    Q_EMIT searchingChanged();
}

void ConnectHub::setKeys(const QVariantMap &keys)
{
    if (m_keys == keys)
        return;
    m_keys = keys;
    Q_EMIT keysChanged();
    Q_EMIT connectedNamesChanged();
}

void ConnectHub::setPhone(const QList<Connections::Server> &phone)
{
    if (m_phone == phone)
        return;
    m_phone = phone;
    Q_EMIT phoneChanged();
    Q_EMIT connectedNamesChanged();
}

void ConnectHub::savePhone()
{
    Connections::save(m_phone);
    if (std::exchange(m_phoneUnreadable, false))
        Q_EMIT phoneUnreadableChanged();
}

void ConnectHub::setOpen(const QString &open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void ConnectHub::setTyped(const QString &id, const QString &text)
{
    if (m_typed.contains(id) && m_typed.value(id).toString() == text)
        return;
    m_typed.insert(id, text);
    Q_EMIT typedChanged();
}

void ConnectHub::type(const QString &id, const QString &text)
{
    setTyped(id, text);
    setErrEntry(id, std::nullopt);
}

void ConnectHub::setErrEntry(const QString &key, const std::optional<QString> &text)
{
    if (!text) {
        if (m_errs.remove(key))
            Q_EMIT errsChanged();
        return;
    }
    if (m_errs.contains(key) && m_errs.value(key).toString() == *text)
        return;
    m_errs.insert(key, *text);
    Q_EMIT errsChanged();
}

void ConnectHub::setErr(const QString &key, const QString &text)
{
    setErrEntry(key, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void ConnectHub::setBusy(const QString &busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void ConnectHub::setTokenMode(const QString &id, bool on)
{
    const bool has = m_tokenMode.contains(id);
    if (on == has)
        return;
    if (on)
        m_tokenMode.append(id);
    else
        m_tokenMode.removeAll(id);
    Q_EMIT tokenModeChanged();
}

void ConnectHub::addTokenMode(const QString &id)
{
    setTokenMode(id, true);
}

void ConnectHub::setHf(const QVariantMap &hf)
{
    if (m_hf == hf)
        return;
    const bool wasOn = hfConnected();
    m_hf = hf;
    Q_EMIT hfChanged();
    if (wasOn != hfConnected())
        Q_EMIT connectedNamesChanged();
}

bool ConnectHub::hfConnected() const
{
    const auto value = m_hf.value(QStringLiteral("connected"));
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

void ConnectHub::setWeb(const QUrl &web)
{
    if (m_web == web)
        return;
    m_web = web;
    Q_EMIT webChanged();
}

void ConnectHub::setCustom(const QString &custom)
{
    if (m_custom == custom)
        return;
    m_custom = custom;
    Q_EMIT customChanged();
}

void ConnectHub::setSignIn(const QUrl &page)
{
    if (m_signIn == page)
        return;
    m_signIn = page;
    Q_EMIT signInChanged();
}

bool ConnectHub::isOn(const AppInfo &app) const
{
    return std::any_of(m_phone.begin(), m_phone.end(), [&](const auto &s) { return s.url == app.url; });
}

bool ConnectHub::isOn(const QVariant &app) const
{
    return isOn(appOf(app));
}

AppInfo ConnectHub::appOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<AppInfo>())
        return value.value<AppInfo>();
    const auto map = value.toMap();
    AppInfo app(QJsonObject::fromVariantMap(map));
    if (!map.contains(QStringLiteral("id")))
        app.id.clear();
    if (map.value(QStringLiteral("hasToken")).toBool() == false && map.value(QStringLiteral("token")).toString().isEmpty())
        app.token.reset();
    return app;
}

// --- Loading ---

QCoro::Task<> ConnectHub::loadAll()
{
    QPointer<ConnectHub> self(this);
    if (++m_loads == 1)
        Q_EMIT loadingChanged();
    co_await load();
    if (self && --m_loads == 0)
        Q_EMIT loadingChanged();
}

QCoro::Task<> ConnectHub::load()
{
    QPointer<ConnectHub> self(this);
    const auto gone = m_gone;
    try {
        const auto answer = co_await API::shared().call(QStringLiteral("api/ai?action=keys"), QStringLiteral("GET"),
                                                        std::nullopt, gone);
        if (!self)
            co_return;
        if (answer.value(QLatin1String("keys")).isObject())
            setKeys(textMembers(Json::object(answer, QLatin1String("keys"))));
    } catch (const Cancelled &) {
        co_return;
    } catch (...) {
        // The hints stay as they were; the load goes on.
    }
    if (!self)
        co_return;
    co_await refreshHiggsfield();
    if (!self)
        co_return;

    QJsonObject listed;
    try {
        listed = co_await API::shared().call(QStringLiteral("api/ai?action=mcp_list"), QStringLiteral("GET"),
                                             std::nullopt, gone);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    const auto connected = Json::allObjects(listed, QLatin1String("connected"));
    if (!connected)
        co_return;
    // Only adds: entries the service does not list stay, and present ones keep name and token.
    auto phone = m_phone;
    for (const auto &o : *connected) {
        const auto url = Json::optStr(o, QLatin1String("url"));
        if (!url)
            continue;
        const bool present = std::any_of(phone.begin(), phone.end(), [&](const auto &s) { return s.url == *url; });
        if (!present)
            phone.append({Json::optStr(o, QLatin1String("name")).value_or(QStringLiteral("app")).toLower(), *url, {}});
    }
    setPhone(phone);
    Connections::update(m_phone);
}

QCoro::Task<> ConnectHub::find()
{
    m_search.cancel();
    m_search = Cancellation();
    const auto cancel = m_search;
    const int run = ++m_searchRun;
    QPointer<ConnectHub> self(this);
    setSearching(true);
    const auto path = QStringLiteral("api/ai?action=mcp_search&q=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(trimBlanks(m_q)));
    try {
        const auto answer = co_await API::shared().call(path, QStringLiteral("GET"), std::nullopt, cancel);
        if (!self)
            co_return;
        QList<AppInfo> apps;
        if (const auto objects = Json::allObjects(answer, QLatin1String("apps"))) {
            for (const auto &o : *objects)
                apps.append(AppInfo(o));
        }
        setApps(apps);
    } catch (...) {
        // The list stays; nothing is shown.
    }
    if (self && run == m_searchRun)
        setSearching(false);
}

QCoro::Task<> ConnectHub::refreshHiggsfield()
{
    QPointer<ConnectHub> self(this);
    try {
        const auto answer = co_await API::shared().call(QStringLiteral("api/ai?action=hf_status"),
                                                        QStringLiteral("GET"), std::nullopt, m_gone);
        if (self)
            setHf(answer.toVariantMap());
    } catch (...) {
        // The account block keeps what it showed.
    }
}

void ConnectHub::poll()
{
    // Asks only while the account is signed in, and one read at a time.
    if (!hfConnected() || m_polling)
        return;
    m_polling = true;
    [](QPointer<ConnectHub> self) -> QCoro::Task<> {
        co_await self->refreshHiggsfield();
        if (self)
            self->m_polling = false;
    }(this);
}

// --- Higgsfield ---

QCoro::Task<> ConnectHub::signInHiggsfield()
{
    QPointer<ConnectHub> self(this);
    const auto hfKey = QStringLiteral("hf");
    setBusy(hfKey);
    setErrEntry(hfKey, std::nullopt);
    const auto unreachable = [] {
        return tr2(QStringLiteral("Couldn't reach Higgsfield. Try again."),
                   QStringLiteral("تعذّر الوصول إلى Higgsfield. حاول مجددًا."));
    };
    const auto state = nonce();
    std::optional<QUrl> page;
    try {
        const auto path = QStringLiteral("api/ai?action=hf_connect&state=") + state;
        const auto answer = co_await API::shared().call(path, QStringLiteral("GET"), std::nullopt, m_gone);
        page = addressOf(answer, QLatin1String("url"));
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!page || !signInAllowed(*page)) {
        setErrEntry(hfKey, unreachable());
        setBusy({});
        co_return;
    }
    const auto confirm = co_await signInRound(*page, state, hfKey);
    if (!self)
        co_return;
    if (!confirm) {
        setBusy({});
        co_return;
    }
    co_await refreshHiggsfield();
    if (!self)
        co_return;
    // A callback without the attempt's state counts only when the service says so.
    if (*confirm == Confirm::Unconfirmed && !hfConnected()) {
        setErrEntry(hfKey, couldNotStart());
        setBusy({});
        co_return;
    }
    Haptics::success();
    setBusy({});
}

QCoro::Task<> ConnectHub::signOutHiggsfield()
{
    QPointer<ConnectHub> self(this);
    const auto hfKey = QStringLiteral("hf");
    setErrEntry(hfKey, std::nullopt);
    try {
        const auto answer = co_await API::shared().call(QStringLiteral("api/ai?action=hf_disconnect"),
                                                        QStringLiteral("GET"), std::nullopt, m_gone);
        if (self)
            setHf(answer.toVariantMap());
    } catch (const Cancelled &) {
    } catch (const std::exception &e) {
        // The account is still signed in on the service as far as we know: keep showing it.
        if (self)
            setErrEntry(hfKey, API::sentenceOf(e));
    }
}

// --- Apps ---

QCoro::Task<> ConnectHub::connect(AppInfo app, std::optional<QString> errKey)
{
    QPointer<ConnectHub> self(this);
    const auto key = errKey.value_or(app.url);
    setBusy(app.url);
    setErrEntry(key, std::nullopt);
    const auto state = nonce();
    QJsonObject answer;
    bool failed = false;
    try {
        const QJsonObject body{{QStringLiteral("url"), app.url}, {QStringLiteral("name"), app.name},
                               {QStringLiteral("state"), state}};
        const auto path = QStringLiteral("api/ai?action=mcp_start");
        answer = co_await API::shared().call(path, QStringLiteral("POST"), body, m_gone);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        setErrEntry(key, tr2(QStringLiteral("Couldn't reach ") + app.name + QStringLiteral(". Try again."),
                             QStringLiteral("تعذّر الوصول إلى ") + app.name + QStringLiteral(". حاول مجددًا.")));
        setBusy({});
        co_return;
    }
    if (Json::boolean(answer, QLatin1String("open"))) {
        addPhone(app, {});
        setBusy({});
        co_return;
    }
    if (Json::boolean(answer, QLatin1String("needsToken"))) {
        addTokenMode(app.url);
        setErrEntry(key, tr2(app.name + QStringLiteral(" doesn't offer sign-in to other apps, so use a token: steps below."),
                             QStringLiteral("لا يتيح ") + app.name
                                 + QStringLiteral(" تسجيل الدخول للتطبيقات الأخرى، استخدم رمزًا: الخطوات أدناه.")));
        setBusy({});
        co_return;
    }
    if (const auto page = addressOf(answer, QLatin1String("url"))) {
        if (!signInAllowed(*page)) {
            setErrEntry(key, couldNotStart());
            setBusy({});
            co_return;
        }
        const auto confirm = co_await signInRound(*page, state, key);
        if (!self)
            co_return;
        if (!confirm) {
            setBusy({});
            co_return;
        }
        if (*confirm == Confirm::Unconfirmed) {
            // A callback without the attempt's state counts only once the service lists the app.
            bool listed = false;
            try {
                const auto list = co_await API::shared().call(QStringLiteral("api/ai?action=mcp_list"),
                                                              QStringLiteral("GET"), std::nullopt, m_gone);
                for (const auto &o : Json::objects(list, QLatin1String("connected")))
                    listed = listed || Json::optStr(o, QLatin1String("url")) == app.url;
            } catch (...) {
            }
            if (!self)
                co_return;
            if (!listed) {
                setErrEntry(key, couldNotStart());
                setBusy({});
                co_return;
            }
        }
        addPhone(app, {});
        if (errKey == QStringLiteral("custom"))
            setCustom({});
        setBusy({});
        co_return;
    }
    setErrEntry(key, Json::optStr(answer, QLatin1String("error")).value_or(couldNotStart()));
    setBusy({});
}

void ConnectHub::addPhone(const AppInfo &app, const QString &token)
{
    auto phone = m_phone;
    phone.removeIf([&](const auto &s) { return s.url == app.url; });
    phone.append({app.name.toLower().replace(u' ', u'-'), app.url, token});
    setPhone(phone);
    savePhone();
    setTyped(app.url, {});
    setOpen({});
    Haptics::success();
}

void ConnectHub::addToken(const QVariant &app, const QString &token)
{
    addPhone(appOf(app), token.trimmed());
}

QCoro::Task<> ConnectHub::disconnect(AppInfo app)
{
    // The device forgets the app only once the service has let go of it too: otherwise the
    // service would go on holding a connection the device no longer shows.
    QPointer<ConnectHub> self(this);
    setErrEntry(app.url, std::nullopt);
    try {
        const QJsonObject body{{QStringLiteral("url"), app.url}};
        const auto path = QStringLiteral("api/ai?action=mcp_disconnect");
        co_await API::shared().call(path, QStringLiteral("POST"), body, m_gone);
    } catch (const Cancelled &) {
        co_return;
    } catch (const std::exception &e) {
        if (self)
            setErrEntry(app.url, API::sentenceOf(e));
        co_return;
    }
    if (!self)
        co_return;
    auto phone = m_phone;
    phone.removeIf([&](const auto &s) { return s.url == app.url; });
    setPhone(phone);
    savePhone();
}

QCoro::Task<> ConnectHub::connectCustom()
{
    const QUrl url(m_custom);
    if (!url.isValid() || url.host().isEmpty()) {
        setErrEntry(QStringLiteral("custom"), tr2(QStringLiteral("That needs to be a full https:// address."),
                                                  QStringLiteral("يجب أن يكون عنوان https:// كاملًا.")));
        co_return;
    }
    const auto host = url.host();
    const QJsonObject made{{QStringLiteral("id"), m_custom},
                           {QStringLiteral("name"), QString(host).remove(QStringLiteral("mcp."))},
                           {QStringLiteral("url"), m_custom},
                           {QStringLiteral("site"), host}};
    co_await connect(AppInfo(made), QStringLiteral("custom"));
}

QUrl ConnectHub::favicon(const QString &site)
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    QUrl lookup(Settings::string(QStringLiteral("faviconLookup")).value_or(QStringLiteral("https://www.google.com/s2/favicons")));
    if (lookup.scheme() != QLatin1String("https") || lookup.host().isEmpty() || !hostName.match(site).hasMatch())
        return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("domain"), site);
    query.addQueryItem(QStringLiteral("sz"), QStringLiteral("128"));
    lookup.setQuery(query);
    return lookup;
}

QUrl ConnectHub::faviconShown(const QString &site)
{
    return Favicons::shared().shown(qmlEngine(this), site);
}

// --- The web sign-in ---

QCoro::Task<std::optional<ConnectHub::Confirm>> ConnectHub::signInRound(QUrl page, QString state, QString errKey)
{
    QPointer<ConnectHub> self(this);
    const auto callback = co_await authenticate(page);
    if (!self || !callback)
        co_return std::nullopt;
    const auto confirm = stateOf(*callback, state);
    if (confirm == Confirm::Refused) {
        setErrEntry(errKey, couldNotStart());
        co_return std::nullopt;
    }
    if (const auto error = callbackError(*callback)) {
        setErrEntry(errKey, *error);
        co_return std::nullopt;
    }
    co_return confirm;
}

QCoro::Task<std::optional<QUrl>> ConnectHub::authenticate(QUrl url)
{
    if (!signInAllowed(url))
        co_return std::nullopt;
    // One sign-in at a time: an earlier one still waiting ends without a callback.
    if (m_wait)
        signInEnded(QUrl());
    QPointer<ConnectHub> self(this);
    auto *wait = new SignInWait;
    m_wait = wait;
    setSignIn(url);
    const auto callback = co_await qCoro(wait, &SignInWait::ended);
    wait->deleteLater();
    if (!self)
        co_return std::nullopt;
    if (m_wait == wait)
        m_wait = nullptr;
    setSignIn({});
    if (callback.isEmpty())
        co_return std::nullopt;
    co_return callback;
}

void ConnectHub::signInEnded(const QUrl &callback)
{
    // Resumes the waiting sign-in once; later reports (an earlier window's) are ignored.
    auto *wait = m_wait;
    if (!wait)
        return;
    m_wait = nullptr;
    Q_EMIT wait->ended(callback);
}

bool ConnectHub::signInAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const auto scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QString ConnectHub::signInStorage()
{
    const auto path = Files::dataDir() + QStringLiteral("/signin");
    Files::ensurePrivateDir(path);
    return path;
}

ConnectHub::Confirm ConnectHub::stateOf(const QUrl &callback, const QString &nonce)
{
    const QUrlQuery query(callback);
    if (!query.hasQueryItem(QStringLiteral("state")))
        return Confirm::Unconfirmed;
    return query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == nonce ? Confirm::Ok : Confirm::Refused;
}

QString ConnectHub::nonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// --- Starters for the view ---

void ConnectHub::startLoadAll()
{
    loadAll();
}

void ConnectHub::startSignInHiggsfield()
{
    if (!m_busy.isEmpty())
        return;
    signInHiggsfield();
}

void ConnectHub::startSignOutHiggsfield()
{
    signOutHiggsfield();
}

void ConnectHub::startConnect(const QVariant &app, const QString &errKey)
{
    if (!m_busy.isEmpty())
        return;
    connect(appOf(app), errKey.isEmpty() ? std::nullopt : std::optional<QString>(errKey));
}

void ConnectHub::startDisconnect(const QVariant &app)
{
    disconnect(appOf(app));
}

void ConnectHub::startSaveKey(const QString &provider, const QString &key)
{
    // One operation at a time: a second save or removal would race the first one's answer.
    if (!m_busy.isEmpty())
        return;
    saveKey(provider, key);
}

void ConnectHub::startConnectCustom()
{
    if (!m_busy.isEmpty())
        return;
    connectCustom();
}

#include "ConnectHub.moc"

#pragma once
// The Connect screen's state and operations: the user's AI-provider keys (kept by the service,
// shown as hints), MCP apps connected through the service or with a pasted token, servers added
// by address, and the Higgsfield account. The screen draws only from these fields; one busy
// marker disables every save, sign-in and connect button while an operation runs, and every
// card's error line is one entry of `errs`.
//
// Main thread only. Operations are coroutines that never throw; they end with the hub (its
// requests are called off, its timers stop) and look at the hub again after every wait.
#include "Cancel.h"
#include "Connections.h"
#include "Keychain.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <optional>

// One MCP app of a search answer (or made for an address the user typed).
struct AppInfo
{
    Q_GADGET
    QML_VALUE_TYPE(appInfo)
    // The service's id of the app.
    Q_PROPERTY(QString id MEMBER id)
    // Display name; also sent when connecting.
    Q_PROPERTY(QString name MEMBER name)
    // The app's server address: its identity on the screen.
    Q_PROPERTY(QString url MEMBER url)
    // One line saying what it does.
    Q_PROPERTY(QString what MEMBER what)
    // Host of its web site (its icon is looked up by it).
    Q_PROPERTY(QString site MEMBER site)
    // Page where a token is made; empty when the app has none.
    Q_PROPERTY(QString token READ tokenText)
    Q_PROPERTY(bool hasToken READ hasToken)
    // No sign-in for other apps: the card goes straight to the token steps.
    Q_PROPERTY(bool tokenOnly MEMBER tokenOnly)

public:
    QString id;
    QString name;
    QString url;
    QString what;
    QString site;
    std::optional<QString> token;
    bool tokenOnly = false;

    AppInfo() = default;
    // Members count only with their own JSON type; a missing id becomes a new upper-case UUID.
    explicit AppInfo(const QJsonObject &o);
    [[nodiscard]] QString tokenText() const { return token.value_or(QString()); }
    [[nodiscard]] bool hasToken() const { return token.has_value(); }
    bool operator==(const AppInfo &) const = default;
};

// One AI provider of the key cards.
struct Company
{
    Q_GADGET
    QML_VALUE_TYPE(company)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    // What it is used for, in the language of the table.
    Q_PROPERTY(QString what MEMBER what)
    // Web domain: shown on the first step, searched, its icon when there is no logo.
    Q_PROPERTY(QString site MEMBER site)
    // The page where keys are made.
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QStringList steps MEMBER steps)
    // The app's own mark, or empty.
    Q_PROPERTY(QString logo MEMBER logo)

public:
    QString id;
    QString name;
    QString what;
    QString site;
    QString url;
    QStringList steps;
    QString logo;
};

class ConnectHub : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Counts the site icons that arrived; cards read it to ask for theirs again.
    Q_PROPERTY(int favicons READ favicons NOTIFY faviconsChanged)
    // The search text; every change restarts the search.
    Q_PROPERTY(QString q READ q WRITE setQ NOTIFY qChanged)
    // The apps of the last successful search, in the service's order (AppInfo values).
    Q_PROPERTY(QVariantList apps READ qmlApps NOTIFY appsChanged)
    // A search request is running.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // Key hints by provider id: a provider with an entry has a saved key.
    Q_PROPERTY(QVariantMap keys READ keys NOTIFY keysChanged)
    // The hub's copy of the device server list ([{name, url, token}]).
    Q_PROPERTY(QVariantList phone READ qmlPhone NOTIFY phoneChanged)
    // The device's saved list could not be read: it stays as it was until the user changes the
    // list here.
    Q_PROPERTY(bool phoneUnreadable READ phoneUnreadable NOTIFY phoneUnreadableChanged)
    // How long the apps connected here, their tokens and the sign-in are kept when it is not
    // for good: "logout" (only the session keyring took them: until the user logs out of the
    // computer), "quit" (no keyring took them: in memory until the app quits); else empty.
    Q_PROPERTY(QString keptUntil READ keptUntil NOTIFY keptUntilChanged)
    // The one expanded card (a provider id or an app's url); empty when all are collapsed.
    Q_PROPERTY(QString open READ open WRITE setOpen NOTIFY openChanged)
    // What was typed or pasted into each key or token box, by card id.
    Q_PROPERTY(QVariantMap typed READ typed NOTIFY typedChanged)
    // The error line of each card: provider id, app url, "custom", "hf".
    Q_PROPERTY(QVariantMap errs READ errs NOTIFY errsChanged)
    // The operation in flight (an app url, "hf", a provider id); empty when idle.
    Q_PROPERTY(QString busy READ busy NOTIFY busyChanged)
    // Cards switched to token entry: app urls, and "higgsfield" for its key box.
    Q_PROPERTY(QStringList tokenMode READ tokenMode NOTIFY tokenModeChanged)
    // The Higgsfield account as the service last told it ("connected", "balance", ...).
    Q_PROPERTY(QVariantMap hf READ hf NOTIFY hfChanged)
    // The outside page shown in the in-app browser; empty when the sheet is closed.
    Q_PROPERTY(QUrl web READ web WRITE setWeb NOTIFY webChanged)
    // The custom-address field.
    Q_PROPERTY(QString custom READ custom WRITE setCustom NOTIFY customChanged)

    // The provider table (Company values), built once in the language of first use.
    Q_PROPERTY(QVariantList companies READ qmlCompanies CONSTANT)
    // The providers that match the search.
    Q_PROPERTY(QVariantList shownCompanies READ qmlShownCompanies NOTIFY qChanged)
    // The names of the connected strip.
    Q_PROPERTY(QStringList connectedNames READ connectedNames NOTIFY connectedNamesChanged)
    // The Higgsfield account is signed in.
    Q_PROPERTY(bool hfConnected READ hfConnected NOTIFY hfChanged)
    // The sign-in page the window should show now; empty when no sign-in runs.
    Q_PROPERTY(QUrl signIn READ signIn NOTIFY signInChanged)
    // A load (keys, account, connected apps) is running: the refresh shows progress.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    // How long the hub waits; tests shorten them.
    struct Pace
    {
        std::chrono::milliseconds search{300}; // after the last change of q
        std::chrono::milliseconds poll{30'000}; // between balance reads
    };
    static void setPaceForTesting(const Pace &pace);

    [[nodiscard]] int favicons() const { return m_favicons; }

    // The verdict of the key-shape check.
    struct Verdict
    {
        bool ok = false;
        QString say;
    };

    explicit ConnectHub(QObject *parent = nullptr);
    ~ConnectHub() override;

    [[nodiscard]] QString q() const { return m_q; }
    void setQ(const QString &q);
    [[nodiscard]] const QList<AppInfo> &apps() const { return m_apps; }
    [[nodiscard]] QVariantList qmlApps() const;
    [[nodiscard]] bool searching() const { return m_searching; }
    [[nodiscard]] QVariantMap keys() const { return m_keys; }
    [[nodiscard]] const QList<Connections::Server> &phone() const { return m_phone; }
    [[nodiscard]] bool phoneUnreadable() const { return m_phoneUnreadable; }
    [[nodiscard]] QString keptUntil() const { return m_keptUntil; }
    [[nodiscard]] QVariantList qmlPhone() const;
    [[nodiscard]] QString open() const { return m_open; }
    void setOpen(const QString &open);
    [[nodiscard]] QVariantMap typed() const { return m_typed; }
    [[nodiscard]] QVariantMap errs() const { return m_errs; }
    [[nodiscard]] QString busy() const { return m_busy; }
    [[nodiscard]] QStringList tokenMode() const { return m_tokenMode; }
    [[nodiscard]] QVariantMap hf() const { return m_hf; }
    [[nodiscard]] bool hfConnected() const;
    [[nodiscard]] QUrl web() const { return m_web; }
    void setWeb(const QUrl &web);
    [[nodiscard]] QString custom() const { return m_custom; }
    void setCustom(const QString &custom);
    [[nodiscard]] QUrl signIn() const { return m_signIn; }
    [[nodiscard]] bool loading() const { return m_loads > 0; }

    [[nodiscard]] static const QList<Company> &companies();
    [[nodiscard]] QList<Company> shownCompanies() const;
    [[nodiscard]] QVariantList qmlCompanies() const;
    [[nodiscard]] QVariantList qmlShownCompanies() const;
    [[nodiscard]] QStringList connectedNames() const;

    // Whether the app has an entry in the device list (same url).
    [[nodiscard]] bool isOn(const AppInfo &app) const;
    Q_INVOKABLE bool isOn(const QVariant &app) const;

    // Whether text has the form of provider id's keys, with one sentence for the user.
    [[nodiscard]] static Verdict shape(const QString &id, const QString &key);
    // The same for QML: {ok, say}; no verdict (undefined) for an empty field. Trims the text.
    Q_INVOKABLE QVariant verdict(const QString &id) const;

    // Text typed or pasted into a box: kept, and the box's error line goes.
    Q_INVOKABLE void type(const QString &id, const QString &text);
    // Cards switched to token or key entry (the "use a token/key instead" links).
    Q_INVOKABLE void setTokenMode(const QString &id, bool on);
    // An error line set by the view itself (the token box's check); empty removes it.
    Q_INVOKABLE void setErr(const QString &key, const QString &text);

    // The screen's tasks: load, the first search, the balance poll.
    Q_INVOKABLE void start();

    // Operations; each start… runs one for the view and returns at once.
    QCoro::Task<> loadAll();
    QCoro::Task<> find();
    QCoro::Task<> refreshHiggsfield();
    QCoro::Task<> signInHiggsfield();
    QCoro::Task<> signOutHiggsfield();
    QCoro::Task<> connect(AppInfo app, std::optional<QString> errKey = std::nullopt);
    QCoro::Task<> disconnect(AppInfo app);
    QCoro::Task<> saveKey(QString provider, QString key);
    // The custom card's Connect; returns the connection when one starts.
    QCoro::Task<> connectCustom();
    // Runs one web sign-in at url; the address the service's pages sent back, or none when the
    // window was closed or cannot show that address. Resumed once.
    QCoro::Task<std::optional<QUrl>> authenticate(QUrl url);
    void addPhone(const AppInfo &app, const QString &token);

    Q_INVOKABLE void startLoadAll();
    Q_INVOKABLE void startSignInHiggsfield();
    Q_INVOKABLE void startSignOutHiggsfield();
    Q_INVOKABLE void startConnect(const QVariant &app, const QString &errKey = {});
    Q_INVOKABLE void startDisconnect(const QVariant &app);
    Q_INVOKABLE void startSaveKey(const QString &provider, const QString &key);
    Q_INVOKABLE void startConnectCustom();
    // The token box of an app card: the trimmed token recorded for the app.
    Q_INVOKABLE void addToken(const QVariant &app, const QString &token);

    // The sign-in window's end: the callback address it caught, or empty when it was closed.
    Q_INVOKABLE void signInEnded(const QUrl &callback);
    // Whether the sign-in window may show an address: https, or http on the loopback address.
    Q_INVOKABLE static bool signInAllowed(const QUrl &url);
    // The sign-in window's storage folder (created private); it keeps the sign-in cookies.
    Q_INVOKABLE static QString signInStorage();

    // The icon of a site from the favicon lookup (the "faviconLookup" setting), asked for
    // 128-pixel icons; empty for a lookup that is not https or a site that is no host name.
    Q_INVOKABLE static QUrl favicon(const QString &site);
    // The site's icon as a card shows it: a fetched picture's address, or empty while there is
    // none (the card shows its stand-in symbol). Read again when `favicons` changes.
    Q_INVOKABLE QUrl faviconShown(const QString &site);

    // An AppInfo from QML (an appInfo value or a plain object).
    [[nodiscard]] static AppInfo appOf(const QVariant &value);

Q_SIGNALS:
    void faviconsChanged();
    void qChanged();
    void appsChanged();
    void searchingChanged();
    void keysChanged();
    void phoneChanged();
    void phoneUnreadableChanged();
    void keptUntilChanged();
    void openChanged();
    void typedChanged();
    void errsChanged();
    void busyChanged();
    void tokenModeChanged();
    void hfChanged();
    void webChanged();
    void customChanged();
    void connectedNamesChanged();
    void signInChanged();
    void loadingChanged();

private:
    enum class Confirm { Ok, Refused, Unconfirmed };
    // A connection's web sign-in at page, its callback checked against the attempt's state:
    // how far the callback is confirmed, or none when the round ended there (the window closed,
    // or a refused state or the service's error, written under errKey). Check the hub after.
    QCoro::Task<std::optional<Confirm>> signInRound(QUrl page, QString state, QString errKey);

    void setApps(const QList<AppInfo> &apps);
    void setSearching(bool on);
    void setKeys(const QVariantMap &keys);
    void setPhone(const QList<Connections::Server> &phone);
    // Saves the user's change of the list.
    void savePhone();
    void setTyped(const QString &id, const QString &text);
    void setErrEntry(const QString &key, const std::optional<QString> &text);
    void setBusy(const QString &busy);
    void setHf(const QVariantMap &hf);
    void addTokenMode(const QString &id);
    void setSignIn(const QUrl &page);
    QCoro::Task<> load();
    void poll();
    void searchSoon();
    void showKeeping(Keychain::Keeping keeping);
    // The callback's state against the attempt's nonce: the same, another one, or none given.
    static Confirm stateOf(const QUrl &callback, const QString &nonce);
    static QString nonce();
    // The text members of an object; others are dropped.
    static QVariantMap textMembers(const QJsonObject &o);

    QString m_q;
    QList<AppInfo> m_apps;
    bool m_searching = false;
    QVariantMap m_keys;
    QList<Connections::Server> m_phone;
    bool m_phoneUnreadable = false;
    QString m_keptUntil;
    QString m_open;
    QVariantMap m_typed;
    QVariantMap m_errs;
    QString m_busy;
    QStringList m_tokenMode;
    QVariantMap m_hf;
    QUrl m_web;
    QString m_custom;
    QUrl m_signIn;

    QTimer m_searchWait;
    QTimer m_poll;
    int m_favicons = 0;
    Cancellation m_search; // the search in flight
    int m_searchRun = 0;
    int m_loads = 0;
    bool m_polling = false;
    class SignInWait *m_wait = nullptr;
    Cancellation m_gone; // fires once the hub is gone
};

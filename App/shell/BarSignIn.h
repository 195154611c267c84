#pragma once
// Single sign-on through the sibling menu-bar app "Tamsor Bar": a user signed in there is
// signed in here without an e-mail code. The session token is borrowed over the sibling app's
// Unix socket (one JSON request, one JSON answer per connection, after checking who listens),
// renewed silently near its end, re-asked for after the service refused it, and dropped when
// the sibling app signs out. The sibling app announces sign-in and sign-out as D-Bus signals
// on the session bus: interface "com.tamsor.bar", members "signedIn" and "signedOut", sent by
// the owner of the bus name "com.tamsor.bar" (from any object path; arguments are not read).
//
// Everything runs on the main thread; only the socket exchange runs on a worker, awaited.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class BarSignIn : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // An account is signed in on Tamsor Bar (as last looked up with lookUp()): the sign-in
    // screen offers to continue with it.
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY accountChanged)
    // That account's e-mail; empty when there is none.
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)
    // That account's display name; empty when Tamsor Bar gave none.
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)

public:
    // Who is signed in on the menu-bar app.
    struct Account
    {
        QString email; // always holds an "@"
        QString name;  // empty when the sibling app sent none or an empty one
        bool silent = false;
        friend bool operator==(const Account &, const Account &) = default;
    };
    // Told true after a silent renewal stored a token, false after a borrowed token was dropped.
    using Handler = std::function<void(bool)>;

    // The sibling app's well-known D-Bus name and the interface of its two signals.
    static constexpr auto busName = "com.tamsor.bar";
    static constexpr auto busInterface = "com.tamsor.bar";
    // The setting naming the sibling app's installed program, checked against the socket's peer.
    static constexpr auto programKey = "bar.executable";

    [[nodiscard]] static BarSignIn &shared();
    static BarSignIn *create(QQmlEngine *, QJSEngine *);

    // Keeps the handler (replacing any earlier one), hooks the service client's refusal, starts
    // listening to the sibling app's signals and starts a silent renewal. Called once at launch.
    static void start(Handler changed);
    // Silent renewal: borrows a token when none is held, or renews a borrowed one near its end.
    static QCoro::Task<> renewIfNeeded();
    // The service refused the session token (the client already deleted it).
    static void refused();
    // The user signed out in this app: silent renewal stays off until they pick Tamsor Bar again.
    static void signedOutHere();
    // Who is signed in on the menu-bar app, or nothing.
    static QCoro::Task<std::optional<Account>> account();
    // Interactive sign-in: nothing when the token is stored, else the sentence to show.
    static QCoro::Task<std::optional<QString>> continueWithBar();

    // The sentence for a failure code, in the interface language.
    [[nodiscard]] static QString message(const QString &code);
    // The socket exchange's time-out for sending and for each read (25 s).
    static void setTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);
    // Replaces the clock (seconds since 1970); nothing restores the real one.
    static void setNowForTesting(std::optional<double> secondsSince1970);
    // Forgets the last refusal and the looked-up account; the handler and subscriptions stay.
    static void resetForTesting();

    [[nodiscard]] bool hasAccount() const { return m_account.has_value(); }
    [[nodiscard]] QString accountEmail() const { return m_account ? m_account->email : QString(); }
    [[nodiscard]] QString accountName() const { return m_account ? m_account->name : QString(); }

    // For the sign-in screen: looks up the account (the properties above follow).
    Q_INVOKABLE void lookUp();
    // For the sign-in screen: continueWithBar(); the outcome arrives as signInFinished.
    Q_INVOKABLE void signInWithBar();

Q_SIGNALS:
    void accountChanged();
    // Empty on success (the token is stored), else the sentence to show.
    void signInFinished(const QString &message);

private Q_SLOTS:
    void barSignedIn();
    void barSignedOut();

private:
    struct Outcome
    {
        enum Kind { Stored, Failed, Dropped } kind;
        QString code;
    };

    BarSignIn() = default;

    static void listen();
    static void forget();
    [[nodiscard]] static bool fromBar();
    [[nodiscard]] static double now();
    static QCoro::Task<Outcome> requestToken(bool interactive);
    static QCoro::Task<std::optional<QJsonObject>> ask(QJsonObject request);
    QCoro::Task<> lookUpTask();
    QCoro::Task<> signInTask();
    void setAccount(std::optional<Account> account);

    Handler m_changed;
    bool m_listening = false;
    std::optional<double> m_lastRefusal; // nothing: the distant past
    std::optional<Account> m_account;
};

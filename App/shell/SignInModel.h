#pragma once
// The state and operations of the sign-in screen: the menu-bar offer, review-password entry,
// e-mail entry and code entry, the provider row and the language button. One instance lives
// with each build of the screen, so a rebuild (the language switch) starts it afresh; nothing
// is kept between launches.
//
// The operations started by the user run to their end even when the screen has gone (a
// sign-in that succeeds still signs the user in); the two start tasks (menu-bar account and
// provider status) end with the screen. Main thread only.
#include "Cancel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <optional>

class QJsonObject;

class SignInModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // What the form shows, from the fields below.
    Q_PROPERTY(Form form READ form NOTIFY formChanged)
    // The address the user typed.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The code the user typed; reaching six characters checks it.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    // The review password the user typed.
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // Undefined until a code was sent; then the service's message (possibly empty).
    Q_PROPERTY(QVariant sent READ qmlSent NOTIFY sentChanged)
    // One of the screen's requests is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Undefined, or the failure sentence shown under the form.
    Q_PROPERTY(QVariant error READ qmlError NOTIFY errorChanged)
    // The user chose to sign in with a review password.
    Q_PROPERTY(bool withPassword READ withPassword NOTIFY withPasswordChanged)
    // The user turned the menu-bar account down, or signing in through it failed.
    Q_PROPERTY(bool otherAccount READ otherAccount NOTIFY otherAccountChanged)
    // An account is signed in on Tamsor Bar.
    Q_PROPERTY(bool hasBar READ hasBar NOTIFY barChanged)
    // That account's e-mail.
    Q_PROPERTY(QString barEmail READ barEmail NOTIFY barChanged)
    // How the offer names that account: its display name, or its e-mail when it has none.
    Q_PROPERTY(QString barLabel READ barLabel NOTIFY barChanged)
    // The providers whose marks the provider row shows, in the fixed table order.
    Q_PROPERTY(QStringList on READ on NOTIFY onChanged)
    // The typed address holds an "@": a code may be asked for.
    Q_PROPERTY(bool canSend READ canSend NOTIFY emailChanged)
    // The code holds exactly six characters.
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY codeChanged)
    // An address with "@" and a password are typed.
    Q_PROPERTY(bool canSignInWithPassword READ canSignInWithPassword NOTIFY credentialsChanged)

public:
    enum class Form { BarOffer, Password, Email, Code };
    Q_ENUM(Form)

    // The providers the row may show, in the order it shows them.
    static const QStringList providers;
    // What the row shows until the service says otherwise.
    static const QStringList initialOn;

    explicit SignInModel(QObject *parent = nullptr);
    ~SignInModel() override;

    void classBegin() override {}
    // The screen is on: the two start tasks begin.
    void componentComplete() override;
    // Starts the two start tasks (for a model made outside QML).
    void appear();

    [[nodiscard]] Form form() const;
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] QString code() const { return m_code; }
    [[nodiscard]] QString password() const { return m_password; }
    [[nodiscard]] std::optional<QString> sent() const { return m_sent; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] bool withPassword() const { return m_withPassword; }
    [[nodiscard]] bool otherAccount() const { return m_otherAccount; }
    [[nodiscard]] bool hasBar() const { return m_bar.has_value(); }
    [[nodiscard]] QString barEmail() const { return m_bar ? m_bar->email : QString(); }
    [[nodiscard]] QString barLabel() const;
    [[nodiscard]] QStringList on() const { return m_on; }
    [[nodiscard]] bool canSend() const { return m_email.contains(QLatin1Char('@')); }
    [[nodiscard]] bool canVerify() const;
    [[nodiscard]] bool canSignInWithPassword() const { return canSend() && !m_password.isEmpty(); }

    void setEmail(const QString &email);
    // A change that leaves exactly six characters starts a check.
    void setCode(const QString &code);
    void setPassword(const QString &password);

    // The operations; each runs on its own and reports through the fields.
    QCoro::Task<> start();
    QCoro::Task<> verify();
    QCoro::Task<> passwordSignIn();
    QCoro::Task<> continueWithBar();

    // For the view: start the operation and let it run.
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void checkCode();
    Q_INVOKABLE void signInWithPassword();
    Q_INVOKABLE void signInWithBar();
    // Return in the e-mail field: sends only when the address holds an "@".
    Q_INVOKABLE void emailReturn();
    // "Use another account": the menu-bar offer is turned down.
    Q_INVOKABLE void useAnotherAccount();
    // "Have a review password? Sign in with it".
    Q_INVOKABLE void choosePassword();
    // "Use an email code instead".
    Q_INVOKABLE void useCodeInstead();
    // "Use another email".
    Q_INVOKABLE void useAnotherEmail();
    // The language button: English ↔ Arabic. The screen is rebuilt afterwards.
    Q_INVOKABLE void switchLanguage();

    // Reads the provider row from a status answer: only an "on" object of booleans counts.
    [[nodiscard]] static std::optional<QStringList> providersOn(const QJsonObject &status);
    // Trims spaces, tabs and other space separators at both ends; line breaks stay.
    [[nodiscard]] static QString trimmed(const QString &email);
    // The wait between a sent code and moving the focus into the code field.
    static void setFocusDelayForTesting(std::chrono::milliseconds delay);

Q_SIGNALS:
    void formChanged();
    void emailChanged();
    void codeChanged();
    void passwordChanged();
    void sentChanged();
    void busyChanged();
    void errorChanged();
    void withPasswordChanged();
    void otherAccountChanged();
    void barChanged();
    void onChanged();
    void credentialsChanged();
    // The code was sent: the code field should take the keyboard focus now.
    void focusCode();

private:
    struct Bar
    {
        QString email;
        QString name;
    };

    QCoro::Task<> lookUpBar();
    // Ends a code or password sign-in: signed in when the request succeeded, else the failure
    // sentence under the form and the typed secret cleared with `clear`.
    QCoro::Task<> settle(QCoro::Task<> request, void (SignInModel::*clear)(const QString &));
    QCoro::Task<> readStatus();

    void setSent(std::optional<QString> sent);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setWithPassword(bool on);
    void setOtherAccount(bool on);
    void setOn(const QStringList &on);

    [[nodiscard]] QVariant qmlSent() const { return m_sent ? QVariant(*m_sent) : QVariant(); }
    [[nodiscard]] QVariant qmlError() const { return m_error ? QVariant(*m_error) : QVariant(); }

    QString m_email;
    QString m_code;
    QString m_password;
    std::optional<QString> m_sent;
    bool m_busy = false;
    // Six characters came while the form was busy: checked once it is free.
    bool m_checkWhenFree = false;
    std::optional<QString> m_error;
    bool m_withPassword = false;
    bool m_otherAccount = false;
    std::optional<Bar> m_bar;
    QStringList m_on;
    bool m_appeared = false;
    // Ends the start tasks when the screen goes.
    Cancellation m_gone;
};

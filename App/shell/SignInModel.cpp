/*
 * Runs the sign-in form: mailing a code, checking it, signing in with a password or with the
 * account the menu bar offers, and reading which providers are on. Operations are coroutines that
 * share m_busy, so one runs at a time, and each failure becomes a sentence in m_error. The visible
 * form is derived from the bar account and three fields, so their setters compare it before and
 * after a change. After a suspension the code checks that the model still exists before touching
 * it.
 */
#include "SignInModel.h"

#include "API.h"
#include "BarSignIn.h"
#include "Store.h"
#include "Text.h"

#include <QJsonObject>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Returned by reference so that setFocusDelayForTesting() can change the one delay shared by all
// models.
std::chrono::milliseconds &focusDelay()
{
    static std::chrono::milliseconds delay = 250ms;
    return delay;
}

// Lets a started operation run to its end on its own: its frame outlives the dropped handle.
void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

// The sentence a failed operation shows: the service's own words, the status sentence, or the
// system's description of a network failure.
QString sentence(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const API::Failure &f) {
        return f.message;
    } catch (const API::Transport &t) {
        return t.message;
    } catch (...) {
        return API::statusSentence(0);
    }
}

bool spaceSeparator(QChar c)
{
    // Spaces, tabs and the other space separators; line breaks are not trimmed.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

// This order is also the order of the list providersOn() returns.
const QStringList SignInModel::providers{QStringLiteral("anthropic"), QStringLiteral("openai"),
                                         QStringLiteral("gemini"),    QStringLiteral("elevenlabs"),
                                         QStringLiteral("higgsfield"), QStringLiteral("suno")};
// What the row shows until the status answer arrives, and still shows if that call fails or its
// answer is malformed.
const QStringList SignInModel::initialOn{QStringLiteral("anthropic"), QStringLiteral("openai"),
                                         QStringLiteral("gemini")};

SignInModel::SignInModel(QObject *parent)
    : QObject(parent)
    , m_on(initialOn)
{
    connect(this, &SignInModel::emailChanged, this, &SignInModel::credentialsChanged);
    connect(this, &SignInModel::passwordChanged, this, &SignInModel::credentialsChanged);
}

SignInModel::~SignInModel()
{
    // Ends the focus wait in start() and calls off the start tasks, which hold their own copies of
    // this cancellation.
    m_gone.cancel();
}

void SignInModel::componentComplete()
{
    appear();
}

void SignInModel::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    detach(lookUpBar());
    detach(readStatus());
}

SignInModel::Form SignInModel::form() const
{
    // The order of the tests matters: the bar's offer needs all three other choices unset, and the
    // password form wins over the code form even when a code has been sent.
    if (m_bar && !m_otherAccount && !m_withPassword && !m_sent)
        return Form::BarOffer;
    if (m_withPassword)
        return Form::Password;
    if (!m_sent)
        return Form::Email;
    return Form::Code;
}

QString SignInModel::barLabel() const
{
    if (!m_bar)
        return {};
    return m_bar->name.isEmpty() ? m_bar->email : m_bar->name;
}

bool SignInModel::canVerify() const
{
    return Text::graphemeCount(m_code) == 6;
}

// --- fields ------------------------------------------------------------------------------

namespace {
// Assigns and tells the form when what it shows may have changed.
template<typename T, typename Signal>
bool assign(SignInModel *self, T &field, T value, Signal changed)
{
    if (field == value)
        return false;
    field = std::move(value);
    Q_EMIT(self->*changed)();
    return true;
}
} // namespace

void SignInModel::setEmail(const QString &email)
{
    assign(this, m_email, email, &SignInModel::emailChanged);
}

void SignInModel::setCode(const QString &code)
{
    // An unchanged code stops here, so setting the same text twice doesn't check it twice.
    if (!assign(this, m_code, code, &SignInModel::codeChanged))
        return;
    // The code field takes keys as soon as it shows, while the code may still be on its way.
    m_checkWhenFree = m_busy && canVerify();
    // While another operation runs, verify() returns at once and the note in m_checkWhenFree makes
    // setBusy(false) try again. Deleting a character before then clears the note, since the code
    // is no longer six long.
    if (canVerify())
        detach(verify());
}

void SignInModel::setPassword(const QString &password)
{
    assign(this, m_password, password, &SignInModel::passwordChanged);
}

void SignInModel::setSent(std::optional<QString> sent)
{
    // The form may stay the same although the field changed: with the password form chosen, a new
    // m_sent still shows Password.
    const Form before = form();
    if (assign(this, m_sent, std::move(sent), &SignInModel::sentChanged) && form() != before)
        Q_EMIT formChanged();
}

void SignInModel::setBusy(bool busy)
{
    assign(this, m_busy, busy, &SignInModel::busyChanged);
    // The exchange clears the note before verify() starts; left set, it would start another check
    // when that one finishes.
    if (!busy && std::exchange(m_checkWhenFree, false) && canVerify())
        detach(verify());
}

void SignInModel::setError(std::optional<QString> error)
{
    assign(this, m_error, std::move(error), &SignInModel::errorChanged);
}

void SignInModel::setWithPassword(bool on)
{
    const Form before = form();
    if (assign(this, m_withPassword, on, &SignInModel::withPasswordChanged) && form() != before)
        Q_EMIT formChanged();
}

void SignInModel::setOtherAccount(bool on)
{
    const Form before = form();
    if (assign(this, m_otherAccount, on, &SignInModel::otherAccountChanged) && form() != before)
        Q_EMIT formChanged();
}

void SignInModel::setOn(const QStringList &on)
{
    assign(this, m_on, on, &SignInModel::onChanged);
}

// --- operations ----------------------------------------------------------------------------

QCoro::Task<> SignInModel::start()
{
    // A second press of Return while a code is on its way would mail a second code, and the
    // first one would then no longer work.
    if (m_busy)
        co_return;
    // The model can be destroyed while the coroutine is suspended; the pointer then turns null,
    // and nothing of the model may be used.
    QPointer<SignInModel> self(this);
    setBusy(true);
    setError(std::nullopt);
    const QString address = trimmed(m_email);
    std::exception_ptr failure;
    QString message;
    try {
        message = co_await API::shared().startSignIn(address);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setError(sentence(failure));
        setBusy(false);
        co_return;
    }
    // This brings up the code form while m_busy is still on, so a code completed during the focus
    // delay waits for setBusy(false) at the end.
    setSent(message);
    try {
        co_await Async::sleep(focusDelay(), m_gone);
    } catch (const Cancelled &) {
        // The screen went meanwhile: nothing left to focus.
    }
    if (!self)
        co_return;
    Q_EMIT focusCode();
    setBusy(false);
}

QCoro::Task<> SignInModel::verify()
{
    if (m_busy)
        co_return;
    setBusy(true);
    setError(std::nullopt);
    auto request = API::shared().verify(trimmed(m_email), m_code);
    co_await settle(std::move(request), &SignInModel::setCode);
}

QCoro::Task<> SignInModel::passwordSignIn()
{
    if (m_busy)
        co_return;
    setBusy(true);
    setError(std::nullopt);
    auto request = API::shared().passwordSignIn(trimmed(m_email), m_password);
    co_await settle(std::move(request), &SignInModel::setPassword);
}

// Shared ending of both credential checks: awaits the request, then either records the sign-in or
// shows the error and empties the rejected field through the given setter.
QCoro::Task<> SignInModel::settle(QCoro::Task<> request, void (SignInModel::*clear)(const QString &))
{
    QPointer<SignInModel> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        Store::shared().setSignedIn(true); // also when the screen has gone meanwhile
    if (!self)
        co_return;
    if (failure) {
        // The field is emptied before setBusy(false): clearing the code also drops a waiting
        // check, which would otherwise run as soon as the model is free.
        setError(sentence(failure));
        (this->*clear)(QString());
    }
    setBusy(false);
}

QCoro::Task<> SignInModel::continueWithBar()
{
    if (m_busy)
        co_return;
    QPointer<SignInModel> self(this);
    setBusy(true);
    setError(std::nullopt);
    // An empty result means success; otherwise it holds the sentence to show.
    const auto failure = co_await BarSignIn::continueWithBar();
    if (!failure)
        Store::shared().setSignedIn(true);
    if (!self)
        co_return;
    if (failure) {
        setError(*failure);
        // Leaves the bar's offer, so the user can go on with an e-mail after the failure.
        setOtherAccount(true);
    }
    setBusy(false);
}

void SignInModel::sendCode()
{
    detach(start());
}

void SignInModel::checkCode()
{
    detach(verify());
}

void SignInModel::signInWithPassword()
{
    detach(passwordSignIn());
}

void SignInModel::signInWithBar()
{
    detach(continueWithBar());
}

void SignInModel::emailReturn()
{
    if (canSend())
        detach(start());
}

void SignInModel::useAnotherAccount()
{
    setOtherAccount(true);
    setError(std::nullopt);
}

void SignInModel::choosePassword()
{
    setWithPassword(true);
    setError(std::nullopt);
}

void SignInModel::useCodeInstead()
{
    // m_sent is left alone, so the code form returns if a code was already sent.
    setWithPassword(false);
    setPassword(QString());
}

void SignInModel::useAnotherEmail()
{
    setSent(std::nullopt);
    setCode(QString());
}

void SignInModel::switchLanguage()
{
    auto &store = Store::shared();
    store.setLang(store.lang() == QLatin1String("ar") ? QStringLiteral("en") : QStringLiteral("ar"));
}

// --- start tasks -----------------------------------------------------------------------------

QCoro::Task<> SignInModel::lookUpBar()
{
    QPointer<SignInModel> self(this);
    // A copy in the coroutine's frame stays usable after the model and its m_gone are destroyed.
    const Cancellation gone = m_gone;
    const auto account = co_await BarSignIn::account();
    if (!self || gone.isCancelled() || !account)
        co_return;
    // An account that arrives late doesn't move a user who has already chosen the password form or
    // had a code sent.
    const Form before = form();
    m_bar = Bar{account->email, account->name};
    Q_EMIT barChanged();
    if (form() != before)
        Q_EMIT formChanged();
}

QCoro::Task<> SignInModel::readStatus()
{
    QPointer<SignInModel> self(this);
    const Cancellation gone = m_gone;
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=status"), QStringLiteral("GET"),
                                             std::nullopt, gone);
    } catch (...) {
        co_return; // the row keeps its marks
    }
    if (!self || gone.isCancelled())
        co_return;
    if (const auto on = providersOn(answer))
        setOn(*on);
}

// Strict about the answer's shape: openai true with suno false gives just openai, but one flag
// that isn't a boolean rejects the whole answer. An empty object is valid and gives an empty list,
// unlike a missing one.
std::optional<QStringList> SignInModel::providersOn(const QJsonObject &status)
{
    const auto value = status.value(QLatin1StringView("on"));
    if (!value.isObject())
        return std::nullopt;
    const auto flags = value.toObject();
    for (auto it = flags.begin(); it != flags.end(); ++it)
        if (!it.value().isBool())
            return std::nullopt;
    QStringList on;
    for (const auto &name : providers)
        if (flags.value(name).toBool())
            on << name;
    return on;
}

// Narrows the half-open range from..to at both ends. One space, "ab" and two spaces give from 1
// and to 3, hence "ab"; text of spaces alone ends with from equal to to and gives an empty string.
QString SignInModel::trimmed(const QString &email)
{
    qsizetype from = 0;
    qsizetype to = email.size();
    while (from < to && spaceSeparator(email.at(from)))
        ++from;
    while (to > from && spaceSeparator(email.at(to - 1)))
        --to;
    return email.mid(from, to - from);
}

void SignInModel::setFocusDelayForTesting(std::chrono::milliseconds delay)
{
    focusDelay() = delay;
}

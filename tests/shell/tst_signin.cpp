// The sign-in screen's model against the stand-in service and a fake "Tamsor Bar": every form
// state and its transitions, the exact account requests, the automatic check at the sixth
// character, failures as sentences, busy markers cleared on every path, and the provider row.
// (No raw string literals here: moc 6.4 loses the class after some of them.)
#include "API.h"
#include "FakeBar.h"
#include "BarSignIn.h"
#include "Keychain.h"
#include "Settings.h"
#include "SignInModel.h"
#include "StandIn.h"
#include "Store.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Form = SignInModel::Form;

namespace {

// The Keychain entry for the session token: init() clears it, and the sign-in tests read it back
// to see which token was kept.
const QString tokenKey = QStringLiteral("token");
const QString barToken = QStringLiteral("abcdefghij-KLMNOP_09");

QJsonObject rule(const QString &action, int status, const QJsonObject &json, double delay = 0,
                 const QString &path = QStringLiteral("api/account"))
{
    auto r = StandIn::answer(action, status, json, path);
    // Good for one request. Two rules for the same action are therefore used up in turn: in
    // wrongCode() the first verify gets the 400 and the second gets the 200.
    r.insert(QStringLiteral("times"), 1);
    if (delay > 0)
        r.insert(QStringLiteral("delay"), delay);
    return r;
}

// The provider status, answered every time it is asked.
QJsonObject status(const QJsonValue &on)
{
    auto r = rule(QStringLiteral("status"), 200, {{QStringLiteral("on"), on}, {QStringLiteral("sync"), false}}, 0,
                  QStringLiteral("api/ai"));
    // Without "times" the rule is not used up, so a test that opens two screens, as barSignIn()
    // does, gets the same provider status for both.
    r.remove(QStringLiteral("times"));
    return r;
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

    StandIn s;
    // Its status and token fields hold the raw JSON it replies with, and asked counts the queries.
    // A test changes the replies before the step that triggers the query.
    FakeBar bar;

    Store &store() { return Store::shared(); }

    // The requests that reached the service, without the provider status the screen asks for.
    QList<StandIn::Request> accountRequests() const
    {
        // The recorded path includes the query, such as "api/account?action=start", hence the
        // match on the beginning. Counts taken from this list do not shift when the provider
        // status is asked for.
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.path.startsWith(QLatin1String("api/account")))
                out << r;
        return out;
    }

    // A fresh screen, its start tasks finished.
    std::unique_ptr<SignInModel> screen()
    {
        // Handed out as a unique_ptr so that a test can destroy the screen in the middle of a
        // request, as successAfterTheScreenWent() does.
        auto m = std::make_unique<SignInModel>();
        // Taken before appear(), so that the loop below can notice the status request as growth of
        // the list. The loop gives up after about two seconds (200 turns of 10 ms) without failing
        // by itself.
        const auto before = s.requests().size();
        m->appear();
        // The status request went out and was answered.
        for (int i = 0; i < 200 && s.requests().size() == before; ++i)
            QTest::qWait(10);
        // A recorded request does not mean that the model has handled the reply yet; this short
        // wait lets the reply and the other start tasks run through the event loop.
        QTest::qWait(30);
        return m;
    }

    // Drives e-mail entry to code entry.
    void toCodeEntry(SignInModel &m)
    {
        // Needs a successful "start" rule scripted beforehand and a model that shows e-mail entry.
        // It can be called again on the same model once that has gone back to e-mail entry.
        m.setEmail(QStringLiteral("ada@example.com"));
        m.sendCode();
        QTRY_COMPARE(m.form(), Form::Code);
        // The form turns to Code while the model is still busy, until the code field gets the
        // focus. Without this second wait a test would type into a busy form, which is the
        // separate case of codeTypedBeforeTheFormIsFree().
        QTRY_VERIFY(!m.busy());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        // Names the running test program itself, a file that is certain to exist on whatever
        // machine runs the tests.
        Settings::set(QString::fromLatin1(BarSignIn::programKey), QCoreApplication::applicationFilePath());
        BarSignIn::setTimeoutForTesting(500ms);
        SignInModel::setFocusDelayForTesting(40ms);
        QVERIFY(bar.open());
        QCOMPARE(API::shared().base(), s.base());
    }

    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the token, the scripted rules or the signed-in flag of the row before it.
    void init()
    {
        s.reset();
        // Scripted after the reset, which would otherwise drop it. Each screen asks for the
        // provider status on appearing, so an answer has to be ready even in tests that do not
        // care about it.
        s.script(status(QJsonObject{{QStringLiteral("anthropic"), true}}));
        Keychain::write(std::nullopt, tokenKey);
        store().setSignedIn(false);
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        // Signed out by default, so that a new screen stays at e-mail entry. Tests of the offer
        // set their own reply before they open the screen.
        bar.status = "{\"ok\":true,\"signedIn\":false}";
        bar.token = "{\"ok\":false,\"error\":\"signedOut\"}";
        bar.asked = 0;
    }

    // --- e-mail code ---------------------------------------------------------------------

    // The whole road with the exact requests; the address is trimmed of spaces but otherwise
    // sent as typed, and the code goes out by itself at the sixth character.
    void emailCodeRoad()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {{QStringLiteral("message"), QStringLiteral("Check your inbox.")}}),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-123")}})});
        auto m = screen();
        QCOMPARE(m->form(), Form::Email);
        QVERIFY(!m->canSend());

        // Busy until the code field has the focus, and the code entry is shown before that.
        QList<bool> busyAtFocus;
        QList<Form> formAtFocus;
        // The lambda records the state at the very moment of the signal; looking at the model
        // afterwards would miss it, since busy is cleared right after. Using lists also checks the
        // number of signals: a second one would make the list longer than the single expected
        // value.
        connect(m.get(), &SignInModel::focusCode, this, [&] {
            busyAtFocus << m->busy();
            formAtFocus << m->form();
        });
        m->setEmail(QStringLiteral(" \t Ada@Example.com\u2003 "));
        QVERIFY(m->canSend());
        m->sendCode();
        QVERIFY(m->busy());
        // Waits for the one focus signal and checks that the form was still busy when it came.
        QTRY_COMPARE(busyAtFocus, QList<bool>{true});
        QCOMPARE(formAtFocus, QList<Form>{Form::Code});
        QCOMPARE(m->sent(), std::optional<QString>(QStringLiteral("Check your inbox.")));
        QVERIFY(!m->busy());

        for (const auto &partial : {"1", "12", "123", "1234", "12345"})
            m->setCode(QString::fromLatin1(partial));
        QTest::qWait(100);
        // The one request is the "start" from above.
        QCOMPARE(accountRequests().size(), 1); // five characters check nothing
        QVERIFY(!m->canVerify());

        // Nothing is pressed here: setting the sixth character alone makes the model busy, before
        // the event loop runs again.
        m->setCode(QStringLiteral("123456"));
        QVERIFY(m->busy());
        QTRY_VERIFY(store().signedIn());
        QTRY_VERIFY(!m->busy());
        QCOMPARE(Keychain::read(tokenKey), std::optional<QString>(QStringLiteral("t-123")));

        const auto sent = accountRequests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].method, QStringLiteral("POST"));
        QCOMPARE(sent[0].path, QStringLiteral("api/account?action=start"));
        // Compares the whole object, so an extra or missing key fails as well as a wrong value.
        // The capital A shows that the address is not lower-cased on its way out.
        QCOMPARE(sent[0].json(), (QJsonObject{{QStringLiteral("email"), QStringLiteral("Ada@Example.com")},
                                              {QStringLiteral("app"), QStringLiteral("ai")},
                                              {QStringLiteral("website"), QString()}}));
        QCOMPARE(sent[1].path, QStringLiteral("api/account?action=verify"));
        QCOMPARE(sent[1].json(), (QJsonObject{{QStringLiteral("email"), QStringLiteral("Ada@Example.com")},
                                              {QStringLiteral("code"), QStringLiteral("123456")},
                                              {QStringLiteral("app"), QStringLiteral("ai")}}));
    }

    // Six user-perceived characters, whatever they are, start a check; a seventh starts nothing.
    void sixthCharacterChecks_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("checks");
        QTest::newRow("typed one by one") << QStringList{"1", "12", "123", "1234", "12345", "123456"} << 1;
        QTest::newRow("pasted") << QStringList{"654321"} << 1;
        QTest::newRow("letters") << QStringList{"abcdef"} << 1;
        // The seventh character arrives in the same turn as the sixth, while the first check is
        // still waiting for its delayed answer.
        QTest::newRow("a seventh character") << QStringList{"123456", "1234567"} << 1;
        QTest::newRow("five") << QStringList{"12345"} << 0;
        // The thumbs-up takes two UTF-16 units, so QString::size() is 7 here, yet the user sees
        // six characters. Counting units instead of graphemes would miss the sixth character.
        QTest::newRow("emoji count once") << QStringList{QStringLiteral("12345\U0001F44D")} << 1;
        // The line break counts as the sixth character. If the code were trimmed of it first, five
        // would be left and no check would start.
        QTest::newRow("line break does not trim") << QStringList{"12345\n"} << 1;
    }
    void sixthCharacterChecks()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, checks);
        // The delayed refusal keeps the check running while the remaining values are set, so a
        // second check started by mistake would show up as another request.
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 400, {{QStringLiteral("error"), QStringLiteral("No.")}}, 0.2)});
        auto m = screen();
        toCodeEntry(*m);
        for (const auto &t : typed)
            m->setCode(t);
        // Longer than the answer's delay, so a surplus check that waited for the form to become
        // free would also have gone out by now.
        QTest::qWait(400);
        QTRY_VERIFY(!m->busy());
        // One is taken off for the "start" request that toCodeEntry() made.
        QCOMPARE(int(accountRequests().size()) - 1, checks);
    }

    // A wrong code: the service's sentence, an empty code field, still code entry; six more
    // characters check again.
    void wrongCode()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 400, {{QStringLiteral("error"), QStringLiteral("That code isn't right.")}}),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-9")}})});
        auto m = screen();
        toCodeEntry(*m);
        QCOMPARE(m->sent(), std::optional<QString>(QString())); // no message: an empty line
        m->setCode(QStringLiteral("000000"));
        // The error is the signal to look at the rest: by the time it can be seen, busy must
        // already be cleared and the code field emptied, which is why the next checks do not wait.
        QTRY_COMPARE(m->error(), std::optional<QString>(QStringLiteral("That code isn't right.")));
        QVERIFY(!m->busy());
        QCOMPARE(m->code(), QString());
        QCOMPARE(m->form(), Form::Code);
        QCOMPARE(m->email(), QStringLiteral("ada@example.com"));
        QVERIFY(!store().signedIn());

        // Works without any reset because the failure emptied the field; these six characters
        // count as a new entry and use the second verify rule.
        m->setCode(QStringLiteral("111111"));
        QTRY_VERIFY(store().signedIn());
        QVERIFY(!m->error()); // cleared when the new check started
    }

    // Failures of every kind end as a sentence with busy cleared; nothing moves on.
    void failuresAreSentences_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("sentence"); // empty: the system's description of the fault
        QTest::newRow("service text") << rule(QStringLiteral("start"), 400, {{QStringLiteral("error"), QStringLiteral("Enter a valid e-mail address.")}})
                                      << QStringLiteral("Enter a valid e-mail address.");
        // With no sentence in the reply the model shows one of its own that contains the status. A
        // 429 and a 503 lead to different wording, so both have a row.
        QTest::newRow("status only") << rule(QStringLiteral("start"), 429, {})
                                     << QStringLiteral("Tamsor AI couldn't do that (429). Tap Try again.");
        QTest::newRow("server fault") << rule(QStringLiteral("start"), 503, {})
                                      << QStringLiteral("Tamsor's server took too long (503). Tap Try again.");
        auto cut = rule(QStringLiteral("start"), 200, {});
        cut.insert(QStringLiteral("cut"), true);
        QTest::newRow("connection cut") << cut << QString();
    }
    void failuresAreSentences()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, sentence);
        s.script(answer);
        auto m = screen();
        m->setEmail(QStringLiteral("ada@example.com"));
        m->sendCode();
        QTRY_VERIFY(m->error().has_value());
        QVERIFY(!m->busy());
        QCOMPARE(m->form(), Form::Email);
        // Unset, not empty: after a successful "start" without a message, sent() holds an empty
        // string, as wrongCode() checks. A failed one must leave no value at all.
        QVERIFY(!m->sent());
        if (sentence.isEmpty())
            QVERIFY(!m->error()->isEmpty());
        else
            QCOMPARE(*m->error(), sentence);
    }

    // Sending twice while the first code is on its way mails only one code.
    void secondSendIgnoredWhileBusy()
    {
        // The delay keeps the first request out while the next calls come in. Both ways of
        // sending, Return and the button, have to respect the busy state.
        s.script(rule(QStringLiteral("start"), 200, {}, 0.4));
        auto m = screen();
        m->setEmail(QStringLiteral("ada@example.com"));
        m->emailReturn();
        m->emailReturn();
        m->sendCode();
        QTRY_COMPARE(m->form(), Form::Code);
        QTRY_VERIFY(!m->busy());
        QCOMPARE(accountRequests().size(), 1);
    }

    // Return in the e-mail field sends only once the address holds an "@".
    void returnNeedsAnAt()
    {
        s.script(rule(QStringLiteral("start"), 200, {}));
        auto m = screen();
        m->setEmail(QStringLiteral("ada.example.com"));
        m->emailReturn();
        // Gives a request sent by mistake time to arrive before the count is checked for zero.
        QTest::qWait(150);
        QCOMPARE(accountRequests().size(), 0);
        // A lone "@" is enough. The model does not judge the address any further; that is left to
        // the service, whose refusal would come back as an error sentence.
        m->setEmail(QStringLiteral("@"));
        m->emailReturn();
        QTRY_COMPARE(accountRequests().size(), 1);
    }

    // The code field takes keys as soon as it shows, while the code is still on its way (the
    // form busy): six characters typed then are checked once, when the form is free.
    void codeTypedBeforeTheFormIsFree()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-7")}})});
        auto m = screen();
        QList<bool> busyWhenTyped;
        // Types from inside the formChanged signal, the earliest moment at which the code field
        // can be seen. The list doubles as a guard: once it holds an entry, later signals type
        // nothing.
        connect(m.get(), &SignInModel::formChanged, this, [&] {
            if (m->form() != Form::Code || !busyWhenTyped.isEmpty())
                return;
            busyWhenTyped << m->busy();
            m->setCode(QStringLiteral("246810"));
        });
        m->setEmail(QStringLiteral("ada@example.com"));
        m->sendCode();
        QTRY_VERIFY(store().signedIn());
        QTRY_VERIFY(!m->busy());
        QCOMPARE(busyWhenTyped, QList<bool>{true});
        const auto sent = accountRequests();
        // One "start" and one "verify": the characters typed early are neither lost nor checked
        // twice, once on typing and again when the form becomes free.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].path, QStringLiteral("api/account?action=verify"));
        QCOMPARE(sent[1].json().value(QStringLiteral("code")).toString(), QStringLiteral("246810"));
    }

    // "Use another email" while a check runs goes back at once; the late failure lands under
    // e-mail entry, and a late success still signs in.
    void anotherEmailDuringCheck()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 400, {{QStringLiteral("error"), QStringLiteral("Expired.")}}, 0.3)});
        auto m = screen();
        toCodeEntry(*m);
        m->setCode(QStringLiteral("123456"));
        // Called before the event loop runs again, so the verify reply cannot have arrived yet.
        // The form has to change at once, without waiting for it.
        m->useAnotherEmail();
        QCOMPARE(m->form(), Form::Email);
        QCOMPARE(m->email(), QStringLiteral("ada@example.com"));
        QTRY_COMPARE(m->error(), std::optional<QString>(QStringLiteral("Expired.")));
        QCOMPARE(m->form(), Form::Email);
        QVERIFY(!m->busy());

        // The first two rules are used up, so the same model gets a new pair for the second half.
        // The store is still signed out at this point, since the first check was refused.
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-late")}}, 0.3)});
        toCodeEntry(*m);
        m->setCode(QStringLiteral("123456"));
        m->useAnotherEmail();
        QTRY_VERIFY(store().signedIn());
    }

    // A check that ends after the screen went (the language was switched) still signs in.
    void successAfterTheScreenWent()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-gone")}}, 0.3)});
        auto m = screen();
        toCodeEntry(*m);
        m->setCode(QStringLiteral("123456"));
        // Destroys the model while its verify request is out. The sign-in must therefore be
        // completed without touching the model, or the late reply would reach a deleted object.
        m.reset();
        QTRY_VERIFY(store().signedIn());
    }

    // An HTTP 401 to an account action only fails: the held token stays, nobody is signed out.
    void refusedSignInOnlyFails()
    {
        // Written after init() cleared the entry, so there is a token that a careless handling of
        // the 401 could remove.
        Keychain::write(QStringLiteral("an-older-token"), tokenKey);
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 401, {{QStringLiteral("error"), QStringLiteral("Code expired.")}})});
        auto m = screen();
        toCodeEntry(*m);
        m->setCode(QStringLiteral("123456"));
        QTRY_COMPARE(m->error(), std::optional<QString>(QStringLiteral("Code expired.")));
        QVERIFY(!m->busy());
        QCOMPARE(Keychain::read(tokenKey), std::optional<QString>(QStringLiteral("an-older-token")));
        QVERIFY(!store().signedIn());
    }

    // A 200 answer without a token is no sign-in.
    void answerWithoutToken()
    {
        // The status is a success, yet the body has no token. The model must look for the token
        // itself and not go by the status or the "ok" flag.
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {}),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("ok"), true}})});
        auto m = screen();
        toCodeEntry(*m);
        m->setCode(QStringLiteral("123456"));
        QTRY_COMPARE(m->error(), std::optional<QString>(QStringLiteral("Sign-in didn't finish. Try again.")));
        QVERIFY(!store().signedIn());
        QCOMPARE(m->code(), QString());
    }

    // --- review password -------------------------------------------------------------------

    void passwordRoad()
    {
        s.script(QJsonArray{rule(QStringLiteral("review-login"), 401, {{QStringLiteral("error"), QStringLiteral("Wrong password.")}}),
                            rule(QStringLiteral("review-login"), 200, {{QStringLiteral("token"), QStringLiteral("t-pw")}})});
        // Stands for a leftover of an earlier sign-in through the bar. A password sign-in has to
        // remove it, which is checked further down.
        Settings::set(QStringLiteral("tokenSource"), QStringLiteral("bar"));
        auto m = screen();
        m->setEmail(QStringLiteral("x"));
        m->sendCode(); // fails at the service's hands: no stand-in rule for the address
        QTRY_VERIFY(m->error().has_value());

        m->choosePassword();
        QCOMPARE(m->form(), Form::Password);
        QVERIFY(!m->error()); // choosing the password clears the line
        QVERIFY(!m->canSignInWithPassword());
        // The trailing space stays in the field, as the check after the failure shows, and is cut
        // just for the request. The spaces around the password are part of it and must be sent
        // unchanged.
        m->setEmail(QStringLiteral("review@example.com "));
        QVERIFY(!m->canSignInWithPassword());
        m->setPassword(QStringLiteral(" pass word "));
        QVERIFY(m->canSignInWithPassword());

        m->signInWithPassword();
        QTRY_COMPARE(m->error(), std::optional<QString>(QStringLiteral("Wrong password.")));
        QCOMPARE(m->password(), QString());
        QCOMPARE(m->email(), QStringLiteral("review@example.com "));
        QVERIFY(!m->busy());

        // The refusal emptied the password, so it has to be set again; the address was kept.
        m->setPassword(QStringLiteral(" pass word "));
        m->signInWithPassword();
        QTRY_VERIFY(store().signedIn());
        QTRY_VERIFY(!m->busy());
        QCOMPARE(Keychain::read(tokenKey), std::optional<QString>(QStringLiteral("t-pw")));
        QVERIFY(!Settings::contains(QStringLiteral("tokenSource")));

        const auto sent = accountRequests();
        // The list also holds the earlier requests of this test, so the last entry is the
        // successful login.
        QCOMPARE(sent.last().path, QStringLiteral("api/account?action=review-login"));
        QCOMPARE(sent.last().json(), (QJsonObject{{QStringLiteral("email"), QStringLiteral("review@example.com")},
                                                  {QStringLiteral("password"), QStringLiteral(" pass word ")},
                                                  {QStringLiteral("app"), QStringLiteral("ai")}}));
    }

    // The buttons between the states, and what each keeps of the error line and the fields.
    void transitions()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 400, {{QStringLiteral("error"), QStringLiteral("Nope.")}}),
                            rule(QStringLiteral("start"), 200, {})});
        auto m = screen();
        m->setEmail(QStringLiteral("ada@example.com"));
        m->sendCode();
        QTRY_VERIFY(m->error().has_value());

        m->choosePassword();
        m->setPassword(QStringLiteral("secret"));
        QCOMPARE(m->form(), Form::Password);
        // choosePassword() cleared the earlier error, so the wait below can only be ended by this
        // new failure.
        m->signInWithPassword(); // no rule: fails with a sentence
        QTRY_VERIFY(m->error().has_value());
        m->useCodeInstead(); // keeps the error, empties the password
        QCOMPARE(m->form(), Form::Email);
        QVERIFY(m->error().has_value());
        QCOMPARE(m->password(), QString());

        // Sends the address typed at the beginning, which has survived the trip through the
        // password form, and uses the second "start" rule.
        m->sendCode();
        QTRY_COMPARE(m->form(), Form::Code);
        QTRY_VERIFY(!m->busy());
        // Two characters start no check, so the way back is tested here with the form idle;
        // anotherEmailDuringCheck() covers the busy case.
        m->setCode(QStringLiteral("12"));
        m->useAnotherEmail(); // back with the address, an empty code
        QCOMPARE(m->form(), Form::Email);
        QCOMPARE(m->code(), QString());
        QCOMPARE(m->email(), QStringLiteral("ada@example.com"));
    }

    // --- the menu-bar offer ----------------------------------------------------------------

    void barOffer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("label");
        QTest::newRow("with a name") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"ada@example.com\",\"name\":\"Ada\"}")
                                     << true << QStringLiteral("Ada");
        // An empty name falls back to the address as the label, so the offer is never shown
        // without a caption.
        QTest::newRow("empty name") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"ada@example.com\",\"name\":\"\"}")
                                    << true << QStringLiteral("ada@example.com");
        // The address alone is not enough: signedIn must be true as well. The next row is the
        // reverse, signed in but with an address that has no "@".
        QTest::newRow("signed out") << QByteArray("{\"ok\":true,\"signedIn\":false,\"email\":\"ada@example.com\"}") << false
                                    << QString();
        QTest::newRow("no at") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"ada\"}") << false << QString();
    }
    void barOffer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, offered);
        QFETCH(QString, label);
        // Set before screen(), because the bar is asked when the screen appears.
        bar.status = answer;
        auto m = screen();
        m->setEmail(QStringLiteral("typed@example.com"));
        if (!offered) {
            // Waits until the bar was really asked, and then a little longer for its reply.
            // Otherwise the form would still be e-mail entry simply because nothing had happened
            // yet.
            QTRY_COMPARE(bar.asked, 1);
            QTest::qWait(50);
            QCOMPARE(m->form(), Form::Email);
            return;
        }
        QTRY_COMPARE(m->form(), Form::BarOffer);
        QCOMPARE(m->barLabel(), label);
        QCOMPARE(m->barEmail(), QStringLiteral("ada@example.com"));
        // The bar's address is held apart from the typed one, so declining the offer leaves the
        // e-mail field as it was.
        m->useAnotherAccount();
        QCOMPARE(m->form(), Form::Email);
        QCOMPARE(m->email(), QStringLiteral("typed@example.com")); // the address typed before stays
    }

    void barSignIn()
    {
        bar.status = "{\"ok\":true,\"signedIn\":true,\"email\":\"ada@example.com\",\"name\":\"Ada\"}";
        // The bar offers the account but refuses to hand over the token. Its error word is turned
        // into a sentence for the user, like the failures of the service.
        bar.token = "{\"ok\":false,\"error\":\"busy\"}";
        auto m = screen();
        QTRY_COMPARE(m->form(), Form::BarOffer);

        m->signInWithBar();
        QTRY_VERIFY(!m->busy());
        QCOMPARE(m->error(), std::optional<QString>(QStringLiteral("Tamsor Bar is busy. Try again in a moment.")));
        QCOMPARE(m->form(), Form::Email); // the offer does not come back
        QVERIFY(!store().signedIn());

        // The declined or failed offer is remembered by that one model. A new screen asks the bar
        // again and may show the offer anew.
        auto again = screen();
        QTRY_COMPARE(again->form(), Form::BarOffer);
        bar.token = QByteArray("{\"ok\":true,\"token\":\"") + barToken.toLatin1() + "\"}";
        again->signInWithBar();
        QTRY_VERIFY(store().signedIn());
        QTRY_VERIFY(!again->busy());
        QCOMPARE(Keychain::read(tokenKey), std::optional<QString>(barToken));
    }

    // --- provider row and language -------------------------------------------------------------

    void providerRow_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("on");
        // The row shown before any answer. The cases that expect it have replies the model must
        // reject as a whole, leaving the row untouched.
        const QStringList initial{"anthropic", "openai", "gemini"};
        // The expected order is neither that of the literal nor alphabetical, so it has to come
        // from the model's own table: openai, elevenlabs, suno. "mystery" is dropped as unknown
        // and higgsfield because it is false.
        QTest::newRow("table order, unknown names dropped")
            << status(QJsonObject{{"suno", true}, {"mystery", true}, {"openai", true}, {"higgsfield", false},
                                  {"elevenlabs", true}})
            << QStringList{"openai", "elevenlabs", "suno"};
        QTest::newRow("all six") << status(QJsonObject{{"anthropic", true}, {"openai", true}, {"gemini", true},
                                                       {"elevenlabs", true}, {"higgsfield", true}, {"suno", true}})
                                 << QStringList{"anthropic", "openai", "gemini", "elevenlabs", "higgsfield", "suno"};
        // An empty object is a valid answer and empties the row, unlike the malformed replies
        // below, which change nothing.
        QTest::newRow("empty") << status(QJsonObject{}) << QStringList{};
        QTest::newRow("only false") << status(QJsonObject{{"anthropic", false}}) << QStringList{};
        // One flag that is not a boolean spoils the whole answer. Skipping just that entry would
        // leave anthropic alone in the row.
        QTest::newRow("a text flag") << status(QJsonObject{{"anthropic", true}, {"openai", "yes"}}) << initial;
        QTest::newRow("on is a list") << status(QJsonArray{"anthropic"}) << initial;
        QTest::newRow("no on") << rule(QStringLiteral("status"), 200, {{"sync", true}}, 0, QStringLiteral("api/ai"))
                               << initial;
        QTest::newRow("failed") << rule(QStringLiteral("status"), 500, {}, 0, QStringLiteral("api/ai")) << initial;
    }
    void providerRow()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, on);
        // init() has already left a standing status answer, and this row's answer must be the one
        // served in its place.
        s.script(QJsonArray{answer}, true);
        // Built directly and not through screen(), which would already have called appear(); the
        // initial row has to be checked before that.
        auto m = std::make_unique<SignInModel>();
        QCOMPARE(m->on(), SignInModel::initialOn);
        m->appear();
        QTRY_COMPARE(s.requests().size(), 1);
        if (on == SignInModel::initialOn)
            QTest::qWait(300); // nothing to wait for: give a wrong change the time to show
        QTRY_COMPARE(m->on(), on);
        const auto request = s.requests().constFirst();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, QStringLiteral("api/ai?action=status"));
        QVERIFY(request.body.isEmpty());
    }

    // English and Arabic switch back and forth. Any choice must also reach Settings, since that is
    // what remains after the program ends.
    void languageButton()
    {
        store().setLang(QStringLiteral("en"));
        SignInModel m;
        m.switchLanguage();
        QCOMPARE(store().lang(), QStringLiteral("ar"));
        QCOMPARE(Settings::string(QStringLiteral("lang")), std::optional<QString>(QStringLiteral("ar")));
        m.switchLanguage();
        QCOMPARE(store().lang(), QStringLiteral("en"));
        // A language that is neither of the two leads to Arabic, as English does.
        Settings::set(QStringLiteral("lang"), QStringLiteral("fr"));
        store().setLang(QStringLiteral("fr"));
        m.switchLanguage();
        QCOMPARE(store().lang(), QStringLiteral("ar"));
    }

    void trimming_data()
    {
        // Spaces are cut at both ends, including tabs and Unicode spaces, but line breaks are not.
        // QString::trimmed() would remove those too, so it cannot replace SignInModel::trimmed().
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("spaces and tabs") << QStringLiteral(" \tA@b.C\t ") << QStringLiteral("A@b.C");
        QTest::newRow("no-break and em spaces") << QStringLiteral("\u00A0a@b\u2003") << QStringLiteral("a@b");
        QTest::newRow("line breaks stay") << QStringLiteral("\na@b\n") << QStringLiteral("\na@b\n");
        QTest::newRow("inner space stays") << QStringLiteral("a @b") << QStringLiteral("a @b");
    }
    void trimming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(SignInModel::trimmed(typed), sent);
    }
};

// Creates a QCoreApplication, which provides the event loop the waits need without any display.
// The class is declared in this .cpp file, so the include of its moc output has to stay below it.
QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_signin.moc"

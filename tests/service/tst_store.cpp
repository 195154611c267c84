/*
 * Checks how Store signs in and out, takes the service's answer, keeps the language and tells its
 * listeners, against a scripted service and a keychain in memory. A test usually puts a token into
 * Keychain, builds a Store, scripts answers, awaits refresh() or signOut(), then compares the
 * store with the requests the service recorded. The token has to come before the Store, which
 * starts signed in if one is held. Settings, Keychain, API and PendingJobs are shared by the whole
 * process, so init() clears some of that state between tests and the tests that change more put it
 * back themselves.
 */
#include "API.h"
#include "Await.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Files.h"
#include "Lang.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "SignOn.h"
#include "StandIn.h"
#include "Store.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
// JSON written with single quotes, so cases read without escapes.
QJsonObject obj(const char *json)
{
    // An apostrophe inside a value would end its string early. Malformed text gives an empty
    // object, not an error.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}


// The key under which the session token is kept in Keychain.
const QString token = QStringLiteral("token");

// Lays the store out as JSON in the shape of the expected objects, so a test can compare it key by
// key.
QJsonObject fields(const Store &s)
{
    QJsonObject models;
    for (auto it = s.models().cbegin(); it != s.models().cend(); ++it)
        models.insert(it.key(), it.value());
    // An absent value becomes JSON null rather than a missing key, because a missing key reads
    // back as undefined, which does not equal the null a row expects.
    QJsonValue points(QJsonValue::Null);
    if (auto p = s.points())
        points = QJsonObject{{"kind", p->kind}, {"left", p->left}, {"of", p->of ? QJsonValue(*p->of) : QJsonValue()},
                             {"keepGoing", p->keepGoing}, {"paused", p->paused}};
    return {{"signedIn", s.signedIn()},
            {"email", s.email() ? QJsonValue(*s.email()) : QJsonValue()},
            {"name", s.name() ? QJsonValue(*s.name()) : QJsonValue()},
            {"points", points},
            {"models", models}};
}
} // namespace

// Qt Test calls the private slots in order: initTestCase() once, then init() before each test and
// each data row. A slot ending in _data supplies the rows for the slot of the same name.
class TestStore : public QObject
{
    Q_OBJECT

    StandIn m_service;
    MemoryKeychain m_keychain;

    // Writes the token straight to Keychain, past any Store. Called before a Store is built it
    // makes a held session; called later it acts as a renewal.
    void signIn(const QString &value = QStringLiteral("session-token-0123456789"))
    {
        Keychain::write(value, token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here stops the run before the first test, since none can work without the
        // service.
        QVERIFY(m_service.running());
        // The address is set first and the API reopened after it; refreshFailures() keeps the same
        // order when it moves the address.
        Settings::set(QStringLiteral("apiBase"), m_service.base().toString());
        API::reopenForTesting();
        Keychain::setBackendForTesting(&m_keychain);
    }

    void init()
    {
        m_service.reset();
        // Both what Keychain remembers and the backend's items go, or a token from the last test
        // would sign the next Store in.
        Keychain::forgetMemoryForTesting();
        m_keychain.items.clear();
        Settings::remove(QStringLiteral("lang"));
        Lang::setSystemLanguagesForTesting(std::nullopt);
    }

    // The backend is a member of this object, so Keychain must let go of its pointer before the
    // object is destroyed.
    void cleanupTestCase() { Keychain::setBackendForTesting(nullptr); }

    void firstLaunch_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("lang");
        QTest::newRow("no token, Arabic system") << false << QStringList{"ar-SA", "en"} << "ar";
        QTest::newRow("no token, English system") << false << QStringList{"en-GB", "ar"} << "en";
        QTest::newRow("token held") << true << QStringList{"en-US"} << "en";
    }
    void firstLaunch()
    {
        // This bool hides the key name of the same spelling within this test; signIn() still uses
        // the key.
        QFETCH(bool, token);
        QFETCH(QStringList, system);
        if (token)
            signIn();
        // Has to precede the Store, which picks its language when built. With no "lang" setting,
        // the list "ar-SA", "en" gives "ar".
        Lang::setSystemLanguagesForTesting(system);
        // Building the Store is expected to remove this setting, which is checked below.
        Settings::set(QStringLiteral("history"), QStringList{"old", "entries"});
        Store store(nullptr);
        QCOMPARE(store.signedIn(), token);
        QTEST(store.lang(), "lang");
        QVERIFY(store.models().isEmpty());
        QVERIFY(!store.email() && !store.name() && !store.points());
        QVERIFY(!Settings::contains(QStringLiteral("history")));
        QVERIFY(m_service.requests().isEmpty()); // nothing is fetched at start
    }

    void refresh_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        // Holds just the keys a row wants checked. In the first row both counts are sent, and
        // "shown" (120) wins over "left" (99).
        QTest::addColumn<QJsonObject>("expected");
        // Before each refresh the store holds e-mail, name, points and models from an earlier one.
        QTest::newRow("everything")
            << obj("{'email':'sara@example.com','name':'Sara','points':{'kind':'pro','shown':120,'left':99,'of':500,'keepGoing':true,'paused':false},"
                   "'models':{'openai':true,'gemini':false}}")
            << obj("{'signedIn':true,'email':'sara@example.com','name':'Sara','points':{'kind':'pro','left':120,'of':500,'keepGoing':true,'paused':false},"
                   "'models':{'openai':true,'gemini':false}}");
        // A missing e-mail or name clears the old one, while missing models leave the old map
        // alone.
        QTest::newRow("only points: e-mail and name are cleared")
            << obj("{'points':{'shown':120,'of':500}}")
            << obj("{'email':null,'name':null,'points':{'kind':'starter','left':120,'of':500,'keepGoing':false,'paused':false},"
                   "'models':{'old':true}}");
        QTest::newRow("left without shown")
            << obj("{'points':{'left':7}}")
            << obj("{'points':{'kind':'starter','left':7,'of':null,'keepGoing':false,'paused':false}}");
        // Numbers are cut, not rounded: 3.9 becomes 3. The string '500' is not converted, and
        // 'yes' and 1 do not count as true.
        QTest::newRow("fractions cut, mistyped keys default")
            << obj("{'points':{'kind':5,'shown':3.9,'of':'500','keepGoing':'yes','paused':1}}")
            << obj("{'points':{'kind':'starter','left':3,'of':null,'keepGoing':false,'paused':false}}");
        // The array is ignored and the earlier points, with 1 left, stay, though the e-mail of the
        // same answer is taken.
        QTest::newRow("points not an object keep the old")
            << obj("{'email':'a@b.c','points':[1]}")
            << obj("{'email':'a@b.c','points':{'kind':'starter','left':1,'of':null,'keepGoing':false,'paused':false}}");
        // The map is taken whole or not at all: the valid 'openai' entry is dropped along with the
        // bad one.
        QTest::newRow("models with a non-boolean keep the old")
            << obj("{'models':{'openai':true,'gemini':'off'}}")
            << obj("{'models':{'old':true}}");
        QTest::newRow("empty models replace the old")
            << obj("{'models':{}}")
            << obj("{'models':{}}");
        QTest::newRow("mistyped e-mail and name clear them")
            << obj("{'email':5,'name':['Sara']}")
            << obj("{'email':null,'name':null,'signedIn':true}");
    }
    void refresh()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QJsonObject, expected);
        // Needed before the Store is built: a signed-out store sends no request, and the scripted
        // answer would go unused.
        signIn();
        Store store(nullptr);
        store.setEmail(QStringLiteral("old@example.com"));
        store.setName(QStringLiteral("Old"));
        Points old;
        old.left = 1;
        store.setPoints(old);
        store.setModels({{QStringLiteral("old"), true}});
        m_service.script(StandIn::answer(QStringLiteral("me"), 200, answer));
        Await::result(store.refresh());
        const auto got = fields(store);
        // Walks the expected keys, not the store's, so a row that lists just "points" says nothing
        // about the rest.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + QJsonDocument(QJsonObject{{"got", got.value(it.key())}}).toJson(QJsonDocument::Compact)));
        const auto requests = m_service.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QStringLiteral("GET"));
        QCOMPARE(requests[0].path, QStringLiteral("api/ai?action=me"));
    }

    void refreshFailures_data()
    {
        QTest::addColumn<int>("status"); // 0: the service cannot be reached
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("401 signs out") << 401 << false;
        QTest::newRow("403 changes nothing") << 403 << true;
        QTest::newRow("500 changes nothing") << 500 << true;
        QTest::newRow("offline changes nothing") << 0 << true;
    }
    void refreshFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        signIn();
        std::unique_ptr<StandIn> offline;
        if (status == 0) {
            // A base nobody listens on: the port of a stand-in that has gone.
            offline = std::make_unique<StandIn>();
            Settings::set(QStringLiteral("apiBase"), offline->base().toString());
            offline.reset();
            API::reopenForTesting();
        } else {
            m_service.script(StandIn::answer(QStringLiteral("me"), status, {{"error", "No."}}));
        }
        Store store(nullptr);
        store.setEmail(QStringLiteral("sara@example.com"));
        // Created after the Store, so it counts changes made by refresh() alone: one for 401, none
        // for the others.
        QSignalSpy changed(&store, &Store::signedInChanged);
        Await::result(store.refresh());
        QCOMPARE(store.signedIn(), signedIn);
        QCOMPARE(changed.count(), signedIn ? 0 : 1);
        // The e-mail survives even the 401, unlike signOut(), which clears it.
        QCOMPARE(store.email(), std::optional<QString>(QStringLiteral("sara@example.com")));
        // init() does not set the address, so later tests rely on it being put back here.
        if (status == 0) {
            Settings::set(QStringLiteral("apiBase"), m_service.base().toString());
            API::reopenForTesting();
        }
    }

    void refreshWhileSignedOutSendsNothing()
    {
        Store store(nullptr);
        QVERIFY(!store.signedIn());
        Await::result(store.refresh());
        QVERIFY(m_service.requests().isEmpty());
    }

    // A refusal of a token that has since been replaced must not sign the new session out.
    void lateRefusalOfAnOldToken()
    {
        signIn(QStringLiteral("old-token-0123456789abcdef"));
        Store store(nullptr);
        auto rule = StandIn::answer(QStringLiteral("me"), 401, {});
        // The delay has to outlast the 100 ms wait below, so that the token changes while the
        // request is still under way.
        rule.insert("delay", 0.4);
        m_service.script(rule);
        bool finished = false;
                // The coroutine reaches its captures through this lambda object, so the lambda is
                // kept in a named variable that outlives the run.
                auto taskBody = [&]() -> QCoro::Task<> {
            co_await store.refresh();
            finished = true;
        };
        // A QCoro task starts when called and runs to its first suspension, so the request goes
        // out under the old token.
        auto task = taskBody();
        QTest::qWait(100);
        signIn(QStringLiteral("new-token-0123456789abcdef")); // renewed meanwhile
        QTRY_VERIFY(finished);
        QVERIFY(store.signedIn());
        // The refusal must not delete the new token from Keychain either.
        QCOMPARE(Keychain::read(token), std::optional<QString>(QStringLiteral("new-token-0123456789abcdef")));
    }

    // An answer that arrives after the user signed out belongs to the old session.
    void answerAfterSignOutIsDropped()
    {
        signIn();
        Store store(nullptr);
        auto me = StandIn::answer(QStringLiteral("me"), 200, obj("{'email':'sara@example.com','points':{'shown':5}}"));
        me.insert("delay", 0.4);
        // Both rules are scripted together, as the logout is answered while the "me" answer is
        // still held back.
        m_service.script(QJsonArray{me, StandIn::answer(QStringLiteral("logout"), 200, {{"ok", true}}, QStringLiteral("api/account"))});
        bool finished = false;
                auto taskBody = [&]() -> QCoro::Task<> {
            co_await store.refresh();
            finished = true;
        };
        auto task = taskBody();
        // Lets the refresh get going before the sign-out begins.
        QTest::qWait(50);
        Await::result(store.signOut());
        // Waits for the late answer to be handled; checking sooner would pass without testing
        // anything.
        QTRY_VERIFY(finished);
        QVERIFY(!store.signedIn());
        QVERIFY(!store.email());
        QVERIFY(!store.points());
    }

    void signOut()
    {
        signIn();
        int signedOutHere = 0;
        // The handler refers to a local counter, so it is replaced by an empty one right after the
        // sign-out, before a failing check can leave the test.
        SignOn::setSignedOutHereHandler([&] { ++signedOutHere; });
        m_service.script(StandIn::answer(QStringLiteral("logout"), 200, {{"ok", true}}, QStringLiteral("api/account")));
        Store store(nullptr);
        store.setEmail(QStringLiteral("sara@example.com"));
        store.setName(QStringLiteral("Sara"));
        store.setPoints(Points{});
        store.setModels({{QStringLiteral("openai"), false}});
        store.setLang(QStringLiteral("ar"));
        // Unfinished work is queued so that the sign-out has something to discard.
        PendingWork work;
        work.id = QUuid::createUuid();
        work.text = QStringLiteral("Plan a trip");
        PendingJobs::shared().add(work);
        Await::result(store.signOut());
        SignOn::setSignedOutHereHandler({});

        const auto requests = m_service.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QStringLiteral("api/account?action=logout"));
        // The service is told with the token still attached; then it is gone.
        QCOMPARE(requests[0].headers.value("authorization"), QStringLiteral("Bearer session-token-0123456789"));
        QVERIFY(!Keychain::read(token));
        QCOMPARE(signedOutHere, 1);
        // Nothing is left to resume, in memory or in the file.
        QVERIFY(PendingJobs::shared().items().isEmpty());
        QVERIFY(PendingJobs::shared().takeLeftovers().isEmpty());
        // An empty JSON array in the file shows that the removal was also saved.
        QCOMPARE(Files::read(PendingJobs::shared().path()).trimmed(), QByteArray("[]"));
        QVERIFY(!store.signedIn());
        QVERIFY(!store.email());
        QVERIFY(!store.points());
        // Kept: the name, the language and the models.
        QCOMPARE(store.name(), std::optional<QString>(QStringLiteral("Sara")));
        QCOMPARE(store.lang(), QStringLiteral("ar"));
        QCOMPARE(store.models(), (QMap<QString, bool>{{QStringLiteral("openai"), false}}));
    }

    void signOutOffline()
    {
        signIn();
        // The service refuses the logout with 503, yet the local session must end all the same.
        m_service.script(StandIn::answer(QStringLiteral("logout"), 503, {}, QStringLiteral("api/account")));
        Store store(nullptr);
        store.setEmail(QStringLiteral("sara@example.com"));
        Await::result(store.signOut());
        QVERIFY(!store.signedIn());
        QVERIFY(!store.email());
        QVERIFY(!Keychain::read(token));
    }

    void langIsStoredOnEveryAssignment()
    {
        // Starts the store in English, so that assigning "ar" is a real change.
        Lang::setSystemLanguagesForTesting(QStringList{"en-US"});
        Store store(nullptr);
        QSignalSpy changed(&store, &Store::langChanged);
        store.setLang(QStringLiteral("ar"));
        QCOMPARE(Settings::string(QStringLiteral("lang")), std::optional<QString>(QStringLiteral("ar")));
        QCOMPARE(Lang::current(), QStringLiteral("ar"));
        QCOMPARE(changed.count(), 1);
        // Assigning the same value again still writes the setting, without a notification.
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        // The setting was changed behind the store's back and the store still holds "ar", so this
        // call has to write although its own value stays the same.
        store.setLang(QStringLiteral("ar"));
        QCOMPARE(Lang::current(), QStringLiteral("ar"));
        QCOMPARE(changed.count(), 1);
    }

    void notifiesOnlyOnChange()
    {
        Store store(nullptr);
        QSignalSpy points(&store, &Store::pointsChanged), models(&store, &Store::modelsChanged),
            email(&store, &Store::emailChanged), signedIn(&store, &Store::signedInChanged);
        store.setPoints(Points::from(obj("{'shown':3}")));
        // Both forms give 3 left and defaults elsewhere, so the second assignment is no change.
        store.setPoints(Points::from(obj("{'left':3}"))); // equal field by field
        QCOMPARE(points.count(), 1);
        store.setPoints(Points::from(obj("{'left':3,'paused':true}")));
        QCOMPARE(points.count(), 2);
        store.setModels({{QStringLiteral("a"), true}});
        store.setModels({{QStringLiteral("a"), true}});
        QCOMPARE(models.count(), 1);
        store.setModels({{QStringLiteral("a"), false}});
        QCOMPARE(models.count(), 2);
        store.setEmail(QStringLiteral("x@y.z"));
        store.setEmail(QStringLiteral("x@y.z"));
        QCOMPARE(email.count(), 1);
        store.setSignedIn(store.signedIn());
        QCOMPARE(signedIn.count(), 0);
    }

    void readableFromQml()
    {
        // Declared before the engine, so the engine and its expressions are destroyed while the
        // store still exists.
        Store store(nullptr);
        store.setPoints(Points::from(obj("{'shown':120,'of':500}")));
        store.setModels({{QStringLiteral("openai"), false}});
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("store"), &store);
        // Evaluates a QML expression with "store" in scope. A script error is printed and gives an
        // invalid value.
        const auto eval = [&](const char *expr) {
            QQmlExpression e(engine.rootContext(), nullptr, QString::fromUtf8(expr));
            const auto v = e.evaluate();
            if (e.hasError())
                qWarning() << e.error();
            return v;
        };
        QCOMPARE(eval("store.points.left + '/' + store.points.of + ' ' + store.points.kind").toString(), QStringLiteral("120/500 starter"));
        // The strict comparison tells a stored false from a missing entry, which would be
        // undefined.
        QCOMPARE(eval("store.models['openai'] === false").toBool(), true);
        QCOMPARE(eval("store.email === undefined").toBool(), true);
        // Assignment from QML must write the setting just as setLang() does.
        eval("store.lang = 'ar'");
        QCOMPARE(store.lang(), QStringLiteral("ar"));
        QCOMPARE(Settings::string(QStringLiteral("lang")), std::optional<QString>(QStringLiteral("ar")));
    }
};

int main(int argc, char **argv)
{
    // Qt derives default places for settings and data from these names, so they are set before the
    // tests use any.
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    // Created before the test object, as the network and the timed waits need its event loop.
    QGuiApplication app(argc, argv);
    TestStore test;
    // The result is the number of failed tests, so zero means success.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"

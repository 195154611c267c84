// The connections hub against the stand-in service: the load and its merge into the device
// list, connecting apps (every answer of "mcp_start", the web sign-in and its state check),
// custom addresses, disconnecting, the search wait, saving keys, the Higgsfield account and
// its poll. The sign-in window is played by the test through signInEnded().
#include "API.h"
#include "Await.h"
#include "ConnectHub.h"
#include "Favicons.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "StandIn.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <functional>

using namespace std::chrono_literals;
using Connections::Server;

namespace {
// JSON written with single quotes, for readable fixtures.
QString js(const char *text)
{
    // Every single quote becomes a double one, so a fixture can't hold an apostrophe inside its
    // text: js("[{'name':'a'}]") gives [{"name":"a"}].
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

// The keychain item that holds the device's list. Tests put bytes under this name straight into
// `keys.items`, which lets them store text that no normal save would write.
const QString mcpItem = QStringLiteral("mcp");

// An app as the service would list it. The id is the lowercased name with its spaces kept ("Big
// Notes" gives "big notes"), and "what" and "site" are the same for each app, so tests tell apps
// apart by name and url.
QJsonObject app(const QString &name, const QString &url)
{
    return {{"id", name.toLower()}, {"name", name}, {"url", url}, {"what", "Notes"}, {"site", "notion.so"}};
}
} // namespace

class TestConnectHub : public QObject
{
    Q_OBJECT

    StandIn s;
    // Keychain is given a pointer to this object, so it has to stay at the same place for the
    // whole run. init() therefore assigns an empty keychain into it rather than making a new one.
    MemoryKeychain keys;

    QList<StandIn::Request> requests(const QString &action) const
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (QUrlQuery(QUrl(r.path).query()).queryItemValue("action") == action)
                out << r;
        return out;
    }
    // A test that needs a different answer for the same action later on calls s.reset() before it
    // scripts the new one.
    void rule(const QString &action, int status, const QJsonObject &json) { s.script(StandIn::answer(action, status, json)); }
    // This is the list as Connections holds it. To check what was really written to the keychain,
    // call Connections::forgetForTesting() first, as disconnect() does.
    QList<Server> stored() const { return Connections::list(); }

    // Plays the sign-in window: when the hub asks, answers with what `reply` makes of the page.
    static QMetaObject::Connection window(ConnectHub &hub, std::function<QUrl(const QUrl &)> reply)
    {
        // The hub is also the context object of the connection, so the lambda goes when the hub
        // does. `reply` is copied, but what it captures by reference must outlive the hub's
        // operation.
        return QObject::connect(&hub, &ConnectHub::signInChanged, &hub, [&hub, reply] {
            // The signal also comes when the attempt ends and the page is emptied; there is
            // nothing to answer then.
            if (hub.signIn().isEmpty())
                return;
            // Copied now, because signIn() may have changed by the time the timer fires.
            const auto page = hub.signIn();
            // Answered on the next turn of the event loop, as a real window would, so
            // signInEnded() doesn't run inside the emission of signInChanged.
            QTimer::singleShot(0, &hub, [&hub, reply, page] { hub.signInEnded(reply(page)); });
        });
    }
    static QString stateIn(const QUrl &page) { return QUrlQuery(page).queryItemValue("state"); }

    // An icon file whose one entry says 256 × 256 and holds these bytes.
    static QByteArray ico(const QByteArray &held)
    {
        // The length is given because the literal holds zero bytes, at which a plain C string
        // would end.
        QByteArray out("\0\0\1\0\1\0\0\0\0\0\1\0\x20\0", 14);
        // Two four-byte numbers follow, lowest byte first: the size of the held bytes and where
        // they start. They start at 22 because 14 bytes stand above and these numbers take 8. A
        // size of 300 is written as 2c 01 00 00.
        for (quint32 v : {quint32(held.size()), 22u})
            for (int shift : {0, 8, 16, 24})
                out += char((v >> shift) & 0xff);
        return out + held;
    }

    // A one-colour picture stays small as a file whatever its sides: 3000 × 3000 points are
    // 36,000,000 bytes in memory but far fewer as PNG. The fill is also needed because a new
    // QImage holds undefined points.
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private Q_SLOTS:
    // A site's icon comes from the web: only a small picture is decoded.
    void faviconBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an icon") << png(64, 64) << true;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("not a picture") << QByteArray("<html>not found</html>") << false;
        // One side just past the bound is enough to refuse a picture, however short the other side
        // is.
        QTest::newRow("too many points") << png(Favicons::maxSide + 1, 8) << false;
        const QByteArray plain = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                                 "<rect width=\"16\" height=\"16\" fill=\"red\"/></svg>";
        // One entity of 4,000 letters, used 600 times below, makes 2,400,000 characters out of a
        // file of about 6,000 bytes. The size of the file alone therefore says little about what a
        // parser would have to hold.
        const QByteArray flat = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"" + QByteArray(4000, 'a') + "\">]>";
        const QByteArray expanding = flat + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><text>"
                                   + QByteArray("&a;").repeated(600) + "</text></svg>";
        // Having entities is no reason to refuse a file: here seven characters are used twice,
        // which adds up to 14.
        QTest::newRow("an SVG whose entities stay small")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY c \"#ff0000\">]>"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                          "<rect width=\"&c;\" height=\"16\" fill=\"&c;\"/></svg>")
            << true;
        QTest::newRow("an SVG whose entities expand past the bound") << expanding << false;
        // Many drawing programs write this document type, so naming an outside definition must not
        // cost a site its icon.
        QTest::newRow("an SVG with a public document type")
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
               "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" + plain
            << true;
        // The inner picture is base64 text, so its entities can't be seen in the outer file. The
        // outer SVG has none of its own and must still be refused.
        QTest::newRow("an SVG holding an SVG whose entities expand")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
               "height=\"16\"><image width=\"16\" height=\"16\" xlink:href=\"data:image/svg+xml;base64,"
                   + expanding.toBase64() + "\"/></svg>"
            << false;
        QTest::newRow("a plain SVG") << plain << true;
        QTest::newRow("an icon file holding an icon") << ico(png(64, 64)) << true;
        // Its directory says 256 × 256; the PNG inside says otherwise.
        QTest::newRow("an icon file holding a large PNG") << ico(png(3000, 3000)) << false;
        // Qt can have an image plugin that reads PDF, so the refusal must not depend on which
        // plugins are installed.
        QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")
                               << false;
        // The file starts with a valid 8 × 8 picture that would be accepted alone; the zeros after
        // it push the total past the bound, so the byte count is what refuses it.
        QTest::newRow("too many bytes") << (png(8, 8) + QByteArray(Favicons::maxBytes, '\0')) << false;
    }
    void faviconBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QCOMPARE(!Favicons::decode(bytes).isNull(), shown);
    }

    // Fetched bytes are decoded on a worker: nothing is kept until that is done, and then the
    // icon is announced; bytes that give no icon are never announced.
    void faviconDecodedOnAWorker()
    {
        // Favicons is one object for the whole process, so icons left by an earlier test have to
        // go first. The spy is made before accept(), so that no announcement is missed.
        auto &icons = Favicons::shared();
        icons.clearForTesting();
        QSignalSpy arrived(&icons, &Favicons::arrived);
        icons.accept(QStringLiteral("broken.example"), QByteArray("<html>not found</html>"));
        icons.accept(QStringLiteral("notes.example"), png(64, 64));
        // Checked before the event loop runs again; wait() below is what lets the worker's result
        // come in.
        QVERIFY(icons.picture(QStringLiteral("notes.example")).isNull());
        QVERIFY(arrived.wait());
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.first().first().toString(), QStringLiteral("notes.example"));
        QCOMPARE(icons.picture(QStringLiteral("notes.example")).size(), QSize(64, 64));
        QVERIFY(icons.picture(QStringLiteral("broken.example")).isNull());
    }

    // Until an icon is here a card has no address for it (it shows its symbol); a lookup that
    // can't answer leaves it so, quietly.
    void faviconUnreachable()
    {
        // Nothing is expected to listen on port 1 of the own machine, so the lookup fails at once
        // and the test needs no network.
        Settings::set(QStringLiteral("faviconLookup"), QStringLiteral("https://127.0.0.1:1/favicons"));
        Favicons::shared().clearForTesting();
        ConnectHub hub;
        QCOMPARE(hub.faviconShown(QStringLiteral("bignotes.example")), QUrl());
        // A text that can't be a host name gets the same empty address as an icon that isn't here
        // yet.
        QCOMPARE(hub.faviconShown(QStringLiteral("bad host/x")), QUrl());
        QVERIFY(Favicons::shared().picture(QStringLiteral("bignotes.example")).isNull());
        QCOMPARE(hub.favicons(), 0);
    }

    // The address is set before the API is reopened, the same order
    // transportFailureSaysTheAppsName() uses when it changes it.
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set("apiBase", s.base().toString());
        API::reopenForTesting();
        // Both waits are cut down for the tests that depend on them: the 20 ms pause in
        // searchWaitsForTheLastChange() is shorter than either, and the 400 ms in
        // pollOnlyWhileSignedIn() is longer than both.
        ConnectHub::setPaceForTesting({60ms, 80ms});
    }
    // The order matters: the emptied keychain has to be in place before the token is written, or
    // the token would land elsewhere or be wiped. The token is written each time because a refused
    // one is removed, and the language is fixed because the tests compare English sentences.
    void init()
    {
        s.reset();
        keys = MemoryKeychain();
        Keychain::setBackendForTesting(&keys);
        Connections::forgetForTesting();
        Keychain::write(QStringLiteral("session-token"), "token");
        Settings::set("lang", "en");
    }
    // Takes the pointer to `keys` out of Keychain before this object is destroyed.
    void cleanupTestCase() { Keychain::setBackendForTesting(nullptr); }

    // --- Loading and the merge ---

    void loadMerges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("after"); // the stored item; empty when nothing was saved
        // The token matters in the rows below: the service's list carries none, so a merge that
        // replaced the entry would lose it.
        const auto device = js("[{'name':'mine','token':'t','url':'https://a'}]");
        QTest::newRow("adds unknown, keeps present")
            << device
            << QJsonObject{{"connected", QJsonArray{QJsonObject{{"url", "https://a"}, {"name", "Other"}},
                                                    QJsonObject{{"url", "https://b"}, {"name", "Big Notes"}}}}}
            << js("[{'name':'mine','token':'t','url':'https://a'},{'name':'big notes','token':'','url':'https://b'}]");
        QTest::newRow("no name is app")
            << QString() << QJsonObject{{"connected", QJsonArray{QJsonObject{{"url", "https://c"}}}}}
            << js("[{'name':'app','token':'','url':'https://c'}]");
        QTest::newRow("no url skipped, saved anyway")
            << device << QJsonObject{{"connected", QJsonArray{QJsonObject{{"name", "x"}}}}} << device;
        // An empty array is still a valid answer, so an empty list is written where there was no
        // item. The next row's text is no list at all, and nothing is written.
        QTest::newRow("empty array saves") << QString() << QJsonObject{{"connected", QJsonArray{}}} << "[]";
        QTest::newRow("not an array: nothing saved") << QString() << QJsonObject{{"connected", "yes"}} << QString();
        QTest::newRow("mixed array: nothing saved")
            << QString() << QJsonObject{{"connected", QJsonArray{QJsonObject{{"url", "https://d"}}, 3}}} << QString();
        // What the device holds is not replaced by what the service lists: an element that
        // can't be read stays as it was, and an item that can't be read at all stays whole.
        QTest::newRow("an undecodable element is kept")
            << js("[{'name':'mine','token':'t','url':'https://a'},{'name':7,'url':'https://z'}]")
            << QJsonObject{{"connected", QJsonArray{QJsonObject{{"url", "https://b"}, {"name", "B"}}}}}
            << js("[{'name':'mine','token':'t','url':'https://a'},{'name':'b','token':'','url':'https://b'},{'name':7,'url':'https://z'}]");
        QTest::newRow("an unreadable item is not overwritten")
            << QStringLiteral("[{\"name\":\"cut")
            << QJsonObject{{"connected", QJsonArray{QJsonObject{{"url", "https://b"}, {"name", "B"}}}}} << QString();
    }
    void loadMerges()
    {
        QFETCH(QString, before);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, after);
        // Put in before the hub is made, and past Keychain, so broken text can be stored too. With
        // an empty `before` there is no item at all, which is not the same as an empty list.
        if (!before.isEmpty())
            keys.items.insert(mcpItem, before.toUtf8());
        // The number under "gemini" is not text, so it is dropped and the other key is still taken
        // over.
        rule("keys", 200, {{"keys", QJsonObject{{"openai", "sk-…abcd"}, {"gemini", 5}}}});
        rule("hf_status", 200, {{"connected", false}});
        rule("mcp_list", 200, answer);
        ConnectHub hub;
        Await::result(hub.loadAll());
        QCOMPARE(hub.keys(), (QVariantMap{{"openai", "sk-…abcd"}}));
        QCOMPARE(hub.hf().value("connected"), QVariant(false));
        // An empty `after` means that nothing was saved, so the item must still be byte for byte
        // what it was before the load.
        QCOMPARE(QString::fromUtf8(keys.items.value(mcpItem)), after.isEmpty() ? before : after);
        QCOMPARE(requests("mcp_list").size(), 1);
        // Only the row with the broken item may raise this. One undecodable element in a readable
        // list doesn't count as an unreadable list. The tag is compared as a QByteArray to compare
        // the text and not the pointers.
        QCOMPARE(hub.phoneUnreadable(), QTest::currentDataTag() == QByteArray("an unreadable item is not overwritten"));
    }

    // The Connect screen says the saved list could not be read; the user's own change replaces
    // it (a copy kept aside) and the line goes.
    void unreadableListGoesWithTheUsersChange()
    {
        keys.items.insert(mcpItem, QByteArray("{broken"));
        ConnectHub hub;
        QVERIFY(hub.phoneUnreadable());
        QSignalSpy gone(&hub, &ConnectHub::phoneUnreadableChanged);
        // The app comes in a QVariant, the way QML hands it over. The token is stored without the
        // blanks around it, so " tok " becomes "tok".
        hub.addToken(QVariant::fromValue(AppInfo(app("A", "https://a"))), QStringLiteral(" tok "));
        QVERIFY(!hub.phoneUnreadable());
        QCOMPARE(gone.size(), 1);
        QCOMPARE(QString::fromUtf8(keys.items.value(mcpItem)), js("[{'name':'a','token':'tok','url':'https://a'}]"));
        // The old bytes are kept exactly as they were, under a name of their own.
        QCOMPARE(keys.items.value(QStringLiteral("mcp.unreadable")), QByteArray("{broken"));
    }

    // A failed read is not an empty answer: the keys aren't announced as changed, the account
    // stays unknown and the device's app stays. Compare answerWithoutKeysEmptiesThem(), where the
    // request succeeds.
    void failedReadsChangeNothing()
    {
        keys.items.insert(mcpItem, js("[{'name':'mine','token':'t','url':'https://a'}]").toUtf8());
        rule("keys", 500, {});
        rule("hf_status", 500, {});
        rule("mcp_list", 502, {});
        ConnectHub hub;
        QSignalSpy keysSpy(&hub, &ConnectHub::keysChanged);
        Await::result(hub.loadAll());
        QCOMPARE(keysSpy.size(), 0);
        QVERIFY(hub.hf().isEmpty());
        QCOMPARE(hub.phone().size(), 1);
    }

    // The list belongs to the device: a refused token leaves it.
    void listSurvivesARefusedToken()
    {
        keys.items.insert(mcpItem, js("[{'name':'mine','token':'t','url':'https://a'}]").toUtf8());
        rule("keys", 401, {{"error", "Sign in again."}});
        rule("hf_status", 401, {});
        rule("mcp_list", 401, {});
        ConnectHub hub;
        Await::result(hub.loadAll());
        // Shows that the refusal really took effect; without this the next check would prove
        // little.
        QVERIFY(!Keychain::read("token"));
        QCOMPARE(stored(), (QList<Server>{{"mine", "https://a", "t"}}));
    }

    // --- Connecting ---

    void connectAnswers_data()
    {
        // `recorded` says whether the app ends up in the device's list, `tokenMode` whether its
        // card turns to entering a token.
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("tokenMode");
        // The url in the answer is not what gets stored: the app is recorded under its own
        // address.
        QTest::newRow("open") << 200 << QJsonObject{{"open", true}, {"url", "https://x"}} << QString() << true << false;
        QTest::newRow("needs a token, url ignored")
            << 200 << QJsonObject{{"needsToken", true}, {"url", "https://signin.example"}}
            << "Big Notes doesn't offer sign-in to other apps, so use a token: steps below." << false << true;
        QTest::newRow("empty") << 200 << QJsonObject{} << "Couldn't start the sign-in." << false << false;
        QTest::newRow("its error") << 200 << QJsonObject{{"error", "Not today."}} << "Not today." << false << false;
        // "open" counts only as a true boolean. The text "true" is treated like an empty answer.
        QTest::newRow("open as text is not open")
            << 200 << QJsonObject{{"open", "true"}} << "Couldn't start the sign-in." << false << false;
        // With a failure status the service's own "boom" is not shown, but a general sentence with
        // the app's name. The row "its error" has the same field under status 200 and is shown
        // word for word.
        QTest::newRow("service failure") << 500 << QJsonObject{{"error", "boom"}} << "Couldn't reach Big Notes. Try again." << false << false;
        QTest::newRow("plain http is not shown")
            << 200 << QJsonObject{{"url", "http://signin.example/x"}} << "Couldn't start the sign-in." << false << false;
    }
    void connectAnswers()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, error);
        QFETCH(bool, recorded);
        QFETCH(bool, tokenMode);
        rule("mcp_start", status, answer);
        ConnectHub hub;
        // The card is opened first, so that closing it on success can be seen below.
        hub.setOpen("https://mcp.bignotes.com/mcp");
        QSignalSpy asked(&hub, &ConnectHub::signInChanged);
        const AppInfo a(app("Big Notes", "https://mcp.bignotes.com/mcp"));
        Await::result(hub.connect(a));
        QCOMPARE(hub.busy(), QString());
        QCOMPARE(hub.errs().value(a.url).toString(), error);
        QCOMPARE(hub.isOn(a), recorded);
        QCOMPARE(hub.tokenMode().contains(a.url), tokenMode);
        // No row may ask for the sign-in window, not even the two whose answer has an address: a
        // needed token goes before the url, and an http page is refused.
        QCOMPARE(asked.size(), 0);
        if (recorded) {
            QCOMPARE(stored(), (QList<Server>{{"big-notes", a.url, ""}}));
            QCOMPARE(hub.open(), QString());
        } else {
            QVERIFY(stored().isEmpty());
        }
        // The state sent here is what a later callback is compared with.
        const auto sent = requests("mcp_start").value(0).json();
        QCOMPARE(sent.value("url").toString(), a.url);
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Big Notes"));
        QCOMPARE(sent.value("state").toString().size(), 32);
    }

    void transportFailureSaysTheAppsName()
    {
        Settings::set("apiBase", "http://127.0.0.1:1/");
        API::reopenForTesting();
        ConnectHub hub;
        const AppInfo a(app("Big Notes", "https://x"));
        Await::result(hub.connect(a));
        // Put back before the comparisons, because a failing QCOMPARE returns from the test at
        // once and would leave the tests after it with an address that doesn't answer.
        Settings::set("apiBase", s.base().toString());
        API::reopenForTesting();
        QCOMPARE(hub.errs().value(a.url).toString(), QStringLiteral("Couldn't reach Big Notes. Try again."));
        QCOMPARE(hub.busy(), QString());
    }

    void webSignIn_data()
    {
        QTest::addColumn<QString>("callback"); // %1 = the attempt's state
        QTest::addColumn<bool>("listed"); // mcp_list lists the app afterwards
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("recorded");
        // The matching state is enough by itself: the service doesn't list the app here and it is
        // still recorded. Further items in the callback do no harm.
        QTest::newRow("its state") << "tamsor-ai://cb?state=%1&other=1" << false << QString() << true;
        QTest::newRow("its state with an error") << "tamsor-ai://cb?state=%1&error=Denied%20here" << true << "Denied here" << false;
        // A wrong state is refused even though the service lists the app. Only a callback with no
        // state at all is settled by asking mcp_list, as the next two rows show.
        QTest::newRow("another state") << "tamsor-ai://cb?state=forged" << true << "Couldn't start the sign-in." << false;
        QTest::newRow("no state, confirmed") << "tamsor-ai://cb" << true << QString() << true;
        QTest::newRow("no state, not listed") << "tamsor-ai://cb" << false << "Couldn't start the sign-in." << false;
        // Closing the window is the user's choice, so it leaves no error, and the app isn't
        // recorded although the service lists it.
        QTest::newRow("closed") << QString() << true << QString() << false;
    }
    void webSignIn()
    {
        QFETCH(QString, callback);
        QFETCH(bool, listed);
        QFETCH(QString, error);
        QFETCH(bool, recorded);
        const auto url = QStringLiteral("https://mcp.bignotes.com/mcp");
        rule("mcp_start", 200, {{"url", s.base().toString() + "signin/bignotes"}});
        rule("mcp_list", 200, {{"connected", listed ? QJsonArray{QJsonObject{{"url", url}}} : QJsonArray{}}});
        ConnectHub hub;
        QString state;
        // The hub makes up a new state for each attempt, so it can't be written in the table. It
        // is read from the mcp_start request, which has been answered by the time the window is
        // asked for.
        window(hub, [&](const QUrl &) {
            state = requests("mcp_start").value(0).json().value("state").toString();
            return callback.isEmpty() ? QUrl() : QUrl(callback.arg(state));
        });
        const AppInfo a(app("Big Notes", url));
        Await::result(hub.connect(a));
        // Shows that the window was asked for, since `state` is filled only there.
        QVERIFY(!state.isEmpty());
        QCOMPARE(hub.errs().value(url).toString(), error);
        QCOMPARE(hub.isOn(a), recorded);
        QCOMPARE(hub.busy(), QString());
        QVERIFY(hub.signIn().isEmpty());
    }

    // A report of an earlier window that comes after the attempt ended changes nothing.
    void lateCallbackIgnored()
    {
        ConnectHub hub;
        hub.signInEnded(QUrl("tamsor-ai://cb"));
        QVERIFY(hub.signIn().isEmpty());
        // A page that isn't https gives no callback straight away. If it were shown, this would
        // wait for a window that nobody plays.
        QVERIFY(!Await::result(hub.authenticate(QUrl("http://signin.example/"))));
    }

    // The sign-in that is still waiting when the hub goes resumes without a callback.
    void hubGoneWhileSigningIn()
    {
        rule("mcp_start", 200, {{"url", "https://signin.example/x"}});
        auto *hub = new ConnectHub;
        bool done = false;
        // The hub and the flag are parameters and not captures: a coroutine copies its parameters
        // into its own frame, while the captures of this temporary lambda are gone once the
        // statement ends.
        auto run = [](ConnectHub *h, bool *flag) -> QCoro::Task<> {
            co_await h->connect(AppInfo(app("A", "https://a")));
            *flag = true;
        }(hub, &done);
        // The hub must be deleted while it waits for the window, not before the service has
        // answered.
        QTRY_VERIFY(!hub->signIn().isEmpty());
        delete hub;
        // The flag lives on this function's stack, so the coroutine has to finish before the test
        // returns.
        QTRY_VERIFY(done);
        QVERIFY(stored().isEmpty());
    }

    void customAddresses_data()
    {
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("name"); // empty: nothing sent
        // A leading "mcp." is left out of the name: mcp.foo.com becomes foo.com, while
        // tools.example.org stays whole.
        QTest::newRow("mcp host") << "https://mcp.foo.com/mcp" << "foo.com";
        QTest::newRow("plain host") << "https://tools.example.org/sse" << "tools.example.org";
        QTest::newRow("no host") << "https://" << QString();
        QTest::newRow("not an address") << "https:// /x" << QString();
    }
    void customAddresses()
    {
        QFETCH(QString, custom);
        QFETCH(QString, name);
        rule("mcp_start", 200, {{"open", true}});
        ConnectHub hub;
        hub.setCustom(custom);
        Await::result(hub.connectCustom());
        if (name.isEmpty()) {
            // Errors about the typed address are kept under "custom", not under a url, because
            // there may be no usable url to keep them under.
            QCOMPARE(hub.errs().value("custom").toString(), QStringLiteral("That needs to be a full https:// address."));
            QCOMPARE(requests("mcp_start").size(), 0);
            return;
        }
        const auto sent = requests("mcp_start").value(0).json();
        QCOMPARE(sent.value("name").toString(), name);
        QCOMPARE(sent.value("url").toString(), custom);
        QCOMPARE(stored(), (QList<Server>{{name, custom, ""}}));
        // Only a finished web sign-in empties the field.
        QCOMPARE(hub.custom(), custom);
    }

    void customSignInEmptiesTheField()
    {
        rule("mcp_start", 200, {{"url", "https://signin.example/x"}});
        ConnectHub hub;
        // The callback has no state, so the sign-in counts only because mcp_list, scripted next,
        // names this address.
        window(hub, [](const QUrl &) { return QUrl("tamsor-ai://cb"); });
        rule("mcp_list", 200, {{"connected", QJsonArray{QJsonObject{{"url", "https://mcp.foo.com/mcp"}}}}});
        hub.setCustom("https://mcp.foo.com/mcp");
        Await::result(hub.connectCustom());
        QCOMPARE(hub.custom(), QString());
        QCOMPARE(stored().value(0).name, QStringLiteral("foo.com"));
        QCOMPARE(hub.errs().value("custom"), QVariant());
    }

    void addPhoneReplacesAndMovesToTheEnd()
    {
        keys.items.insert(mcpItem, js("[{'name':'a','token':'old','url':'https://a'},{'name':'b','token':'','url':'https://b'}]").toUtf8());
        ConnectHub hub;
        hub.type("https://a", "typed");
        hub.setOpen("https://a");
        // The name has two spaces and each becomes a hyphen of its own: "My  App" is stored as
        // "my--app". The token loses the blanks and the line break around it.
        hub.addToken(QVariant::fromValue(AppInfo(app("My  App", "https://a"))), "  new-token \n");
        QCOMPARE(stored(), (QList<Server>{{"b", "https://b", ""}, {"my--app", "https://a", "new-token"}}));
        // The typed text is emptied but its entry stays, so the value is an empty string and not
        // an invalid QVariant.
        QCOMPARE(hub.typed().value("https://a"), QVariant(QString()));
        QCOMPARE(hub.open(), QString());
    }

    void disconnect_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("ok") << 200 << false;
        QTest::newRow("refused") << 500 << true;
    }
    void disconnect()
    {
        QFETCH(int, status);
        QFETCH(bool, errorShown);
        keys.items.insert(mcpItem, js("[{'name':'a','token':'','url':'https://a'}]").toUtf8());
        // Both rows send the error text, so the status alone decides whether it is shown.
        rule("mcp_disconnect", status, {{"error", "Service says no."}});
        ConnectHub hub;
        hub.setTokenMode("https://a", true);
        Await::result(hub.disconnect(AppInfo(app("A", "https://a"))));
        // The device forgets the app only when the service let go of it too.
        QCOMPARE(stored().isEmpty(), !errorShown);
        QCOMPARE(hub.phone().isEmpty(), !errorShown);
        // Reads the list from the keychain again, so the check covers what was saved and not just
        // what is held in memory.
        Connections::forgetForTesting();
        QCOMPARE(stored().isEmpty(), !errorShown);
        QCOMPARE(requests("mcp_disconnect").value(0).json().value("url").toString(), QStringLiteral("https://a"));
        QCOMPARE(hub.errs().contains("https://a"), errorShown);
        if (errorShown)
            QCOMPARE(hub.errs().value("https://a").toString(), QStringLiteral("Service says no."));
        // Disconnecting doesn't touch the card's token mode, whichever way the service answers.
        QVERIFY(hub.tokenMode().contains("https://a"));
    }

    // --- Search ---

    void searchWaitsForTheLastChange()
    {
        // The second app is badly formed on purpose: its name is a number and it has no id. It is
        // kept with an empty name, its "tokenOnly" is read, and it gets a made-up id of 36
        // uppercase characters.
        rule("mcp_search", 200, {{"apps", QJsonArray{app("Big Notes", "https://n"), QJsonObject{{"name", 5}, {"tokenOnly", true}}}}});
        ConnectHub hub;
        hub.setQ("a");
        // Shorter than the search wait, so the search for "a" is still waiting when the text
        // changes and is not sent.
        QTest::qWait(20);
        hub.setQ(" a&b=c+d #");
        QTRY_COMPARE(hub.apps().size(), 2);
        const auto sent = requests("mcp_search");
        QCOMPARE(sent.size(), 1);
        // The blank in front is dropped and the one inside is sent as %20. The signs &, =, + and #
        // have to be encoded, or they would split the query, be read as a blank or cut off the
        // rest.
        QCOMPARE(sent.value(0).path, QStringLiteral("api/ai?action=mcp_search&q=a%26b%3Dc%2Bd%20%23"));
        QCOMPARE(hub.apps().value(0).name, QStringLiteral("Big Notes"));
        const auto second = hub.apps().value(1);
        QVERIFY(second.name.isEmpty() && second.tokenOnly && !second.token);
        QCOMPARE(second.id.size(), 36);
        QCOMPARE(second.id, second.id.toUpper());
        QVERIFY(!hub.searching());
    }

    void aNewerSearchCallsOffTheOneInFlight()
    {
        // This rule answers only the search for "slow", and late; the next one answers other
        // searches at once.
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "mcp_search"}, {"q", "slow"}}},
                             {"delay", 1.0}, {"json", QJsonObject{{"apps", QJsonArray{app("Slow", "https://s")}}}}});
        rule("mcp_search", 200, {{"apps", QJsonArray{app("Fast", "https://f")}}});
        ConnectHub hub;
        hub.setQ("slow");
        QTRY_VERIFY(hub.searching());
        hub.setQ("fast");
        QTRY_COMPARE(hub.apps().value(0).name, QStringLiteral("Fast"));
        // Longer than the slow answer's delay, so if that answer still counted it would have
        // replaced "Fast" by now.
        QTest::qWait(1200);
        QCOMPARE(hub.apps().value(0).name, QStringLiteral("Fast"));
        QVERIFY(!hub.searching());
    }

    void failedSearchKeepsTheApps()
    {
        rule("mcp_search", 200, {{"apps", QJsonArray{app("Big Notes", "https://n")}}});
        ConnectHub hub;
        Await::result(hub.find());
        // Clears the good answer so that the second search meets the failure.
        s.reset();
        rule("mcp_search", 500, {});
        Await::result(hub.find());
        QCOMPARE(hub.apps().size(), 1);
        QVERIFY(!hub.searching());
    }

    // --- Keys ---

    void saveKey()
    {
        rule("keys", 200, {{"keys", QJsonObject{{"openai", "…wxyz"}, {"x", 1}}}});
        ConnectHub hub;
        // A typed key and an old error are put in place first, so the checks below can show that a
        // successful save clears both.
        hub.type("openai", "sk-123");
        hub.setErr("openai", "old");
        Await::result(hub.saveKey("openai", "  sk-123\n"));
        // The whole body is compared: the trimmed key and its provider, and nothing else.
        QCOMPARE(requests("keys").value(0).json(), (QJsonObject{{"provider", "openai"}, {"key", "sk-123"}}));
        QCOMPARE(hub.keys(), (QVariantMap{{"openai", "…wxyz"}}));
        QCOMPARE(hub.typed().value("openai"), QVariant(QString()));
        QVERIFY(!hub.errs().contains("openai"));
        QCOMPARE(hub.busy(), QString());
    }

    void failedSaveKeepsTheTypedKey()
    {
        // Unlike a failed connect, a failed save shows the service's own sentence. The typed key
        // stays so that the user can correct it.
        rule("keys", 400, {{"error", "OpenAI refused that key."}});
        ConnectHub hub;
        hub.type("openai", "sk-bad");
        Await::result(hub.saveKey("openai", "sk-bad"));
        QCOMPARE(hub.errs().value("openai").toString(), QStringLiteral("OpenAI refused that key."));
        QCOMPARE(hub.typed().value("openai").toString(), QStringLiteral("sk-bad"));
        QCOMPARE(hub.busy(), QString());
    }

    void answerWithoutKeysEmptiesThem()
    {
        rule("keys", 200, {{"keys", QJsonObject{{"openai", "…1"}}}});
        ConnectHub hub;
        Await::result(hub.saveKey("openai", "sk-1"));
        QCOMPARE(hub.keys().size(), 1);
        s.reset();
        // A successful answer without "keys" means that there are none, so the key held until now
        // goes. An empty key, as sent here, is how a key is removed.
        rule("keys", 200, {{"ok", true}});
        Await::result(hub.saveKey("gemini", ""));
        QVERIFY(hub.keys().isEmpty());
    }

    // Nothing starts while another operation is busy: two quick removals send one request.
    void busyRefusesASecondOperation()
    {
        // The delay keeps the first operation busy while the others are tried.
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "keys"}}}, {"delay", 0.3},
                             {"json", QJsonObject{{"keys", QJsonObject{}}}}});
        ConnectHub hub;
        hub.startSaveKey("openai", "");
        // Busy is set before startSaveKey() returns; that is why a second call in the same turn is
        // already refused.
        QCOMPARE(hub.busy(), QStringLiteral("openai"));
        hub.startSaveKey("openai", "");
        hub.startConnect(QVariant::fromValue(AppInfo(app("A", "https://a"))));
        // A usable address, so that being busy is the only reason for the refusal.
        hub.setCustom("https://mcp.foo.com");
        hub.startConnectCustom();
        hub.startSignInHiggsfield();
        QTRY_COMPARE(hub.busy(), QString());
        QCOMPARE(requests("keys").size(), 1);
        QCOMPARE(requests("mcp_start").size(), 0);
        QCOMPARE(requests("hf_connect").size(), 0);
    }

    void connectedNames()
    {
        // The list fails to load below, so these two entries are what the names come from.
        keys.items.insert(mcpItem, js("[{'name':'big notes','token':'','url':'https://a'},{'name':'LINEAR app','token':'','url':'https://b'}]").toUtf8());
        rule("keys", 200, {{"keys", QJsonObject{{"gemini", "…1"}, {"openai", "…2"}}}});
        rule("hf_status", 200, {{"connected", true}, {"balance", "$4.20"}});
        rule("mcp_list", 500, {});
        ConnectHub hub;
        Await::result(hub.loadAll());
        // Companies come first, in the screen's order and not the answer's, then the account, then
        // the device's apps. App names are shown with each word capitalised: "LINEAR app" becomes
        // "Linear App".
        QCOMPARE(hub.connectedNames(), (QStringList{"OpenAI", "Google", "Higgsfield account", "Big Notes", "Linear App"}));
    }

    void shownCompanies_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("ids");
        const QStringList all{"openai", "anthropic", "gemini", "elevenlabs", "higgsfield"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("blanks") << " \t " << all;
        QTest::newRow("gpt any case") << "GpT" << QStringList{"openai"};
        QTest::newRow("blanks around") << "  claude\t" << QStringList{"anthropic"};
        QTest::newRow("site") << "aistudio" << QStringList{"gemini"};
        QTest::newRow("video") << "video" << QStringList{"gemini", "higgsfield"};
        QTest::newRow("nothing") << "notion" << QStringList{};
        // Only blanks and tabs are trimmed around the text. The line break stays part of what is
        // looked for, and so nothing matches.
        QTest::newRow("line break stays") << "claude\n" << QStringList{};
    }
    void shownCompanies()
    {
        QFETCH(QString, q);
        QFETCH(QStringList, ids);
        ConnectHub hub;
        hub.setQ(q);
        QStringList got;
        // The companies are filtered from the text at once, without the wait that the service's
        // search has.
        for (const auto &c : hub.shownCompanies())
            got << c.id;
        QCOMPARE(got, ids);
    }

    // --- Higgsfield ---

    void higgsfieldSignIn_data()
    {
        QTest::addColumn<int>("connectStatus");
        QTest::addColumn<QJsonObject>("connectAnswer");
        QTest::addColumn<QString>("callback");
        QTest::addColumn<bool>("connectedAfter");
        QTest::addColumn<QString>("error");
        const auto page = QJsonObject{{"url", "https://hf.example/signin"}};
        const auto unreachable = QStringLiteral("Couldn't reach Higgsfield. Try again.");
        QTest::newRow("done") << 200 << page << "tamsor-ai://cb?state=%1" << true << QString();
        QTest::newRow("error item") << 200 << page << "tamsor-ai://cb?state=%1&error=No%20account" << false << "No account";
        // Without a state the account's own status decides, as mcp_list does for apps: the same
        // callback fails here and succeeds in the next row.
        QTest::newRow("no state, not connected") << 200 << page << "tamsor-ai://cb" << false << "Couldn't start the sign-in.";
        QTest::newRow("no state, connected") << 200 << page << "tamsor-ai://cb" << true << QString();
        QTest::newRow("closed") << 200 << page << QString() << false << QString();
        QTest::newRow("fails") << 500 << QJsonObject{} << QString() << false << unreachable;
        // An address that isn't text is reported like a service that can't be reached.
        QTest::newRow("no url") << 200 << QJsonObject{{"url", 3}} << QString() << false << unreachable;
    }
    void higgsfieldSignIn()
    {
        QFETCH(int, connectStatus);
        QFETCH(QJsonObject, connectAnswer);
        QFETCH(QString, callback);
        QFETCH(bool, connectedAfter);
        QFETCH(QString, error);
        rule("hf_connect", connectStatus, connectAnswer);
        rule("hf_status", 200, {{"connected", connectedAfter}});
        ConnectHub hub;
        window(hub, [&](const QUrl &) {
            // Here the state travels in the query of hf_connect, while mcp_start has it in the
            // body.
            const auto sent = QUrlQuery(QUrl(requests("hf_connect").value(0).path)).queryItemValue("state");
            return callback.isEmpty() ? QUrl() : QUrl(callback.arg(sent));
        });
        Await::result(hub.signInHiggsfield());
        QCOMPARE(hub.errs().value("hf").toString(), error);
        QCOMPARE(hub.busy(), QString());
        // The account is compared only when the window came back without an error; the other rows
        // don't say what it should be.
        if (error.isEmpty() && !callback.isEmpty())
            QCOMPARE(hub.hfConnected(), connectedAfter);
    }

    void signOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("connectedAfter");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("ok") << 200 << false << false;
        QTest::newRow("fails") << 500 << true << true;
    }
    void signOut()
    {
        QFETCH(int, status);
        QFETCH(bool, connectedAfter);
        QFETCH(bool, errorShown);
        rule("hf_status", 200, {{"connected", true}, {"balance", "$1"}});
        // The failing row also says "connected": false, but under status 500 that is not believed
        // and the account stays signed in.
        rule("hf_disconnect", status, {{"connected", false}});
        ConnectHub hub;
        Await::result(hub.refreshHiggsfield());
        Await::result(hub.signOutHiggsfield());
        QCOMPARE(hub.hfConnected(), connectedAfter);
        QCOMPARE(hub.errs().contains("hf"), errorShown);
    }

    void pollOnlyWhileSignedIn()
    {
        rule("hf_status", 200, {{"connected", false}});
        ConnectHub hub;
        Await::result(hub.refreshHiggsfield());
        hub.start();
        QTest::qWait(400);
        // The 400 ms are long enough for several polls, so a count of 2 shows that none was sent
        // while the account is signed out.
        QCOMPARE(requests("hf_status").size(), 2); // the test's and the load's
        s.reset();
        rule("hf_status", 200, {{"connected", true}, {"balance", "$2"}});
        Await::result(hub.refreshHiggsfield());
        // Counted from the reset: one request is the refresh above, so at least two more must come
        // from the poll.
        QTRY_VERIFY(requests("hf_status").size() >= 3);
        QCOMPARE(hub.hf().value("balance").toString(), QStringLiteral("$2"));
    }
};

// No windowing system is needed: QImage works without one, and the sign-in window is played by
// window() above.
QTEST_GUILESS_MAIN(TestConnectHub)
#include "tst_connecthub.moc"

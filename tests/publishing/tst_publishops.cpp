// The build session's publishing operations against the stand-in: the exact request of each
// (or none without a project), the fields after every kind of answer, and the busy marker
// while an answer is held back and after it. Also the publishing value types.
#include "API.h"
#include "Await.h"
#include "BuildFixture.h"
#include "Keychain.h"
#include "Settings.h"

#include <QTest>

using namespace Build;

namespace {

// How the stand-in answers one action: a JSON answer with a status, or a cut connection.
QJsonObject rule(const QString &action, int status, const QJsonObject &answer, double delay = 0)
{
    QJsonObject r{{"path", "api/ai"}, {"query", QJsonObject{{"action", action}}}, {"times", 1}};
    if (status == 0) {
        // The network layer sends a request again once when the connection drops before any
        // answer: the second is cut as well.
        r.insert("cut", true);
        r.insert("times", 2);
    }
    else {
        r.insert("status", status);
        r.insert("json", answer);
    }
    if (delay > 0)
        r.insert("delay", delay);
    return r;
}

const QString notFound = QStringLiteral("Tamsor AI couldn't do that (404). Tap Try again.");
const QString tooLong = QStringLiteral("Tamsor's server took too long (503). Tap Try again.");
const QString cut = QStringLiteral("<cut>"); // any non-empty transport text

void compareFailure(const std::optional<QString> &got, const QString &want)
{
    if (want == cut) {
        QVERIFY(got && !got->isEmpty());
        return;
    }
    QCOMPARE(got.value_or(QString()), want);
}

} // namespace

class TestPublishOps : public QObject
{
    Q_OBJECT

    StandIn s;
    bool cutRetry = false;

    // The bodies of one action's requests; a request the network layer sent again after a cut
    // connection counts once.
    QList<QJsonObject> bodies(const QString &action) const
    {
        QList<QJsonObject> out;
        for (const auto &r : requestsFor(s, action)) {
            if (!out.isEmpty() && out.last() == r.json() && cutRetry)
                continue;
            out << r.json();
            if (r.method != QLatin1String("POST"))
                qWarning() << action << "went as" << r.method;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("siteHost"), QStringLiteral("sites.tamsor.test"));
    }

    void init()
    {
        s.reset();
        cutRetry = false;
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        Keychain::write(std::nullopt, QStringLiteral("token"));
    }

    // --- Types ---

    void shipKinds()
    {
        const auto all = ShipKind::all();
        QStringList raws;
        for (const auto &k : all)
            raws << k.raw();
        QCOMPARE(raws, QStringList({"supabase", "github", "vercel", "netlify", "cloudflare", "firebase"}));
        for (const auto &k : all)
            QCOMPARE(ShipKind::from(k.raw()), std::optional<ShipKind>(k));
        QVERIFY(!ShipKind::from(QStringLiteral("GitHub")));
        QVERIFY(!ShipKind::from(QStringLiteral(" github")));
        QVERIFY(!ShipKind::from(QString()));
        QCOMPARE(ShipKind(ShipKind::Github).name(), QStringLiteral("GitHub"));
        QCOMPARE(ShipKind(ShipKind::Supabase).color(), QColor(0x3E, 0xCF, 0x8E));
        QCOMPARE(ShipKind(ShipKind::Firebase).color(), QColor(0xFF, 0xA0, 0x00));
        QCOMPARE(ShipKind(ShipKind::Vercel).color(), QColor(Qt::black));
        QCOMPARE(ShipKind(ShipKind::Github).symbol(), QStringLiteral("chevron.left.forwardslash.chevron.right"));
        QCOMPARE(ShipModal::connectTo(ShipKind::Github).id(), QStringLiteral("c-github"));
        QCOMPARE(ShipModal::page(QUrl("https://x.vercel.app/a b")).id(), QStringLiteral("https://x.vercel.app/a%20b"));
    }

    void kindTexts()
    {
        const ShipKind firebase(ShipKind::Firebase);
        QCOMPARE(firebase.steps().size(), 4);
        QCOMPARE(firebase.steps().at(3), QStringLiteral("Choose the downloaded .json file here."));
        QCOMPARE(ShipKind(ShipKind::Vercel).role(), QStringLiteral("Your hosting on Vercel, with your own domain"));
        for (const auto k : {ShipKind::Supabase, ShipKind::Github, ShipKind::Vercel, ShipKind::Netlify})
            QVERIFY(ShipKind(k).steps().isEmpty());
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        const auto step = firebase.steps().at(3);
        // The mark sits directly before the extension.
        QCOMPARE(step.indexOf(QStringLiteral("\u200E.json")), step.indexOf(QStringLiteral(".json")) - 1);
        QCOMPARE(ShipKind(ShipKind::Cloudflare).steps().at(3), QStringLiteral("انسخ الرمز والصقه هنا."));
        QCOMPARE(ShipKind(ShipKind::Vercel).role(), QStringLiteral("استضافتك على Vercel بنطاقك الخاص"));
    }

    void helpPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("setting"); // empty: none
        QTest::addColumn<QString>("page");
        QTest::newRow("supabase") << int(ShipKind::Supabase) << "" << "https://supabase.com/dashboard/project/_/settings/api";
        QTest::newRow("netlify has its fragment") << int(ShipKind::Netlify) << ""
            << "https://app.netlify.com/user/applications#personal-access-tokens";
        QTest::newRow("another host") << int(ShipKind::Github) << "https://git.example.test/"
            << "https://git.example.test/settings/personal-access-tokens/new";
        QTest::newRow("a setting with a path is not a host") << int(ShipKind::Vercel) << "https://evil.test/x?"
            << "https://vercel.com/account/settings/tokens";
        QTest::newRow("no web scheme") << int(ShipKind::Cloudflare) << "file:///etc"
            << "https://dash.cloudflare.com/profile/api-tokens";
    }

    void helpPages()
    {
        QFETCH(int, kind);
        QFETCH(QString, setting);
        QFETCH(QString, page);
        const ShipKind k(static_cast<ShipKind::Case>(kind));
        const auto key = QStringLiteral("shipHelp.") + k.raw();
        if (setting.isEmpty())
            Settings::remove(key);
        else
            Settings::set(key, setting);
        QCOMPARE(k.help().toString(), page);
        Settings::remove(key);
    }

    void siteDomain_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("records"); // -1: absent
        QTest::addColumn<QString>("url");
        QTest::newRow("records as text") << json(R"({"name": "a.test", "records": "x"})") << true << -1 << "";
        QTest::newRow("no records") << json(R"({"name": "a.test"})") << true << -1 << "";
        QTest::newRow("empty records") << json(R"({"name": "a.test", "records": []})") << true << 0 << "";
        QTest::newRow("a record that is not an object") << json(R"({"name": "a.test", "records": [{}, 1]})") << true << -1 << "";
        QTest::newRow("two records, an address") << json(R"({"name": "a.test", "url": "https:\/\/a.test/", "records": [{}, {"type": "A"}]})")
            << true << 2 << "https://a.test/";
        QTest::newRow("an address that is no address") << json(R"({"name": "a.test", "url": "not an address"})") << true << -1 << "";
        QTest::newRow("no name") << json(R"({"live": true})") << false << -1 << "";
        QTest::newRow("a name that is not text") << json(R"({"name": 3})") << false << -1 << "";
    }

    void siteDomain()
    {
        QFETCH(QJsonObject, object);
        QFETCH(bool, made);
        QFETCH(int, records);
        QFETCH(QString, url);
        const auto d = SiteDomain::parse(object);
        QCOMPARE(bool(d), made);
        if (!d)
            return;
        QCOMPARE(bool(d->records), records >= 0);
        if (d->records)
            QCOMPARE(d->records->size(), records);
        QCOMPARE(d->url.value_or(QUrl()).toString(), url);
    }

    void recordFields()
    {
        const auto d = SiteDomain::parse(json(R"({"name": "a.test", "live": "yes", "records": [{"type": "CNAME", "name": "shop", "value": "x.test", "ok": true, "why": "Points"}, {"type": 5, "ok": "true"}]})"));
        QVERIFY(d && d->records);
        QVERIFY(!d->live);
        QCOMPARE(d->records->at(0), (SiteDomain::Record{"CNAME", "shop", "x.test", true, "Points"}));
        QCOMPARE(d->records->at(0).id(), QStringLiteral("CNAMEshop"));
        QCOMPARE(d->records->at(1), (SiteDomain::Record{"", "", "", false, ""}));
    }

    // --- Without a project nothing leaves ---

    void withoutAProjectNothingLeaves()
    {
        BuildSession session;
        session.setSchema(BuildSchema{{"a"}, "sql"});
        session.setSlug(QStringLiteral("abc"));
        Await::result(session.ship(ShipKind::Vercel));
        Await::result(session.applyTables());
        QVERIFY(!Await::result(session.addDomain(QStringLiteral("a.test"))));
        QVERIFY(!Await::result(session.checkDomain()));
        Await::result(session.removeDomain());
        BuildVersion v3;
        v3.n = 3;
        Await::result(session.restore(v3));
        QVERIFY(s.requests().isEmpty());
        QVERIFY(!session.shipping());
        QVERIFY(!session.shipError());
        QCOMPARE(session.siteVersion(), 0);
        QVERIFY(session.schema());
        QCOMPARE(session.links(), QJsonObject());
    }

    // --- Connect and disconnect (no "project": the account is the user's) ---

    void connect_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection is cut
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure"); // empty: success
        QTest::addColumn<QJsonObject>("connectionsAfter");
        const auto before = json(R"({"github": {"login": "old"}})");
        QTest::newRow("a connection") << 200 << json(R"({"connection": {"login": "ada"}})") << ""
            << json(R"({"github": {"login": "ada"}})");
        QTest::newRow("no connection: connected all the same") << 200 << json("{}") << "" << json(R"({"github": {}})");
        QTest::newRow("a connection that is no object") << 200 << json(R"({"connection": "ada"})") << ""
            << json(R"({"github": {}})");
        QTest::newRow("the service's words") << 400 << json(R"({"error": "Bad token."})") << "Bad token." << before;
        QTest::newRow("404 without error") << 404 << json("{}") << notFound << before;
        QTest::newRow("503") << 503 << json("{}") << tooLong << before;
        QTest::newRow("cut") << 0 << json("{}") << cut << before;
    }

    void connect()
    {
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        QFETCH(QJsonObject, connectionsAfter);
        s.script(rule("build_connect", status, answer));
        BuildSession session(QStringLiteral("p1"));
        session.setConnections(json(R"({"github": {"login": "old"}})"));
        const QMap<QString, QString> fields{{"url", ""}, {"anon", ""}, {"token", "ghp_secret"}, {"team", ""},
                                            {"account", ""}, {"site", " "}};
        const auto result = Await::result(session.connect(ShipKind::Github, fields));
        if (failure.isEmpty())
            QVERIFY(!result);
        else
            compareFailure(result, failure);
        QCOMPARE(session.connections(), connectionsAfter);
        QCOMPARE(bodies("build_connect"), QList<QJsonObject>{json(R"({"kind": "github", "url": "", "anon": "", "token": "ghp_secret", "team": "", "account": "", "site": " "})")});
        QVERIFY(!session.shipping());
        QVERIFY(!session.shipError());
    }

    void disconnect_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QJsonObject>("connectionsAfter");
        const auto kept = json(R"({"vercel": {"user": "ada"}, "github": {}})");
        QTest::newRow("gone") << 200 << "" << json(R"({"github": {}})");
        QTest::newRow("404: still connected, and why") << 404 << notFound << kept;
        QTest::newRow("503") << 503 << tooLong << kept;
        QTest::newRow("unreachable") << 0 << cut << kept;
    }

    void disconnect()
    {
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QString, failure);
        QFETCH(QJsonObject, connectionsAfter);
        s.script(rule("build_disconnect", status, json("{}")));
        BuildSession session(QStringLiteral("p1"));
        session.setConnections(json(R"({"vercel": {"user": "ada"}, "github": {}})"));
        session.setShipError(QStringLiteral("an earlier failure"));
        Await::result(session.disconnect(ShipKind::Vercel));
        QCOMPARE(bodies("build_disconnect"), QList<QJsonObject>{json(R"({"kind": "vercel"})")});
        QCOMPARE(session.connections(), connectionsAfter);
        if (failure.isEmpty())
            QVERIFY(!session.shipError());
        else
            compareFailure(session.shipError(), failure);
        QVERIFY(!session.shipping());
    }

    // --- Ship ---

    void ship_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QJsonObject>("linksAfter");
        const auto before = json(R"({"vercel": {"url": "https:\/\/one.vercel.app", "id": "d1"}, "github": {"url": "g"}})");
        QTest::newRow("merged: the answer wins, old keys stay") << 200 << json(R"({"url": "https:\/\/two.vercel.app", "at": 5})") << ""
            << json(R"({"vercel": {"url": "https:\/\/two.vercel.app", "id": "d1", "at": 5}, "github": {"url": "g"}})");
        QTest::newRow("an empty answer keeps the entry") << 200 << json("{}") << "" << before;
        QTest::newRow("404 without error") << 404 << json("{}") << notFound << before;
        QTest::newRow("503 with the service's words") << 503 << json(R"({"error": "Vercel is down."})") << "Vercel is down." << before;
        QTest::newRow("cut") << 0 << json("{}") << cut << before;
    }

    void ship()
    {
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        QFETCH(QJsonObject, linksAfter);
        s.script(rule("build_ship", status, answer, 0.3));
        BuildSession session(QStringLiteral("p1"));
        session.setLinks(json(R"({"vercel": {"url": "https:\/\/one.vercel.app", "id": "d1"}, "github": {"url": "g"}})"));
        session.setShipError(QStringLiteral("an earlier failure"));
        auto task = session.ship(ShipKind::Vercel);
        // Marked and cleared before the request leaves; held while the answer is held back.
        QCOMPARE(session.shipping(), std::optional<QString>("vercel"));
        QVERIFY(!session.shipError());
        QTest::qWait(120);
        QCOMPARE(session.shipping(), std::optional<QString>("vercel"));
        Await::result(std::move(task));
        QVERIFY(!session.shipping());
        QCOMPARE(bodies("build_ship"), QList<QJsonObject>{json(R"({"project": "p1", "kind": "vercel"})")});
        QCOMPARE(session.links(), linksAfter);
        if (failure.isEmpty())
            QVERIFY(!session.shipError());
        else
            compareFailure(session.shipError(), failure);
    }

    void shippingTwiceTheSecondWins()
    {
        s.script(QJsonArray{rule("build_ship", 200, json(R"({"url": "https:\/\/a.vercel.app", "first": true})")),
                            rule("build_ship", 200, json(R"({"url": "https:\/\/b.vercel.app", "second": 2})"))});
        BuildSession session(QStringLiteral("p1"));
        Await::result(session.ship(ShipKind::Vercel));
        Await::result(session.ship(ShipKind::Vercel));
        const auto merged = json(R"({"vercel": {"url": "https:\/\/b.vercel.app", "first": true, "second": 2}})");
        QCOMPARE(session.links(), merged);
    }

    // --- Tables ---

    void applyTables_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("pasteSQL"); // "-": untouched (still "old sql")
        QTest::addColumn<QString>("pasteLink"); // "-": untouched
        QTest::addColumn<QJsonObject>("linksAfter");
        QTest::addColumn<bool>("schemaAfter");
        const auto before = json(R"({"supabase": {"ref": "x", "tables": ["old"]}, "vercel": {}})");
        QTest::newRow("paste with sql and link") << 200
            << json(R"({"paste": true, "sql": "create table a();", "link": "https:\/\/db.test/sql"})") << ""
            << "create table a();" << "https://db.test/sql" << before << true;
        QTest::newRow("paste without sql or link") << 200 << json(R"({"paste": true})") << "" << "" << "" << before << true;
        QTest::newRow("paste with a mistyped sql and a bad link") << 200
            << json(R"({"paste": true, "sql": 5, "link": "no address"})") << "" << "" << "" << before << true;
        QTest::newRow("made by the service") << 200 << json(R"({"tables": ["a", "b"]})") << "" << "-" << "-"
            << json(R"({"supabase": {"tables": ["a", "b"]}, "vercel": {}})") << false;
        QTest::newRow("an empty answer") << 200 << json("{}") << "" << "-" << "-"
            << json(R"({"supabase": {"tables": []}, "vercel": {}})") << false;
        QTest::newRow("paste as text is not paste") << 200 << json(R"({"paste": "true", "tables": 3})") << "" << "-" << "-"
            << json(R"({"supabase": {"tables": 3}, "vercel": {}})") << false;
        QTest::newRow("404") << 404 << json("{}") << notFound << "-" << "-" << before << true;
        QTest::newRow("cut") << 0 << json("{}") << cut << "-" << "-" << before << true;
    }

    void applyTables()
    {
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        QFETCH(QString, pasteSQL);
        QFETCH(QString, pasteLink);
        QFETCH(QJsonObject, linksAfter);
        QFETCH(bool, schemaAfter);
        s.script(rule("build_db_apply", status, answer, 0.2));
        BuildSession session(QStringLiteral("p1"));
        session.setLinks(json(R"({"supabase": {"ref": "x", "tables": ["old"]}, "vercel": {}})"));
        session.setSchema(BuildSchema{{"a", "b"}, "sql"});
        session.setPasteSQL(QStringLiteral("old sql"));
        session.setPasteLink(QUrl(QStringLiteral("https://old.test/")));
        auto task = session.applyTables();
        QCOMPARE(session.shipping(), std::optional<QString>("db"));
        Await::result(std::move(task));
        QVERIFY(!session.shipping());
        QCOMPARE(bodies("build_db_apply"), QList<QJsonObject>{json(R"({"project": "p1"})")});
        QCOMPARE(session.pasteSQL().value_or(QString()), pasteSQL == "-" ? QStringLiteral("old sql") : pasteSQL);
        QCOMPARE(session.pasteLink().value_or(QUrl()).toString(), pasteLink == "-" ? QStringLiteral("https://old.test/") : pasteLink);
        QCOMPARE(session.links(), linksAfter);
        QCOMPARE(bool(session.schema()), schemaAfter);
        if (failure.isEmpty())
            QVERIFY(!session.shipError());
        else
            compareFailure(session.shipError(), failure);
    }

    // --- Domain ---

    void domainCalls_data()
    {
        QTest::addColumn<QString>("op"); // add, check, remove
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("domainAfter"); // "name live", "" for none
        QTest::addColumn<QString>("failure");
        const auto addBody = json(R"({"project": "p1", "domain": " Shop.Example.COM "})");
        const auto projectOnly = json(R"({"project": "p1"})");
        QTest::newRow("add") << "add" << 200 << json(R"({"domain": {"name": "shop.example.com"}})") << "dom" << addBody
            << true << "shop.example.com 0" << "";
        QTest::newRow("add: a domain without a name keeps the old") << "add" << 200 << json(R"({"domain": {"live": true}})")
            << "dom" << addBody << true << "old.test 0" << "";
        QTest::newRow("add: no domain at all") << "add" << 200 << json(R"({"domain": "x"})") << "dom" << addBody
            << true << "old.test 0" << "";
        QTest::newRow("add: the service's words") << "add" << 400 << json(R"({"error": "Not a domain."})") << "dom" << addBody
            << false << "old.test 0" << "Not a domain.";
        QTest::newRow("check: live now") << "check" << 200 << json(R"({"domain": {"name": "old.test", "live": true}})")
            << "domchk" << projectOnly << true << "old.test 1" << "";
        QTest::newRow("check: 503") << "check" << 503 << json("{}") << "domchk" << projectOnly << false << "old.test 0" << tooLong;
        QTest::newRow("remove: gone, whatever the answer") << "remove" << 200
            << json(R"({"domain": {"name": "old.test", "live": true}})") << "domrm" << projectOnly << true << "" << "";
        QTest::newRow("remove: 404 keeps it") << "remove" << 404 << json("{}") << "domrm" << projectOnly << false
            << "old.test 0" << notFound;
        QTest::newRow("remove: cut keeps it") << "remove" << 0 << json("{}") << "domrm" << projectOnly << false
            << "old.test 0" << cut;
    }

    void domainCalls()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QJsonObject, answer);
        QFETCH(QString, marker);
        QFETCH(QJsonObject, body);
        QFETCH(bool, ok);
        QFETCH(QString, domainAfter);
        QFETCH(QString, failure);
        const QString action = op == "add" ? "build_domain" : op == "check" ? "build_domain_check" : "build_domain_remove";
        s.script(rule(action, status, answer, 0.2));
        BuildSession session(QStringLiteral("p1"));
        session.setDomain(SiteDomain::parse(json(R"({"name": "old.test"})")));
        session.setDomainError(QStringLiteral("an earlier failure"));
        bool result = false;
        if (op == "remove") {
            auto task = session.removeDomain();
            QCOMPARE(session.shipping(), std::optional<QString>(marker));
            QVERIFY(!session.domainError());
            Await::result(std::move(task));
            result = !session.domainError();
        } else {
            auto task = op == "add" ? session.addDomain(QStringLiteral(" Shop.Example.COM ")) : session.checkDomain();
            QCOMPARE(session.shipping(), std::optional<QString>(marker));
            QVERIFY(!session.domainError());
            result = Await::result(std::move(task));
        }
        QCOMPARE(result, ok);
        QVERIFY(!session.shipping());
        QCOMPARE(bodies(action), QList<QJsonObject>{body});
        const auto d = session.domain();
        QCOMPARE(d ? d->name + (d->live ? " 1" : " 0") : QString(), domainAfter);
        if (failure.isEmpty())
            QVERIFY(!session.domainError());
        else
            compareFailure(session.domainError(), failure);
        QVERIFY(!session.shipError());
    }

    // --- Restore ---

    void restore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("slugAfter");
        QTest::addColumn<int>("siteVersionAfter");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("loads");
        QTest::newRow("a new slug") << 200 << json(R"({"slug": "cafe-2"})") << "cafe-2" << 8 << "" << 1;
        QTest::newRow("no slug keeps the old") << 200 << json("{}") << "cafe" << 8 << "" << 1;
        QTest::newRow("a slug that is not text") << 200 << json(R"({"slug": 4})") << "cafe" << 8 << "" << 1;
        QTest::newRow("404") << 404 << json("{}") << "cafe" << 7 << notFound << 0;
        QTest::newRow("503") << 503 << json("{}") << "cafe" << 7 << tooLong << 0;
        QTest::newRow("cut") << 0 << json("{}") << "cafe" << 7 << cut << 0;
    }

    void restore()
    {
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QJsonObject, answer);
        QFETCH(QString, slugAfter);
        QFETCH(int, siteVersionAfter);
        QFETCH(QString, failure);
        QFETCH(int, loads);
        // The reload is held back: the marker must outlast it. Its domain is one that would be
        // checked if nothing were in flight.
        s.script(QJsonArray{rule("build_restore", status, answer),
                            rule("build_files", 200, json(R"({"versions": [{"n": 4, "message": "Restored v3"}], "domain": {"name": "x.test"}})"), 0.4),
                            rule("build_domain_check", 200, json("{}"))});
        BuildSession session(QStringLiteral("p1"), QString(), QStringLiteral("cafe"));
        session.setSiteVersion(7);
        BuildVersion v3;
        v3.n = 3;
        auto task = session.restore(v3);
        QCOMPARE(session.shipping(), std::optional<QString>("v3"));
        if (loads) {
            QTRY_COMPARE(requestsFor(s, "build_files").size(), 1);
            QCOMPARE(session.siteVersion(), siteVersionAfter);
            QCOMPARE(session.shipping(), std::optional<QString>("v3"));
            QVERIFY(session.versions().isEmpty());
        }
        Await::result(std::move(task));
        QVERIFY(!session.shipping());
        QCOMPARE(bodies("build_restore"), QList<QJsonObject>{json(R"({"project": "p1", "n": 3})")});
        QVERIFY(bodies("build_restore").at(0).value("n").isDouble());
        QCOMPARE(requestsFor(s, "build_files").size(), loads);
        QVERIFY(requestsFor(s, "build_domain_check").isEmpty());
        QCOMPARE(session.slug().value_or(QString()), slugAfter);
        QCOMPARE(session.siteVersion(), siteVersionAfter);
        QCOMPARE(session.versions().size(), loads);
        if (failure.isEmpty())
            QVERIFY(!session.shipError());
        else
            compareFailure(session.shipError(), failure);
    }

    // --- The session goes while an answer is on its way ---

    void theSessionGoesMidRequest()
    {
        s.script(QJsonArray{rule("build_ship", 200, json("{}"), 0.3), rule("build_connect", 200, json("{}"), 0.3)});
        auto *session = new BuildSession(QStringLiteral("p1"));
        auto ship = session->ship(ShipKind::Vercel);
        auto connect = session->connect(ShipKind::Vercel, {});
        delete session;
        Await::result(std::move(ship));
        QVERIFY(Await::result(std::move(connect)));
    }

    // --- The failure sentences follow the language ---

    void arabicSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("404") << 404 << QStringLiteral("تعذّر ذلك على تامسور (404). اضغط حاول مجددًا.");
        QTest::newRow("503") << 503 << QStringLiteral("تأخر خادم تامسور (503). اضغط حاول مجددًا.");
    }

    void arabicSentences()
    {
        QFETCH(int, status);
        cutRetry = status == 0;
        QFETCH(QString, sentence);
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        s.script(QJsonArray{rule("build_ship", status, json("{}")), rule("build_domain_check", status, json("{}")),
                            rule("build_connect", status, json("{}"))});
        BuildSession session(QStringLiteral("p1"));
        Await::result(session.ship(ShipKind::Netlify));
        QCOMPARE(session.shipError(), std::optional<QString>(sentence));
        QVERIFY(!Await::result(session.checkDomain()));
        QCOMPARE(session.domainError(), std::optional<QString>(sentence));
        QCOMPARE(Await::result(session.connect(ShipKind::Netlify, {})), std::optional<QString>(sentence));
    }
};

QTEST_GUILESS_MAIN(TestPublishOps)
#include "tst_publishops.moc"

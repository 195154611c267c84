// The demo service's publishing from a built site on: accounts connected (a refused token,
// then a good one), a deploy, the tables pasted by hand and then made by the service, a custom
// domain from added to live, a version restored and an account disconnected.
#include "API.h"
#include "Await.h"
#include "BuildSession.h"
#include "Pressed.h"
#include "DemoSignIn.h"
#include "Keychain.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "StandIn.h"

#include <QTest>

using namespace std::chrono_literals;

class TestPublishDemo : public QObject
{
    Q_OBJECT

    StandIn s{true};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        API::reopenForTesting();
        DemoSignIn::as(s);
        QVERIFY(Keychain::read(QStringLiteral("token")));
        PendingJobs::shared().clear();
    }

    void fromBuiltToPublished()
    {
        BuildSession session;
        Await::result(pressed([&] { return session.send(QStringLiteral("A sign-up form for my running club"), {}, true); }), 30s);
        QString ask;
        for (const auto &step : session.steps()->all())
            if (step.kind == BuildStep::Kind::Ask)
                ask = step.id;
        Await::result(pressed([&] { return session.confirm(ask, true); }), 30s);
        QVERIFY(session.slug());
        QTRY_VERIFY(session.schema());
        QCOMPARE(session.schema()->tables, QStringList({"signups", "messages"}));
        QVERIFY(session.domainsOn());

        // Accounts.
        const QMap<QString, QString> blank{{"url", ""}, {"anon", ""}, {"token", ""}, {"team", ""}, {"account", ""}, {"site", ""}};
        auto fields = blank;
        fields["token"] = QStringLiteral("short");
        QCOMPARE(Await::result(session.connect(ShipKind::Vercel, fields)), std::optional<QString>("Vercel refused that token."));
        QVERIFY(session.connections().isEmpty());
        fields["token"] = QStringLiteral("vercel-token-123");
        QVERIFY(!Await::result(session.connect(ShipKind::Vercel, fields)));
        QCOMPARE(session.connections().value("vercel").toObject().value("user").toString(), QStringLiteral("demo-user"));

        Await::result(session.ship(ShipKind::Vercel), 30s);
        QVERIFY(!session.shipError());
        QVERIFY(session.links().value("vercel").toObject().value("url").toString().endsWith(".vercel.app/"));
        Await::result(session.ship(ShipKind::Github));
        QCOMPARE(session.shipError(), std::optional<QString>("Connect GitHub first."));

        // Tables: pasted by hand without an access token, made by the service with one.
        fields = blank;
        fields["url"] = QStringLiteral("https://abcdefgh.supabase.co");
        fields["anon"] = QStringLiteral("anon-key");
        QVERIFY(!Await::result(session.connect(ShipKind::Supabase, fields)));
        QCOMPARE(session.connections().value("supabase").toObject().value("ref").toString(), QStringLiteral("abcdefgh"));
        Await::result(session.applyTables(), 30s);
        QVERIFY(session.pasteSQL() && session.pasteSQL()->contains("create table signups"));
        QCOMPARE(session.pasteLink()->host(), QStringLiteral("supabase.com"));
        QVERIFY(session.schema());
        fields["token"] = QStringLiteral("sbp_token");
        QVERIFY(!Await::result(session.connect(ShipKind::Supabase, fields)));
        Await::result(session.applyTables(), 30s);
        QVERIFY(!session.schema());
        QCOMPARE(session.links().value("supabase").toObject().value("tables").toArray().size(), 2);

        // The domain: no records at first, so the file loading looks them up.
        QVERIFY(!Await::result(session.addDomain(QStringLiteral("not a domain"))));
        QCOMPARE(session.domainError(), std::optional<QString>("That doesn't look like a domain name."));
        QVERIFY(Await::result(session.addDomain(QStringLiteral("Shop.Example.com"))));
        QCOMPARE(session.domain()->name, QStringLiteral("shop.example.com"));
        QVERIFY(!session.domain()->records);
        Await::result(session.loadFiles(), 30s);
        QVERIFY(session.domain()->records);
        QCOMPARE(session.domain()->records->size(), 2);
        QVERIFY(!session.domain()->live);
        QVERIFY(Await::result(session.checkDomain()));
        QVERIFY(Await::result(session.checkDomain()));
        QVERIFY(session.domain()->live);

        // A version restored comes back as the newest.
        BuildVersion first;
        first.n = 1;
        const int seen = session.siteVersion();
        Await::result(session.restore(first), 30s);
        QVERIFY(!session.shipError());
        QCOMPARE(session.siteVersion(), seen + 1);
        QCOMPARE(session.versions().size(), 2);
        QCOMPARE(session.versions().at(0).message, QStringLiteral("Restored v1"));
        QCOMPARE(session.links().value("vercel").toObject().isEmpty(), false);

        Await::result(session.removeDomain());
        QVERIFY(!session.domain());
        Await::result(session.disconnect(ShipKind::Vercel));
        QVERIFY(!session.connections().contains("vercel"));
        Await::result(session.loadFiles());
        QVERIFY(!session.connections().contains("vercel"));
        QVERIFY(session.connections().contains("supabase"));
        QVERIFY(!session.domain());
    }
};

QTEST_GUILESS_MAIN(TestPublishDemo)
#include "tst_publishdemo.moc"

// A site built by the demo service, then published to the user's own hosting in a real window:
// the Ship tab, Connect on the Vercel row, a token typed into the connect sheet, Connect, then
// Deploy; the row ends with "Deploy again" and the deployed link. Screenshots in TAMSOR_SHOTS;
// once per interface language (TAMSOR_TEST_LANG).
#include "API.h"
#include "Await.h"
#include "BuildSession.h"
#include "Pressed.h"
#include "DemoSignIn.h"
#include "Keychain.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using LiveDrive::find;

void click(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY(item);
    LiveDrive::click(window, item);
}

QString labelOf(QQuickItem *button)
{
    auto *label = find(button, QStringLiteral("label"));
    return label ? label->property("text").toString() : QString();
}

} // namespace

class TestPublishLive : public QObject
{
    Q_OBJECT

    StandIn s{true};

    void shoot(QQuickWindow *window, const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("publish-live-%1-%2").arg(moment, Lang::current())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s, {.byCode = true, .signedIn = false, .setupDone = std::nullopt});
        PendingJobs::shared().clear();
    }

    void deployToVercel()
    {
        // A site the demo agent built and published.
        BuildSession session;
        Await::result(pressed([&] { return session.send(tr2(QStringLiteral("A page for my bakery"), QString::fromUtf8("صفحة لمخبزي")), {}, true); }), 30s);
        QString ask;
        for (const auto &step : session.steps()->all())
            if (step.kind == BuildStep::Kind::Ask)
                ask = step.id;
        Await::result(pressed([&] { return session.confirm(ask, true); }), 30s);
        QVERIFY(session.slug());
        QTRY_VERIFY(!session.versions().isEmpty());

        QQmlApplicationEngine engine;
        auto *window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/PublishWindow.qml"), QVariantMap{{QStringLiteral("session"), QVariant::fromValue(&session)}});
        QVERIFY(window);
        auto *root = window->contentItem();

        // The Ship tab.
        QTRY_VERIFY(find(root, QStringLiteral("tab3")));
        click(window, find(root, QStringLiteral("tab3")));
        QQuickItem *vercel = nullptr;
        QTRY_VERIFY((vercel = find(root, QStringLiteral("target-vercel"))));
        shoot(window, QStringLiteral("1-ship"));

        // Connect Vercel: the sheet, a token, Connect.
        click(window, find(vercel, QStringLiteral("connect")));
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = find(root, QStringLiteral("connectSheet"))));
        auto *token = find(sheet, QStringLiteral("tokenField"));
        QVERIFY(token);
        click(window, token);
        LiveDrive::type(window, QStringLiteral("vercel-demo-token"));
        QTRY_COMPARE(sheet->property("token").toString(), QStringLiteral("vercel-demo-token"));
        shoot(window, QStringLiteral("2-connect"));
        click(window, find(sheet, QStringLiteral("connectButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(root, QStringLiteral("connectSheet")), 5000);
        QVERIFY(session.connections().contains(QStringLiteral("vercel")));

        // Deploy, then "Deploy again" and the link.
        QQuickItem *ship = nullptr;
        QTRY_VERIFY((ship = find(vercel, QStringLiteral("ship"))));
        QCOMPARE(labelOf(ship), tr2(QStringLiteral("Deploy to Vercel"), QString::fromUtf8("انشر على Vercel")));
        click(window, ship);
        QTRY_COMPARE(session.shipping(), std::optional<QString>(QStringLiteral("vercel")));
        QCOMPARE(labelOf(ship), tr2(QStringLiteral("Deploying…"), QString::fromUtf8("ينشر…")));
        QTRY_VERIFY_WITH_TIMEOUT(!session.shipping(), 10000);
        QVERIFY(!session.shipError());
        QTRY_COMPARE(labelOf(ship), tr2(QStringLiteral("Deploy again"), QString::fromUtf8("انشر مجددًا")));
        QQuickItem *link = nullptr;
        QTRY_VERIFY((link = find(vercel, QStringLiteral("link"))));
        QVERIFY(link->property("contentItem").value<QQuickItem *>()->property("text").toString().endsWith(QLatin1String(".vercel.app/")));
        QTest::qWait(300);
        shoot(window, QStringLiteral("3-deployed"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Store::shared().setLang(Lang::current());
    TestPublishLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_publishlive.moc"

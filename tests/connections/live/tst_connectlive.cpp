// The Connect screen in a real window against the demo service: an app searched for by typing,
// its card opened and its sign-in run through the demo's sign-in page in the sign-in window
// (Allow), then the app in the connected strip and in the "mcp" of the next job's body.
// Screenshots in TAMSOR_SHOTS; once per interface language (TAMSOR_TEST_LANG).
#include "API.h"
#include "Await.h"
#include "ConnectHub.h"
#include "DemoSignIn.h"
#include "Keychain.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "Router.h"
#include "Settings.h"
#include "StandIn.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using LiveDrive::find;

using LiveDrive::click;

const QString notes = QStringLiteral("https://mcp.bignotes.example/mcp");

} // namespace

class TestConnectLive : public QObject
{
    Q_OBJECT

    StandIn s{true};

    void shoot(QQuickWindow *window, const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("connect-live-%1-%2").arg(moment, Lang::current())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveDrive::failOnQmlWarnings();
        QVERIFY(s.running());
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("faviconLookup"), QStringLiteral("https://127.0.0.1:1/favicons"));
        API::reopenForTesting();
        DemoSignIn::as(s);
    }

    void anAppIsSignedInLive()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/ConnectWindow.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *hub = window->property("hub").value<ConnectHub *>();
        QVERIFY(hub);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->loading() && hub->apps().size() == 4, 10000);

        // Typed into the search field.
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = find(window->contentItem(), QStringLiteral("search"))));
        click(window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        LiveDrive::type(window, QStringLiteral("notes"));
        QCOMPARE(hub->q(), QStringLiteral("notes"));
        QTRY_VERIFY_WITH_TIMEOUT(hub->apps().size() == 1 && !hub->searching(), 10000);

        // The app's card, then its sign-in.
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = find(window->contentItem(), QStringLiteral("app-") + notes)));
        click(window, find(card, QStringLiteral("row")));
        QCOMPARE(hub->open(), notes);
        QQuickItem *signIn = nullptr;
        QTRY_VERIFY((signIn = find(card, QStringLiteral("signIn"))));
        QTest::qWait(300);
        shoot(window, QStringLiteral("1-card"));
        click(window, signIn);
        QTRY_COMPARE(hub->busy(), notes);

        // The demo's sign-in page in the sign-in window: Allow.
        auto *signInWindow = find(window->contentItem(), QStringLiteral("signInWindow"));
        QVERIFY(signInWindow);
        QObject *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = signInWindow->property("page").value<QObject *>()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(page->property("title").toString().contains(QLatin1String("Big Notes")), 30000);
        QTest::qWait(500);
        shoot(window, QStringLiteral("2-signin"));
        QMetaObject::invokeMethod(page, "runJavaScript", Q_ARG(QString, QStringLiteral("document.getElementById('allow').click()")));

        // Connected: in the strip, and in the next job's body.
        QTRY_VERIFY_WITH_TIMEOUT(hub->busy().isEmpty(), 20000);
        QVERIFY2(hub->errs().isEmpty(), qPrintable(hub->errs().value(notes).toString()));
        QTRY_VERIFY(hub->connectedNames().contains(QStringLiteral("Big-notes")));
        QVERIFY(find(window->contentItem(), QStringLiteral("strip")));
        QCOMPARE(hub->open(), QString());
        const auto mcp = Router::servers();
        QCOMPARE(mcp.size(), 1);
        QCOMPARE(mcp.at(0).toObject().value(QStringLiteral("url")).toString(), notes);
        QCOMPARE(mcp.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("big-notes"));
        QTest::qWait(400);
        shoot(window, QStringLiteral("3-connected"));
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    TestConnectLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connectlive.moc"

// The sign-in window with the real web engine against stand-in pages: a main-frame trip to the
// callback scheme ends the sign-in with that address (by script or by a server redirect), a
// frame inside the page that goes there is ignored, closing the window gives nothing, and the
// profile keeps its cookies in a private folder.
#include "API.h"
#include "Await.h"
#include "ConnectHub.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "StandIn.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

namespace {
QJsonObject page(const QString &path, const QString &html)
{
    return {{"method", "GET"}, {"path", path}, {"headers", QJsonObject{{"Content-Type", "text/html"}}}, {"body", html}};
}
} // namespace

class TestSignInWindow : public QObject
{
    Q_OBJECT

    StandIn s;
    MemoryKeychain keys;
    QQmlEngine *engine = nullptr;
    std::unique_ptr<QObject> root;
    ConnectHub *hub = nullptr;

    QObject *window() const { return root->property("signIn").value<QObject *>(); }

    std::optional<QUrl> signInAt(const QString &path)
    {
        return Await::result(hub->authenticate(QUrl(s.base().toString() + path)), std::chrono::seconds(40));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Keychain::setBackendForTesting(&keys);
        Settings::set("apiBase", s.base().toString());
        API::reopenForTesting();
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport QtQuick.Controls\nimport Tamsor.Connections\n"
                          "ApplicationWindow { width: 900; height: 700; visible: true\n"
                          "  property alias hub: h\n  property alias signIn: w\n"
                          "  ConnectHub { id: h }\n  SignInWindow { id: w; hub: h } }",
                          QUrl(QStringLiteral("signin.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        root.reset(component.create());
        QVERIFY(root);
        hub = root->property("hub").value<ConnectHub *>();
        QVERIFY(hub);
    }
    void init() { s.reset(); }
    void cleanupTestCase()
    {
        root.reset();
        Keychain::setBackendForTesting(nullptr);
    }

    void mainFrameTripEndsTheSignIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("callback");
        QTest::newRow("script, right state") << "script" << "tamsor-ai://cb?state=s1";
        QTest::newRow("script, other state") << "script" << "tamsor-ai://cb?state=forged&error=x";
        QTest::newRow("script, none") << "script" << "tamsor-ai://cb";
        QTest::newRow("server redirect") << "redirect" << "tamsor-ai://cb?state=s2";
    }
    void mainFrameTripEndsTheSignIn()
    {
        QFETCH(QString, how);
        QFETCH(QString, callback);
        if (how == "script") {
            s.script(page("auth/page", "<!doctype html><title>Sign in</title><body>Signing in…<script>"
                                       "setTimeout(function(){ location.href = '" + callback + "' }, 300)</script>"));
        } else {
            s.script(page("auth/page", "<!doctype html><title>Sign in</title><a id=go href='/auth/allow'>Allow</a>"
                                       "<script>setTimeout(function(){ document.getElementById('go').click() }, 300)</script>"));
            s.script(QJsonObject{{"path", "auth/allow"}, {"status", 302}, {"headers", QJsonObject{{"Location", callback}}}});
        }
        const auto got = signInAt("auth/page");
        QVERIFY(got);
        QCOMPARE(got->toString(), callback);
        QTRY_VERIFY(!window()->property("shown").toBool());
        QVERIFY(hub->signIn().isEmpty());
    }

    // A frame of the page that goes to the scheme is blocked and does not end the sign-in.
    void frameTripIsIgnored()
    {
        s.script(page("auth/framed", "<!doctype html><title>Framed</title>"
                                     "<iframe src='tamsor-ai://cb?state=frame'></iframe>"
                                     "<iframe src='/auth/inner'></iframe><script>"
                                     "setTimeout(function(){ location.href = 'tamsor-ai://cb?state=main' }, 1500)</script>"));
        s.script(page("auth/inner", "<script>location.href='tamsor-ai://cb?state=inner'</script>"));
        const auto got = signInAt("auth/framed");
        QVERIFY(got);
        QCOMPARE(got->toString(), QStringLiteral("tamsor-ai://cb?state=main"));
    }

    void closingGivesNothing()
    {
        s.script(page("auth/stay", "<!doctype html><title>Stay</title><body>Please sign in</body>"));
        QTimer::singleShot(1500, this, [this] { QMetaObject::invokeMethod(window(), "close"); });
        const auto got = signInAt("auth/stay");
        QVERIFY(!got);
        QTRY_VERIFY(!window()->property("shown").toBool());
    }

    void profileIsPrivateAndKept()
    {
        const QFileInfo folder(ConnectHub::signInStorage());
        QVERIFY(folder.isDir());
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther),
                 QFile::Permissions());
        s.script(page("auth/stay", "<!doctype html><title>Stay</title><body>Please sign in</body>"));
        auto task = hub->authenticate(QUrl(s.base().toString() + "auth/stay"));
        QTRY_VERIFY_WITH_TIMEOUT(window()->property("page").value<QObject *>() != nullptr, 20000);
        const auto profile = window()->property("page").value<QObject *>()->property("profile").value<QObject *>();
        QCOMPARE(profile->property("offTheRecord").toBool(), false);
        QCOMPARE(profile->property("storageName").toString(), QStringLiteral("signin"));
        QCOMPARE(profile->property("persistentStoragePath").toString(), ConnectHub::signInStorage());
        hub->signInEnded(QUrl());
        QVERIFY(!Await::result(std::move(task)));
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    TestSignInWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signinwindow.moc"

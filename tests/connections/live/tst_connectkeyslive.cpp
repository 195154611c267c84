// The keyboard after an app's sign-in on the Connect screen, in the home screen's real window
// against the demo service: "Sign in with …" has the keyboard (it was clicked) and hides once
// the app is connected; the keyboard then goes on to what shows on the Connect screen, so
// Escape steps back to the menu, Escape again closes the menu, and a question asked from the
// composer goes out with the app. Screenshots in TAMSOR_SHOTS; once per interface language.
#include "ConnectHub.h"
#include "Home.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString notes = u"https://mcp.bignotes.example/mcp"_s;

using LiveDrive::inside;

} // namespace

class TestConnectKeysLive : public QObject
{
    Q_OBJECT

    StandIn s{true};

    [[nodiscard]] QList<StandIn::Request> runs() const
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.path == "api/ai?action=run"_L1)
                out << r;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s, {.byCode = true});
        Settings::set(u"faviconLookup"_s, u"https://127.0.0.1:1/favicons"_s);
    }

    void escapeAfterAnAppsSignIn()
    {
        QQmlApplicationEngine engine;
        auto *window = LiveRoad::openHome(engine);
        QVERIFY(window);
        auto *home = window->property("home").value<Home *>();
        QVERIFY(home);
        LiveDrive::Presser presser(window);

        // The menu, then Connect.
        QVERIFY(presser.press(u"menuButton"_s));
        QTRY_COMPARE(home->property("sheet").toString(), u"menu"_s);
        QVERIFY(presser.press(u"connectRow"_s));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = LiveDrive::find(window->contentItem(), u"connectPage"_s)));
        auto *menu = LiveDrive::find(window->contentItem(), u"MenuSheet"_s, LiveDrive::Seen::Any);
        QVERIFY(menu);
        auto *stack = menu->property("stack").value<QObject *>();
        QVERIFY(stack);
        QTRY_VERIFY(stack->property("depth").toInt() == 2 && !stack->property("busy").toBool());
        QQuickItem *screen = nullptr;
        QTRY_VERIFY(!page->childItems().isEmpty()
                    && (screen = page->childItems().constFirst()->property("item").value<QQuickItem *>()));
        auto *hub = screen->property("hub").value<ConnectHub *>();
        QVERIFY(hub);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->loading() && !hub->apps().isEmpty(), 10000);

        // The app, found by typing.
        QQuickItem *search = LiveDrive::find(page, u"search"_s);
        QVERIFY(search);
        LiveDrive::click(window, search);
        QTRY_VERIFY(search->hasActiveFocus());
        LiveDrive::type(window, u"notes"_s);
        QTRY_COMPARE(hub->q(), u"notes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hub->apps().size() == 1 && !hub->searching(), 10000);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = LiveDrive::find(window->contentItem(), u"app-"_s + notes)));
        LiveDrive::click(window, LiveDrive::find(card, u"row"_s));
        QTRY_COMPARE(hub->open(), notes);

        // "Sign in with …".
        QQuickItem *signIn = nullptr;
        QTRY_VERIFY((signIn = LiveDrive::find(card, u"signIn"_s)));
        QTRY_VERIFY(signIn->isEnabled());
        // Pressed, it takes the keyboard, and is turned off while the sign-in runs.
        LiveDrive::click(window, signIn);
        QTRY_COMPARE(hub->busy(), notes);
        auto *signInWindow = LiveDrive::find(window->contentItem(), u"signInWindow"_s);
        QVERIFY(signInWindow);
        QObject *web = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((web = signInWindow->property("page").value<QObject *>()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(web->property("title").toString().contains("Big Notes"_L1), 30000);
        QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, u"document.getElementById('allow').click()"_s));
        QTRY_VERIFY_WITH_TIMEOUT(hub->busy().isEmpty(), 20000);
        QTRY_VERIFY(hub->connectedNames().contains(u"Big-notes"_s));
        QTRY_VERIFY(!signIn->isVisible());

        // The keyboard is on something of the Connect screen that shows.
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->isVisible()
                    && window->activeFocusItem()->isEnabled());
        QVERIFY2(inside(window->activeFocusItem(), page),
                 qPrintable(u"the keyboard left Connect for "_s + window->activeFocusItem()->objectName()));
        QVERIFY(LiveDrive::shoot(window, u"connect-keys-%1-connected"_s.arg(Lang::current())));

        // Escape: back to the menu; again: the menu closes.
        QCOMPARE(stack->property("depth").toInt(), 2);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QCOMPARE(home->property("sheet").toString(), u"menu"_s);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(home->property("sheet").toString(), QString());

        // A question from the composer goes out with the connected app.
        QVERIFY(presser.press(u"composerField"_s));
        const auto question = tr2(u"What is on my list?"_s, u"ما في قائمتي؟"_s);
        LiveDrive::type(window, question);
        QTRY_COMPARE(home->typing(), question);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!runs().isEmpty(), 20000);
        const auto body = runs().constFirst().json();
        QCOMPARE(body.value(u"brief"_s).toString(), question);
        const auto mcp = body.value(u"mcp"_s).toArray();
        QCOMPARE(mcp.size(), 1);
        QCOMPARE(mcp.at(0).toObject().value(u"url"_s).toString(), notes);
        QTRY_COMPARE(home->screen(), Home::Screen::Result);
    }
};

int main(int argc, char **argv)
{
    // The sign-in window's web engine needs it before the application object.
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    Settings::set(u"lang"_s, qEnvironmentVariable("TAMSOR_TEST_LANG", u"en"_s));
    Store::shared().setLang(Lang::current());
    TestConnectKeysLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connectkeyslive.moc"

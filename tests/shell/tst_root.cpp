// The app's window and root view against the stand-in service, with a recording sync engine
// and updater plugged into their seams: which screen shows and how it changes, the work keyed
// on the signed-in state, the menu-bar sign-on's handler, the window's activation, the update
// menu command, and the rebuild and mirroring on a language change.
// With TAMSOR_SHOTS set, it also writes screenshots of each state there, in English and
// Arabic, light and dark.
// (No raw string literals here: moc 6.4 loses the class after some of them.)
#include "API.h"
#include "Appearance.h"
#include "BarSignIn.h"
#include "FakeBar.h"
#include "Keychain.h"
#include "RootTasks.h"
#include "Seams.h"
#include "Settings.h"
#include "SignInModel.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"
#include "UpdatePrompt.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

const QString tokenKey = QStringLiteral("token");

struct RecordingEngine final : MineSyncSeam::Engine
{
    QStringList calls; // "watch:<email>" / "sync:<email>", "-" for none
    static QString name(const std::optional<QString> &e) { return e.value_or(QStringLiteral("-")); }
    void watch(std::optional<QString> email) override { calls << QStringLiteral("watch:") + name(email); }
    QCoro::Task<> sync(std::optional<QString> email) override
    {
        calls << QStringLiteral("sync:") + name(email);
        co_return;
    }
    void touched(const QUuid &) override {}
};

struct RecordingUpdater final : AppUpdateSeam::Updater
{
    int started = 0;
    QList<bool> checks;
    void start() override { ++started; }
    void check(bool saying) override { checks << saying; }
};

QJsonObject rule(const QString &action, int status, const QJsonObject &json, double delay = 0,
                 const QString &path = QStringLiteral("api/ai"))
{
    auto r = StandIn::answer(action, status, json, path);
    r.insert(QStringLiteral("times"), 1);
    if (delay > 0)
        r.insert(QStringLiteral("delay"), delay);
    return r;
}

QJsonObject me(const QString &email)
{
    return rule(QStringLiteral("me"), 200, {{QStringLiteral("email"), email}, {QStringLiteral("name"), QStringLiteral("Ada")}});
}

} // namespace

class TestRoot : public QObject
{
    Q_OBJECT

    StandIn s;
    FakeBar bar;
    RecordingEngine engine;
    RecordingUpdater updater;
    std::unique_ptr<QQmlApplicationEngine> qml;
    QPointer<QQuickWindow> window;

    Store &store() { return Store::shared(); }

    // Opens the app's window as the app does.
    void launch()
    {
        qml = std::make_unique<QQmlApplicationEngine>();
        window = TamsorAIApp::load(*qml);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void close()
    {
        qml.reset();
        QTest::qWait(20);
    }

    QQuickItem *root() { return window->findChild<QQuickItem *>(QStringLiteral("root")); }
    // An item by name among the items drawn (popups live in the window's overlay).
    static QQuickItem *itemNamed(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        const auto children = item->childItems();
        for (auto *child : children)
            if (auto *found = itemNamed(child, name))
                return found;
        return nullptr;
    }
    RootTasks *tasks() { return qvariant_cast<RootTasks *>(root()->property("tasks")); }
    QQuickItem *tree() { return qvariant_cast<QQuickItem *>(root()->property("tree")); }
    QQuickItem *layer(const char *name) { return tree()->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    // The screen a layer has built, or nothing while it is not built.
    QQuickItem *screenOf(const char *name)
    {
        auto *l = layer(name);
        return l ? qvariant_cast<QQuickItem *>(l->property("item")) : nullptr;
    }
    SignInModel *signIn()
    {
        auto *screen = screenOf("signInLayer");
        return screen ? qvariant_cast<SignInModel *>(screen->property("model")) : nullptr;
    }
    QList<StandIn::Request> requestsFor(const QString &action)
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.path.contains(QStringLiteral("action=") + action))
                out << r;
        return out;
    }

    void shot(const QString &name)
    {
        const auto dir = qEnvironmentVariable("TAMSOR_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QTest::qWait(400); // fades and spinners settle
        QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("history"), QStringLiteral("old"));
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        SignInModel::setFocusDelayForTesting(20ms);
        Settings::set(QString::fromLatin1(BarSignIn::programKey), QCoreApplication::applicationFilePath());
        QVERIFY(bar.open());
        MineSyncSeam::install(&engine);
        AppUpdateSeam::install(&updater);
        QCOMPARE(store().lang(), QStringLiteral("en"));
        QVERIFY(!Settings::contains(QStringLiteral("history"))); // the store removed it
    }

    void init()
    {
        s.reset();
        Keychain::write(std::nullopt, tokenKey);
        store().setSignedIn(false);
        store().setEmail(std::nullopt);
        store().setName(std::nullopt);
        store().setLang(QStringLiteral("en"));
        TamsorAIApp::applyLanguage();
        engine.calls.clear();
        updater.started = 0;
        updater.checks.clear();
        bar.status = "{\"ok\":true,\"signedIn\":false}";
    }

    void cleanup()
    {
        UpdatePrompt::hide(false); // its buttons' actions hold the finished test's state
        close();
    }

    // Signed out at launch: the sign-in screen, the updater started, and the keyed task runs
    // without asking the service who the user is.
    void launchSignedOut()
    {
        launch();
        QCOMPARE(window->width(), 1280);
        QCOMPARE(window->height(), 860);
        QTRY_VERIFY(signIn());
        QVERIFY(!screenOf("homeLayer"));
        QCOMPARE(updater.started, 1);
        QTRY_COMPARE(engine.calls, (QStringList{"watch:-", "sync:-"}));
        QCOMPARE(requestsFor(QStringLiteral("me")).size(), 0);
    }

    // Launching with a token shows the home screen before the first refresh answers; the
    // refresh then fills the store and the sync engine starts with the e-mail.
    void launchSignedIn()
    {
        Keychain::write(QStringLiteral("held-token"), tokenKey);
        store().setSignedIn(true);
        auto slow = me(QStringLiteral("ada@example.com"));
        // Long enough that the sign-out surely comes first, however busy the machine.
        slow.insert(QStringLiteral("delay"), 2.0);
        s.script(slow);
        launch();
        QVERIFY(screenOf("homeLayer"));
        QVERIFY(!signIn());
        QCOMPARE(engine.calls, QStringList{});
        QTRY_COMPARE(engine.calls, (QStringList{"watch:ada@example.com", "sync:ada@example.com"}));
        QCOMPARE(requestsFor(QStringLiteral("me")).size(), 1);
    }

    // A refused session at start: the refresh's 401 brings the sign-in screen back.
    void refusedAtStart()
    {
        Keychain::write(QStringLiteral("stale-token"), tokenKey);
        store().setSignedIn(true);
        s.script(rule(QStringLiteral("me"), 401, {{QStringLiteral("error"), QStringLiteral("Sign in again.")}}));
        launch();
        QVERIFY(screenOf("homeLayer"));
        QTRY_VERIFY(!store().signedIn());
        QTRY_VERIFY(signIn());
        QTRY_VERIFY(!screenOf("homeLayer")); // gone once faded out
        QVERIFY(!Keychain::read(tokenKey));
    }

    // Signing in cross-fades to the home screen over 0.35 s and refreshes at once; signing out
    // fades back and runs the keyed task once more, which asks nothing of the service.
    void signInAndOut()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {{QStringLiteral("message"), QStringLiteral("Sent.")}}, 0,
                                 QStringLiteral("api/account")),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-1")}}, 0,
                                 QStringLiteral("api/account")),
                            me(QStringLiteral("ada@example.com")),
                            rule(QStringLiteral("logout"), 200, {}, 0, QStringLiteral("api/account"))});
        launch();
        QTRY_VERIFY(signIn());
        QTRY_COMPARE(engine.calls.size(), 2);
        engine.calls.clear();

        auto *model = signIn();
        model->setEmail(QStringLiteral("ada@example.com"));
        model->sendCode();
        QTRY_COMPARE(model->form(), SignInModel::Form::Code);
        QTRY_VERIFY(!model->busy()); // a code typed while the focus moves is not checked
        QElapsedTimer fade;
        bool bothBuilt = false;
        QObject scope; // the watch ends with this test, whatever happens to it
        connect(&store(), &Store::signedInChanged, &scope, [&] {
            fade.start();
            // Once the bindings have followed: one screen going, the other coming.
            QTimer::singleShot(0, &scope, [&] { bothBuilt = screenOf("homeLayer") && signIn(); });
        });
        model->setCode(QStringLiteral("123456"));
        QTRY_VERIFY(store().signedIn());
        QTRY_VERIFY(bothBuilt);
        QTRY_VERIFY_WITH_TIMEOUT(!signIn(), 3000);
        QVERIFY2(fade.elapsed() >= 330, qPrintable(QString::number(fade.elapsed())));
        QCOMPARE(layer("homeLayer")->opacity(), 1.0);
        QTRY_COMPARE(engine.calls, (QStringList{"watch:ada@example.com", "sync:ada@example.com"}));
        QTRY_COMPARE(store().name(), std::optional<QString>(QStringLiteral("Ada")));
        shot(QStringLiteral("home-en"));

        engine.calls.clear();
        // Sign out from the home screen's menu.
        auto *home = qvariant_cast<QObject *>(screenOf("homeLayer")->property("home"));
        QVERIFY(home);
        QMetaObject::invokeMethod(home, "openMenu");
        QQuickItem *out = nullptr;
        QTRY_VERIFY((out = window->findChild<QQuickItem *>(QStringLiteral("signOut"))));
        QMetaObject::invokeMethod(out, "clicked");
        QTRY_VERIFY(!store().signedIn());
        QTRY_VERIFY(signIn());
        QTRY_VERIFY(!screenOf("homeLayer"));
        QTRY_COMPARE(engine.calls, (QStringList{"watch:-", "sync:-"}));
        QCOMPARE(requestsFor(QStringLiteral("me")).size(), 1);
        QCOMPARE(requestsFor(QStringLiteral("logout")).size(), 1);
        QCOMPARE(signIn()->form(), SignInModel::Form::Email); // a new sign-in screen
    }

    // A refusal of the first "me" while the sign-in screen is still fading out brings back a
    // new sign-in screen, not the used one (sent line, used code, button enabled).
    void refusedWithinTheFade()
    {
        s.script(QJsonArray{rule(QStringLiteral("start"), 200, {{QStringLiteral("message"), QStringLiteral("Sent.")}}, 0,
                                 QStringLiteral("api/account")),
                            rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-1")}}, 0,
                                 QStringLiteral("api/account")),
                            rule(QStringLiteral("me"), 401, {{QStringLiteral("error"), QStringLiteral("Sign in again.")}})});
        launch();
        QTRY_VERIFY(signIn());
        QPointer<SignInModel> used = signIn();
        used->setEmail(QStringLiteral("ada@example.com"));
        used->sendCode();
        QTRY_COMPARE(used->form(), SignInModel::Form::Code);
        QTRY_VERIFY(!used->busy());
        // The fade takes 0.35 s of the clock at least, so a refusal sooner came within it.
        QElapsedTimer sinceSignedIn;
        qint64 refusedAfter = -1;
        QObject scope;
        connect(&store(), &Store::signedInChanged, &scope, [&] {
            if (store().signedIn())
                sinceSignedIn.start();
            else
                refusedAfter = sinceSignedIn.elapsed();
        });
        used->setCode(QStringLiteral("123456"));
        QTRY_VERIFY(store().signedIn());
        QTRY_VERIFY(!store().signedIn());
        if (refusedAfter > 300)
            QSKIP("the refusal came after the fade (a very busy machine)");
        QTRY_VERIFY(!used);
        QTRY_VERIFY(signIn());
        QCOMPARE(signIn()->form(), SignInModel::Form::Email);
        QCOMPARE(signIn()->code(), QString());
        QVERIFY(!signIn()->sent());
        QTRY_COMPARE(layer("signInLayer")->opacity(), 1.0);
        QTRY_VERIFY(!screenOf("homeLayer"));
    }

    // The keyboard on the sign-in screen: the e-mail field has it at once, Tab moves on to a
    // control that shows it has the focus; Ctrl+Q quits from anywhere, as the menu says.
    void signInKeys()
    {
        launch();
        QTRY_VERIFY(signIn());
        QTRY_COMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("emailField"));
        QTest::keyClick(window, Qt::Key_Tab);
        auto *next = window->activeFocusItem();
        QVERIFY(next);
        QVERIFY(next->objectName() != QStringLiteral("emailField"));
        QVERIFY(next->property("visualFocus").toBool());

        window->requestActivate(); // shortcuts go to the active window
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *quitItem = window->findChild<QObject *>(QStringLiteral("quit"));
        QVERIFY(quitItem);
        QCOMPARE(quitItem->property("keys").toString(), QStringLiteral("Ctrl+Q"));
        QSignalSpy quit(qml.get(), &QQmlEngine::quit);
        QVERIFY(QMetaObject::invokeMethod(quitItem, "trigger"));
        QTRY_COMPARE(quit.count(), 1); // Qt.quit() is queued
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(quit.count(), 2);
    }

    // About is the kit's card with the version; Escape closes it.
    void aboutCard()
    {
        launch();
        auto *about = window->findChild<QObject *>(QStringLiteral("about"));
        QVERIFY(QMetaObject::invokeMethod(about, "trigger"));
        auto *card = window->findChild<QObject *>(QStringLiteral("aboutCard"));
        QVERIFY(card);
        QTRY_VERIFY(card->property("opened").toBool());
        shot(QStringLiteral("about-en"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!card->property("visible").toBool());
    }

    // The updater's alerts and the about card against the desktop's keys, in both languages:
    // Return presses the focused button, else the preferred one (an alert with only "OK"
    // prefers that); Escape and Ctrl+W take the cancel button; an alert without buttons stays;
    // Tab goes round the alert's buttons only.
    void alertKeys_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("focus"); // the button's object name, or empty as opened
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<bool>("stays");
        const QStringList langs{QStringLiteral("en"), QStringLiteral("ar")};
        for (const auto &lang : langs) {
            const auto row = [&](const char *alert, const char *key, const char *focus, const char *tapped, bool stays) {
                QTest::addRow("%s %s %s %s", alert, key, focus, qPrintable(lang))
                    << lang << QString::fromLatin1(alert) << QString::fromLatin1(key) << QString::fromLatin1(focus)
                    << QString::fromLatin1(tapped) << stays;
            };
            row("notice", "Return", "", "OK", false);
            row("notice", "Enter", "", "OK", false);
            row("notice", "Escape", "", "OK", false);
            row("notice", "Ctrl+W", "", "OK", false);
            row("offer", "Return", "", "Update Now", false);
            row("offer", "Enter", "", "Update Now", false);
            row("offer", "Return", "promptButton1", "Later", false);
            row("offer", "Escape", "", "Later", false);
            row("offer", "Ctrl+W", "promptButton0", "Later", false);
            row("offer", "Tab", "", "", true);
            row("updating", "Return", "", "", true);
            row("updating", "Escape", "", "", true);
            row("updating", "Ctrl+W", "", "", true);
            row("about", "Return", "", "", false);
            row("about", "Escape", "", "", false);
            row("about", "Ctrl+W", "", "", false);
        }
    }
    void alertKeys()
    {
        QFETCH(QString, lang);
        QFETCH(QString, alert);
        QFETCH(QString, key);
        QFETCH(QString, focus);
        QFETCH(QString, tapped);
        QFETCH(bool, stays);
        store().setLang(lang);
        TamsorAIApp::applyLanguage();
        launch();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const bool ar = lang == QStringLiteral("ar");
        QStringList taps;
        const auto tap = [&taps](const char *what) { return [&taps, what] { taps << QString::fromLatin1(what); }; };
        QObject *about = nullptr;
        if (alert == QStringLiteral("about")) {
            QVERIFY(QMetaObject::invokeMethod(window->findChild<QObject *>(QStringLiteral("about")), "trigger"));
            about = window->findChild<QObject *>(QStringLiteral("aboutCard"));
            QVERIFY(about);
            QTRY_VERIFY(about->property("opened").toBool());
        } else {
            if (alert == QStringLiteral("notice"))
                UpdatePrompt::show(ar ? QStringLiteral("تعذّر البحث عن تحديثات") : QStringLiteral("Couldn't check for updates"),
                                   QStringLiteral("…"), {{QStringLiteral("OK"), true, tap("OK")}});
            else if (alert == QStringLiteral("offer"))
                UpdatePrompt::show(ar ? QStringLiteral("Tamsor AI 1.1.0 جاهز") : QStringLiteral("Tamsor AI 1.1.0 is ready"),
                                   QStringLiteral("…"),
                                   {{ar ? QStringLiteral("حدّث الآن") : QStringLiteral("Update Now"), false, tap("Update Now")},
                                    {ar ? QStringLiteral("لاحقًا") : QStringLiteral("Later"), true, tap("Later")}});
            else
                UpdatePrompt::show(ar ? QStringLiteral("جارٍ التحديث…") : QStringLiteral("Updating…"), QStringLiteral("…"), {});
            auto *popup = window->findChild<QObject *>(QStringLiteral("updatePrompt"));
            QTRY_VERIFY(popup && popup->property("opened").toBool());
        }
        if (!focus.isEmpty()) {
            auto *button = itemNamed(window->contentItem(), focus);
            QVERIFY(button);
            button->forceActiveFocus(Qt::TabFocusReason);
        }
        shot(QStringLiteral("alert-") + alert + QLatin1Char('-') + lang);
        if (key == QStringLiteral("Tab")) {
            // Round the two buttons and back, never outside the alert.
            QSet<QString> reached;
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(window, Qt::Key_Tab);
                auto *at = window->activeFocusItem();
                QVERIFY(at);
                reached << at->objectName();
            }
            QCOMPARE(reached, (QSet<QString>{QStringLiteral("promptButton0"), QStringLiteral("promptButton1")}));
        } else if (key == QStringLiteral("Return")) {
            QTest::keyClick(window, Qt::Key_Return);
        } else if (key == QStringLiteral("Enter")) {
            QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (key == QStringLiteral("Escape")) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        }
        if (about) {
            QTRY_COMPARE(about->property("visible").toBool(), stays);
            return;
        }
        QCOMPARE(taps, tapped.isEmpty() ? QStringList{} : QStringList{tapped});
        QCOMPARE(UpdatePrompt::shared().onScreen(), stays);
        UpdatePrompt::hide(false);
    }

    // Switching the language in the menu rebuilds everything under the root, and the menu is
    // there again in the other language, with the keyboard on the language picker.
    void languageKeepsTheMenuOpen()
    {
        Keychain::write(QStringLiteral("held-token"), tokenKey);
        store().setSignedIn(true);
        Settings::set(QStringLiteral("setupDone"), true);
        launch();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto homeState = [this] { return qvariant_cast<QObject *>(screenOf("homeLayer")->property("home")); };
        QTRY_VERIFY(screenOf("homeLayer") && homeState());
        QVERIFY(QMetaObject::invokeMethod(homeState(), "openMenu"));
        const auto menuItem = [this](const char *name) -> QQuickItem * {
            auto *menu = itemNamed(window->contentItem(), QStringLiteral("MenuSheet"));
            return menu ? itemNamed(menu, QString::fromLatin1(name)) : nullptr;
        };
        const auto walletTitle = [&] {
            auto *row = menuItem("walletRow");
            return row && row->isVisible() ? row->property("text").toString() : QString();
        };
        const auto focusName = [this] { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); };
        const QStringList titles{QStringLiteral("Points and plan"), QStringLiteral("النقاط والخطة")};
        for (int round = 0; round < 2; ++round) {
            const bool toArabic = round == 0;
            QTRY_COMPARE(walletTitle(), titles.at(toArabic ? 0 : 1));
            auto *segment = menuItem(toArabic ? "segment1" : "segment0");
            QVERIFY(segment);
            segment->forceActiveFocus(Qt::TabFocusReason);
            QPointer<QQuickItem> oldTree = tree();
            QTest::keyClick(window, Qt::Key_Return);
            QCOMPARE(store().lang(), toArabic ? QStringLiteral("ar") : QStringLiteral("en"));
            QVERIFY(tree() != oldTree);
            QCOMPARE(homeState()->property("sheet").toString(), QStringLiteral("menu"));
            QTRY_COMPARE(walletTitle(), titles.at(toArabic ? 1 : 0));
            QTRY_COMPARE(focusName(), toArabic ? QStringLiteral("segment1") : QStringLiteral("segment0"));
            shot(QStringLiteral("menu-after-language-") + store().lang());
        }
    }

    // The language button rebuilds the whole tree: the screen starts empty, mirrored, and the
    // application's direction, locale and menu follow.
    void languageRebuildsAndMirrors()
    {
        launch();
        QTRY_VERIFY(signIn());
        auto *before = signIn();
        QPointer<QQuickItem> oldTree = tree();
        before->setEmail(QStringLiteral("typed@example.com"));
        auto *update = window->findChild<QObject *>(QStringLiteral("checkForUpdates"));
        QVERIFY(update);
        QCOMPARE(update->property("text").toString(), QStringLiteral("Check for Updates…"));

        auto *button = screenOf("signInLayer")->findChild<QQuickItem *>(QStringLiteral("languageButton"));
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(store().lang(), QStringLiteral("ar"));
        QCOMPARE(Settings::string(QStringLiteral("lang")), std::optional<QString>(QStringLiteral("ar")));
        QVERIFY(tree() != oldTree);
        QTRY_VERIFY(signIn());
        QCOMPARE(signIn()->email(), QString());
        QCOMPARE(signIn()->form(), SignInModel::Form::Email);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QLocale().language(), QLocale::Arabic);
        QCOMPARE(update->property("text").toString(), QStringLiteral("ابحث عن تحديثات…"));

        // Mirrored: the language button sits at the left, the brand at the right.
        auto *newButton = screenOf("signInLayer")->findChild<QQuickItem *>(QStringLiteral("languageButton"));
        QVERIFY(newButton);
        QVERIFY(newButton->mapToScene(QPointF(0, 0)).x() < window->width() / 2);
        auto *field = screenOf("signInLayer")->findChild<QQuickItem *>(QStringLiteral("emailField"));
        QCOMPARE(field->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));

        QMetaObject::invokeMethod(newButton, "clicked");
        QCOMPARE(store().lang(), QStringLiteral("en"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QTRY_VERIFY(signIn());
        auto *back = screenOf("signInLayer")->findChild<QQuickItem *>(QStringLiteral("languageButton"));
        QVERIFY(back->mapToScene(QPointF(0, 0)).x() > window->width() / 2);
    }

    // Launching in Arabic opens right to left with the Arabic menu item.
    void launchInArabic()
    {
        store().setLang(QStringLiteral("ar"));
        TamsorAIApp::applyLanguage();
        launch();
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(window->findChild<QObject *>(QStringLiteral("checkForUpdates"))->property("text").toString(),
                 QStringLiteral("ابحث عن تحديثات…"));
        QTRY_VERIFY(signIn());
    }

    void updateMenuCommand()
    {
        launch();
        auto *update = window->findChild<QObject *>(QStringLiteral("checkForUpdates"));
        QVERIFY(QMetaObject::invokeMethod(update, "trigger"));
        QCOMPARE(updater.checks, QList<bool>{true});
    }

    // The menu-bar sign-on's handler: signed in only when told so and a token is held.
    void barHandler_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("true with a token") << true << true << true;
        QTest::newRow("true without a token") << true << false << false;
        QTest::newRow("false with a token") << false << true << false;
        QTest::newRow("false without a token") << false << false << false;
    }
    void barHandler()
    {
        QFETCH(bool, flag);
        QFETCH(bool, token);
        QFETCH(bool, signedIn);
        for (bool start : {false, true}) {
            store().setSignedIn(start);
            Keychain::write(token ? std::optional<QString>(QStringLiteral("borrowed")) : std::nullopt, tokenKey);
            RootTasks::barChanged(flag);
            QCOMPARE(store().signedIn(), signedIn);
        }
    }

    // Coming back to the front renews and syncs once; going to the background does nothing.
    void activation()
    {
        Keychain::write(QStringLiteral("held-token"), tokenKey);
        store().setSignedIn(true);
        s.script(me(QStringLiteral("ada@example.com")));
        launch();
        QTRY_COMPARE(engine.calls.size(), 2);
        engine.calls.clear();
        auto *t = tasks();
        t->phaseChanged(Qt::ApplicationInactive);
        t->phaseChanged(Qt::ApplicationHidden);
        QTest::qWait(50);
        QCOMPARE(engine.calls, QStringList{});
        t->phaseChanged(Qt::ApplicationActive);
        QTRY_COMPARE(engine.calls, QStringList{"sync:ada@example.com"});
        t->phaseChanged(Qt::ApplicationActive); // no change of phase: nothing more
        QTest::qWait(50);
        QCOMPARE(engine.calls.size(), 1);
        t->phaseChanged(Qt::ApplicationInactive);
        t->phaseChanged(Qt::ApplicationActive);
        QTRY_COMPARE(engine.calls.size(), 2);
        QCOMPARE(requestsFor(QStringLiteral("me")).size(), 1); // activation does not refresh
    }

    // A change of the signed-in state while the refresh runs calls the older run off: its
    // sync engine calls never happen.
    void keyedTaskIsOvertaken()
    {
        Keychain::write(QStringLiteral("held-token"), tokenKey);
        store().setSignedIn(true);
        auto slow = me(QStringLiteral("ada@example.com"));
        // Long enough that the sign-out surely comes first, however busy the machine.
        slow.insert(QStringLiteral("delay"), 2.0);
        s.script(slow);
        launch();
        QTRY_COMPARE(requestsFor(QStringLiteral("me")).size(), 1);
        store().setSignedIn(false);
        QTRY_COMPARE(engine.calls, (QStringList{"watch:-", "sync:-"}));
        QTest::qWait(2500); // past the late answer
        QCOMPARE(engine.calls, (QStringList{"watch:-", "sync:-"}));
        QVERIFY(!store().email()); // the late answer was not applied to the signed-out store
    }

    // Screenshots of each sign-in state and the home placeholder (only with TAMSOR_SHOTS).
    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("TAMSOR_SHOTS"))
            QSKIP("TAMSOR_SHOTS not set");
        for (const auto &scheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            Appearance::shared().setForced(scheme);
            for (const auto &lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
                init();
                store().setLang(lang);
                TamsorAIApp::applyLanguage();
                const QString tag = lang + QLatin1Char('-') + scheme;
                s.script(QJsonArray{
                    rule(QStringLiteral("status"), 200,
                         {{QStringLiteral("on"), QJsonObject{{QStringLiteral("anthropic"), true},
                                                             {QStringLiteral("openai"), true},
                                                             {QStringLiteral("gemini"), true},
                                                             {QStringLiteral("suno"), true}}}}),
                    rule(QStringLiteral("start"), 200,
                         {{QStringLiteral("message"),
                           lang == QLatin1String("ar") ? QStringLiteral("أرسلنا رمزاً إلى ada@example.com.")
                                                       : QStringLiteral("We sent a code to ada@example.com.")}},
                         0, QStringLiteral("api/account")),
                    rule(QStringLiteral("verify"), 400,
                         {{QStringLiteral("error"), lang == QLatin1String("ar") ? QStringLiteral("هذا الرمز غير صحيح.")
                                                                                 : QStringLiteral("That code isn't right.")}},
                         0, QStringLiteral("api/account")),
                    rule(QStringLiteral("verify"), 200, {{QStringLiteral("token"), QStringLiteral("t-shot")}}, 0,
                         QStringLiteral("api/account")),
                    me(QStringLiteral("ada@example.com"))});
                bar.status = "{\"ok\":true,\"signedIn\":true,\"email\":\"ada@example.com\",\"name\":\"Ada Lovelace\"}";
                launch();
                QTRY_VERIFY(signIn());
                auto *m = signIn();
                QTRY_COMPARE(m->on().size(), 4);
                QTRY_COMPARE(m->form(), SignInModel::Form::BarOffer);
                shot(QStringLiteral("signin-bar-") + tag);
                m->useAnotherAccount();
                m->setEmail(QStringLiteral("ada@example.com"));
                shot(QStringLiteral("signin-email-") + tag);
                m->choosePassword();
                shot(QStringLiteral("signin-password-") + tag);
                m->useCodeInstead();
                m->sendCode();
                QTRY_COMPARE(m->form(), SignInModel::Form::Code);
                QTRY_VERIFY(!m->busy());
                m->setCode(QStringLiteral("000000"));
                QTRY_VERIFY(m->error().has_value());
                m->setCode(QStringLiteral("12345"));
                shot(QStringLiteral("signin-code-") + tag);
                m->setCode(QStringLiteral("123456"));
                QTRY_VERIFY(store().signedIn());
                QTRY_COMPARE(store().name(), std::optional<QString>(QStringLiteral("Ada")));
                QTRY_VERIFY(!signIn());
                shot(QStringLiteral("home-") + tag);
                close();
            }
        }
        Appearance::shared().setForced(QString());
    }
};

QTEST_MAIN(TestRoot)
#include "tst_root.moc"

#pragma once
// The page road's drives share their start (`run`), their window (`openHome`) and the way they
// make a page (`makePage`).
//
// A page made from the home screen in a real window against the demo stand-in: a page studio
// opened, a request typed and "Make it" pressed, the questions skipped, the page streamed.
// Returns when the page is finished, its PDF/Email row on screen; a failure fails the calling
// test (check QTest::currentTestFailed()).
#include "Home.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <optional>

namespace MakeRoad {

// nth: how many "make" requests the stand-in has seen once this page is asked for.
inline void makePage(QQuickWindow *window, Home *home, LiveDrive::Presser &presser, StandIn &s,
                     const QString &request, int nth)
{
    const auto visible = [window](const QString &name) {
        return LiveDrive::find(window->contentItem(), name, LiveDrive::Seen::VisibleBranch);
    };
    const auto makes = [&s] { return int(s.requestsTo(QStringLiteral("api/ai?action=make")).size()); };
    home->makeOpen(QStringLiteral("trip"), QString());
    QTRY_COMPARE(home->screen(), Home::Screen::Make);
    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = visible(QStringLiteral("askingField"))), 30'000);
    qInfo() << "make screen" << nth;
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    LiveDrive::type(window, request);
    QTRY_COMPARE(field->property("text").toString(), request);
    QVERIFY2(presser.press(QStringLiteral("go")), "go");
    // A request with words asks a few things first; skipped, the page is made at once.
    QTRY_COMPARE_WITH_TIMEOUT(home->screen(), Home::Screen::Brief, 30'000);
    QVERIFY2(presser.press(QStringLiteral("skip")), "skip");
    QTRY_COMPARE_WITH_TIMEOUT(home->screen(), Home::Screen::Make, 30'000);
    QTRY_COMPARE_WITH_TIMEOUT(makes(), nth, 30'000);
    QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("pdf")), 60'000);
    auto *page = home->page();
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("running").toBool(), 60'000);
    qInfo() << "page made" << nth;
}

// The app's home window in engine, with its Home and a presser for it; a failure fails the
// calling test.
inline void openHome(QQmlApplicationEngine &engine, QQuickWindow *&window, Home *&home,
                     std::optional<LiveDrive::Presser> &presser)
{
    window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/HomeWindow.qml"));
    QVERIFY(window);
    presser.emplace(window);
    home = window->property("home").value<Home *>();
    QVERIFY(home);
}

// A drive's main: the app's own start (what the web engine needs before the application
// object), in the interface language the run names (TAMSOR_TEST_LANG).
template<typename Drive>
int run(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Store::shared().setLang(Lang::current());
    Drive drive;
    return QTest::qExec(&drive, argc, argv);
}

} // namespace MakeRoad

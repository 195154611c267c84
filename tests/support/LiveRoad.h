#pragma once
// The road every real-window drive starts on: the client pointed at a stand-in, let in as the
// drive needs (signed in by the demo's e-mail code or only marked signed in, onboarding done or
// not), and a harness window loaded and on screen. From the first step on, every QML warning
// (a binding loop, a failed lookup, a Connections handler without its signal, a script error)
// fails the test function it happens in: each is a fault waiting to show.
// Header-only: the drives link the service and shell libraries it uses, the support library
// does not.
#include "API.h"
#include "DemoSignIn.h"
#include "LiveDrive.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>
#include <optional>

namespace LiveRoad {

// How far a drive is let in before its window opens.
struct Entry
{
    bool byCode = false; // signs in through the demo's e-mail code (the token lands in the keychain)
    bool signedIn = true; // the store says signed in
    std::optional<bool> setupDone = true; // onboarding done; none leaves it unset (a first launch)
};

// Points the client at the stand-in and lets the drive in. A failure fails the calling test:
// check QTest::currentTestFailed() before going on.
inline void enter(StandIn &s, const Entry &entry = {})
{
    LiveDrive::failOnQmlWarnings();
    QVERIFY(s.running());
    Settings::set(QStringLiteral("apiBase"), s.base().toString());
    API::reopenForTesting();
    if (entry.setupDone)
        Settings::set(QStringLiteral("setupDone"), *entry.setupDone);
    if (entry.byCode)
        DemoSignIn::as(s);
    if (entry.signedIn)
        Store::shared().setSignedIn(true);
}

namespace detail {
inline QQuickWindow *shown(QQmlApplicationEngine &engine)
{
    if (engine.rootObjects().size() != 1) {
        qWarning("the harness made %d objects, not one window", int(engine.rootObjects().size()));
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        qWarning("the harness window never showed");
        return nullptr;
    }
    // Active, as the window a user works in: the window's own shortcuts (Escape's way back)
    // act only there.
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window)) {
        qWarning("the harness window never became active");
        return nullptr;
    }
    return window;
}
} // namespace detail

// Loads a harness file (with its first properties) and waits until its window is on screen;
// null when it makes no window or the window never shows.
[[nodiscard]] inline QQuickWindow *open(QQmlApplicationEngine &engine, const QString &file,
                                        const QVariantMap &initial = {})
{
    LiveDrive::failOnQmlWarnings();
    TamsorAIApp::addImportPaths(engine);
    if (!initial.isEmpty())
        engine.setInitialProperties(initial);
    engine.load(QUrl::fromLocalFile(file));
    return detail::shown(engine);
}

// The same for a harness given as QML text.
[[nodiscard]] inline QQuickWindow *openData(QQmlApplicationEngine &engine, const QByteArray &qml)
{
    LiveDrive::failOnQmlWarnings();
    TamsorAIApp::addImportPaths(engine);
    engine.loadData(qml);
    return detail::shown(engine);
}

// The home screen in a window of the given type ("ApplicationWindow", as the app's, or a plain
// "Window"), 900 by 1000, mirrored for Arabic; its `home` property is the screen's state.
[[nodiscard]] inline QQuickWindow *openHome(QQmlApplicationEngine &engine, const char *type = "ApplicationWindow")
{
    const QByteArray qml = QByteArray("import QtQuick\n"
                                      "import QtQuick.Controls\n"
                                      "import QtQuick.Window\n"
                                      "import Tamsor.Home\n"
                                      "import Tamsor.Service\n"
                                      "import Tamsor.Shell\n")
        + type
        + " {\n"
          "    readonly property Home home: screen.home\n"
          "    width: 900\n"
          "    height: 1000\n"
          "    visible: true\n"
          "    color: Ink.paper\n"
          "    Item {\n"
          "        anchors.fill: parent\n"
          "        LayoutMirroring.enabled: Lang.arabic\n"
          "        LayoutMirroring.childrenInherit: true\n"
          "        HomeScreen {\n"
          "            id: screen\n"
          "            anchors.fill: parent\n"
          "        }\n"
          "    }\n"
          "}\n";
    return openData(engine, qml);
}

} // namespace LiveRoad

import QtQuick
import Tamsor.Home
import Tamsor.Service
import Tamsor.Shell

// A window holding the home screen, mirrored for Arabic as the app's window is: the harness in
// which the user dictates into the composer and talks with the stand-in service.
Window {
    id: window
    // The home screen's state.
    readonly property Home home: screen.home
    // The home screen itself.
    readonly property alias screen: screen

    width: 900
    height: 1000
    visible: true
    color: Ink.paper
    title: "Tamsor"

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        HomeScreen {
            id: screen
            anchors.fill: parent
        }
    }
}

import QtQuick
import Tamsor.Pages
import Tamsor.Service
import Tamsor.Shell

// A window holding the make screen for the page the test gives, mirrored for Arabic as the
// app's window is: the harness in which a page is made, steered and switched live against the
// stand-in service.
Window {
    id: window
    // The page on screen.
    property var page: null
    // The make screen itself.
    readonly property alias screen: screen

    width: 760
    height: 1000
    visible: true
    color: Ink.paper
    title: "Tamsor"

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        MakeScreen {
            id: screen
            anchors.fill: parent
            page: window.page
        }
    }
}

import QtQuick
import Tamsor.Builder
import Tamsor.Service
import Tamsor.Shell

// A window holding the build screen of one session, mirrored for Arabic as the app's window is.
Window {
    id: window
    property var session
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

        BuildScreen {
            id: screen
            anchors.fill: parent
            session: window.session
        }
    }
}

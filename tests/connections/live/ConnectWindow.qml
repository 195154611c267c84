import QtQuick
import QtQuick.Controls
import Tamsor.Connections
import Tamsor.Shell

// A window holding the Connect screen, as the menu pushes it: the harness in which an app is
// found, signed in to through the demo service's sign-in page and listed as connected.
ApplicationWindow {
    id: window
    readonly property var hub: screen.hub
    width: 900
    height: 1000
    visible: true
    color: Ink.paper
    title: "Tamsor"

    ConnectScreen {
        id: screen
        anchors.fill: parent
        showBack: false
    }
}

import QtQuick
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// A window holding one result screen, mirrored for Arabic as the app's window is: the harness
// in which the live run and the frame benchmark show a job streamed from the stand-in service.
Window {
    id: window
    // The job shown.
    property alias job: screen.job
    // The screen itself.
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

        ResultScreen {
            id: screen
            anchors.fill: parent
        }
    }
}

import QtQuick
import QtQuick.Window
import Tamsor.Shell

// The circular mark: a mint pearl with a soft glow under it; while `busy` it breathes
// (1.08 and back, 0.9 s each way, for ever).
Item {
    id: root
    // Diameter in points.
    property real size: 44
    // Work is running.
    property bool busy: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Item {
        id: body
        anchors.fill: parent

        SoftDisc {
            width: root.size
            height: root.size
            y: 0.12 * root.size
            color: Qt.rgba(Ink.mint.r, Ink.mint.g, Ink.mint.b, 0.45)
            blur: (root.busy ? 0.35 : 0.18) * root.size
        }

        Pearl {
            width: root.size
            height: root.size
            color: Ink.mint
        }
    }

    SequentialAnimation {
        id: pulse
        running: root.busy && root.visible && root.Window.visibility !== Window.Hidden && root.Window.visibility !== Window.Minimized
        loops: Animation.Infinite
        NumberAnimation {
            target: body
            property: "scale"
            to: 1.08
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut
        }
        NumberAnimation {
            target: body
            property: "scale"
            to: 1.0
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut
        }
    }
    // Work that stops lets the orb settle back.
    NumberAnimation {
        id: settle
        target: body
        property: "scale"
        to: 1.0
        duration: 350
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Motion.easeInOut
    }
    onBusyChanged: if (!busy) settle.restart()
}

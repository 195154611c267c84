import QtQuick
import Tamsor.Shell

// The drifting coloured background behind a screen: a large soft blob of `color` and a
// smaller mint one, gliding between two places over 16 s and back, for ever.
Item {
    id: root
    // Tint of the main blob; a change blends over 1.2 s.
    property color color: Ink.indigo
    // Where the blobs are between their two places (0 at rest, 1 drifted).
    property real drift: 0

    readonly property real d: Math.max(width, height)

    // Blurred discs are prepared once per colour, so a colour change cross-fades two of them.
    property color _from: color
    property color _to: color
    property real _mix: 1
    onColorChanged: {
        _from = _mix >= 0.5 ? _to : _from
        _to = color
        _mix = 0
        blend.restart()
    }
    NumberAnimation {
        id: blend
        target: root
        property: "_mix"
        to: 1
        duration: 1200
        easing.type: Easing.BezierSpline
        easing.bezierCurve: Motion.easeInOut
    }

    // Whole points: the discs move only when a pixel changes, which keeps redrawing cheap.
    function place(restX, restY, driftX, driftY, size) {
        return Qt.point(Math.round((width - size) / 2 + d * (restX + (driftX - restX) * drift)),
                        Math.round((height - size) / 2 + d * (restY + (driftY - restY) * drift)))
    }

    Item {
        id: first
        readonly property real size: Math.min(0.9 * root.d, root.height)
        readonly property point at: root.place(-0.1, -0.3, 0.12, -0.18, size)
        x: at.x
        y: at.y
        width: size
        height: size
        // The blobs' faintness is part of their colour, so the glow can be dithered smoothly.
        SoftDisc {
            anchors.fill: parent
            color: Qt.rgba(root._from.r, root._from.g, root._from.b, 0.22)
            blur: 90
            opacity: 1 - root._mix
            visible: opacity > 0
        }
        SoftDisc {
            anchors.fill: parent
            color: Qt.rgba(root._to.r, root._to.g, root._to.b, 0.22)
            blur: 90
            opacity: root._mix
        }
    }

    SoftDisc {
        readonly property real size: Math.min(0.7 * root.d, root.height)
        readonly property point at: root.place(0.15, 0.25, -0.2, 0.35, size)
        x: at.x
        y: at.y
        width: size
        height: size
        color: Qt.rgba(Ink.mint.r, Ink.mint.g, Ink.mint.b, 0.12)
        blur: 90
    }

    SequentialAnimation on drift {
        loops: Animation.Infinite
        paused: !root.visible
        NumberAnimation {
            to: 1
            duration: 16000
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut
        }
        NumberAnimation {
            to: 0
            duration: 16000
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut
        }
    }
}

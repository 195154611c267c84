import QtQuick
import QtQuick.Window
import Tamsor.Shell

// The drifting coloured background behind a screen: a large soft blob of `color` and a
// smaller mint one, gliding between two places over 16 s and back, for ever.
Item {
    id: root
    // Tint of the main blob; a change blends over 1.2 s.
    property color color: Ink.indigo
    // Where the blobs are between their two places (0 at rest, 1 drifted), from the clock below.
    property real drift: glide.at

    readonly property real d: Math.max(width, height)

    // Blurred discs are prepared once per colour, so a colour change cross-fades two of them.
    // The colour the aura is made with is no change: nothing blends (every frame of a blend
    // draws the whole window, and the start of a window waits for none).
    property color _from: color
    property color _to: color
    property real _mix: 1
    property bool _made: false
    Component.onCompleted: {
        _from = color
        _to = color
        _made = true
    }
    onColorChanged: {
        if (!_made || Qt.colorEqual(color, _to))
            return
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

    // Whole points: a disc between two pixels would be filtered anew at every step.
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

    // The drift is read from a clock of the time the aura has been on screen: 16 s there and
    // 16 s back with an ease-in-out, for ever, only while the aura is visible in a window that is
    // shown (not hidden or minimised). It changes in steps, each of which moves the blobs' images
    // and draws one frame, and nothing runs between steps (an animation, or QML's Timer, would
    // make the window draw every frame). A step is 8 points of the main blob's way (0.25·d) and
    // 12 of the mint one's (0.36·d): no colour of glows this soft and faint changes by more than
    // about 3 levels of 255 from one step to the next. Where the processor draws the window (no
    // graphics driver) a glide takes 16 steps, one frame a second: the software renderer redraws
    // the glows' region for it. OpenGL on a software rasterizer redraws the whole window at
    // every frame, tens of milliseconds of the processor for a screen of cards: a glide takes
    // 8 steps there, a frame every two seconds. The glide's timing and curve are the same
    // everywhere.
    Drift {
        id: glide
        objectName: "auraDrift"
        leg: 16
        step: 32 / Math.max(1, root.d)
        softStep: 1 / 16
        wholeStep: 1 / 8
        running: root.visible && root.Window.window !== null && root.Window.visibility !== Window.Hidden
                 && root.Window.visibility !== Window.Minimized
    }
}

import QtQuick
import QtQuick.Window
import Tamsor.Shell

// The dot that follows an answer while it streams: it breathes between 0.55 and 1.0 of its size.
Rectangle {
    id: dot
    property real phase: 0.55

    width: 12
    height: 12
    radius: 6
    color: Ink.ink
    scale: phase
    opacity: phase * 0.65 + 0.35

    SequentialAnimation on phase {
        // Only while seen: not in a hidden or minimised window.
        running: dot.visible && dot.Window.visibility !== Window.Hidden && dot.Window.visibility !== Window.Minimized
        loops: Animation.Infinite
        NumberAnimation { to: 1.0; duration: 600; easing.type: Easing.InOutQuad }
        NumberAnimation { to: 0.55; duration: 600; easing.type: Easing.InOutQuad }
    }
}

import QtQuick
import Tamsor.Shell

// One tab's view inside the tabs layer: the selected one shows, and a change of tab
// cross-fades over 0.25 s (ease-in-out). Its content is built while it shows or fades away.
// A focus scope, as a screen layer is.
FocusScope {
    id: layer
    // This tab is the selected one.
    property bool shown: false
    // The tabs themselves are on screen (or fading).
    property bool parentLive: true
    readonly property bool live: parentLive && (shown || opacity > 0)
    default property alias content: holder.data

    opacity: shown ? 1 : 0
    visible: shown || opacity > 0
    // Left, it takes no input while it fades: no click, no key, no place in the Tab order.
    enabled: shown
    Behavior on opacity {
        NumberAnimation {
            duration: 250
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}

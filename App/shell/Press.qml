import QtQuick
import Tamsor.Shell

// The button style that shrinks a button to 0.97 while it is pressed, springing back on
// release (no overshoot), and draws the kit's focus ring around it while it has the keyboard
// focus from Tab (unless its background draws a ring of its own). Put it inside the button:
//   T.AbstractButton { ...; Press {} }
Item {
    id: root
    // Set false to leave the button as it is.
    property bool active: true
    // The button it styles: the item it sits in.
    readonly property Item button: parent
    // Scale of a pressed button.
    readonly property real pressedScale: 0.97
    // The button's background draws its own focus ring (a border of 2 or more while focused).
    readonly property bool ownRing: {
        const b = button ? button.background : null
        return !!b && b.border !== undefined && b.border.width >= 2
    }

    // The ring: 3 points outside the button, following its corners.
    anchors.fill: parent
    anchors.margins: -3
    z: 100
    visible: !!button && button.visualFocus === true && !ownRing
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: root.button && root.button.background && root.button.background.radius !== undefined
                ? root.button.background.radius + 3 : Math.min(12, height / 2)
        color: "transparent"
        border.width: 2
        border.color: Ink.indigo
    }

    Spring {
        id: spring
        target: root.button
        property: "scale"
        response: 0.25
    }
    Connections {
        target: root.button
        ignoreUnknownSignals: true
        function onPressedChanged() {
            if (!root.active)
                return
            spring.to = root.button.pressed ? root.pressedScale : 1
            spring.restart()
        }
    }
}

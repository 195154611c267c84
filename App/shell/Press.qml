import QtQuick
import Tamsor.Shell

// The button style that shrinks a button to 0.97 while it is pressed, springing back on
// release (no overshoot). Put it inside the button:
//   T.AbstractButton { ...; Press {} }
Item {
    id: root
    // Set false to leave the button as it is.
    property bool active: true
    // The button it styles: the item it sits in.
    readonly property Item button: parent
    // Scale of a pressed button.
    readonly property real pressedScale: 0.97

    visible: false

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

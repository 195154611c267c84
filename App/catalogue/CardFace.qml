import QtQuick
import Tamsor.Shell

// The card's face (the card colour on its lift) for buttons that look like cards: a Card is a
// pane, which would take the button's clicks.
Item {
    property real radius: 16
    // Drawn around the face while the button has keyboard focus.
    property bool focused: false
    Lift {
        anchors.fill: parent
        radius: parent.radius
    }
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Ink.card
        border.width: parent.focused ? 2 : 0
        border.color: Ink.indigo
    }
}

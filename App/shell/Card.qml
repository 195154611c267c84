import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// The card container: its content inset by `padding` on every side, on the card colour in a
// rounded rectangle of `radius`, lifted off the page. One child sizes the card.
//   Card { radius: 18; padding: 14; Text { ... } }
T.Pane {
    id: root
    property real radius: 18
    padding: 14

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)

    background: Item {
        Lift {
            anchors.fill: parent
            radius: root.radius
        }
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: Ink.card
        }
    }
}

import QtQuick
import Tamsor.Shell

// The dock's three button looks: "icon" (a symbol on a 52-point circle), "secondary" (text on
// a card capsule) and "primary" (symbol and text, or text alone, on an indigo capsule).
PressButton {
    id: root
    property string look: "secondary"
    property string symbol

    readonly property bool primary: look === "primary"
    implicitHeight: 52
    implicitWidth: look === "icon" ? 52 : label.implicitWidth + leftPadding + rightPadding
    height: 52
    leftPadding: look === "icon" ? 0 : 18
    rightPadding: look === "icon" ? 0 : 18
    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: root.primary ? Ink.indigo : Ink.card
    }
    contentItem: Item {
        Symbol {
            visible: root.look === "icon"
            anchors.centerIn: parent
            name: root.symbol
            size: 16
            bold: true
            color: Ink.ink
        }
        Row {
            id: label
            visible: root.look !== "icon"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 6
            Symbol {
                visible: root.symbol !== "" && root.look === "primary"
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                size: 15
                bold: true
                color: Ink.paper
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - root.leftPadding - root.rightPadding - (root.symbol !== "" && root.primary ? 27 : 0))
                text: root.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 15
                font.weight: root.primary ? Font.Black : Font.Bold
                color: root.primary ? Ink.paper : Ink.ink
            }
        }
    }
}

import QtQuick
import Tamsor.Shell

// The full-width filled button of the cards (sign in, connect): indigo while it may be used,
// faded grey otherwise; an optional symbol before its text.
PressButton {
    id: root
    property string label
    property string symbol
    // Whether it shows as ready (indigo); by default while it is enabled.
    property bool ready: enabled
    width: parent ? parent.width : implicitWidth
    height: 46
    focusPolicy: Qt.StrongFocus
    Accessible.name: root.label
    background: Rectangle {
        radius: height / 2
        color: root.ready ? Ink.indigo : Qt.rgba(Ink.ink3.r, Ink.ink3.g, Ink.ink3.b, 0.3)
        border.width: root.visualFocus ? 2 : 0
        border.color: Ink.ink
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 8
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.symbol !== ""
                name: root.symbol
                size: 15
                bold: true
                color: Ink.paper
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Black
                color: Ink.paper
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// A source button of the attach sheet: icon and text on a card, 48 high.
T.AbstractButton {
    id: root
    property string symbol

    implicitHeight: 48
    padding: 0
    Accessible.name: text

    background: Rectangle {
        radius: 14
        color: Ink.card
        border.width: root.visualFocus ? 2 : 0
        border.color: Ink.indigo
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                size: 14
                bold: true
                color: Ink.ink
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Ink.ink
            }
        }
    }
    Press {}
}

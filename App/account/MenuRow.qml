import QtQuick
import QtQuick.Controls
import Tamsor.Shell

// A row of the menu: a symbol and a title, the whole row a button.
ItemDelegate {
    id: row
    property string symbol
    property color tint: Ink.ink

    width: parent ? parent.width : 0
    // Tab reaches every row (a plain delegate takes no focus).
    focusPolicy: Qt.StrongFocus
    height: 48
    implicitHeight: 48
    Accessible.name: text
    contentItem: Row {
        spacing: 12
        Symbol {
            visible: row.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: row.symbol
            color: row.tint === Ink.ink ? Ink.indigo : row.tint
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            font.pixelSize: 16
            color: row.tint
        }
    }
    background: Rectangle {
        color: row.down || row.hovered ? Ink.rule : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: Ink.indigo
        radius: 10
    }
}

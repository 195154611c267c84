import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// A filter chip of the library: paper on indigo while on, else ink on the card colour (or
// `onColor` for the output types); an optional symbol before the title.
T.AbstractButton {
    id: chip
    property string title
    property bool on: false
    property string symbol
    property color onColor: Ink.indigo
    property real chipHeight: 34

    implicitWidth: row.implicitWidth + 26
    implicitHeight: chipHeight
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checked: on
    Accessible.checkable: true

    background: Rectangle {
        radius: height / 2
        color: chip.on ? chip.onColor : Ink.card
        border.width: chip.visualFocus ? 2 : 0
        border.color: Ink.indigo
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                visible: chip.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: chip.symbol
                size: 12
                bold: true
                color: label.color
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Bold
                maximumLineCount: 2
                color: chip.on ? Ink.paper : (chip.symbol !== "" ? Ink.ink : Ink.ink2)
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// A source of the attach sheet: its icon on an indigo square, a title and a subtitle, on a card.
T.AbstractButton {
    id: root
    property string symbol
    property string title
    property string subtitle
    // Work for this source is under way.
    property bool busy: false

    implicitHeight: 58
    padding: 0
    Accessible.name: title
    Accessible.description: subtitle

    background: Rectangle {
        radius: 14
        color: Ink.card
        border.width: root.visualFocus ? 2 : 0
        border.color: Ink.indigo
    }
    contentItem: Item {
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Rectangle {
                width: 38
                height: 38
                radius: 11
                color: Ink.indigo
                Symbol {
                    anchors.centerIn: parent
                    visible: !root.busy
                    name: root.symbol
                    size: 18
                    bold: true
                    color: Ink.paper
                }
                // Made only while busy: a shape kept in a sheet that comes and goes is redrawn
                // from a stale path by Qt 6.4's software renderer.
                Loader {
                    anchors.centerIn: parent
                    active: root.busy
                    sourceComponent: Spinner {
                        size: 18
                        color: Ink.paper
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    textFormat: Text.PlainText
                    text: root.title
                    font.pixelSize: 14
                    font.weight: Font.Black
                    color: Ink.ink
                }
                Text {
                    textFormat: Text.PlainText
                    text: root.subtitle
                    font.pixelSize: 11
                    color: Ink.ink3
                }
            }
        }
    }
    Press {}
}

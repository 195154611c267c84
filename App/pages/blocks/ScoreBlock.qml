import QtQuick
import Tamsor.Shell
import Tamsor.Pages

// "score": a ring with the value and its label and note beside it.
Card {
    id: root
    property var j: ({})
    property color hue
    readonly property string note: Blocks.text(j, "note")
    readonly property int value: Blocks.integer(j, "value")
    radius: 20
    padding: 14
    Row {
        width: root.availableWidth
        spacing: 14
        ScoreRing {
            objectName: "ring"
            size: 60
            width: 60
            height: 60
            score: root.value
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            width: parent.width - 74
            spacing: 3
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: Blocks.text(root.j, "label")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: true
                color: Ink.ink
            }
            Text {
                visible: root.note !== ""
                width: parent.width
                text: root.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Ink.ink2
            }
        }
    }
}

import QtQuick
import Tamsor.Shell
import Tamsor.Pages

// "timeline": entries on a rail of dots joined by faint bars (none after the last).
Card {
    id: root
    property var j: ({})
    property color hue
    readonly property var items: Blocks.objects(j, "items")
    radius: 20
    padding: 16

    Column {
        width: root.availableWidth
        Repeater {
            model: root.items
            delegate: Row {
                id: entry
                required property var modelData
                required property int index
                readonly property string time: Blocks.text(modelData, "time")
                readonly property string note: Blocks.text(modelData, "note")
                width: parent.width
                spacing: 12
                height: texts.height + 14
                Item {
                    width: 12
                    height: entry.height
                    Rectangle {
                        y: 4
                        width: 12
                        height: 12
                        radius: 6
                        color: root.hue
                    }
                    Rectangle {
                        objectName: "bar"
                        visible: entry.index < root.items.length - 1
                        x: 5
                        y: 16
                        width: 2
                        height: entry.height - 16
                        color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.25)
                    }
                }
                Column {
                    id: texts
                    width: entry.width - 24
                    spacing: 2
                    Text {
                        visible: entry.time !== ""
                        text: entry.time
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: root.hue
                    }
                    Text {
                        width: parent.width
                        text: Blocks.text(entry.modelData, "title")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.bold: true
                        color: Ink.ink
                    }
                    Text {
                        visible: entry.note !== ""
                        width: parent.width
                        text: entry.note
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Ink.ink2
                    }
                }
            }
        }
    }
}

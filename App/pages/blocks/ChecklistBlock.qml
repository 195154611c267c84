import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Platform
import Tamsor.Pages

// "checklist": rows to tick and untick, with a progress bar from two rows on. The ticks belong
// to this view only.
Card {
    id: root
    property var j: ({})
    property color hue
    // Positions of the ticked rows.
    property var ticked: []
    readonly property var items: Blocks.texts(j, "items")
    radius: 20
    padding: 14

    function flip(i) {
        const next = ticked.slice()
        const at = next.indexOf(i)
        if (at >= 0)
            next.splice(at, 1)
        else
            next.push(i)
        ticked = next
        Haptics.selection()
    }

    Column {
        width: root.availableWidth
        spacing: 4
        Repeater {
            model: root.items
            delegate: T.AbstractButton {
                id: row
                required property string modelData
                required property int index
                readonly property bool done: root.ticked.indexOf(index) >= 0
                objectName: "row" + index
                width: parent.width
                implicitHeight: label.implicitHeight + 12
                checkable: true
                checked: done
                Accessible.role: Accessible.CheckBox
                Accessible.name: modelData
                onClicked: root.flip(index)
                Symbol {
                    id: mark
                    x: row.mirrored ? row.width - width : 0
                    y: 6
                    name: row.done ? "checkmark.circle.fill" : "circle"
                    size: 18
                    bold: true
                    color: row.done ? Ink.mint : Ink.ink3
                }
                Text {
                    id: label
                    x: row.mirrored ? row.width - mark.width - 10 - width : mark.width + 10
                    y: 6
                    width: row.width - mark.width - 10
                    text: row.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    font.strikeout: row.done
                    color: row.done ? Ink.ink3 : Ink.ink
                }
            }
        }
        Item {
            objectName: "progress"
            visible: root.items.length >= 2
            width: parent.width
            height: visible ? 8 : 0
            readonly property real value: root.items.length ? root.ticked.length / root.items.length : 0
            Rectangle {
                y: 4
                width: parent.width
                height: 4
                radius: 2
                color: Ink.rule
            }
            Rectangle {
                x: root.mirrored ? parent.width - width : 0
                y: 4
                width: parent.width * parent.value
                height: 4
                radius: 2
                color: Ink.mint
                Behavior on width { Spring { response: 0.3 } }
            }
        }
    }
}

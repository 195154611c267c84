import QtQuick
import Tamsor.Shell
import Tamsor.Pages

// "stats": a grid of cards, as many columns of at least 140 as fit, each a label, a big value
// and an optional note. It mirrors with the language: in Arabic the first card is at the right.
Item {
    id: root
    property var j: ({})
    property color hue
    readonly property var items: Blocks.objects(j, "items")
    readonly property int columns: Math.max(1, Math.floor((width + 10) / 150))
    readonly property real cell: (width - (columns - 1) * 10) / columns
    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        // From the leading edge: the right one in Arabic, where a short row starts too.
        anchors.left: parent.left
        columns: root.columns
        columnSpacing: 10
        rowSpacing: 10
        Repeater {
            model: root.items
            delegate: Card {
                id: cellCard
                required property var modelData
                readonly property string note: Blocks.text(modelData, "note")
                width: root.cell
                radius: 18
                padding: 14
                Column {
                    width: cellCard.availableWidth
                    spacing: 4
                    Text {
                        width: parent.width
                        text: Blocks.text(cellCard.modelData, "label")
                        textFormat: Text.PlainText
                        // At the leading edge whatever the words: a number has no direction.
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.bold: true
                        color: Ink.ink3
                    }
                    Text {
                        width: parent.width
                        text: Blocks.text(cellCard.modelData, "value")
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        fontSizeMode: Text.VerticalFit
                        minimumPixelSize: 14
                        height: Math.min(implicitHeight, 4 * 30)
                        font.pixelSize: 24
                        font.weight: Font.Black
                        color: root.hue
                    }
                    Text {
                        visible: cellCard.note !== ""
                        width: parent.width
                        text: cellCard.note
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Ink.ink2
                    }
                }
            }
        }
    }
}

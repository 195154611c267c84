import QtQuick
import Tamsor.Shell
import Tamsor.Result as R
import Tamsor.Pages

// "table": a header row in the accent colour and rows of inline Markdown cells (the first
// column semibold, cells at most 240 wide), on a card that scrolls sideways. It mirrors with the
// language: in Arabic the first column is at the right.
Item {
    id: root
    property var j: ({})
    property color hue
    readonly property var columns: Blocks.texts(j, "columns")
    readonly property var rows: Blocks.tableRows(j)
    implicitHeight: grid.height + 8

    Lift {
        anchors.fill: parent
        radius: 18
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Ink.card
    }
    readonly property bool mirrored: LayoutMirroring.enabled
    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: grid.width + 32
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        // A flickable does not mirror: in Arabic a wide table starts scrolled to its right end,
        // where its first column is.
        function toStart() { contentX = root.mirrored ? Math.max(0, contentWidth - width) : 0 }
        onContentWidthChanged: toStart()
        onWidthChanged: toStart()
        Grid {
            id: grid
            // At the leading edge: the right one in Arabic.
            x: root.mirrored ? Math.max(flick.width, flick.contentWidth) - width - 16 : 16
            y: 4
            columns: Math.max(1, root.columns.length)
            columnSpacing: 18
            flow: Grid.LeftToRight
            Repeater {
                model: root.columns
                delegate: Text {
                    required property string modelData
                    topPadding: 11
                    bottomPadding: 11
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Black
                    color: root.hue
                }
            }
            Repeater {
                // Each row: a separator line across the grid, then its cells.
                model: root.columns.length > 0 ? root.rows.length * (root.columns.length * 2) : root.rows.length
                delegate: Item {
                    id: cell
                    required property int index
                    readonly property int per: Math.max(1, root.columns.length)
                    readonly property int row: root.columns.length > 0 ? Math.floor(index / (per * 2)) : index
                    readonly property int slot: root.columns.length > 0 ? index % (per * 2) : 0
                    readonly property bool separator: root.columns.length === 0 || slot < per
                    readonly property int column: slot - per
                    // Positioners skip items of zero size: every slot is at least 1 by 1.
                    implicitWidth: separator ? 1 : Math.max(1, cellText.width)
                    implicitHeight: separator ? 1 : cellText.implicitHeight
                    Rectangle {
                        objectName: "separator"
                        visible: cell.separator && cell.slot === 0
                        width: grid.width
                        height: 1
                        x: mirrored ? cell.width - width : 0
                        color: Ink.rule
                        readonly property bool mirrored: LayoutMirroring.enabled
                    }
                    Text {
                        id: cellText
                        visible: !cell.separator
                        width: Math.min(implicitWidth, 240)
                        topPadding: 10
                        bottomPadding: 10
                        text: visible ? R.Markdown.inlineMarkdown(root.rows[cell.row][cell.column]) : ""
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        font.weight: cell.column === 0 ? Font.DemiBold : Font.Normal
                        color: Ink.ink
                        linkColor: root.hue
                        onLinkActivated: link => { if (R.Markdown.mayOpen(link)) Qt.openUrlExternally(link) }
                    }
                }
            }
        }
    }
}

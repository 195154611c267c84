import QtQuick
import Tamsor.Shell

// A pipe table: a grid on a rounded card that scrolls sideways when it is wider than the view.
// The first row is the header. Every column is as wide as its widest cell, each cell between
// 90 and 240 wide (longer text wraps). Rows may have different numbers of cells; missing ones
// stay empty. A table that reads right to left starts at the right edge. Cell text can be
// selected with the mouse and copied. While a table streams, rows come one by one: a new or
// changed cell only widens its column, and only a table that lost rows is measured again whole.
Item {
    id: table

    // The rows (TableRows: each row's cells as rich text).
    property var rows: null
    property bool rightToLeft: false
    readonly property int columnCount: rows ? rows.columns : 0
    // Width of each column's text, from the cells' natural widths.
    property var widths: []

    signal linkActivated(string url)

    function measure() {
        const w = []
        for (let c = 0; c < columnCount; ++c)
            w.push(90)
        for (let r = 0; r < rowItems.count; ++r) {
            const row = rowItems.itemAt(r)
            for (let c = 0; row && c < columnCount; ++c) {
                const cell = row.cellAt(c)
                if (cell)
                    w[c] = Math.max(w[c], Math.min(240, Math.ceil(cell.naturalWidth)))
            }
        }
        if (JSON.stringify(w) !== JSON.stringify(widths))
            widths = w
    }
    function remeasure() {
        Qt.callLater(measure)
    }
    // A cell's text is now this wide: its column widens to it (up to 240).
    function widen(c, natural) {
        const w = Math.min(240, Math.ceil(natural))
        if (w <= columnWidth(c))
            return
        const next = widths.slice()
        while (next.length <= c)
            next.push(90)
        next[c] = w
        widths = next
    }
    function columnWidth(c) {
        return c < widths.length ? widths[c] : 90
    }

    onRowsChanged: remeasure()
    Connections {
        target: table.rows
        function onRowsRemoved() { table.remeasure() }
        function onModelReset() { table.remeasure() }
    }
    implicitHeight: grid.height

    Flickable {
        id: flick
        width: table.width
        height: grid.height
        contentWidth: Math.max(grid.width, width)
        contentHeight: grid.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: grid.width > width
        clip: true
        onContentWidthChanged: contentX = table.rightToLeft ? Math.max(0, contentWidth - width) : 0

        Rectangle {
            id: grid
            objectName: "tableGrid"
            x: table.rightToLeft ? flick.contentWidth - width : 0
            width: column.width
            height: column.height
            radius: 16
            color: Ink.card

            Column {
                id: column
                Repeater {
                    id: rowItems
                    model: table.rows
                    delegate: Column {
                        id: rowItem
                        required property var cells
                        required property int index
                        readonly property bool header: index === 0
                        function cellAt(c) {
                            return rowCells.itemAt(c)
                        }

                        Item {
                            objectName: "tableRow"
                            width: cellRow.width
                            height: cellRow.height
                            RoundedBand {
                                objectName: "rowBackground"
                                anchors.fill: parent
                                radius: 16
                                roundTop: rowItem.index === 0
                                roundBottom: rowItem.index === rowItems.count - 1
                                color: rowItem.header ? Qt.rgba(Ink.indigo.r, Ink.indigo.g, Ink.indigo.b, 0.12)
                                     : rowItem.index % 2 === 1 ? "transparent"
                                     : Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0.5)
                            }
                            Row {
                                id: cellRow
                                Repeater {
                                    id: rowCells
                                    model: table.columnCount
                                    delegate: Item {
                                        required property int index
                                        readonly property real naturalWidth: cellText.implicitWidth
                                        width: table.columnWidth(index) + 24
                                        height: cellText.height + 20
                                        onNaturalWidthChanged: table.widen(index, naturalWidth)
                                        TextEdit {
                                            id: cellText
                                            objectName: "cellText"
                                            readOnly: true
                                            selectByMouse: true
                                            selectionColor: Ink.indigo
                                            selectedTextColor: Ink.paper
                                            x: 12
                                            y: 10
                                            width: table.columnWidth(parent.index)
                                            text: "<style>a { color: " + Ink.indigo + "; }</style>"
                                                  + (parent.index < rowItem.cells.length ? rowItem.cells[parent.index] : "")
                                            textFormat: TextEdit.RichText
                                            wrapMode: TextEdit.Wrap
                                            horizontalAlignment: TextEdit.AlignLeft
                                            font.pixelSize: rowItem.header ? 13 : 14
                                            font.bold: rowItem.header || parent.index === 0
                                            color: rowItem.header ? Ink.indigo : Ink.ink
                                            onLinkActivated: link => table.linkActivated(link)
                                        }
                                    }
                                }
                            }
                        }
                        Rectangle {
                            objectName: "rowDivider"
                            visible: rowItem.index > 0 && rowItem.index < rowItems.count - 1
                            width: cellRow.width
                            height: 1
                            color: Ink.rule
                        }
                    }
                }
            }
        }
    }
}

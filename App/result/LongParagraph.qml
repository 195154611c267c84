import QtQuick

// A long paragraph shown as its pieces (a MarkdownPieces model) that read as one text: each
// piece after the first starts where the one before it ended, on the same line when its first
// word fits there, else on the next line, just as the whole paragraph would wrap. A piece that
// no longer changes is laid out once; while the answer streams only the last one is.
Item {
    id: flow

    // The pieces (MarkdownPieces).
    property var pieces
    // The paragraph reads right to left.
    property bool rightToLeft: false
    property real lineSpacing: 0
    property real lineHeightPercent: 0
    property real fontSize: 16
    // The last piece, whose bottom is the paragraph's.
    property Item last: null

    signal linkActivated(string url)

    implicitHeight: last ? last.y + last.height : 0

    Repeater {
        id: repeater
        objectName: "pieceRepeater"
        model: flow.pieces
        onItemAdded: (index, item) => {
            item.before = index > 0 ? repeater.itemAt(index - 1) : null
            const after = repeater.itemAt(index + 1)
            if (after)
                after.before = item
            else
                flow.last = item
        }
        onItemRemoved: (index, item) => {
            if (flow.last === item)
                flow.last = index > 0 ? repeater.itemAt(index - 1) : null
        }

        delegate: AnswerText {
            id: piece
            required property int index
            required property string rich
            required property int lead
            // The piece this one goes on from.
            property Item before: null
            // Where the line this piece starts on is already taken by the piece before it.
            property real taken: 0
            // The top of that line.
            property real lineTop: 0

            objectName: "piece"
            width: flow.width
            y: lineTop
            html: rich
            firstLineIndent: taken
            direction: flow.rightToLeft ? "rtl" : "ltr"
            font.pixelSize: flow.fontSize
            lineSpacing: flow.lineSpacing
            lineHeightPercent: flow.lineHeightPercent
            onLinkActivated: link => flow.linkActivated(link)
            // The start of the first line belongs to the piece before: presses and the pointer
            // there reach that piece, under this one.
            containmentMask: QtObject {
                function contains(point: point): bool {
                    if (point.x < 0 || point.y < 0 || point.x > piece.width || point.y > piece.height)
                        return false
                    if (piece.taken <= 0)
                        return true
                    const first = piece.positionToRectangle(0)
                    if (point.y >= first.y + first.height)
                        return true
                    return flow.rightToLeft ? point.x < piece.width - piece.taken : point.x > piece.taken
                }
            }

            // Puts the piece where the one before it ended.
            function place() {
                if (!before) {
                    taken = 0
                    lineTop = 0
                    return
                }
                const end = before.positionToRectangle(before.length)
                const used = flow.rightToLeft ? before.width - end.x : end.x
                if (used > 0 && used < width) {
                    taken = used
                    // The first word must end on the first line, or it belongs on the next one.
                    if (positionToRectangle(lead).y <= positionToRectangle(0).y) {
                        lineTop = before.y + end.y
                        return
                    }
                }
                taken = 0
                lineTop = before.y + before.height + flow.lineSpacing
            }
            onBeforeChanged: place()
            onWidthChanged: place()
            onLeadChanged: place()
            Connections {
                target: piece.before
                function onTextChanged() { piece.place() }
                function onHeightChanged() { piece.place() }
                function onYChanged() { piece.place() }
                function onWidthChanged() { piece.place() }
            }
        }
    }
}

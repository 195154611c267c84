import QtQuick

// Text of an answer block: escaped rich text from the Markdown model, wrapped, aligned to the
// leading edge of its block (the block mirrors itself when it reads right to left).
Text {
    objectName: "answerText"
    width: parent ? parent.width : implicitWidth
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
    color: Tints.ink

    HoverHandler {
        cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}

import QtQuick

// Text of an answer block: escaped rich text from the Markdown model, wrapped, aligned to the
// leading edge of its block (the block mirrors itself when it reads right to left).
Text {
    id: answerText
    // Extra space between wrapped lines.
    property real lineSpacing: 0

    objectName: "answerText"
    width: parent ? parent.width : implicitWidth
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
    color: Tints.ink
    lineHeight: lineSpacing > 0 ? (metrics.height + lineSpacing) / metrics.height : 1

    FontMetrics {
        id: metrics
        font: answerText.font
    }

    HoverHandler {
        cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}

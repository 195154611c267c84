import QtQuick
import Tamsor.Shell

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
    color: Ink.ink
    // The block's rich text.
    property string html
    // Links take the app's accent, as the platform's links take the window's tint (rich text
    // takes link colours from a style sheet only).
    text: "<style>a { color: " + Ink.indigo + "; }</style>" + html
    lineHeight: lineSpacing > 0 ? (metrics.height + lineSpacing) / metrics.height : 1

    FontMetrics {
        id: metrics
        font: answerText.font
    }

    HoverHandler {
        cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}

import QtQuick
import Tamsor.Shell

// Text of an answer block: escaped rich text from the Markdown model, wrapped, aligned to the
// leading edge of its block (the block mirrors itself when it reads right to left). Read-only
// but selectable with the mouse, and copied with the usual shortcut; links open on a click.
TextEdit {
    id: answerText
    // Extra space between wrapped lines.
    property real lineSpacing: 0

    objectName: "answerText"
    width: parent ? parent.width : implicitWidth
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    horizontalAlignment: TextEdit.AlignLeft
    readOnly: true
    selectByMouse: true
    color: Ink.ink
    selectionColor: Qt.rgba(Ink.indigo.r, Ink.indigo.g, Ink.indigo.b, 0.25)
    selectedTextColor: Ink.ink
    // The block's rich text.
    property string html
    // Links take the app's accent, as the platform's links take the window's tint (rich text
    // takes link colours from a style sheet only). An editor has no line height of its own: the
    // spacing goes in as the block's proportional line height.
    text: "<style>a { color: " + Ink.indigo + "; }</style>"
          + (lineSpacing > 0 ? "<div style=\"line-height: " + lineHeightPercent + "%\">" + html + "</div>" : html)
    readonly property string lineHeightPercent: ((metrics.height + lineSpacing) / metrics.height * 100).toFixed(1)
    // The editor adds that space under the last line too; a text item puts it only between lines.
    bottomPadding: -lineSpacing

    FontMetrics {
        id: metrics
        font: answerText.font
    }

    HoverHandler {
        cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}

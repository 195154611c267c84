import QtQuick
import Tamsor.Shell

// Text of an answer block: escaped rich text from the Markdown model, wrapped, aligned to the
// leading edge of its block (the block mirrors itself when it reads right to left). Read-only
// but selectable with the mouse, and copied with the usual shortcut; links open on a click.
// The pointer's shape over it is the answer view's one hover handler's business.
TextEdit {
    id: answerText
    // Extra space between wrapped lines.
    property real lineSpacing: 0
    // That space as the proportional line height the rich text takes (the answer view works it
    // out once for its font); 0 for none.
    property real lineHeightPercent: 0
    // Space before the first line (a piece of a long paragraph that goes on where the one
    // before it ended).
    property real firstLineIndent: 0
    // "rtl" or "ltr" to fix the text's own direction, "" to take it from its first strong letter.
    property string direction: ""
    // The block's rich text.
    property string html

    objectName: "answerText"
    width: parent ? parent.width : implicitWidth
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    horizontalAlignment: TextEdit.AlignLeft
    readOnly: true
    selectByMouse: true
    color: Ink.ink
    // The selection stands apart from the card and its text reads on it, in light and dark.
    selectionColor: Ink.indigo
    selectedTextColor: Ink.paper
    // Links take the app's accent, as the platform's links take the window's tint (rich text
    // takes link colours from a style sheet only). An editor has no line height of its own: the
    // spacing goes in as the block's proportional line height.
    text: {
        const style = (lineHeightPercent > 0 ? "line-height: " + lineHeightPercent.toFixed(1) + "%;" : "")
                    + (firstLineIndent > 0 ? "text-indent: " + firstLineIndent.toFixed(2) + "px;" : "")
        const dir = direction !== "" ? " dir=\"" + direction + "\"" : ""
        const head = "<style>a { color: " + Ink.indigo + "; }</style>"
        return style !== "" || dir !== "" ? head + "<div" + dir + " style=\"" + style + "\">" + html + "</div>"
                                          : head + html
    }
    // The editor adds that space under the last line too; a text item puts it only between lines.
    bottomPadding: lineHeightPercent > 0 ? -lineSpacing : 0
}

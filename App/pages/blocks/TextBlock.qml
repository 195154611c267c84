import QtQuick
import Tamsor.Result as R
import Tamsor.Pages

// "text": Markdown, as answers are drawn.
R.MarkdownView {
    property var j: ({})
    property color hue
    text: Blocks.text(j, "text")
}

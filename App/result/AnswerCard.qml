import QtQuick
import Tamsor.Shell
import Tamsor.Result

// The answer in Markdown, growing while it streams.
Card {
    id: card
    // The answer so far.
    property string text
    // More text is expected.
    property bool streaming: false

    radius: 24
    padding: 18

    MarkdownView {
        objectName: "markdown"
        width: card.availableWidth
        text: card.text
        streaming: card.streaming
    }
}

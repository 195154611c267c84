import QtQuick
import Tamsor.Shell

// The answer in Markdown, growing while it streams.
Card {
    id: card
    // The answer so far.
    property string text
    // More text is expected.
    property bool streaming: false

    radius: 24
    padding: 18

    // Stand-in for the Markdown view until the renderer is in place.
    Text {
        objectName: "markdown"
        property bool streaming: card.streaming
        width: card.availableWidth
        text: card.text
        textFormat: Text.MarkdownText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 15
        color: Ink.ink
    }
}

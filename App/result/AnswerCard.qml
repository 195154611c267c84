import QtQuick
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Result

// The answer in Markdown, growing while it streams. It follows the job piece by piece: each
// piece of streamed text is added to the view as it comes, so a flush costs the same however
// long the answer has grown; only a text replaced some other way (a fix that starts the answer
// over, another job put on the screen) is read whole.
Card {
    id: card
    // The job whose answer is shown.
    property Job job
    // More text is expected.
    property bool streaming: false
    // The part of the card on screen, in its own coordinates (all of it unless told).
    property real shownFrom: -Infinity
    property real shownTo: Infinity
    // The piece just told belongs to the change told next.
    property bool pieceTold: false

    radius: 24
    padding: 18

    onJobChanged: view.text = job ? job.text : ""

    Connections {
        target: card.job
        function onTextAppended(piece) {
            view.append(piece)
            card.pieceTold = true
        }
        function onTextChanged() {
            if (!card.pieceTold)
                view.text = card.job.text
            card.pieceTold = false
        }
    }

    MarkdownView {
        id: view
        objectName: "markdown"
        width: card.availableWidth
        streaming: card.streaming
        shownFrom: card.shownFrom - card.topPadding
        shownTo: card.shownTo - card.topPadding
    }
}

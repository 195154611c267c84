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

    // The card's face in two bands cut at a multiple of `step`: the upper one reaches below the
    // part on screen while the card goes on further, the lower one is the rest. A growing answer
    // then repaints only the lower band, off screen or near the card's bottom, not the whole
    // card that shows. The bands are cut from two whole cards (shadow and face) that reach well
    // past the cut, so they meet without a seam.
    background: Item {
        id: face
        readonly property real step: 400
        // Past the corner and the shadow's reach, where the card's sides run straight.
        readonly property real overlap: 120
        // Room for the shadow around the card.
        readonly property real margin: 60
        readonly property real cut: Math.max(0, Math.min(Math.floor((height - 1) / step) * step,
                                                         Math.ceil(card.shownTo / step) * step))

        Item {
            objectName: "upperFace"
            visible: face.cut > 0
            clip: true
            x: -face.margin
            y: -face.margin
            width: face.width + 2 * face.margin
            height: face.cut + face.margin
            Item {
                x: face.margin
                y: face.margin
                width: face.width
                height: face.cut + face.overlap
                Lift {
                    anchors.fill: parent
                    radius: card.radius
                }
                Rectangle {
                    anchors.fill: parent
                    radius: card.radius
                    color: Ink.card
                }
            }
        }
        Item {
            objectName: "lowerFace"
            clip: true
            x: -face.margin
            y: face.cut > 0 ? face.cut : -face.margin
            width: face.width + 2 * face.margin
            // Cuts only at the top: a clip that followed the card's bottom would change at
            // every flush and have all it holds repainted.
            height: 100000
            Item {
                x: face.margin
                y: face.cut > 0 ? -face.overlap : face.margin
                width: face.width
                height: face.height - face.cut + (face.cut > 0 ? face.overlap : 0)
                Lift {
                    anchors.fill: parent
                    radius: card.radius
                }
                Rectangle {
                    anchors.fill: parent
                    radius: card.radius
                    color: Ink.card
                }
            }
        }
    }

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
        readerName: Lang.t("Answer", "الإجابة")
        shownFrom: card.shownFrom - card.topPadding
        shownTo: card.shownTo - card.topPadding
    }
}

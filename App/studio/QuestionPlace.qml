import QtQuick
import Tamsor.Shell

// Where the open question's card stands. The card belongs to its question's key: when another
// question opens, the old card leaves downwards with a fade and the new one comes up from the
// bottom edge; a change within the same question updates the card in place.
Item {
    id: place
    // The open question (key, text, options), or undefined.
    property var question
    // Makes the card for a question (given as its `question`).
    property Component delegate
    // The card of the open question, if any.
    property Item card: null

    implicitHeight: card ? card.implicitHeight : 0

    onQuestionChanged: show()
    Component.onCompleted: show()

    function show() {
        const q = question
        if (card && q && card.question && card.question.key === q.key) {
            card.question = q
            return
        }
        // An answer given from the keyboard leads the keyboard on to the next question.
        const hadKeys = card !== null && holds(card)
        if (card) {
            card.parent.leave()
            card = null
        }
        if (!q || !delegate)
            return
        const holder = holderComponent.createObject(place)
        card = delegate.createObject(holder, { question: q })
        holder.card = card
        holder.enter()
        if (hadKeys && card.takeKeys)
            card.takeKeys()
    }
    function holds(item) {
        for (let at = place.Window.activeFocusItem; at; at = at.parent)
            if (at === item)
                return true
        return false
    }

    Component {
        id: holderComponent
        Item {
            id: holder
            property Item card
            property bool leaving: false
            width: place.width
            height: card ? card.implicitHeight : 0
            opacity: 0
            y: 40

            function enter() {
                card.width = Qt.binding(() => holder.width)
                opacity = 1
                y = 0
            }
            function leave() {
                leaving = true
                opacity = 0
                y = 40
                z = -1
            }

            Behavior on y { Spring { response: 0.4 } }
            Behavior on opacity { NumberAnimation { duration: 250 } }
            onOpacityChanged: if (leaving && opacity === 0) destroy()
        }
    }
}

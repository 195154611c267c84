import QtQuick
import QtQuick.Controls
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// The build's log: the intro while there is nothing yet, one card per step, then the working
// line, the budget card and the error line. A new step scrolls to the end and fades in, risen
// from below; replayed steps come in as they are.
ListView {
    id: list
    // The build session shown.
    property var session
    // Written by the intro: the composer's text, and a wish for the composer to take focus.
    signal useIdea(string text)
    signal focusComposer()
    signal goTo(int tab)

    readonly property real column: Math.min(720, width - 36)
    readonly property real side: (width - column) / 2
    // Steps shown when the list was made are not new; the ids of the rows that rose.
    property int freshFrom: 0
    property var risen: ({})
    property bool ready: false
    Component.onCompleted: {
        freshFrom = count
        ready = true
    }

    objectName: "steps"
    clip: true
    spacing: 10
    model: session ? session.steps : null
    reuseItems: false
    cacheBuffer: 400
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    Accessible.role: Accessible.List
    Accessible.name: Lang.t("Steps", "الخطوات")

    onCountChanged: {
        if (!ready || count === 0)
            return
        // Scroll once the new row is laid out; changes inside a step do not come here.
        scrollLater.restart()
    }

    Timer {
        id: scrollLater
        interval: 0
        onTriggered: list.positionViewAtEnd()
    }

    header: Item {
        width: list.width
        height: intro.visible ? intro.height + 10 : 0
        BuildIntro {
            id: intro
            objectName: "intro"
            x: list.side
            width: list.column
            visible: !!list.session && list.session.steps.count === 0 && !list.session.running
            session: list.session
            onIdea: text => list.useIdea(text)
            onFocusComposer: list.focusComposer()
        }
    }

    delegate: Item {
        id: slot
        required property int index
        required property string stepId
        required property string kind
        required property string title
        required property string detail
        required property string code
        required property bool failed
        required property var answered
        required property bool quiet

        width: list.width
        height: kind === "result" ? 0 : card.implicitHeight
        visible: kind !== "result"

        StepCard {
            id: card
            x: list.side
            width: list.column
            stepId: slot.stepId
            kind: slot.kind
            title: slot.title
            detail: slot.detail
            code: slot.code
            failed: slot.failed
            answered: slot.answered
            onAnswer: allow => list.session.startConfirm(slot.stepId, allow)
            onGoTo: tab => list.goTo(tab)
            // A step that came in while the list was on screen rises once; a replayed
            // history and the user's own message do not.
            opacity: 1
            transform: Translate { id: rise; y: 0 }
        }
        Component.onCompleted: {
            if (quiet || index < list.freshFrom || list.risen[stepId])
                return
            list.risen[stepId] = true
            card.opacity = 0
            rise.y = 18
            springOpacity.start()
            springRise.start()
        }
        Spring { id: springOpacity; target: card; property: "opacity"; to: 1; response: 0.35; running: false }
        Spring { id: springRise; target: rise; property: "y"; to: 0; response: 0.35; running: false }
    }

    footer: Column {
        width: list.width
        topPadding: list.count > 0 ? 10 : 0
        bottomPadding: 20
        spacing: 10
        Item {
            x: list.side
            width: list.column
            height: working.height
            visible: working.visible
            Thinking {
                id: working
                objectName: "working"
                anchors.left: parent.left
                visible: !!list.session && list.session.thinking
                text: Lang.t("Working…", "يعمل…")
            }
        }
        // The service can't be reached for now: the build goes on trying, and says so.
        StillTrying {
            objectName: "stillTrying"
            x: list.side
            width: list.column
            shown: !!list.session && list.session.stillTrying
        }
        BudgetCard {
            objectName: "budget"
            x: list.side
            width: list.column
            visible: !!list.session && list.session.budgetHit
            busy: !!list.session && list.session.askingMore
            onKeepGoing: list.session.startKeepGoing()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "error"
            x: list.side
            width: list.column
            visible: !!list.session && list.session.error !== undefined && list.session.error !== null
            text: visible ? list.session.error : ""
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Ink.red
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}

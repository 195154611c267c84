import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The screen of one guided studio: a header with the prompt's strength, then what the studio
// is doing (laying out, failed, looking at a photo), one open question at a time, the prompt
// card with its lines and photos, and the run dock at the foot. The studio model holds what
// must last; what is typed and picked on the screen lives here and starts fresh each time the
// home screen brings the screen up. It reports through back, run and say.
Item {
    id: screen
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [screenCaption, studioTitle]
    // The studio shown.
    property Studio studio
    signal back()
    // Run the request: the studio's brief, the full prompt or undefined, a model id or undefined.
    signal run(string brief, var prompt, var model)
    // Show a short message.
    signal say(string message)

    // --- View state ---
    // The AI chosen in the run dock; "here" leaves the choice to the service.
    property string target: "here"
    // The photo chosen in the file chooser; undefined when none.
    property var photoItem
    // The attach sheet is shown.
    property bool choosing: false
    // The photo file chooser is shown.
    property bool picking: false
    // Key of the blank answered in the "Your answer" alert; undefined when none.
    property var typingFor
    // Option chips switched on, per question key, in the order tapped.
    property var picks: ({})
    // The own-answer field's text, per question key.
    property var drafts: ({})
    // Options added by "More options", per question key, in arrival order.
    property var moreFor: ({})
    // Key of the question whose "more" request runs; undefined when none.
    property var loadingMore
    // The text field of both typing alerts.
    property string typed
    // The full prompt shown in the draft card; undefined when none.
    property var draft
    // The full-prompt request runs.
    property bool writing: false
    // The dial line given an own value in the "Your choice" alert; undefined when none.
    property var typingDial
    // The note under the AI picker after a tap on an unavailable AI; undefined when none.
    property var offNote

    // Which item stands under the header while the studio is laid out.
    readonly property string slot: {
        if (!studio)
            return ""
        if (studio.seeing)
            return "seeing"
        if (studio.photoAdvice !== "")
            return "advice"
        if (studio.openQuestion !== undefined)
            return "question"
        if (studio.needs.indexOf("photo") >= 0 && studio.photo === undefined)
            return "photoAsk"
        return "ready"
    }
    readonly property bool laidOut: studio !== null && !studio.loading && studio.error === undefined

    // --- The question card's actions ---

    // Every option a question's card offers.
    function optionsOf(q) {
        return q ? Array.from(q.options).concat(moreFor[q.key] || []) : []
    }
    function toggle(key, option) {
        Haptics.selection()
        const list = (picks[key] || []).slice()
        const at = list.indexOf(option)
        if (at >= 0)
            list.splice(at, 1)
        else
            list.push(option)
        picks = Object.assign({}, picks, { [key]: list })
    }
    function setDraft(key, text) {
        if ((drafts[key] || "") === text && key in drafts)
            return
        drafts = Object.assign({}, drafts, { [key]: text })
    }
    // What the paste button brought, after what is typed.
    function paste(key, text) {
        const now = drafts[key] || ""
        setDraft(key, now === "" ? text : now + " " + text)
    }
    // The answer "Use this" gives: the chips, then the own text, joined by "; ".
    function answerOf(key) {
        const parts = (picks[key] || []).slice()
        const own = (drafts[key] || "").trim()
        if (own !== "")
            parts.push(own)
        return parts.join("; ")
    }
    function useAnswer(key) {
        studio.answer(key, answerOf(key))
        const p = Object.assign({}, picks)
        delete p[key]
        picks = p
        const d = Object.assign({}, drafts)
        delete d[key]
        drafts = d
    }
    function more(q) {
        if (loadingMore !== undefined)
            return
        loadingMore = q.key
        moreRequest.ask(q.key, q.text, optionsOf(q), studio.words !== "" ? studio.words : studio.title)
    }
    // --- Lines, the full prompt and the run ---

    readonly property var chosenModel: studio ? RunDock.chosenModel(target, studio.kind, Store.models) : undefined

    function openAnswer(line) {
        typed = line.answer !== undefined ? line.answer : ""
        typingFor = line.key
        answerAlert.open()
    }
    // "Your answer": spaces trimmed from both ends, line breaks kept; nothing for an empty text.
    function finishAnswer() {
        if (typingFor !== undefined) {
            const text = typed.replace(/^[^\S\r\n]+|[^\S\r\n]+$/g, "")
            if (text !== "")
                studio.answer(typingFor, text)
        }
        typingFor = undefined
    }
    function openDial(line) {
        typed = line.value
        typingDial = line
        dialAlert.open()
    }
    // "Your choice": taken as typed, but never empty.
    function finishDial() {
        if (typingDial !== undefined && typed !== "")
            studio.choose(typingDial, typed)
        typingDial = undefined
    }
    function pickTarget(name) {
        target = name
        offNote = undefined
    }
    // Both cost points: each goes out once per press, and its control waits for the answer.
    function seeFull() {
        writer.run(() => {
            if (writing)
                return
            writing = true
            fullPrompt.write(studio.brief, studio.kind, Store.lang, studio.route)
        })
    }
    function runNow() {
        running.run(() => screen.run(studio.brief, undefined, chosenModel))
    }
    function sendDraft() {
        if (draft === undefined)
            return
        running.run(() => {
            const taken = draft
            draft = undefined
            screen.run(studio.brief, taken.prompt, chosenModel)
        })
    }
    // Run and "Send this" run the studio; the prompt card's action writes the full prompt.
    Spend { id: running; objectName: "runSpend" }
    Spend { id: writer; objectName: "writeSpend" }

    function tryAgain() {
        studio.error = undefined
        studio.startLoad(Lang.current)
    }

    FullPrompt {
        id: fullPrompt
        onWritten: written => {
            screen.draft = written
            screen.writing = false
        }
        onFailed: message => {
            screen.say(message)
            screen.writing = false
        }
    }

    MoreOptions {
        id: moreRequest
        onDone: (key, options) => {
            screen.moreFor = Object.assign({}, screen.moreFor, { [key]: (screen.moreFor[key] || []).concat(options) })
            Haptics.selection()
            screen.loadingMore = undefined
        }
        onFailed: key => screen.loadingMore = undefined
    }

    Controls.ScrollView {
        id: scroller
        objectName: "studioScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

        Item {
            width: scroller.availableWidth
            implicitHeight: column.implicitHeight + 200

            ColumnLayout {
                id: column
                width: Math.min(parent.width - 36, 640)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16

                // --- Header ---
                RowLayout {
                    objectName: "header"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 10

                    BackButton {
                        objectName: "backButton"
                        onClicked: screen.back()
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            id: screenCaption
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: Lang.t("Your prompt", "طلبك")
                            font.pixelSize: 12
                            font.bold: true
                            color: Ink.ink3
                        }
                        Text {
                            id: studioTitle
                            objectName: "studioTitle"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: screen.studio ? screen.studio.title : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            font.bold: true
                            color: Ink.ink
                        }
                    }
                    ScoreRing {
                        objectName: "scoreRing"
                        size: 56
                        score: !screen.studio || screen.studio.loading ? 0 : screen.studio.score
                    }
                }

                // --- Laying out ---
                Thinking {
                    objectName: "loadingCard"
                    Layout.topMargin: 4
                    visible: screen.studio !== null && screen.studio.loading
                    text: Lang.t("Laying out your prompt…", "يرتّب طلبك…")
                }

                // --- Failed ---
                ColumnLayout {
                    objectName: "errorCard"
                    Layout.fillWidth: true
                    spacing: 12
                    visible: screen.studio !== null && !screen.studio.loading && screen.studio.error !== undefined

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Symbol {
                            Layout.alignment: Qt.AlignTop
                            name: "exclamationmark.triangle.fill"
                            size: 15
                            bold: true
                            color: Ink.red
                        }
                        Text {
                            objectName: "errorText"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: screen.studio && screen.studio.error !== undefined ? screen.studio.error : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Ink.red
                        }
                    }
                    T.AbstractButton {
                        id: tryAgain
                        objectName: "tryAgain"
                        implicitHeight: 44
                        implicitWidth: tryRow.implicitWidth + 36
                        text: Lang.t("Try again", "حاول مجددًا")
                        Accessible.name: text
                        background: Rectangle {
                            radius: height / 2
                            color: Ink.indigo
                        }
                        contentItem: Item {
                            Row {
                                id: tryRow
                                anchors.centerIn: parent
                                spacing: 6
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "arrow.clockwise"
                                    size: 15
                                    bold: true
                                    color: Ink.paper
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: tryAgain.text
                                    font.pixelSize: 15
                                    font.weight: Font.Black
                                    color: Ink.paper
                                }
                            }
                        }
                        onClicked: screen.tryAgain()
                        Press {}
                    }
                }

                // --- Laid out: exactly one of these ---
                Thinking {
                    objectName: "seeingCard"
                    visible: screen.laidOut && screen.slot === "seeing"
                    text: Lang.t("Looking at your photo…", "ينظر إلى صورتك…")
                }
                PhotoAdviceCard {
                    objectName: "photoAdvice"
                    Layout.fillWidth: true
                    visible: screen.laidOut && screen.slot === "advice"
                    studio: screen.studio
                }
                QuestionPlace {
                    id: questionPlace
                    objectName: "questionPlace"
                    Layout.fillWidth: true
                    visible: screen.laidOut && screen.slot === "question"
                    question: visible ? screen.studio.openQuestion : undefined
                    delegate: QuestionCard {
                        objectName: "questionCard"
                        options: screen.optionsOf(question)
                        chosen: question ? screen.picks[question.key] || [] : []
                        ownText: question ? screen.drafts[question.key] || "" : ""
                        thinking: question !== undefined && screen.loadingMore === question.key
                        moreLocked: screen.loadingMore !== undefined
                        onToggle: option => screen.toggle(question.key, option)
                        onTyped: text => screen.setDraft(question.key, text)
                        onPasted: text => screen.paste(question.key, text)
                        onAskMore: screen.more(question)
                        onUse: screen.useAnswer(question.key)
                    }
                }
                PhotoAsk {
                    objectName: "photoAsk"
                    Layout.fillWidth: true
                    visible: screen.laidOut && screen.slot === "photoAsk"
                    onAddPhoto: screen.choosing = true
                }
                // The ready line.
                Rectangle {
                    objectName: "readyLine"
                    Layout.fillWidth: true
                    implicitHeight: 48
                    radius: 20
                    color: Ink.mintSoft
                    visible: screen.laidOut && screen.slot === "ready"
                    TintedIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark"
                        color: Ink.mint
                        text: Lang.t("Nothing missing. Ready to run.", "لا شيء ناقص. جاهز للتشغيل.")
                        font.pixelSize: 14
                        font.bold: true
                        textColor: Ink.ink
                    }
                }

                PromptCard {
                    objectName: "promptCard"
                    Layout.fillWidth: true
                    visible: screen.laidOut
                    studio: screen.studio
                    writing: screen.writing || writer.busy
                    onChoose: (line, value) => screen.studio.choose(line, value)
                    onOwnValue: line => screen.openDial(line)
                    onAskAnswer: line => screen.openAnswer(line)
                    onSeeFull: screen.seeFull()
                    onAddPhoto: screen.choosing = true
                }
                // The writing row, while the full prompt is written.
                RowLayout {
                    objectName: "writingRow"
                    spacing: 10
                    visible: screen.laidOut && screen.writing
                    Orb { size: 20; busy: parent.visible }
                    Text {
                        textFormat: Text.PlainText
                        text: Lang.t("Writing the full prompt…", "يكتب الطلب كاملًا…")
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Ink.ink2
                    }
                }
                // The draft card, while a full prompt is shown.
                // The draft card comes up from below as it fades in, and goes back the same way:
                // it stays made, showing the last draft, until it has faded out.
                Loader {
                    id: draftPlace
                    objectName: "draftPlace"
                    Layout.fillWidth: true
                    readonly property bool wanted: screen.laidOut && screen.draft !== undefined
                    property bool present: false
                    property var kept: undefined
                    active: present
                    visible: active
                    opacity: 0
                    transform: Translate { id: draftSlide; y: 40 }
                    function follow() {
                        if (screen.draft !== undefined)
                            kept = screen.draft
                        if (wanted) {
                            draftLeaving.stop()
                            present = true
                            draftEntering.restart()
                        } else if (present) {
                            draftEntering.stop()
                            draftLeaving.restart()
                        }
                    }
                    onWantedChanged: follow()
                    Component.onCompleted: follow()
                    Connections {
                        target: screen
                        function onDraftChanged() {
                            if (screen.draft !== undefined)
                                draftPlace.kept = screen.draft
                        }
                    }
                    ParallelAnimation {
                        id: draftEntering
                        NumberAnimation { target: draftPlace; property: "opacity"; to: 1; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                        NumberAnimation { target: draftSlide; property: "y"; to: 0; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                    }
                    SequentialAnimation {
                        id: draftLeaving
                        ParallelAnimation {
                            NumberAnimation { target: draftPlace; property: "opacity"; to: 0; duration: 220; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                            NumberAnimation { target: draftSlide; property: "y"; to: 40; duration: 220; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                        }
                        ScriptAction { script: draftPlace.present = false }
                    }
                    sourceComponent: DraftCard {
                        objectName: "draftCard"
                        draft: screen.draft !== undefined ? screen.draft : draftPlace.kept
                        onEdited: prompt => screen.draft = Object.assign({}, screen.draft, { prompt: prompt })
                        busy: running.busy
                        onSend: screen.sendDraft()
                        onClose: screen.draft = undefined
                    }
                }
            }
        }
    }

    // The run dock, only while the studio is laid out without an error.
    RunDockBar {
        objectName: "dock"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screen.laidOut
        studio: screen.studio
        target: screen.target
        offNote: screen.offNote
        available: Store.models
        busy: running.busy
        onPick: name => screen.pickTarget(name)
        onPickOff: why => screen.offNote = why
        onRunNow: screen.runNow()
    }

    TypingAlert {
        id: answerAlert
        objectName: "answerAlert"
        title: Lang.t("Your answer", "إجابتك")
        text: screen.typed
        onTextChanged: screen.typed = text
        onDone: screen.finishAnswer()
        onRejected: screen.typingFor = undefined
        onClosed: screen.typingFor = undefined
    }
    TypingAlert {
        id: dialAlert
        objectName: "dialAlert"
        title: Lang.t("Your choice", "اختيارك")
        text: screen.typed
        onTextChanged: screen.typed = text
        onDone: screen.finishDial()
        onRejected: screen.typingDial = undefined
        onClosed: screen.typingDial = undefined
    }

    // The attach sheet of Tamsor.Inputs, when that module has it: at most 6 photos in all.
    readonly property int photoRoom: {
        if (!studio)
            return 6
        const held = studio.photos.length + (studio.photos.length === 0 && studio.photo !== undefined ? 1 : 0)
        return held < 6 ? 6 - held : 1
    }
    // New photos: added, and looked at when the studio had none before.
    function usePhotos(photos) {
        const hadPhoto = studio.photo !== undefined
        studio.add(photos)
        if (!hadPhoto)
            studio.startLook(Lang.current)
    }
    Loader {
        id: attachSheet
        objectName: "attachSheet"
        anchors.fill: parent
        Component.onCompleted: {
            const component = Qt.createComponent("qrc:/qt/qml/Tamsor/Inputs/AttachSheet.qml", Component.PreferSynchronous)
            if (component.status === Component.Ready)
                sourceComponent = component
        }
        onLoaded: {
            item.max = Qt.binding(() => screen.photoRoom)
            item.use.connect(photos => screen.usePhotos(photos))
            item.library.connect(() => screen.picking = true)
            item.say.connect(text => screen.say(text))
            if (item.shownChanged)
                item.shownChanged.connect(() => { if (!item.shown) screen.choosing = false })
        }
    }
    onChoosingChanged: if (choosing && attachSheet.item) attachSheet.item.open()

    // A picture chosen in the file chooser. The same file as the last choice adds nothing (the
    // choice did not change); another is read off the main thread and added.
    function pickPhoto(file) {
        picking = false
        if (!studio || file === undefined || String(file) === "" || String(file) === String(photoItem))
            return
        photoItem = file
        studio.startLoadPhoto(file, Screen.devicePixelRatio, Lang.current)
    }
    // A chosen file that gave no photo is said, and forgotten as the last choice, so choosing
    // it again says it again.
    Connections {
        target: screen.studio
        function onPhotoNotTaken(file, note) {
            if (String(file) === String(screen.photoItem))
                screen.photoItem = undefined
            screen.say(note)
        }
    }
    // The image file chooser (the desktop portal's where there is one), made when it is asked for.
    // Made the first time it is asked for, then kept and opened again; closed with `picking`.
    onPickingChanged: {
        if (picking) {
            if (photoChooser.item)
                photoChooser.item.open()
            else
                photoChooser.active = true
        } else if (photoChooser.item) {
            photoChooser.item.close()
        }
    }
    Loader {
        id: photoChooser
        objectName: "photoChooser"
        active: false
        source: "qrc:/qt/qml/Tamsor/Inputs/PhotoLibrary.qml"
        onLoaded: {
            item.single = true
            item.picked.connect(files => screen.pickPhoto(files.length > 0 ? files[0] : undefined))
            item.rejected.connect(() => { screen.picking = false })
            item.open()
        }
    }
}

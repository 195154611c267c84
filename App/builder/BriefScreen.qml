import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamsor.Builder
import Tamsor.Inputs
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The questions before a page is made or a site is built: the request as typed, a waiting line
// while the service thinks of its questions, then its summary and one card per question, and
// the dock that goes on ("Make it" / "Build it") or skips the questions. Everything answered is
// written into the brief; this screen never calls the service. It reports through back, done
// and say.
Item {
    id: screen
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [screenCaption, screenTitle]
    // The brief shown.
    property Brief brief
    signal back()
    // Goes on; true when the questions were skipped.
    signal done(bool skip)
    // A short notice for the home screen's toast.
    signal say(string message)

    // --- View state ---
    // The question whose photo library was opened last; undefined before any.
    property var pickFor
    // The question whose document picker was opened last; undefined before any.
    property var fileFor
    // The question whose attach sheet shows; undefined: no sheet.
    property var attachFor
    // The question the attach sheet was last opened for (its late callbacks answer it).
    property var sheetFor

    readonly property bool loading: !brief || brief.loading
    readonly property var questions: brief ? brief.questions : []
    readonly property alias dock: dock
    readonly property alias attachSheet: attachSheet
    readonly property alias photoLibrary: photoLibrary
    readonly property alias filePicker: filePicker

    function openSheet(key) {
        screen.attachFor = key
        screen.sheetFor = key
        attachSheet.open()
    }
    function openLibrary(key) {
        screen.pickFor = key
        photoLibrary.open()
    }
    function openFiles(key) {
        screen.fileFor = key
        filePicker.open()
    }
    // The library's pictures: the first six, each named "Photo".
    function usePictures(files) {
        if (screen.pickFor === undefined)
            return
        brief.startAddPictures(Array.from(files).slice(0, 6), screen.pickFor, Lang.t("Photo", "صورة"))
    }
    function useFiles(files) {
        if (screen.fileFor === undefined || files.length === 0)
            return
        brief.startAddFiles(Array.from(files), screen.fileFor, 0)
    }
    // Scanned text goes after the answer and a line break.
    function putScanned(key, text) {
        const answer = brief.answer(key)
        brief.setAnswer(key, answer.length > 0 ? answer + "\n" + text : text)
    }
    // The page or build that follows costs points: once per press (see Spend).
    function goOn(skip) {
        if (!brief || brief.reading)
            return
        finishing.run(() => {
            if (!skip)
                Haptics.medium()
            screen.done(skip)
        })
    }
    Spend { id: finishing; objectName: "finishSpend" }

    objectName: "BriefScreen"
    focus: true
    Keys.onEscapePressed: screen.back()

    Connections {
        target: screen.brief
        function onFilesRead(notes) {
            if (notes.length > 0)
                screen.say(notes.join("\n"))
        }
    }

    ScrollView {
        id: scroller
        objectName: "briefScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Item {
            width: scroller.availableWidth
            implicitHeight: column.implicitHeight + 170

            ColumnLayout {
                id: column
                width: Math.min(parent.width - 36, 640)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14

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
                            objectName: "caption"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: !screen.brief ? "" : screen.brief.build ? Lang.t("Before I build", "قبل أن أبني")
                                                                          : screen.brief.studioName
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: true
                            color: Ink.ink3
                        }
                        Text {
                            id: screenTitle
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: Lang.t("A few things first", "بعض الأشياء أولًا")
                            font.pixelSize: 17
                            font.weight: Font.Black
                            color: Ink.ink
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                    }
                }

                // --- The request ---
                Rectangle {
                    objectName: "request"
                    Layout.fillWidth: true
                    implicitHeight: requestText.implicitHeight + 28
                    radius: 18
                    color: Ink.card
                    Text {
                        id: requestText
                        x: 14
                        y: 14
                        width: parent.width - 28
                        horizontalAlignment: Text.AlignLeft
                        text: screen.brief ? screen.brief.text : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: Ink.ink2
                    }
                }

                // --- Waiting, failed, or the questions ---
                Thinking {
                    objectName: "asking"
                    visible: screen.loading
                    Layout.fillWidth: true
                    text: Lang.t("Working out what to ask you…", "يفكر فيما يسألك عنه…")
                }
                Text {
                    objectName: "error"
                    visible: !screen.loading && screen.brief.error !== undefined
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: visible ? screen.brief.error : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.red
                }
                Text {
                    objectName: "summary"
                    visible: !screen.loading && screen.brief.error === undefined && screen.brief.summary !== ""
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: screen.brief ? screen.brief.summary : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Ink.ink3
                }
                Repeater {
                    id: cards
                    objectName: "questions"
                    model: !screen.loading && screen.brief.error === undefined ? screen.questions : []
                    BriefQuestionCard {
                        required property var modelData
                        required property int index
                        objectName: "question" + index
                        Layout.fillWidth: true
                        brief: screen.brief
                        question: modelData
                        number: index + 1
                        onAttach: key => screen.openSheet(key)
                        onPickFiles: key => screen.openFiles(key)
                        // The last question's Return goes nowhere: going on costs points, so
                        // only the dock's buttons do.
                        onNext: {
                            const after = cards.itemAt(index + 1)
                            if (after)
                                after.field.forceActiveFocus(Qt.TabFocusReason)
                        }
                    }
                }
            }
        }
    }

    BriefDock {
        id: dock
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screen.loading
        build: !!screen.brief && screen.brief.build
        reading: !!screen.brief && screen.brief.reading
        busy: finishing.busy
        skippable: screen.questions.length > 0
        onGo: skip => screen.goOn(skip)
    }

    // --- The attach sheet and the pickers ---
    AttachSheet {
        id: attachSheet
        anchors.fill: parent
        max: 6
        takesFiles: true
        onShownChanged: if (!shown) screen.attachFor = undefined
        onUse: photos => {
            if (screen.sheetFor !== undefined)
                screen.brief.addPhotos(photos, screen.sheetFor)
        }
        onLibrary: if (screen.sheetFor !== undefined) screen.openLibrary(screen.sheetFor)
        onFiles: if (screen.sheetFor !== undefined) screen.openFiles(screen.sheetFor)
        onScanned: text => { if (screen.sheetFor !== undefined) screen.putScanned(screen.sheetFor, text) }
        onSay: text => screen.say(text)
    }
    PhotoLibrary {
        id: photoLibrary
        onPicked: files => screen.usePictures(files)
    }
    FilePicker {
        id: filePicker
        nameFilters: screen.brief ? screen.brief.fileFilters() : []
        onPicked: files => screen.useFiles(files)
    }
}

import QtQuick
import QtQuick.Window
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Catalogue
import Tamsor.Result
import Tamsor.Pages
import Tamsor.Inputs

// One page: asked for (the request form), watched while it streams, read, steered into new
// versions, switched between them and exported. The home screen keys it by its page, so another
// page starts with fresh state. Everything is reported through the signals.
Item {
    id: root
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [header.titleItem, start.heading, versionTitle]
    // The page shown.
    property var page
    // Leave the screen.
    signal back()
    // Open a studio with words (the form's request, a suggested next studio).
    signal open(string key, string words)
    // Make a picture, song or video from a prompt of a block.
    signal makeMedia(string kind, string words)
    // A short notice for the toast.
    signal say(string message)
    // A request with attachments: words, photos ({mime, data, preview}), documents ({name, text}).
    signal attachTo(string text, var photos, var files)

    // The screen's own state.
    property string steer: ""
    property string asking: ""
    // The PDF to present: {id, url, mail}; null when none.
    property var exported: null
    readonly property alias form: form
    // The one listener of the screen (words, on, start(lang), stop(), canListen(lang)).
    property var dictation: Listener {}
    // Speech input works here in the language in force.
    readonly property bool canDictate: dictation !== null && dictation.canListen(Store.lang)
    readonly property string dictationWhy: canDictate ? ""
        : ((dictation && dictation.whyNot ? dictation.whyNot(Store.lang) : "")
           || Lang.t("Speech input isn't available on this computer.", "الإدخال الصوتي غير متاح على هذا الحاسوب."))

    // The page's studio ({key, group, icon, name, inputs}).
    readonly property var studio: page && page.studio ? page.studio : ({})
    readonly property color hue: Catalogue.hue(studio.group || "")
    readonly property var version: page && page.page ? page.page : null
    readonly property bool hasVersion: version !== null
    readonly property bool running: page ? page.running === true : false
    readonly property bool showsForm: page ? (!page.versions || page.versions.count === 0) && !running : false
    readonly property int blockCount: hasVersion ? version.blocks.count : -1
    readonly property bool listening: dictation !== null && dictation.on

    // A screen reader hears that the page is made, or why it is not, without looking for it.
    readonly property string finishedWords: {
        if (!page)
            return ""
        if (typeof page.error === "string" && page.error !== "")
            return page.error
        return hasVersion && !running && blockCount > 0 ? Lang.t("The page is ready.", "الصفحة جاهزة.") : ""
    }
    onFinishedWordsChanged: if (finishedWords !== "") heard.say(finishedWords)
    ReaderNotice {
        id: heard
        objectName: "heard"
    }

    MakeForm {
        id: form
        scale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        onSay: text => root.say(text)
    }

    PdfExport {
        id: exporter
        onReady: (url, mail) => root.exported = { id: Math.random(), url: url, mail: mail && Mail.available }
        onSay: text => root.say(text)
    }

    function copy(text) {
        Pasteboard.setText(text)
        root.say(Lang.t("Copied", "نُسخ"))
    }
    function stopDictation() {
        if (dictation && dictation.on)
            dictation.stop()
    }
    function toggleDictation() {
        if (!dictation)
            return
        if (dictation.on)
            dictation.stop()
        else
            dictation.start(Store.lang)
    }
    // Every change request: the chips, the field and the blocks' fixes. A new version costs
    // points, so it goes out once per press (see Spend), like the form's request below.
    function steerWith(text) {
        const request = form.request(text)
        if (request === "" || running)
            return
        steering.run(() => {
            steer = ""
            stopDictation()
            page.request(request)
        })
    }
    function go(text) {
        const words = form.request(text)
        const attached = form.photos.length > 0 || form.files.length > 0
        if (form.readingFiles || (words === "" && !attached))
            return
        making.run(() => {
            start.field.focus = false
            stopDictation()
            if (attached) {
                const photos = form.photos
                const files = form.files
                form.clear()
                asking = ""
                root.attachTo(words !== "" ? words : Lang.t("Use what I attached", "استخدم ما أرفقته"), photos, files)
            } else {
                root.open(studio.key || "", words)
            }
        })
    }
    // The form's go and "Make one for me"; the steering chips, field and fixes; a made page's
    // next studios (one may ask for its brief or run at once).
    Spend { id: making; objectName: "makeSpend" }
    Spend { id: steering; objectName: "steerSpend" }
    Spend { id: opening; objectName: "nextSpend" }
    function pasteInto() {
        asking = form.pasteInto(asking)
    }
    function pasteSteer() {
        const text = Pasteboard.text().trim()
        if (text !== "")
            steer = form.joinPaste(steer, text)
    }

    // The heard words replace the text of the field in use.
    Connections {
        target: root.dictation
        ignoreUnknownSignals: true
        function onWordsChanged() {
            if (!root.dictation.on)
                return
            if (root.hasVersion)
                root.steer = root.dictation.words
            else
                root.asking = root.dictation.words
        }
    }

    // The form asks for ideas each time it shows; a pending ask goes with it.
    onShowsFormChanged: ideasFollowForm()
    function ideasFollowForm() {
        if (showsForm && page) {
            form.askIdeas(studio.key || "", Store.lang)
            Qt.callLater(() => start.focusField())
        } else {
            form.stopIdeas()
        }
    }
    Component.onDestruction: form.stopIdeas()

    // New blocks while the page is made keep the working dots in view: the end is followed
    // until the column is laid out (blocks often come several at once), or the reader scrolls.
    property bool following: false
    onBlockCountChanged: if (running) { following = true; Qt.callLater(followStream) }
    onRunningChanged: if (!running) following = false
    function followStream() {
        scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height)
    }

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }

    MakeHeader {
        id: header
        width: parent.width
        page: root.page
        hue: root.hue
        onBack: root.back()
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.top: header.bottom
        anchors.bottom: steerBar.visible ? steerBar.top : parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: column.height + 6 + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Behavior on contentY { enabled: root.running; NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        onContentHeightChanged: if (root.following && root.running) root.followStream()
        onMovementStarted: root.following = false

        Column {
            id: column
            y: 6
            x: (scroller.width - width) / 2
            width: Math.min(680, scroller.width) - 36
            spacing: 14

            MakeStart {
                id: start
                objectName: "start"
                visible: root.showsForm
                width: parent.width
                page: root.page
                form: form
                hue: root.hue
                asking: root.asking
                canDictate: root.canDictate
                dictationWhy: root.dictationWhy
                listening: root.listening
                busy: making.busy
                onAskingEdited: text => root.asking = text
                onGo: text => root.go(text)
                onAttach: attachSheet.show()
                onTile: id => {
                    if (id === "camera")
                        camera.show()
                    else if (id === "file")
                        fileDialog.open()
                    else if (id === "photos")
                        photoDialog.open()
                }
                onPaste: root.pasteInto()
                onDictate: root.toggleDictation()
            }

            // The request, repeated.
            Item {
                objectName: "asked"
                visible: !root.showsForm
                width: parent.width
                height: bubble.height
                Rectangle {
                    id: bubble
                    anchors.right: parent.right
                    width: Math.min(parent.width, askedText.implicitWidth + 28)
                    height: askedText.height + 20
                    radius: 16
                    color: Ink.card
                    Text {
                        id: askedText
                        x: 14
                        y: 10
                        width: Math.min(implicitWidth, column.width - 28)
                        text: root.page && root.page.text ? root.page.text : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 8
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: Ink.ink2
                    }
                }
            }

            Column {
                id: titleBlock
                objectName: "titleBlock"
                readonly property bool wanted: root.hasVersion && root.version.title !== ""
                // It comes in as the blocks do, fading as it moves up from below, and leaves
                // the same way before it is taken out of the column.
                visible: wanted || leaving.running
                width: parent.width
                spacing: 4
                opacity: 0
                transform: Translate { id: titleSlide; y: 18 }
                onWantedChanged: {
                    if (wanted) {
                        leaving.stop()
                        entering.restart()
                    } else {
                        entering.stop()
                        leaving.restart()
                    }
                }
                Component.onCompleted: if (wanted) entering.restart()
                ParallelAnimation {
                    id: entering
                    NumberAnimation { target: titleBlock; property: "opacity"; to: 1; duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                    NumberAnimation { target: titleSlide; property: "y"; to: 0; duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                }
                ParallelAnimation {
                    id: leaving
                    NumberAnimation { target: titleBlock; property: "opacity"; to: 0; duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                    NumberAnimation { target: titleSlide; property: "y"; to: 18; duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut }
                }
                Text {
                    id: versionTitle
                    objectName: "title"
                    width: parent.width
                    text: root.hasVersion ? root.version.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 26
                    font.weight: Font.Black
                    color: Ink.ink
                }
                Text {
                    objectName: "summary"
                    width: parent.width
                    visible: root.hasVersion && root.version.summary !== ""
                    text: root.hasVersion ? root.version.summary : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Ink.ink2
                }
            }

            Repeater {
                id: blocks
                objectName: "blocks"
                model: root.hasVersion ? root.version.blocks : null
                delegate: BlockView {
                    required property var model
                    width: column.width
                    block: model.block
                    hue: root.hue
                    siblings: root.version && root.version.blocks.count > 0 ? root.version.blocks.all() : []
                    // Each block fades in as it slides up 18 points into place.
                    opacity: 0
                    transform: Translate {
                        id: slide
                        y: 18
                        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut } }
                    }
                    Component.onCompleted: { opacity = 1; slide.y = 0 }
                    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeOut } }
                    onCopy: text => root.copy(text)
                    onMakeMedia: (kind, prompt) => root.makeMedia(kind, prompt)
                    onFix: text => root.steerWith(text)
                }
            }

            Thinking {
                id: dots
                objectName: "dots"
                // As wide as the column, so it starts at the reading edge (the right in Arabic).
                width: parent.width
                visible: root.running
                text: root.hasVersion && root.version.blocks.count > 0 ? Lang.t("Still writing…", "ما زال يكتب…")
                                                                      : Lang.t("Tamsor is making it…", "تامسور يصنعه…")
            }
            // The service can't be reached for now: the make goes on trying, and says so.
            StillTrying {
                objectName: "stillTrying"
                width: parent.width
                shown: root.running && !!root.page && root.page.stillTrying
            }

            Text {
                objectName: "error"
                visible: text !== ""
                width: parent.width
                text: root.page && typeof root.page.error === "string" ? root.page.error : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Ink.red
            }

            DoneSection {
                id: done
                objectName: "done"
                visible: root.hasVersion && !root.running
                width: parent.width
                page: root.page
                onPdf: exporter.start(root.page, false)
                onEmail: exporter.start(root.page, true)
                onCopy: text => root.copy(text)
                onShare: textShare.open()
                busy: opening.busy
                onOpen: (key, words) => opening.run(() => root.open(key, words))
            }

            Item { width: 1; height: 1 }
        }
    }

    SteerBar {
        id: steerBar
        objectName: "steerBar"
        visible: root.hasVersion
        anchors.bottom: parent.bottom
        width: parent.width
        hue: root.hue
        rules: form
        running: root.running || steering.busy
        steer: root.steer
        canDictate: root.canDictate
        dictationWhy: root.dictationWhy
        listening: root.listening
        onSteerEdited: text => root.steer = text
        onSteerWith: text => root.steerWith(text)
        onPaste: root.pasteSteer()
        onDictate: root.toggleDictation()
    }

    // The PDF, handed on: the mail app with the file attached, or the share menu.
    ActivityView {
        id: fileShare
        objectName: "fileShare"
        anchors.fill: parent
        at: done.pdfButton
        url: root.exported ? root.exported.url : ""
        subject: root.hasVersion ? root.version.title : (root.studio.name || "")
        onSay: text => root.say(text)
    }
    // The share menu closed: the export is presented.
    Connections {
        target: fileShare.menu
        function onShownChanged() {
            if (!fileShare.menu.shown)
                root.exported = null
        }
    }
    MailView {
        id: mail
        subject: root.hasVersion ? root.version.title : (root.studio.name || "")
        body: root.hasVersion ? root.version.summary : ""
        attachment: root.exported ? root.exported.url : ""
        onClosed: { active = false; root.exported = null }
        onSay: text => root.say(text)
    }
    onExportedChanged: {
        if (!exported)
            return
        if (exported.mail) {
            mail.active = false
            mail.active = true
        } else {
            fileShare.open()
        }
    }
    // The version's text, shared as text.
    ActivityView {
        id: textShare
        objectName: "textShare"
        anchors.fill: parent
        at: done.shareButton
        text: root.page && root.page.plain ? root.page.plain : ""
        subject: root.hasVersion ? root.version.title : ""
        onSay: text => root.say(text)
    }

    FilePicker {
        id: fileDialog
        nameFilters: form.documentFilters()
        onPicked: files => form.addFiles(files)
    }
    PhotoLibrary {
        id: photoDialog
        onPicked: files => form.loadPhotos(Array.from(files).slice(0, 6))
    }

    // The attach sheet and the camera of the inputs library, made when first wanted.
    Loader {
        id: attachSheet
        objectName: "attachSheet"
        anchors.fill: parent
        function show() {
            if (!item) {
                const component = Qt.createComponent("qrc:/qt/qml/Tamsor/Inputs/AttachSheet.qml", Component.PreferSynchronous)
                if (component.status !== Component.Ready)
                    return
                sourceComponent = component
            }
            item.open()
        }
        onLoaded: {
            item.max = Qt.binding(() => Math.max(0, 6 - form.photos.length))
            item.takesFiles = true
            item.use.connect(photos => form.appendPhotos(photos))
            item.library.connect(() => photoDialog.open())
            item.files.connect(() => fileDialog.open())
            item.scanned.connect(text => root.asking = form.joinScan(root.asking, text))
            item.say.connect(text => root.say(text))
        }
    }
    Loader {
        id: camera
        objectName: "camera"
        anchors.fill: parent
        function show() {
            if (!item) {
                const component = Qt.createComponent("qrc:/qt/qml/Tamsor/Inputs/CameraPicker.qml", Component.PreferSynchronous)
                if (component.status !== Component.Ready)
                    return
                sourceComponent = component
            }
            item.open()
        }
        onLoaded: {
            item.done.connect(photos => form.appendPhotos(photos))
            item.notTaken.connect(note => root.say(note))
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Tamsor.Builder
import Tamsor.Inputs
import Tamsor.Service
import Tamsor.Shell

// The build screen: header, the four tabs, the chosen tab's content and the composer under
// every tab. It shows one build session; leaving it stops nothing (the session streams on).
Rectangle {
    id: root
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [header.titleItem]
    // The build session shown; the screen's own state starts afresh for every session.
    property var session
    // The first message of a new build; undefined when there is none.
    property var first
    // Files handed to a new build.
    property var firstFiles: []
    signal back()
    // A short notice for the home screen's toast.
    signal say(string message)

    // The screen's own state.
    property int tab: 0
    property string input: ""
    property var openFile: undefined
    property bool readingFiles: picks.reading
    property var fileNote: undefined
    // Speech to text for the composer; null where no listener can be made. The microphone
    // button shows only while it can listen in the app's language.
    property var dictation: null
    readonly property alias composer: composer
    readonly property alias header: header

    color: Ink.paper
    objectName: "BuildScreen"
    focus: true
    Keys.onEscapePressed: root.back()

    // Sends the first message of a new build once, or loads a project opened afresh.
    function appear() {
        if (!session)
            return
        const hasFirst = first !== undefined && first !== null
        if (hasFirst && session.steps.count === 0 && !session.running) {
            session.startSend(first, firstFiles || [], true)
            return
        }
        const project = session.projectId
        if (project !== undefined && project !== null && session.files.length === 0)
            session.startReopen()
    }
    Component.onCompleted: {
        appear()
        root.dictation = makeListener()
    }
    function makeListener() {
        try {
            return Qt.createQmlObject("import Tamsor.Inputs\nListener {}", root, "dictation")
        } catch (e) {
            return null
        }
    }
    function toggleDictation() {
        if (!root.dictation)
            return
        if (root.dictation.on)
            root.dictation.stop()
        else
            root.dictation.start(Store.lang)
    }
    // While dictating, the words heard so far are the whole message.
    Connections {
        target: root.dictation
        ignoreUnknownSignals: true
        function onWordsChanged() {
            if (root.dictation.on)
                root.input = root.dictation.words
        }
    }

    // A new publish shows itself (not the first value).
    Connections {
        target: root.session
        function onSiteVersionChanged() { root.tab = 1 }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BuildHeader {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            session: root.session
            onBack: root.back()
            onSay: text => root.say(text)
        }
        BuildTabs {
            id: tabs
            objectName: "tabs"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 8
            tab: root.tab
            onPicked: t => root.tab = t
        }
        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            StepsTab {
                id: steps
                anchors.fill: parent
                visible: root.tab < 1 || root.tab > 3
                session: root.session
                onUseIdea: text => root.input = text
                onFocusComposer: composer.focusField()
                onGoTo: t => root.tab = t
            }
            // The other tabs are made only while they show.
            Loader {
                objectName: "previewTab"
                anchors.fill: parent
                active: root.tab === 1
                sourceComponent: BuildPreview { session: root.session }
            }
            Loader {
                objectName: "codeTab"
                anchors.fill: parent
                active: root.tab === 2
                sourceComponent: CodeTab {
                    session: root.session
                    onOpen: path => root.openFile = path
                }
            }
            Loader {
                objectName: "shipTab"
                anchors.fill: parent
                active: root.tab === 3
                source: active ? Modules.file("Tamsor.Publishing", "ShipPanel.qml") : ""
                onLoaded: {
                    item.session = root.session
                    item.say.connect(text => root.say(text))
                }
            }
        }
        BuildComposer {
            id: composer
            Layout.fillWidth: true
            session: root.session
            input: root.input
            readingFiles: root.readingFiles
            fileNote: root.fileNote
            attachable: true
            // Only where it can listen in the app's language (no Arabic recognizer here).
            canDictate: root.dictation !== null && root.dictation.canListen(Store.lang)
            listening: root.dictation !== null && root.dictation.on
            onInputEdited: text => root.input = text
            onSent: {
                root.input = ""
                root.fileNote = undefined
            }
            onAttachPhotos: photoPicker.open()
            onAttachFiles: filePicker.open()
            onToggleDictation: root.toggleDictation()
        }
    }

    // Photos and documents for the next message, read through briefs of their own.
    BuildPicks {
        id: picks
        session: root.session
        onDocumentsRead: notes => root.fileNote = notes.length > 0 ? notes.join("\n") : undefined
    }
    PhotoLibrary {
        id: photoPicker
        onPicked: files => picks.photos(Array.from(files).slice(0, 6))
    }
    FilePicker {
        id: filePicker
        nameFilters: picks.fileFilters()
        onPicked: files => picks.documents(files)
    }
    readonly property alias picks: picks
    readonly property alias photoPicker: photoPicker
    readonly property alias filePicker: filePicker

    FileSheet {
        id: fileSheet
        parent: root
        session: root.session
        path: root.openFile
        onClosed: root.openFile = undefined
    }
}

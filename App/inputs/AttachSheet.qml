import QtQuick
import QtQuick.Templates as T
import Tamsor.Inputs
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The sheet "Add to your request" that a composer opens from its attach button: the recent
// photos to pick from, the camera, the photo library and (when the owner takes files) files.
// Photos come back through `use`, at most once per showing, and the sheet then closes; the
// photo library and files are the owner's: the sheet closes and reports them 0.35 s later,
// so the owner keeps the sheet made until then (`waiting`).
Item {
    id: root
    // The most photos the owner takes from one use of the sheet.
    property int max: 6
    // Whether the owner takes files (the "Files" button shows only then).
    property bool takesFiles: false
    // The sheet is up; closing it (Escape, a click outside) sets it false.
    property bool shown: false
    // A library or files report, or a camera pick, is still to come.
    readonly property bool waiting: later.running || d.reading !== 0 || (picker.item !== null && picker.item.busy)

    // Opens the owner's photo-library picker.
    signal library()
    // Opens the owner's file importer.
    signal files()
    // The text made from a scanned barcode.
    signal scanned(string text)
    // The photos chosen, as maps of "mime", "data", "preview".
    signal use(var photos)
    // A picture picked through the camera's file dialog gave no photo: why, for the owner to
    // say (the sheet has closed, so nothing covers it).
    signal say(string text)

    // Picked recent photos, in the order of picking; reset each time the sheet shows.
    property var picked: []
    // The camera is up.
    property bool camera: false
    readonly property var recent: RecentPhotos
    readonly property bool hasRecent: RecentPhotos.items.length > 0
    readonly property real sheetHeight: hasRecent ? 410 : 250
    readonly property Item content: column
    readonly property Item confirmButton: confirm
    readonly property Item filesButton: filesTile
    readonly property Item cameraTile: cameraTile
    readonly property Item strip: strip
    // The camera picker, once the camera has been asked for.
    readonly property var cameraPicker: picker.item

    function open() { root.shown = true }
    function close() { root.shown = false }

    // The position of a photo in the pick order (1 for the first), or 0.
    function position(file) {
        const at = root.picked.findIndex(p => p.toString() === file.toString())
        return at + 1
    }
    function toggle(file) {
        Haptics.selection()
        const at = root.picked.findIndex(p => p.toString() === file.toString())
        const list = root.picked.slice()
        if (at >= 0)
            list.splice(at, 1)
        else if (list.length < root.max)
            list.push(file)
        else
            return
        root.picked = list
    }
    // The picked photos are read on a worker; the sheet delivers them when they come.
    function confirmPicks() {
        if (d.reading === 0 && !d.used)
            d.reading = RecentPhotos.readPhotos(root.picked)
    }
    function forget(file) {
        RecentPhotos.remove(file)
    }
    function openCamera() {
        root.camera = true
        picker.active = true
        if (picker.item)
            picker.item.open()
    }
    // What the camera delivered: its first `max` photos.
    function cameraDone(photos) {
        root.camera = false
        root.deliver(photos.slice(0, Math.max(0, root.max)))
    }
    // What the camera said instead of delivering.
    function cameraNotTaken(note) {
        root.camera = false
        root.close()
        root.say(note)
    }
    function chooseLibrary() { later.fire("library") }
    function chooseFiles() { later.fire("files") }

    function deliver(photos) {
        if (d.used)
            return
        d.used = true
        root.use(photos)
        root.close()
    }

    onShownChanged: {
        if (shown) {
            root.picked = []
            root.camera = false
            d.used = false
            d.reading = 0
            sheet.open()
        } else {
            sheet.close()
        }
    }
    Component.onCompleted: if (shown) { d.used = false; sheet.open() }

    QtObject {
        id: d
        property bool used: false
        // The ticket of the picked photos being read, 0 when none is.
        property int reading: 0
    }

    Connections {
        target: RecentPhotos
        function onPhotosRead(ticket, photos) {
            if (ticket !== d.reading)
                return
            d.reading = 0
            root.deliver(photos)
        }
    }

    // The owner's callbacks come a moment after the sheet has gone.
    Timer {
        id: later
        property string what
        function fire(w) {
            later.what = w
            root.close()
            later.restart()
        }
        interval: 350
        onTriggered: what === "files" ? root.files() : root.library()
    }

    T.Popup {
        id: sheet
        parent: T.Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        width: parent ? Math.min(parent.width, 640) : 0
        height: root.sheetHeight
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 0
        onClosed: root.shown = false

        T.Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, Ink.dark ? 0.55 : 0.3)
        }
        background: Item {
            Lift {
                anchors.fill: parent
                radius: 22
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: Ink.paper
                // Square bottom corners: the sheet rests on the window's edge.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 22
                    color: Ink.paper
                }
            }
            // The drag indicator.
            Rectangle {
                anchors.top: parent.top
                anchors.topMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 5
                radius: 2.5
                color: Ink.rule
            }
        }

        contentItem: Item {
            LayoutMirroring.enabled: Lang.arabic
            LayoutMirroring.childrenInherit: true

            Column {
                id: column
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 18
                spacing: 14

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: Lang.t("Add to your request", "أضف إلى طلبك")
                    font.pixelSize: 17
                    font.weight: Font.Black
                    color: Ink.ink
                    horizontalAlignment: Text.AlignLeft
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Column {
                    width: parent.width
                    spacing: 14
                    visible: root.hasRecent

                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: Lang.t("Recent photos", "صور حديثة")
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: Ink.ink3
                    }

                    ListView {
                        id: strip
                        width: parent.width
                        height: 78
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        keyNavigationEnabled: true
                        activeFocusOnTab: true
                        model: RecentPhotos.items
                        delegate: RecentThumb {
                            required property url modelData
                            file: modelData
                            place: root.position(modelData)
                            onToggled: root.toggle(modelData)
                            onForgotten: root.forget(modelData)
                        }
                    }

                    T.AbstractButton {
                        id: confirm
                        width: parent.width
                        height: 48
                        visible: root.picked.length > 0
                        readonly property int count: root.picked.length
                        text: count === 1 ? Lang.t("Add 1 photo", "أضف صورة")
                                          : Lang.t("Add " + count + " photos", "أضف " + count + " صور")
                        Accessible.name: text
                        onClicked: root.confirmPicks()
                        background: Rectangle {
                            radius: height / 2
                            color: Ink.indigo
                            border.width: confirm.visualFocus ? 2 : 0
                            border.color: Ink.ink
                        }
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: confirm.text
                            font.pixelSize: 15
                            font.weight: Font.Black
                            color: Ink.paper
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Press {}
                    }
                }

                // The camera; the slot after it (a barcode reader's) stays empty here.
                SourceTile {
                    id: cameraTile
                    width: parent.width
                    symbol: "camera.fill"
                    title: Lang.t("Camera", "الكاميرا")
                    subtitle: Lang.t("Photo or video", "صورة أو فيديو")
                    busy: picker.item !== null && picker.item.busy
                    onClicked: root.openCamera()
                }

                Row {
                    id: sources
                    width: parent.width
                    spacing: 10
                    readonly property int count: root.takesFiles ? 2 : 1
                    readonly property real share: (width - spacing * (count - 1)) / count

                    SourceButton {
                        width: sources.share
                        symbol: "photo.on.rectangle"
                        text: Lang.t("Photo library", "مكتبة الصور")
                        onClicked: root.chooseLibrary()
                    }
                    SourceButton {
                        id: filesTile
                        visible: root.takesFiles
                        width: sources.share
                        symbol: "doc"
                        text: Lang.t("Files", "ملفات")
                        onClicked: root.chooseFiles()
                    }
                }
            }
        }
    }

    // The camera, full window over the sheet; loaded the first time it is asked for.
    T.Popup {
        id: cover
        parent: T.Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        focus: true
        closePolicy: T.Popup.NoAutoClose
        visible: picker.item !== null && picker.item.showing && !picker.item.noCamera
        background: null
        contentItem: Item {
            Loader {
                id: picker
                anchors.fill: parent
                active: false
                source: "CameraPicker.qml"
                onLoaded: if (root.camera) item.open()
            }
        }
    }
    Connections {
        target: picker.item
        function onDone(photos) { root.cameraDone(photos) }
        function onNotTaken(note) { root.cameraNotTaken(note) }
        function onCancelled() { root.camera = false }
    }
}

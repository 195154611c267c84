import QtQuick
import QtQuick.Window
import Tamsor.Inputs
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The camera, full window: a photo or a short video (at most 30 s). A photo comes back as one
// attached photo, a video as four frames; each is kept among the recent photos. Without a
// camera a file dialog offers pictures and videos instead.
//
// The camera view (QtMultimedia) is loaded only when the picker is opened. Closing the view
// doesn't stop the work of a pick: `done` comes when the photos are ready. A cancelled pick
// calls nothing but `cancelled`.
Item {
    id: root
    // The camera view or the file dialog is up.
    readonly property bool showing: d.showing
    // A pick is being turned into photos.
    readonly property bool busy: capture.busy
    // There is no camera: picks come from the file dialog.
    readonly property bool noCamera: d.noCamera
    // The photos of one pick, as maps of "mime", "data", "preview" (maybe none for a video).
    signal done(var photos)
    // The user closed the camera or the dialog without taking anything.
    signal cancelled()
    // A picture picked gave no photo (a PDF saved as ".jpg", a phone's HEIC photo): why, in the
    // interface language. No `done` comes for that pick.
    signal notTaken(string note)

    function open() {
        if (d.showing)
            return
        d.showing = true
        if (d.noCamera)
            d.ask()
    }
    // Closes the camera or the dialog without taking anything.
    function dismiss() {
        if (dialogs.item)
            dialogs.item.close()
        if (d.showing)
            d.cancel()
    }
    // Hands over a picked file as the file dialog would (tests, drops).
    function pick(file) {
        d.showing = false
        capture.picked(file)
    }

    visible: d.showing && !d.noCamera

    QtObject {
        id: d
        property bool showing: false
        property bool noCamera: false
        function ask() {
            dialogs.active = true
            if (dialogs.item)
                dialogs.item.open()
        }
        function cancel() {
            d.showing = false
            root.cancelled()
        }
    }

    CameraCapture {
        id: capture
        scale: Screen.devicePixelRatio
        onDone: photos => root.done(photos)
        onNotTaken: note => root.notTaken(note)
    }

    // Black at once, before the camera view has loaded.
    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Loader {
        id: view
        anchors.fill: parent
        active: d.showing && !d.noCamera
        asynchronous: true
        focus: true
        source: "CameraView.qml"
        onLoaded: {
            item.capture = capture
            item.forceActiveFocus()
        }
        // Without the media modules the camera can't show: files instead.
        onStatusChanged: {
            if (status === Loader.Error) {
                d.noCamera = true
                d.ask()
            }
        }
    }
    Connections {
        target: view.item
        ignoreUnknownSignals: true
        function onUnavailable() {
            d.noCamera = true
            d.ask()
        }
        function onShot(file) {
            d.showing = false
            capture.photo(file, true)
        }
        function onRecorded(file, cancelled) {
            capture.recorded(file, cancelled)
            if (cancelled)
                d.cancel()
            else
                d.showing = false
        }
        function onCancel() { d.cancel() }
    }

    Loader {
        id: dialogs
        active: false
        sourceComponent: FileChoice {
            title: Lang.t("Choose a photo or a video", "اختر صورة أو فيديو")
            currentFolder: Places.pictures()
            nameFilters: [Lang.t("Photos and videos", "الصور والفيديو")
                          + " (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.tif *.tiff *.mp4 *.m4v *.mov *.webm *.mkv *.avi)"]
            onChosen: files => root.pick(files[0])
            onCancelled: d.cancel()
        }
        onLoaded: if (d.showing) item.open()
    }
}

import QtQuick
import Tamsor.Home
import Tamsor.Inputs
import Tamsor.Service
import Tamsor.Shell

// The composer's ways to attach: the attach sheet, the photo dialog and the file dialog. Each is
// shown while its flag of the home's state is set and clears it when it goes. Made the first
// time the attach button is used, so the first frame pays for none of it.
Item {
    id: root
    // The home screen's state.
    property Home home

    readonly property alias sheet: sheet
    readonly property alias photoDialog: photoDialog
    readonly property alias fileDialog: fileDialog

    function follow() {
        if (!home)
            return
        if (home.attaching && !sheet.shown)
            sheet.open()
        if (home.pickingPhoto && !photoDialog.shown)
            photoDialog.open()
        if (home.pickingFile && !fileDialog.shown)
            fileDialog.open()
    }
    onHomeChanged: follow()
    Connections {
        target: root.home
        function onAttachingChanged() { root.follow() }
        function onPickingPhotoChanged() { root.follow() }
        function onPickingFileChanged() { root.follow() }
    }

    AttachSheet {
        id: sheet
        anchors.fill: parent
        max: 6
        takesFiles: true
        onShownChanged: if (!shown && root.home) root.home.attaching = false
        onLibrary: if (root.home) root.home.pickingPhoto = true
        onFiles: if (root.home && !root.home.readingFiles) root.home.pickingFile = true
        onScanned: text => root.home.addScanned(text)
        onUse: photos => root.home.useSheetPhotos(photos)
        onSay: text => { if (root.home) root.home.say(text) }
    }

    // The photo library: several pictures, the first six taken.
    PhotoLibrary {
        id: photoDialog
        onPicked: files => {
            root.home.homePhotoItems = Array.from(files).slice(0, 6)
            root.home.pickingPhoto = false
        }
        onRejected: root.home.pickingPhoto = false
    }

    // "Files": documents and pictures, several at once.
    FilePicker {
        id: fileDialog
        nameFilters: root.home ? root.home.fileFilters() : []
        onPicked: files => {
            root.home.pickingFile = false
            root.home.pickHomeFiles(files)
        }
        onRejected: root.home.pickingFile = false
    }
}

import QtQuick
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// Asks which files to open or where to save one: the desktop's own dialog through its
// file-chooser portal, else (no portal answered) the app's own dialog. Filters are named in
// words, with "All files" last. The answer comes once per open(): chosen(files) or cancelled().
Item {
    id: root
    // Saving (one name) or opening.
    property bool save: false
    property string title
    property string acceptLabel: save ? Lang.t("Save", "احفظ") : Lang.t("Open", "افتح")
    // Where the dialog opens (a folder address).
    property url currentFolder
    // Saving: the name proposed.
    property string name
    // Opening: several files at once.
    property bool multiple: false
    // Opening: filters as "Name in words (*.a *.b)", the first in force.
    property var nameFilters: []

    // A question is up (the desktop's dialog or the app's).
    readonly property bool shown: portal.waiting || (fallback.item !== null && fallback.item.opened)
    // The app's own dialog, once it has been needed.
    readonly property var dialog: fallback.item

    signal chosen(var files)
    signal cancelled()

    // The filters as [{name, patterns}], "All files" last (only when there are filters).
    readonly property var filters: {
        const out = []
        for (const entry of root.nameFilters) {
            const match = /^(.*?)\s*\(([^()]*)\)\s*$/.exec(String(entry))
            const patterns = match ? match[2].split(/\s+/).filter(p => p !== "") : []
            if (patterns.length > 0)
                out.push({ name: match[1] !== "" ? match[1] : patterns.join(" "), patterns: patterns })
        }
        if (out.length > 0)
            out.push({ name: Lang.t("All files", "كل الملفات"), patterns: ["*"] })
        return out
    }

    function open() {
        if (root.shown)
            return
        const request = {
            title: root.title,
            acceptLabel: root.acceptLabel,
            folder: root.currentFolder,
            name: root.name,
            multiple: root.multiple,
            filters: root.filters,
            window: root.Window.window
        }
        if (root.save)
            portal.save(request)
        else
            portal.open(request)
    }
    // Closes the app's dialog as Cancel does (the desktop's own is the user's to close).
    function close() {
        if (fallback.item)
            fallback.item.close()
    }
    // For tests and the owners that used to call it: the same as close().
    function reject() { close() }

    FileChooser {
        id: portal
        onChosen: files => root.chosen(files)
        onCancelled: root.cancelled()
        onUnavailable: {
            fallback.active = true
            fallback.item.save = root.save
            fallback.item.title = root.title
            fallback.item.acceptLabel = root.acceptLabel
            fallback.item.folder = root.currentFolder
            fallback.item.name = root.name
            fallback.item.multiple = root.multiple
            fallback.item.filters = root.filters
            fallback.item.show()
        }
    }
    Loader {
        id: fallback
        active: false
        sourceComponent: ChooserDialog {
            onAccepted: files => root.chosen(files)
            onRejected: root.cancelled()
        }
    }
}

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
        root._problem = ""
        root._ask()
    }
    // Saving, after the file chosen could not be written there (a folder that takes no files,
    // a name the disk refuses): asks once more, in that file's folder with the name that was
    // typed, saying why where the user is looking: the app's own dialog under the name, the
    // desktop's own as its title (the one text of its own the portal shows). The dialog that
    // was just answered comes straight back; cancelling it ends the save.
    function askAgain(file, problem) {
        if (!root.save || root.shown)
            return
        const address = file.toString()
        const cut = address.lastIndexOf("/")
        if (cut < 0)
            return
        const folder = address.slice(0, cut)
        root.currentFolder = folder.endsWith("://") ? folder + "/" : folder
        root.name = decodeURIComponent(address.slice(cut + 1))
        root._problem = problem
        if (root._ownDialog)
            root._showOwn()
        else
            root._ask()
    }
    // Why the last choice could not be used, for the app's dialog to show; empty: nothing.
    property string _problem
    // The last question was answered in the app's own dialog (no portal answered).
    property bool _ownDialog: false
    function _ask() {
        const request = {
            title: root._problem !== "" ? root._problem : root.title,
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

    function _showOwn() {
        fallback.active = true
        fallback.item.save = root.save
        fallback.item.title = root.title
        fallback.item.acceptLabel = root.acceptLabel
        fallback.item.folder = root.currentFolder
        fallback.item.name = root.name
        fallback.item.multiple = root.multiple
        fallback.item.filters = root.filters
        fallback.item.show()
        fallback.item.problem = root._problem
    }

    FileChooser {
        id: portal
        onChosen: files => { root._ownDialog = false; root.chosen(files) }
        onCancelled: { root._ownDialog = false; root.cancelled() }
        onUnavailable: root._showOwn()
    }
    Loader {
        id: fallback
        active: false
        sourceComponent: ChooserDialog {
            onAccepted: files => { root._ownDialog = true; root.chosen(files) }
            onRejected: { root._ownDialog = true; root.cancelled() }
        }
    }
}

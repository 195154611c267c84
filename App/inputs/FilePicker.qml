import QtQuick
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// "Files": a file dialog of documents (and pictures) that opens in the Documents folder and
// takes several files at once. Its filters are named in words, with "All files" last. It can't
// cap a selection: the owner takes as many as it may.
FileChoice {
    // The files chosen, in the dialog's order.
    signal picked(var files)
    // Closed without a choice.
    signal rejected()

    title: Lang.t("Choose files", "اختر ملفات")
    multiple: true
    currentFolder: Places.documents()
    onChosen: files => picked(files)
    onCancelled: rejected()
}

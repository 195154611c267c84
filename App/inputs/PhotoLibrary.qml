import QtQuick
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The photo library of this desktop: a file dialog of pictures that opens in the Pictures
// folder (the home folder when there is none) and takes several files at once (the desktop's
// own dialog when it offers one). It can't cap a selection: the owner takes as many as it may.
FileChoice {
    // One picture only (the owner takes a single photo).
    property bool single: false
    // The pictures chosen, in the dialog's order.
    signal picked(var files)
    // Closed without a choice.
    signal rejected()

    title: single ? Lang.t("Choose a photo", "اختر صورة") : Lang.t("Choose photos", "اختر صورًا")
    multiple: !single
    currentFolder: Places.pictures()
    nameFilters: [Lang.t("Photos", "الصور") + " (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.tif *.tiff)"]
    onChosen: files => picked(files)
    onCancelled: rejected()
}

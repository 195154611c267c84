import QtQuick
import QtTest
import Tamsor.Inputs
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Testing

// The attach sheet: picking and unpicking with the order badges, the most photos, confirming
// with the stored bytes, the heights, the "Files" button, the camera's first frames and a camera
// pick that gives no photo, forgetting, and the library and files reports after the sheet has
// gone. Screenshots in both languages.
Item {
    id: window
    width: 720
    height: 760
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Ink.card
    }

    AttachSheet {
        id: sheet
        anchors.fill: parent
    }

    PhotoLibrary { id: photoLibrary }

    SignalSpy { id: useSpy; target: sheet; signalName: "use" }
    SignalSpy { id: librarySpy; target: sheet; signalName: "library" }
    SignalSpy { id: filesSpy; target: sheet; signalName: "files" }
    SignalSpy { id: saySpy; target: sheet; signalName: "say" }

    TestCase {
        name: "AttachSheet"
        when: windowShown

        function init() {
            sheet.close()
            tryCompare(sheet, "waiting", false)
            PhotoFixture.clear()
            sheet.max = 6
            sheet.takesFiles = true
            useSpy.clear()
            librarySpy.clear()
            filesSpy.clear()
            saySpy.clear()
        }

        function show(count) {
            PhotoFixture.fill(count)
            sheet.open()
            tryVerify(() => sheet.content.height > 0 && sheet.content.visible)
            wait(50)
        }
        function thumb(i) {
            sheet.strip.positionViewAtIndex(i, ListView.Contain)
            const item = sheet.strip.itemAtIndex(i)
            verify(item !== null, "thumbnail " + i)
            return item
        }
        // Lets the window lay out and draw what the last step changed.
        function settle() { wait(30) }
        function tap(i) {
            const item = thumb(i)
            settle()
            mouseClick(item)
        }
        function badge(i) {
            const item = thumb(i)
            return item.place
        }
        function shoot(name) {
            const shots = PhotoFixture.shotsFolder()
            if (shots !== "")
                grabImage(window).save(shots + "/attach-" + name + "-" + Lang.current + ".png")
        }

        function test_seventhPickAtSix() {
            show(7)
            for (let i = 0; i < 7; ++i)
                tap(i)
            compare(sheet.picked.length, 6)
            compare(badge(6), 0)
            compare(badge(5), 6)
            verify(sheet.confirmButton.visible)
            compare(sheet.confirmButton.text, Lang.t("Add 6 photos", "أضف 6 صور"))
        }

        function test_unpickMovesTheOthersUp() {
            show(3)
            const items = Array.from(RecentPhotos.items)
            tap(0); tap(1); tap(2)
            compare(sheet.confirmButton.text, Lang.t("Add 3 photos", "أضف 3 صور"))
            tap(0)
            compare(badge(0), 0)
            compare(badge(1), 1)
            compare(badge(2), 2)
            settle() // the confirm button has taken its place
            mouseClick(sheet.confirmButton)
            tryCompare(useSpy, "count", 1) // read on a worker
            const photos = useSpy.signalArguments[0][0]
            compare(photos.length, 2)
            compare(photos[0].data, PhotoFixture.stored(items[1]))
            compare(photos[1].data, PhotoFixture.stored(items[2]))
            compare(photos[0].mime, "image/jpeg")
            compare(sheet.shown, false)
        }

        function test_oneOrNone() {
            show(2)
            verify(!sheet.confirmButton.visible)
            tap(1)
            compare(sheet.confirmButton.text, Lang.t("Add 1 photo", "أضف صورة"))
            tap(1)
            verify(!sheet.confirmButton.visible)
        }

        function test_heights() {
            sheet.open()
            compare(sheet.sheetHeight, 250)
            verify(!sheet.strip.visible)
            sheet.close()
            show(1)
            compare(sheet.sheetHeight, 410)
            verify(sheet.strip.visible)
        }

        function test_filesOnlyWhenTaken() {
            sheet.takesFiles = false
            show(0)
            verify(!sheet.filesButton.visible)
            sheet.takesFiles = true
            verify(sheet.filesButton.visible)
        }

        function test_libraryAndFilesComeAfterClosing_data() {
            return [{ tag: "library", button: "library" }, { tag: "files", button: "files" }]
        }
        function test_libraryAndFilesComeAfterClosing(data) {
            show(1)
            if (data.button === "files")
                mouseClick(sheet.filesButton)
            else
                sheet.chooseLibrary()
            compare(sheet.shown, false)
            const spy = data.button === "files" ? filesSpy : librarySpy
            compare(spy.count, 0)
            verify(sheet.waiting)
            tryCompare(spy, "count", 1, 1000)
            compare(librarySpy.count + filesSpy.count, 1)
        }

        function test_cameraGivesItsFirstPhotosOnly_data() {
            return [{ tag: "max 1 takes the first frame", max: 1, count: 1 },
                    { tag: "max 6 takes all four", max: 6, count: 4 }]
        }
        function test_cameraGivesItsFirstPhotosOnly(data) {
            sheet.max = data.max
            show(0)
            const frames = [0, 1, 2, 3].map(n => ({ mime: "image/jpeg", data: PhotoFixture.jpeg(n) }))
            sheet.cameraDone(frames)
            compare(useSpy.count, 1)
            const got = useSpy.signalArguments[0][0]
            compare(got.length, data.count)
            compare(got[0].data, frames[0].data)
            compare(sheet.shown, false)
        }

        // A file picked through the camera picker (its file dialog where there is no camera)
        // that gives no photo: nothing is used, the sheet closes and the reason is said, in the
        // interface language.
        function test_cameraFileThatIsNoPhoto_data() {
            return [{ tag: "a PDF saved as .jpg", name: "scan.jpg", kind: "pdf" },
                    { tag: "a phone's HEIC photo", name: "IMG_0042.heic", kind: "heic" }]
        }
        function test_cameraFileThatIsNoPhoto(data) {
            show(0)
            sheet.openCamera()
            tryVerify(() => sheet.cameraPicker !== null)
            sheet.cameraPicker.pick(PhotoFixture.picked(data.name, data.kind))
            tryCompare(saySpy, "count", 1, 20000)
            compare(saySpy.signalArguments[0][0], Lang.t(data.name + " can't be attached: its picture format isn't supported.",
                                                         "تعذّر إرفاق " + data.name + ": صيغة هذه الصورة غير مدعومة."))
            compare(useSpy.count, 0)
            compare(sheet.shown, false)
            compare(sheet.camera, false)
            tryCompare(sheet, "waiting", false)
        }

        function test_forgetting() {
            show(3)
            const items = Array.from(RecentPhotos.items)
            tap(0)
            const first = thumb(0)
            first.openMenu()
            tryVerify(() => first.menuShown)
            verify(first.forgetButton.visible)
            compare(first.forgetButton.Accessible.name, Lang.t("Forget this photo", "انسَ هذه الصورة"))
            settle()
            mouseClick(first.forgetButton)
            compare(RecentPhotos.items.length, 2)
            verify(!PhotoFixture.exists(items[0]))
            compare(sheet.picked.length, 1) // the pick stays, and is skipped when confirming
            sheet.confirmPicks()
            verify(sheet.waiting) // read on a worker
            tryCompare(useSpy, "count", 1)
            compare(useSpy.signalArguments[0][0].length, 0)
        }

        function test_usedOncePerShowing() {
            show(2)
            tap(0)
            sheet.confirmPicks()
            sheet.confirmPicks()
            sheet.cameraDone([{ mime: "image/jpeg", data: PhotoFixture.jpeg(1) }])
            compare(useSpy.count, 1)
            tryVerify(() => !sheet.waiting) // the picks read meanwhile are not delivered
            compare(useSpy.count, 1)
            sheet.open()
            compare(sheet.picked.length, 0)
            tap(1)
            sheet.confirmPicks()
            tryCompare(useSpy, "count", 2)
            compare(useSpy.signalArguments[1][0].length, 1)
        }

        function test_photoLibraryIsAPictureDialog() {
            verify(photoLibrary.multiple)
            verify(photoLibrary.currentFolder.toString().startsWith("file://"))
            verify(photoLibrary.nameFilters[0].indexOf("*.webp") > 0)
            // Named in words, with "All files" last.
            compare(photoLibrary.filters.map(f => f.name), [Lang.t("Photos", "الصور"), Lang.t("All files", "كل الملفات")])
        }

        function test_screenshots() {
            sheet.open()
            wait(400)
            shoot("empty")
            sheet.close()
            show(9)
            tap(2); tap(0); tap(4)
            tryVerify(() => thumb(0).loaded && thumb(2).loaded)
            wait(400)
            shoot("recent")
        }
    }
}

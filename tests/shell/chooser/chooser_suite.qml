import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Testing

Item {
    id: window
    width: 900
    height: 700
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Component {
        id: dialogComponent
        ChooserDialog {}
    }
    Component {
        id: choiceComponent
        FileChoice {}
    }

    TestCase {
        id: test
        name: "Chooser"
        when: windowShown

        function spy(target, signalName) {
            const s = Qt.createQmlObject("import QtTest; SignalSpy {}", window)
            s.target = target
            s.signalName = signalName
            return s
        }
        function entry(dialog, name) {
            return findChild(dialog.list, "entry:" + name)
        }
        // A dialog over the scratch folder, its listing in.
        function shown(props) {
            const d = createTemporaryObject(dialogComponent, window, props)
            d.folder = Disk.folder
            d.show()
            tryVerify(() => d.opened)
            tryVerify(() => !d.model.loading)
            return d
        }
        function type(text) {
            for (const c of text)
                keyClick(c)
        }
        function shoot(name) {
            if (Disk.shots() !== "")
                grabImage(window).save(Disk.shots() + "/" + name + "-" + Lang.current + ".png")
        }

        function cleanup() {
            Appearance.forced = ""
        }

        // Return saves under the name typed, never the entry the list has selected; a click on
        // a file only lends its name to the field.
        function test_returnSavesTheTypedName() {
            Disk.fill(["a-report.pdf", "b-notes.txt"])
            const d = shown({ save: true, name: "Answer.md" })
            const accepted = spy(d, "accepted")
            compare(d.nameField.text, "Answer.md")
            verify(d.nameField.activeFocus)
            // The name without its extension is selected, ready to be typed over.
            compare(d.nameField.selectedText, "Answer")

            mouseClick(entry(d, "a-report.pdf"))
            compare(d.nameField.text, "a-report.pdf")
            d.nameField.forceActiveFocus()
            d.nameField.selectAll()
            type("budget copy.md")
            compare(d.nameField.text, "budget copy.md")
            keyClick(Qt.Key_Return)
            compare(accepted.count, 1)
            compare(accepted.signalArguments[0][0].length, 1)
            compare(accepted.signalArguments[0][0][0].toString(), Disk.url("budget copy.md").toString())
            verify(!d.opened)
        }

        // An existing file is replaced only after "Replace": Return at the question keeps it.
        function test_replaceAsksFirst() {
            Disk.fill(["answer.md", "other.txt"])
            const d = shown({ save: true, name: "answer.md" })
            const accepted = spy(d, "accepted")
            keyClick(Qt.Key_Return)
            verify(d.asking)
            compare(accepted.count, 0)
            const question = findChild(d.contentItem, "replaceQuestion")
            verify(question.visible)
            verify(findChild(d.contentItem, "replaceText").text.indexOf("answer.md") >= 0)
            shoot("chooser-replace")
            // Return lands on "Cancel": nothing replaced, the name can be changed.
            keyClick(Qt.Key_Return)
            verify(!d.asking)
            compare(accepted.count, 0)
            verify(d.opened)
            verify(d.nameField.activeFocus)
            // Asked again, and this time replaced.
            keyClick(Qt.Key_Return)
            verify(d.asking)
            mouseClick(findChild(d.contentItem, "replaceFile"))
            compare(accepted.count, 1)
            compare(accepted.signalArguments[0][0][0].toString(), Disk.url("answer.md").toString())
        }

        // "Replace it?" is a layer of its own over the dialog, which it hides: Escape and Ctrl+W
        // cancel it (the dialog stays, the name can be changed), Tab and Shift+Tab go round its
        // two buttons only, and Cancel starts with the keyboard and its ring.
        function test_replaceQuestionKeys_data() {
            return [
                { tag: "Escape", key: Qt.Key_Escape, mods: Qt.NoModifier, cancels: true },
                { tag: "Ctrl+W", key: Qt.Key_W, mods: Qt.ControlModifier, cancels: true },
                { tag: "Tab", key: Qt.Key_Tab, mods: Qt.NoModifier },
                { tag: "Shift+Tab", key: Qt.Key_Backtab, mods: Qt.ShiftModifier }
            ]
        }
        function test_replaceQuestionKeys(data) {
            Disk.fill(["answer.md", "other.txt"])
            const d = shown({ save: true, name: "answer.md" })
            const accepted = spy(d, "accepted")
            const rejected = spy(d, "rejected")
            keyClick(Qt.Key_Return)
            verify(d.asking)
            const question = findChild(d.contentItem, "replaceQuestion")
            const keep = findChild(d.contentItem, "keepFile")
            const replace = findChild(d.contentItem, "replaceFile")
            verify(keep.activeFocus)
            verify(keep.visualFocus, "Cancel shows that it has the keyboard")
            compare(question.color.a, 1, "nothing of the dialog shows through the question")
            if (data.cancels) {
                keyClick(data.key, data.mods)
                verify(!d.asking)
                verify(d.opened, "the dialog stays")
                verify(d.nameField.activeFocus)
                compare(accepted.count, 0)
                compare(rejected.count, 0)
                return
            }
            const reached = new Set()
            for (let i = 0; i < 5; ++i) {
                keyClick(data.key, data.mods)
                const at = window.Window.activeFocusItem
                verify(at === keep || at === replace, "Tab left the question for " + (at ? at.objectName : at))
                verify(at.visualFocus)
                reached.add(at.objectName)
            }
            compare(reached.size, 2)
            // On Cancel, Return keeps the file; nothing behind the question was pressed.
            if (!keep.activeFocus)
                keyClick(data.key, data.mods)
            verify(keep.activeFocus)
            keyClick(Qt.Key_Return)
            verify(!d.asking)
            verify(d.opened)
            compare(accepted.count, 0)
        }

        // Names that can't be saved say why; a folder's name goes into the folder.
        function test_namesThatCantBeSaved() {
            Disk.fill(["Trips/", "x.txt"])
            const d = shown({ save: true, name: "" })
            const accepted = spy(d, "accepted")
            verify(!findChild(d.contentItem, "chooserAccept").enabled)
            const cases = [
                { typed: "a/b.md", problem: Lang.t("A name can't contain “/”.", "لا يمكن أن يحوي الاسم «/».") },
                { typed: "..", problem: Lang.t("That name can't be used. Try another.", "لا يمكن استخدام هذا الاسم. جرّب غيره.") },
            ]
            for (const c of cases) {
                d.nameField.text = c.typed
                d.saveTyped()
                compare(findChild(d.contentItem, "problem").text, c.problem, c.typed)
            }
            d.nameField.text = "Trips"
            d.saveTyped()
            tryCompare(d.model, "folder", Disk.url("Trips"))
            compare(accepted.count, 0)
            // Typing again clears the complaint.
            d.nameField.forceActiveFocus()
            d.problem = "x"
            keyClick("z")
            compare(d.problem, "")
        }

        // Opening several: Ctrl+click adds one, Shift+click a run, Ctrl+A all files; folders
        // are entered, never chosen.
        function test_picksSeveral() {
            Disk.fill(["Sub/", "p1.png", "p2.png", "p3.png", "p4.png"])
            const d = shown({ save: false, multiple: true })
            const accepted = spy(d, "accepted")
            mouseClick(entry(d, "p1.png"))
            mouseClick(entry(d, "p3.png"), undefined, undefined, Qt.LeftButton, Qt.ControlModifier)
            compare(d.selection.length, 2)
            mouseClick(entry(d, "p4.png"), undefined, undefined, Qt.LeftButton, Qt.ShiftModifier)
            compare(d.selection.map(r => d.model.nameAt(r)), ["p3.png", "p4.png"])
            mouseClick(entry(d, "p2.png"), undefined, undefined, Qt.LeftButton, Qt.ControlModifier)
            mouseClick(entry(d, "p3.png"), undefined, undefined, Qt.LeftButton, Qt.ControlModifier)
            compare(d.selection.map(r => d.model.nameAt(r)).sort(), ["p2.png", "p4.png"])
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(d.selection.length, 4)
            shoot("chooser-several")
            keyClick(Qt.Key_Return)
            compare(accepted.count, 1)
            compare(accepted.signalArguments[0][0].map(u => u.toString()),
                    ["p1.png", "p2.png", "p3.png", "p4.png"].map(n => Disk.url(n).toString()))
        }

        function test_onePickWhenNotSeveral() {
            Disk.fill(["Sub/", "a.txt", "b.txt"])
            const d = shown({ save: false, multiple: false })
            const accepted = spy(d, "accepted")
            mouseClick(entry(d, "a.txt"))
            mouseClick(entry(d, "b.txt"), undefined, undefined, Qt.LeftButton, Qt.ControlModifier)
            compare(d.selection.length, 1)
            // A double click on a folder goes into it; on a file takes it.
            mouseDoubleClickSequence(entry(d, "Sub"))
            tryCompare(d.model, "folder", Disk.url("Sub"))
            d.goTo(Disk.folder)
            tryVerify(() => !d.model.loading && entry(d, "a.txt") !== null)
            mouseDoubleClickSequence(entry(d, "a.txt"))
            compare(accepted.count, 1)
            compare(accepted.signalArguments[0][0].map(u => u.toString()), [Disk.url("a.txt").toString()])
        }

        // The chooser names its filters in words and adds "All files"; the dialog lists what
        // the filter in force takes, whatever the case of the extension.
        function test_filtersInWords() {
            Disk.fill(["a.png", "B.JPG", "c.pdf", "d.txt"])
            const c = createTemporaryObject(choiceComponent, window,
                                            { nameFilters: ["Photos (*.png *.jpg)", "PDF documents (*.pdf)"] })
            compare(c.filters.map(f => f.name), ["Photos", "PDF documents", Lang.t("All files", "كل الملفات")])
            compare(c.filters[0].patterns, ["*.png", "*.jpg"])
            compare(c.filters[2].patterns, ["*"])
            const d = shown({ save: false, multiple: true, filters: c.filters })
            const listed = () => { const n = []; for (let r = 0; r < d.model.rowCount(); ++r) n.push(d.model.nameAt(r)); return n }
            compare(listed(), ["a.png", "B.JPG"])
            const box = findChild(d.contentItem, "filterBox")
            compare(box.text, "Photos")
            d.filterIndex = 2
            tryVerify(() => !d.model.loading && listed().length === 4)
            compare(box.text, Lang.t("All files", "كل الملفات"))
            d.filterIndex = 1
            tryVerify(() => !d.model.loading && listed().length === 1)
            compare(listed(), ["c.pdf"])
        }

        // Without a portal (no session bus here) the chooser shows the app's own dialog; its
        // answer, or its cancel, comes back once.
        function test_fallsBackToItsOwnDialog() {
            Disk.fill(["x.txt"])
            const c = createTemporaryObject(choiceComponent, window,
                                            { save: true, currentFolder: Disk.folder, name: "Plan.md", title: "Save a copy" })
            const chosen = spy(c, "chosen")
            const cancelled = spy(c, "cancelled")
            c.open()
            tryVerify(() => c.dialog !== null && c.dialog.opened)
            verify(c.shown)
            compare(c.dialog.nameField.text, "Plan.md")
            compare(findChild(c.dialog.contentItem, "chooserTitle").text, "Save a copy")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !c.shown)
            compare(cancelled.count, 1)
            c.open()
            tryVerify(() => c.dialog.opened)
            tryVerify(() => !c.dialog.model.loading)
            keyClick(Qt.Key_Return)
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0][0].toString(), Disk.url("Plan.md").toString())
            compare(cancelled.count, 1)
        }

        // Drawn with the kit's colours in both schemes: the path bar's text is the ink of the
        // scheme, on the scheme's paper (never white on white in dark).
        function test_lightAndDark_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }
        function test_lightAndDark(data) {
            Appearance.forced = data.scheme
            Disk.fill(["Trips/", "a-report.pdf", "notes.txt"])
            const d = shown({ save: true, name: "Answer.md", title: Lang.t("Save a copy", "احفظ نسخة") })
            compare(Ink.dark, data.scheme === "dark")
            compare(d.background.children[1].color, Ink.paper)
            const crumb = findChild(d.contentItem, "pathBar")
            verify(crumb)
            // The last crumb is the folder in force, drawn in the accent on its soft fill.
            const last = Disk.folder.toString().split("/").pop()
            const button = findChild(d.contentItem, "crumb:" + last)
            verify(button)
            verify(Qt.colorEqual(button.ink, Ink.indigo))
            verify(Qt.colorEqual(button.fill, Ink.indigoSoft))
            verify(!Qt.colorEqual(Ink.indigoSoft, Ink.indigo))
            const up = findChild(d.contentItem, "upFolder")
            verify(Qt.colorEqual(up.ink, Ink.ink))
            verify(!Qt.colorEqual(Ink.ink, Ink.paper))
            waitForRendering(window)
            shoot("chooser-save-" + data.scheme)
            d.close()
        }
    }
}

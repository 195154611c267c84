import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Result
import Tamsor.Shell
import Tamsor.Testing

Item {
    id: window
    width: 640
    height: 480
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Component {
        id: searchingComponent
        SearchingCard { width: 600 }
    }
    Component {
        id: rowsComponent
        SourcesList { width: 600 }
    }
    Component {
        id: stepsComponent
        MoreSteps { width: 600 }
    }
    Component {
        id: shareComponent
        ActivityView { width: 52; height: 52 }
    }

    TestCase {
        name: "AroundTheAnswer"
        when: windowShown

        function spy(target, signalName) {
            const s = Qt.createQmlObject("import QtTest; SignalSpy {}", window)
            s.target = target
            s.signalName = signalName
            return s
        }

        // Six searches: the third to the sixth are listed, oldest first. Another search slides
        // the list on by one row: the rows that stay are the same items.
        function test_lastFourSearches() {
            const s = createTemporaryObject(searchingComponent, window,
                                            { searches: ["1", "2", "3", "4", "5", "6"],
                                              sources: [{ url: "https://www.a.com/x", site: "a.com" }] })
            const rows = findChild(s, "searchRows")
            const listed = () => {
                const out = []
                for (let i = 0; i < rows.count; ++i)
                    out.push(rows.itemAt(i).text)
                return out
            }
            compare(listed(), ["3", "4", "5", "6"])
            verify(findChild(s, "chip:a.com"))
            const staying = rows.itemAt(1)
            s.searches = ["3", "4", "5", "6", "7"]
            compare(listed(), ["4", "5", "6", "7"])
            verify(rows.itemAt(0) === staying)
            // The same query twice is listed twice; a list that starts over is listed anew.
            s.searches = ["5", "6", "7", "7"]
            compare(listed(), ["5", "6", "7", "7"])
            s.searches = ["other"]
            compare(listed(), ["other"])
        }

        function test_sourceRowOpensItsPage() {
            const sources = [{ title: "First", url: "https://www.a.com/1", host: "www.a.com" },
                             { title: "Other", url: "https://b.org/2", host: "b.org" }]
            const r = createTemporaryObject(rowsComponent, window, { sources: sources })
            const read = spy(r, "read")
            mouseClick(findChild(r, "source:https://b.org/2"))
            compare(read.signalArguments[0][0].toString(), "https://b.org/2")
        }

        function test_nextSteps() {
            const steps = [{ step: 2, name: "Add a song", icon: "music.note" },
                           { step: 3, name: "Write the post", icon: "text.bubble.fill" }]
            const n = createTemporaryObject(stepsComponent, window, { steps: steps })
            const next = spy(n, "next")
            mouseClick(findChild(n, "next:1"))
            compare(next.count, 1)
            compare(next.signalArguments[0][0], 3)
            const first = findChild(n, "next:0")
            const second = findChild(n, "next:1")
            // Side by side, sharing the width, in reading order.
            verify(Math.abs(first.width - second.width) < 1)
            verify(Lang.arabic ? first.x > second.x : first.x < second.x)
        }

        // The share menu: what it offers for a file, a web address and a text, and what
        // copy does with each.
        function test_shareMenu() {
            const picture = Jobs.picture("share-test.png")
            const file = createTemporaryObject(shareComponent, window, { url: picture })
            const mailKey = Mail.available ? ["mail"] : []
            compare(file.entries.map(e => e.key), ["copy", "save", "open"].concat(mailKey))
            const say = spy(file, "say")
            file.act("copy")
            compare(say.signalArguments[0][0], Lang.t("Copied", "نُسخ"))

            const before = Jobs.opened.length
            file.act("open")
            compare(Jobs.opened[before], picture.toString())

            const web = createTemporaryObject(shareComponent, window, { url: "https://example.com/v.mp4" })
            compare(web.entries.map(e => e.key), ["copy", "open"].concat(mailKey))
            web.act("copy")
            compare(Pasteboard.text(), "https://example.com/v.mp4")

            const text = createTemporaryObject(shareComponent, window, { text: "words" })
            compare(text.entries.map(e => e.key), ["copy", "save"].concat(mailKey))
            text.act("copy")
            compare(Pasteboard.text(), "words")
        }

        // The share menu's rows start at the leading edge: icon and words at the left in
        // English, at the right in Arabic.
        function test_shareMenuRowsLead() {
            const view = createTemporaryObject(shareComponent, window, { url: Jobs.picture("share-rows.png") })
            view.x = window.width / 2 - 26
            view.y = window.height - 80
            view.open()
            const menu = findChild(view, "actions")
            tryVerify(() => menu.shown)
            const popup = menu.popup
            tryCompare(popup, "opened", true)
            for (const key of ["copy", "save", "open"]) {
                const row = findChild(popup.contentItem, "menu:" + key)
                const label = findChild(row, "label")
                verify(row && label, key)
                const at = label.mapToItem(row, 0, 0)
                if (Lang.arabic)
                    verify(row.width - (at.x + label.implicitWidth) <= 14 && at.x + label.width > row.width / 2,
                           key + " at " + at.x + " (" + label.implicitWidth + " wide) in " + row.width)
                else
                    verify(at.x <= 14, key + " at " + at.x)
            }
            if (Jobs.shots() !== "")
                grabImage(window).save(Jobs.shots() + "/sharemenu-" + Lang.current + ".png")
            menu.close()
            tryCompare(popup, "opened", false)
        }

        // The save dialog of a share menu, up and answered by Return after typing `name`.
        function saveWithReturn(view, name) {
            const chooser = view.saveChooser
            tryVerify(() => chooser.dialog !== null && chooser.dialog.opened)
            const dialog = chooser.dialog
            tryVerify(() => !dialog.model.loading)
            dialog.nameField.text = name
            dialog.nameField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            return dialog
        }

        // "Save as a file…" of a made file writes that file's bytes under the name typed, also
        // when its owner let go of the file while the dialog was up (the page's PDF does, as
        // its menu closes); an existing file is replaced only after the question.
        function test_saveACopy() {
            const made = Jobs.writeFile("Lisbon.pdf", "%PDF-1.7 the page")
            const view = createTemporaryObject(shareComponent, window, { url: made })
            const say = spy(view, "say")
            view.act("save")
            view.url = ""
            tryVerify(() => view.saveChooser.dialog !== null && view.saveChooser.dialog.opened)
            compare(view.saveChooser.dialog.nameField.text, "Lisbon.pdf")
            const dialog = saveWithReturn(view, "budget-copy.pdf")
            tryCompare(say, "count", 1)
            compare(say.signalArguments[0][0], Lang.t("Saved", "حُفظ"))
            const copy = dialog.model.fileNamed("budget-copy.pdf")
            compare(Jobs.readFile(copy), "%PDF-1.7 the page")

            // Over an existing file: declined first, then replaced.
            const other = createTemporaryObject(shareComponent, window, { url: Jobs.writeFile("second.pdf", "%PDF second") })
            const otherSay = spy(other, "say")
            other.act("save")
            const again = saveWithReturn(other, "budget-copy.pdf")
            verify(again.asking)
            mouseClick(findChild(again.contentItem, "keepFile"))
            verify(!again.asking)
            compare(otherSay.count, 0)
            compare(Jobs.readFile(copy), "%PDF-1.7 the page")
            keyClick(Qt.Key_Return)
            verify(again.asking)
            mouseClick(findChild(again.contentItem, "replaceFile"))
            tryCompare(otherSay, "count", 1)
            compare(Jobs.readFile(copy), "%PDF second")
            Jobs.removeFile(copy)
        }

        // A save that can't happen says why, and "Saved" is never said for it. Where another
        // folder or a shorter name would do, the dialog is still up, where it was, with the name
        // typed and the reason under it.
        function test_saveThatFails_data() {
            return [
                { tag: "file to save gone", gone: true, name: "where.pdf", again: false,
                  why: Lang.t("The file to save is no longer there. Make it again, then save it.",
                              "الملف المراد حفظه لم يعد موجودًا. اصنعه مرة أخرى ثم احفظه.") },
                // Refused even to root.
                { tag: "a folder that takes no files", folder: "file:///sys", name: "where.pdf", again: true,
                  why: Lang.t("You can't save in that folder. Choose another.", "لا يمكنك الحفظ في هذا المجلد. اختر مجلدًا آخر.") },
                { tag: "a name of 300 letters", name: "b".repeat(296) + ".pdf", again: true,
                  why: Lang.t("That name is too long. Choose a shorter one.", "هذا الاسم طويل جدًا. اختر اسمًا أقصر.") }
            ]
        }
        function test_saveThatFails(data) {
            const made = Jobs.writeFile("gone-soon.pdf", "%PDF")
            const view = createTemporaryObject(shareComponent, window, { url: made })
            const say = spy(view, "say")
            view.act("save")
            if (data.gone)
                Jobs.removeFile(made)
            const chooser = view.saveChooser
            tryVerify(() => chooser.dialog !== null && chooser.dialog.opened)
            if (data.folder) {
                chooser.dialog.goTo(data.folder)
                tryCompare(chooser.dialog.model, "folder", data.folder)
            }
            const folder = chooser.dialog.model.folder
            const dialog = saveWithReturn(view, data.name)
            tryCompare(say, "count", 1)
            compare(say.signalArguments[0][0], data.why)
            compare(dialog.opened, data.again)
            if (data.again) {
                compare(dialog.model.folder, folder)
                compare(dialog.nameField.text, data.name)
                compare(dialog.problem, data.why)
                dialog.close()
                tryVerify(() => !chooser.shown)
            }
            compare(say.count, 1)
            Jobs.removeFile(made)
        }

        // Nothing on this computer opens the file: the user hears what is missing.
        function test_openWithoutAnApp() {
            const view = createTemporaryObject(shareComponent, window, { url: Jobs.writeFile("nothing-opens.pdf", "%PDF") })
            const say = spy(view, "say")
            view.act("open")
            tryCompare(say, "count", 1)
            compare(say.signalArguments[0][0], Lang.t("No app on this computer opens PDF files.",
                                                      "لا يوجد تطبيق على هذا الحاسوب يفتح ملفات PDF."))
        }
    }
}

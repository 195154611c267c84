import QtQuick
import QtTest
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Pages

// The make screen with pages fed by the test: form and bubble, the working text, the version
// switcher, following the stream, the error under the form, steering (chips, the field, running),
// the form's send rules and its attachments' chips, and screenshots in both languages.
Item {
    id: root
    width: 720
    height: 1000

    property var said: []
    property var opened: []
    property var attached: []

    Loader {
        id: holder
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
        active: false
        sourceComponent: MakeScreen {
            onSay: message => root.said.push(message)
            onOpen: (key, words) => root.opened.push(key + "|" + words)
            onAttachTo: (text, photos, files) => root.attached.push(text + "|" + photos.length + "|" + files.length)
        }
    }

    TestCase {
        name: "MakeScreen"
        when: windowShown

        function show(page) {
            said = []
            opened = []
            attached = []
            holder.active = false
            holder.active = true
            holder.item.page = page
            wait(50)
            return holder.item
        }
        function find(name) {
            return findChild(holder.item, name)
        }
        function fresh(inputs) {
            return PageScript.page("essay", "write", inputs || [], "A study plan")
        }
        function three() {
            const page = fresh()
            PageScript.versions(page, [
                { title: "First", summary: "One", blocks: [{ type: "text", text: "v1" }] },
                { title: "Second", summary: "", blocks: [{ type: "text", text: "v2" }] },
                { title: "", summary: "", blocks: [{ type: "heading", text: "v3" }, { type: "text", text: "more" }] }])
            return page
        }
        function cleanup() {
            Appearance.forced = ""
        }
        function shot(name) {
            if (shotsDir === "")
                return
            wait(300)
            grabImage(root).save(shotsDir + "/make-" + name + "-" + Lang.current + ".png")
        }

        function test_formThenBubble() {
            const page = fresh(["photos", "camera"])
            const s = show(page)
            verify(find("start").visible)
            verify(!find("asked").visible)
            verify(!find("steerBar").visible)
            verify(find("tile-camera") !== null)
            shot("form")
            PageScript.begin(page)
            tryVerify(() => page.running)
            verify(!find("start").visible)
            verify(find("asked").visible)
            compare(find("dots").text, Lang.t("Tamsor is making it…", "تامسور يصنعه…"))
            PageScript.push("head", { title: "Plan", summary: "A short plan" })
            PageScript.push("block", { type: "text", text: "Week one" })
            tryCompare(find("dots"), "text", Lang.t("Still writing…", "ما زال يكتب…"))
            verify(find("steerBar").visible)
            verify(!find("send").enabled)
            verify(!find("done").visible)
            shot("streaming")
            PageScript.push("next", { next: [{ label: "Make a poster", studio: "poster", text: "Plan" }, { label: "Unknown", studio: "nope", text: "x" }] })
            PageScript.push("done", { points: 12 })
            PageScript.end()
            tryVerify(() => !page.running)
            verify(find("done").visible)
            compare(find("points").text, Lang.t("12 pts", "12 نقطة"))
            verify(find("next1") !== null)
            shot("done")
        }

        // While the service can't be reached the page says the app is still trying, under the
        // working line; the next word from the service takes the line away. One point charged
        // reads in the singular.
        function test_stillTrying() {
            const page = fresh()
            show(page)
            PageScript.begin(page)
            tryVerify(() => page.running)
            PageScript.push("head", { title: "Plan", summary: "A short plan" })
            PageScript.push("block", { type: "text", text: "Week one" })
            tryCompare(find("dots"), "text", Lang.t("Still writing…", "ما زال يكتب…"))
            verify(!find("stillTrying").visible)
            PageScript.unreachable(page, true)
            verify(find("stillTrying").visible)
            compare(find("stillTryingText").text,
                    Lang.t("Can't reach Tamsor right now. Still trying…", "تعذّر الوصول إلى تامسور الآن. ما زلنا نحاول…"))
            verify(find("dots").visible)
            shot("still-trying")
            PageScript.push("block", { type: "text", text: "Week two" })
            tryVerify(() => !find("stillTrying").visible)
            PageScript.unreachable(page, true)
            PageScript.push("done", { points: 1 })
            PageScript.end()
            tryVerify(() => !page.running)
            verify(!page.stillTrying)
            verify(!find("stillTrying").visible)
            compare(find("points").text, Lang.t("1 pt", "1 نقطة"))
        }

        // A first make that fails with no version brings the form back, the error under it.
        function test_errorUnderForm() {
            const page = fresh()
            show(page)
            PageScript.begin(page)
            tryVerify(() => page.running)
            PageScript.fail("Something broke")
            tryVerify(() => !page.running)
            verify(find("start").visible)
            verify(find("error").visible)
            compare(find("error").text, "Something broke")
        }

        function test_switcher() {
            const one = fresh()
            PageScript.versions(one, [{ title: "Only", summary: "", blocks: [{ type: "text", text: "x" }] }])
            show(one)
            verify(!find("versions").visible)

            const page = three()
            show(page)
            verify(find("versions").visible)
            compare(page.current, 2)
            verify(!find("titleBlock").visible)
            shot("versions")
            mouseClick(find("version0"))
            compare(page.current, 0)
            compare(find("title").text, "First")
            verify(find("summary").visible)
            mouseClick(find("version1"))
            compare(find("title").text, "Second")
            verify(!find("summary").visible)
            // The done row acts on the version shown.
            mouseClick(find("version0"))
            mouseClick(find("copy"))
            compare(Pasteboard.text(), page.plain)
            verify(Pasteboard.text().indexOf("v1") >= 0)
            compare(said, [Lang.t("Copied", "نُسخ")])
        }

        // Steering: a chip while running does nothing and keeps the text; a request goes trimmed
        // and empties the field.
        function test_steering() {
            const page = three()
            const s = show(page)
            s.steer = "keep me"
            PageScript.begin(page)
            tryVerify(() => page.running)
            const count = page.versions.count
            mouseClick(find("chip0"))
            compare(page.versions.count, count)
            compare(s.steer, "keep me")
            PageScript.end()
            tryVerify(() => !page.running)

            s.steer = "   "
            verify(!find("send").enabled)
            s.steer = "\n\n"
            verify(find("send").enabled)
            const before = page.versions.count
            s.steerWith(s.steer)
            compare(page.versions.count, before)

            s.steer = "  Shorter please\n"
            s.steerWith(s.steer)
            compare(s.steer, "")
            // The new version is made at once, steered by the trimmed request.
            compare(page.versions.count, before + 1)
            compare(page.versions.at(before).steer, "Shorter please")
        }

        // The third chip is written in the other language.
        function test_thirdChip() {
            show(three())
            compare(find("chip2").text, Lang.t("بالعربي", "In English"))
        }

        // Switched while shown, the chips are worded in the new language.
        function test_chipsFollowALanguageSwitch() {
            const before = Store.lang
            Store.lang = "en"
            show(three())
            compare(find("chip0").text, "Shorter")
            Store.lang = "ar"
            // The chips are made anew: found again each time.
            tryVerify(() => find("chip0") && find("chip0").text === "أقصر")
            compare(find("chip2").text, "In English")
            Store.lang = before
        }

        function test_formRules() {
            const page = fresh()
            const s = show(page)
            verify(!find("go").enabled)
            s.asking = "  \t"
            verify(!find("go").enabled)
            s.asking = "A budget"
            verify(find("go").enabled)
            mouseClick(find("go"))
            compare(opened, ["essay|A budget"])
            // Attached, empty words: the attachments go with the fixed words, and leave the form.
            s.asking = ""
            s.form.appendPhotos([{ mime: "image/jpeg", data: "AAAA" }])
            verify(find("go").enabled)
            compare(findChild(find("attached"), "label").text, Lang.t("Photo", "صورة"))
            mouseClick(find("go"))
            compare(attached, [Lang.t("Use what I attached", "استخدم ما أرفقته") + "|1|0"])
            compare(s.form.photos.length, 0)
            // "Make one for me" goes through the same road.
            mouseClick(find("forMe"))
            compare(opened[1], "essay|" + Lang.t("Make a useful one for me, from what you know about me", "اصنع واحدًا مفيدًا لي مما تعرفه عني"))
        }

        function test_photoChipsNumbered() {
            const s = show(fresh())
            s.form.appendPhotos([{ mime: "image/jpeg", data: "A" }, { mime: "image/jpeg", data: "B" }])
            wait(50)
            compare(findChild(find("photoChip0"), "label").text, Lang.t("Photo ", "صورة ") + "1")
            compare(findChild(find("photoChip1"), "label").text, Lang.t("Photo ", "صورة ") + "2")
            mouseClick(findChild(find("photoChip0"), "remove"))
            wait(50)
            compare(findChild(find("photoChip0"), "label").text, Lang.t("Photo", "صورة"))
        }

        // The empty request and steer fields hold their caret at the reading start: the left in
        // English, the right in Arabic.
        function test_caretAtReadingStart() {
            const s = show(fresh())
            const field = find("askingField")
            field.forceActiveFocus()
            wait(50)
            const x = field.cursorRectangle.x
            if (Lang.arabic)
                verify(x > field.width - 8, "caret at " + x + " of " + field.width)
            else
                verify(x < 8, "caret at " + x)
            show(three())
            const steer = find("steerField")
            steer.forceActiveFocus()
            wait(50)
            if (Lang.arabic)
                verify(steer.cursorRectangle.x > steer.width - 8, "steer caret at " + steer.cursorRectangle.x)
            else
                verify(steer.cursorRectangle.x < 8)
        }

        // A listener that only does what the test says.
        Component {
            id: fakeListener
            QtObject {
                property bool on: false
                property string words: ""
                property bool works: true
                property string lang: ""
                function start(l) { lang = l; words = ""; on = true }
                function stop() { on = false }
                function canListen(l) { return works }
            }
        }

        // Heard words replace the request while there is no version, else the change request;
        // sending stops the listening; without speech input the mics show disabled.
        function test_dictation() {
            let s = show(fresh())
            let ears = createTemporaryObject(fakeListener, root)
            s.dictation = ears
            verify(find("mic").enabled)
            mouseClick(find("mic"))
            verify(ears.on)
            compare(ears.lang, Lang.current)
            ears.words = "a study plan for"
            ears.words = "a study plan for June"
            compare(s.asking, "a study plan for June")
            mouseClick(find("go"))
            verify(!ears.on)
            compare(opened, ["essay|a study plan for June"])

            s = show(three())
            ears = createTemporaryObject(fakeListener, root)
            s.dictation = ears
            s.asking = "kept"
            mouseClick(find("steerMic"))
            verify(ears.on)
            ears.words = "shorter please"
            compare(s.steer, "shorter please")
            compare(s.asking, "kept")
            mouseClick(find("steerMic"))
            verify(!ears.on)
            // Words after the stop change nothing.
            ears.words = "late"
            compare(s.steer, "shorter please")

            ears.works = false
            s.dictation = null
            s.dictation = ears
            verify(!find("steerMic").enabled)
        }

        // The attach sheet's photos (within the room), its scanned text, and the camera's photos
        // (3 with 5 attached: the first); what the sheet or the camera couldn't take is said.
        function test_sheetAndCamera() {
            const s = show(fresh(["camera", "photos"]))
            s.form.appendPhotos([{ mime: "image/jpeg", data: "1" }, { mime: "image/jpeg", data: "2" },
                                 { mime: "image/jpeg", data: "3" }, { mime: "image/jpeg", data: "4" },
                                 { mime: "image/jpeg", data: "5" }])
            mouseClick(find("plus"))
            const sheet = find("attachSheet")
            tryVerify(() => sheet.item !== null)
            tryVerify(() => sheet.item.shown)
            compare(sheet.item.max, 1)
            verify(sheet.item.takesFiles)
            sheet.item.use([{ mime: "image/jpeg", data: "s1" }, { mime: "image/jpeg", data: "s2" }, { mime: "image/jpeg", data: "s3" }])
            compare(s.form.photos.length, 6)
            compare(s.form.photos[5].data, "s1")
            sheet.item.scanned("Oat milk")
            compare(s.asking, "Oat milk")
            sheet.item.scanned("46 kcal")
            compare(s.asking, "Oat milk\n46 kcal")
            // What the sheet's camera couldn't take is said in the screen's toast.
            sheet.item.say("scan.jpg can't be attached: its picture format isn't supported.")
            compare(said, ["scan.jpg can't be attached: its picture format isn't supported."])
            sheet.item.close()

            s.form.removePhoto(5)
            mouseClick(find("tile-camera"))
            const camera = find("camera")
            tryVerify(() => camera.item !== null)
            camera.item.done([{ mime: "image/jpeg", data: "c1" }, { mime: "image/jpeg", data: "c2" }, { mime: "image/jpeg", data: "c3" }])
            compare(s.form.photos.length, 6)
            compare(s.form.photos[5].data, "c1")
            camera.item.notTaken("IMG_0042.heic can't be attached: its picture format isn't supported.")
            compare(said.length, 2)
            compare(said[1], "IMG_0042.heic can't be attached: its picture format isn't supported.")
            camera.item.dismiss()
        }

        // New blocks while the page is made bring the working dots into view; once made, a
        // change of version leaves the scroll where the reader put it.
        function test_followsOnlyWhileRunning() {
            const page = fresh()
            const s = show(page)
            const scroller = find("scroller")
            PageScript.begin(page)
            tryVerify(() => page.running)
            PageScript.push("head", { title: "Plan", summary: "A long plan" })
            for (let i = 0; i < 14; ++i)
                PageScript.push("block", { type: "text", text: "Paragraph " + i + " " + "words ".repeat(40) })
            tryVerify(() => scroller.contentHeight > scroller.height * 1.5, 5000)
            // Followed to the end: the working dots in view.
            const dots = find("dots")
            verify(dots.visible)
            const inView = () => {
                const at = dots.mapToItem(scroller, 0, 0).y
                return scroller.contentY > 0 && at >= 0 && at + dots.height <= scroller.height + 1
            }
            tryVerify(inView, 3000, "the dots in view: " + scroller.contentY + " of " + scroller.contentHeight + " in " + scroller.height + ", dots at " + dots.mapToItem(scroller, 0, 0).y)
            PageScript.push("done", { points: 1 })
            PageScript.end()
            tryVerify(() => !page.running)

            // Made: the reader scrolls to the top; another version changes the blocks, not the scroll.
            PageScript.versions(page, [{ title: "One", summary: "", blocks: [{ type: "text", text: "short" }] },
                                       { title: "Two", summary: "", blocks: page.plain.split("\n").filter(t => t !== "").map(t => ({ type: "text", text: t })) }])
            scroller.contentY = 0
            wait(50)
            mouseClick(find("version0"))
            wait(300)
            compare(scroller.contentY, 0)
        }

        // "Make one for me" with a document attached: the fixed words and the document go
        // through attachTo.
        function test_forMeWithADocument() {
            const s = show(fresh())
            s.form.addFiles([Qt.resolvedUrl("main.cpp")])
            tryVerify(() => s.form.files.length === 1 && !s.form.readingFiles, 10000)
            compare(s.form.files[0].name, "main.cpp")
            mouseClick(find("forMe"))
            compare(attached, [Lang.t("Make a useful one for me, from what you know about me",
                                      "اصنع واحدًا مفيدًا لي مما تعرفه عني") + "|0|1"])
            compare(opened, [])
            compare(s.form.files.length, 0)
        }

        // Where a popup stands in the window, and where an item is.
        function box(item) {
            const p = item.mapToItem(null, 0, 0)
            return { x: p.x, y: p.y, w: item.width, h: item.height }
        }
        // The PDF's menu and the text's share menu open at their buttons, not at the screen's edge.
        function test_menusAtTheirButtons() {
            const page = fresh()
            PageScript.versions(page, [{ title: "Plan", summary: "", blocks: [{ type: "text", text: "words" }] }])
            const s = show(page)
            tryVerify(() => find("done").visible)
            const menus = [{ button: "pdf", view: "fileShare", open: () => { s.exported = { id: 1, url: "file:///tmp/Plan.pdf", mail: false } } },
                           { button: "share", view: "", open: () => mouseClick(find("share")) }]
            for (const m of menus) {
                m.open()
                const button = box(find(m.button))
                let popup = null
                tryVerify(() => {
                    popup = openPopup()
                    return popup !== null
                }, 3000, m.button + " opens a menu")
                // Above the button (or below it), never more than a button's width from it.
                verify(popup.y + popup.height <= button.y || popup.y >= button.y + button.h, m.button + ": beside the button")
                verify(Math.abs(popup.y + popup.height + 8 - button.y) < 1 || Math.abs(popup.y - button.y - button.h - 8) < 1,
                       m.button + ": next to the button: " + popup.y + " " + button.y)
                if (Lang.arabic)
                    verify(Math.abs(popup.x + popup.width - (button.x + button.w)) < 1 || popup.x === 8, m.button + ": its trailing edge at the button's")
                else
                    compare(popup.x, Math.max(8, button.x), m.button + ": its leading edge at the button's")
                popup.close()
                tryVerify(() => openPopup() === null)
            }
        }
        function openPopup() {
            for (const name of ["fileShare", "textShare"]) {
                const view = find(name)
                if (view && view.menu.shown)
                    return view.menu.popup
            }
            return null
        }

        // An English page in the Arabic interface reads left to right, block by block, and an
        // Arabic one right to left in the English interface; code and charts always run left to right.
        function test_blocksReadInTheirOwnDirection_data() {
            return [
                { tag: "english text", block: { type: "text", text: "Plain English words" }, rtl: false },
                { tag: "english list", block: { type: "list", items: ["First", "Second"] }, rtl: false },
                { tag: "english checklist", block: { type: "checklist", items: ["Pick a day"] }, rtl: false },
                { tag: "english table", block: { type: "table", columns: ["Week", "Focus"], rows: [["1", "Basics"]] }, rtl: false },
                { tag: "arabic list", block: { type: "list", items: ["ابدأ صغيرًا"] }, rtl: true },
                { tag: "arabic heading", block: { type: "heading", text: "نظرة عامة" }, rtl: true },
                { tag: "code", block: { type: "code", lang: "js", code: "// ملاحظة\nlet a = 1" }, rtl: false },
                { tag: "chart", block: { type: "chart", chart: "bar", labels: ["أ", "ب"], series: [{ values: [1, 2] }] }, rtl: false },
                { tag: "digits only", block: { type: "text", text: "123 456" }, rtl: Lang.arabic },
            ]
        }
        function test_blocksReadInTheirOwnDirection(data) {
            const page = fresh()
            PageScript.versions(page, [{ title: "Plan", summary: "", blocks: [data.block] }])
            show(page)
            const blocks = find("blocks")
            tryVerify(() => blocks.count === 1 && blocks.itemAt(0).implicitHeight > 0)
            const view = blocks.itemAt(0)
            compare(view.rightToLeft, data.rtl)
            compare(view.LayoutMirroring.enabled, data.rtl)
        }

        // An English page with every kind of block the demo sends, for the eye: in the Arabic
        // interface it still reads left to right; the one-series chart in the hue's gradient;
        // the "Next" chips raised. Light and dark.
        function test_shotEnglishPage_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }
        function test_shotEnglishPage(data) {
            Appearance.forced = data.scheme
            const page = fresh()
            const blocks = [
                { type: "heading", text: "Overview" },
                { type: "text", text: "Here is a clear plan for **your budget**, step by step." },
                { type: "list", items: ["Start small", "Measure weekly"] },
                { type: "checklist", items: ["Pick a day", "Set a reminder"] },
                { type: "table", columns: ["Week", "Focus"], rows: [["1", "Basics"], ["2", "Practice"]] },
                { type: "chart", chart: "bar", labels: ["W1", "W2", "W3"], series: [{ name: "", values: [2, 4, 5] }], unit: "hours" },
                { type: "app", screens: [{ id: "home", title: "Home", items: [{ kind: "button", text: "Go", to: "two" }] },
                                         { id: "two", title: "Settings", items: [{ kind: "card", text: "Back", to: "home" }] },
                                         { id: "three", title: "Profile", items: [] }, { id: "four", title: "Payments", items: [] },
                                         { id: "five", title: "Notifications", items: [] }, { id: "six", title: "Help and support", items: [] },
                                         { id: "seven", title: "Monthly reports", items: [] }, { id: "eight", title: "Shared budgets", items: [] },
                                         { id: "nine", title: "Savings goals", items: [] }, { id: "ten", title: "Account settings", items: [] }] },
                { type: "code", lang: "js", code: "function add(a, b) {\n  return a + b;\n}" }]
            show(page)
            // Made as the service makes it, with its suggestions of what to make next.
            PageScript.begin(page)
            PageScript.push("head", { title: "A simple monthly budget", summary: "A short plan you can follow." })
            for (const b of blocks)
                PageScript.push("block", b)
            PageScript.push("next", { next: [{ label: "Make a poster", studio: "poster", text: "budget" },
                                             { label: "Plan the week", studio: "no-such-studio", text: "budget" }] })
            PageScript.end()
            tryVerify(() => !page.running && page.versions.count === 1)
            tryVerify(() => find("done").visible)
            const chips = find("chips")
            verify(chips.width <= chips.parent.width, "the mock-up's chips stay inside its card")
            tryVerify(() => chips.height > 26, 2000, "and wrap to a second row")
            shot("english-page-" + data.scheme)
            // Its foot: the mock-up, the code and the "Next" chips.
            const scroller = find("scroller")
            scroller.contentY = scroller.contentHeight - scroller.height
            shot("english-page-end-" + data.scheme)
        }
    }
}

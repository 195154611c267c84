import QtQuick
import QtTest
import Tamsor.Builder
import Tamsor.BuilderTest
import Tamsor.Service
import Tamsor.Shell

// The brief screen with briefs answered by the stand-in: the dock in each state, the header,
// option chips and typed options, the placeholders by kind, upload chips and their removal,
// paste and scanned text, the attach sheet's batches, picked files and their notes;
// screenshots in both languages while loading, with questions and after a failure.
Item {
    id: window
    width: 720
    height: 1000

    Component {
        id: screenMaker
        Item {
            id: frame
            property alias screen: screen
            property var brief
            property var said: []
            property var dones: []
            property int backs: 0
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            Rectangle { anchors.fill: parent; color: Ink.paper }
            BriefScreen {
                id: screen
                anchors.fill: parent
                brief: frame.brief
                onSay: message => frame.said = frame.said.concat([message])
                onDone: skip => frame.dones = frame.dones.concat([skip])
                onBack: frame.backs += 1
            }
        }
    }

    function find(item, test) {
        if (!item)
            return null
        if (test(item))
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], test)
            if (found)
                return found
        }
        return null
    }
    function named(root, name) {
        return find(root, i => i.objectName === name)
    }
    function all(root, test, out) {
        out = out || []
        if (!root)
            return out
        if (test(root))
            out.push(root)
        for (let i = 0; i < root.children.length; ++i)
            all(root.children[i], test, out)
        return out
    }
    function shown(item) {
        for (let i = item; i; i = i.parent)
            if (!i.visible)
                return false
        return true
    }

    readonly property var questions: [
        { key: "look", text: "Which look?", kind: "chips", options: ["Calm", "Bold", "Luxurious"] },
        { key: "who", text: "Who is it for?", kind: "text", options: ["Families", "Students"] },
        { key: "logo", text: "Your logo?", kind: "upload", options: ["ignored"] },
        { key: "size", text: "How big?", kind: "pick", options: [] }
    ]

    TestCase {
        name: "BriefScreen"
        when: windowShown

        property var frame

        function open(brief) {
            frame = createTemporaryObject(screenMaker, window, { brief: brief, width: window.width, height: window.height })
            verify(frame)
            waitForRendering(frame)
            return frame.screen
        }
        function asked(studio) {
            const brief = BriefTest.make(studio || "", "A site for my bakery")
            BriefTest.answer(brief, { summary: "A bakery site with an order form.", questions: window.questions })
            return brief
        }
        function card(screen, n) {
            return named(screen, "question" + n)
        }
        function chip(card, option) {
            return find(card.chips, i => i.text === option && i.clicked !== undefined)
        }
        function shot(screen, name) {
            const folder = BriefTest.shotsFolder()
            if (folder === "")
                return
            waitForRendering(screen)
            const image = grabImage(frame)
            image.save(folder + "/" + name + "-" + Store.lang + ".png")
        }

        function init() {
            Store.lang = "en"
            Appearance.forced = "light"
            BriefTest.reset()
            BriefTest.setLang("en")
        }

        function test_dock_data() {
            return [
                { tag: "loading: no dock", answer: null, dock: false },
                { tag: "failed: only go on", answer: { status: 500, json: { error: "Down for a moment." } },
                  dock: true, skip: false, error: "Down for a moment." },
                { tag: "no questions: no skip", answer: { json: { summary: "Just this." } }, dock: true, skip: false,
                  summary: "Just this." },
                { tag: "questions: skip too", answer: { json: { summary: "S", questions: window.questions } }, dock: true,
                  skip: true, cards: 4 },
            ]
        }
        function test_dock(data) {
            const brief = BriefTest.make("", "A site")
            if (data.answer)
                BriefTest.answer(brief, data.answer.json, data.answer.status || 200)
            const screen = open(brief)
            compare(shown(named(screen, "asking")), !data.dock)
            compare(screen.dock.visible, data.dock)
            if (!data.dock)
                return
            compare(shown(screen.dock.skipButton), data.skip)
            compare(shown(named(screen, "error")), data.error !== undefined)
            if (data.error)
                compare(named(screen, "error").text, data.error)
            if (data.summary)
                compare(named(screen, "summary").text, data.summary)
            compare(all(screen, i => i.objectName.startsWith("question") && i.question !== undefined).length, data.cards || 0)

            mouseClick(screen.dock.goButton)
            compare(frame.dones, [false])
            if (data.skip) {
                mouseClick(screen.dock.skipButton)
                compare(frame.dones, [false, true])
            }
        }

        function test_readingHoldsBothButtons() {
            const brief = asked()
            const screen = open(brief)
            BriefTest.holdReading(brief, true)
            verify(shown(named(screen.dock, "reading")))
            compare(screen.dock.goButton.opacity, 0.5)
            verify(!screen.dock.goButton.enabled)
            verify(!screen.dock.skipButton.enabled)
            mouseClick(screen.dock.goButton)
            mouseClick(screen.dock.skipButton)
            compare(frame.dones, [])
            BriefTest.holdReading(brief, false)
            verify(!shown(named(screen.dock, "reading")))
            compare(screen.dock.goButton.opacity, 1)
            mouseClick(screen.dock.goButton)
            compare(frame.dones, [false])
        }

        function test_header_data() {
            return [
                { tag: "build", studio: "", caption: "Before I build", go: "Build it" },
                { tag: "page", studio: "Essay", caption: "Essay", go: "Make it" },
            ]
        }
        function test_header(data) {
            const screen = open(asked(data.studio))
            compare(named(screen, "caption").text, data.caption)
            compare(screen.dock.goButton.text, data.go)
            mouseClick(named(screen, "backButton"))
            compare(frame.backs, 1)
        }

        function test_chips() {
            const brief = asked()
            const screen = open(brief)
            const look = card(screen, 0)
            mouseClick(chip(look, "Calm"))
            mouseClick(chip(look, "Bold"))
            compare(brief.answers.look, "Calm; Bold")
            compare(look.field.text, "Calm; Bold")
            mouseClick(chip(look, "Calm"))
            compare(brief.answers.look, "Bold")
            verify(chip(look, "Bold").chosen)
            verify(!chip(look, "Calm").chosen)
            mouseClick(chip(look, "Bold"))
            compare(brief.answers.look, "")
            // Options typed by hand in the same form count as chosen.
            look.field.text = "Calm; Luxurious"
            compare(brief.answers.look, "Calm; Luxurious")
            verify(chip(look, "Calm").chosen && chip(look, "Luxurious").chosen && !chip(look, "Bold").chosen)
        }

        // An answer of a line or so, as in a form: Return in it types no line break and goes on
        // to the next question's answer; on the last one it does nothing (going on costs
        // points: only the dock's buttons do). Shift+Return starts a new line.
        function test_returnInAnAnswer() {
            const brief = asked()
            const screen = open(brief)
            const fields = [0, 1, 2, 3].map(n => card(screen, n).field)
            fields[0].forceActiveFocus()
            keyClick("a")
            keyClick(Qt.Key_Return)
            compare(brief.answers.look, "a")
            verify(fields[1].activeFocus, "Return went on to the next answer")
            keyClick("b")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick("c")
            compare(brief.answers.who, "b\nc")
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            verify(fields[2].activeFocus)
            keyClick(Qt.Key_Return)
            verify(fields[3].activeFocus)
            keyClick("d")
            keyClick(Qt.Key_Return)
            compare(brief.answers.size, "d")
            verify(fields[3].activeFocus)
            compare(frame.dones, [])
        }

        function test_kinds_data() {
            return [
                { tag: "chips", n: 0, chips: true, buttons: false, placeholder: "Or type your own" },
                { tag: "text with options", n: 1, chips: true, buttons: false, placeholder: "Type your answer" },
                { tag: "upload", n: 2, chips: false, buttons: true, placeholder: "Or describe it here" },
                { tag: "a choice without options", n: 3, chips: false, buttons: false, placeholder: "Or type your own" },
            ]
        }
        function test_kinds(data) {
            const screen = open(asked())
            const c = card(screen, data.n)
            compare(shown(c.chips), data.chips)
            compare(shown(named(c, "uploadButtons")), data.buttons)
            compare(c.field.placeholderText, data.placeholder)
            compare(named(c, "questionText").text, window.questions[data.n].text)
        }

        function test_uploadChips() {
            const brief = asked()
            const screen = open(brief)
            const logo = card(screen, 2)
            verify(!shown(named(logo, "uploadStrip")))
            verify(shown(named(logo, "uploadButtons")))
            // Two photos for the logo and a document for another question.
            mouseClick(named(logo, "photos"))
            compare(screen.attachFor, "logo")
            screen.attachSheet.deliver([BriefTest.photo("red"), BriefTest.photo("blue")])
            BriefTest.addDocument(brief, "who", "list.txt", "Everyone")
            tryCompare(screen, "attachFor", undefined)
            verify(shown(named(logo, "uploadStrip")))
            let chips = all(logo, i => i.objectName === "upload" && shown(i))
            compare(chips.length, 2)
            compare(chips.map(c => c.name), ["Photo 1", "Photo 2"])
            verify(chips[0].isPhoto)
            // Removing one takes only that one.
            wait(300) // the sheet's dimmed overlay leaves as it closes
            mouseClick(named(chips[0], "removeUpload"))
            compare(BriefTest.uploads(brief), ["logo:Photo 2", "who:list.txt"])
            chips = all(logo, i => i.objectName === "upload" && shown(i))
            compare(chips.map(c => c.name), ["Photo 2"])
            shot(screen, "brief-uploads")
        }

        function test_sheetBatches() {
            const brief = asked()
            const screen = open(brief)
            screen.openSheet("logo")
            screen.attachSheet.deliver([BriefTest.photo("red"), BriefTest.photo("blue")])
            screen.openSheet("logo")
            screen.attachSheet.deliver([BriefTest.photo("green"), BriefTest.photo("white")])
            compare(BriefTest.uploads(brief), ["logo:Photo 1", "logo:Photo 2", "logo:Photo 1", "logo:Photo 2"])
            compare(brief.composed(false),
                    "A site for my bakery\n\nWhat I told Tamsor:\n- Your logo?  (4 attached)")
        }

        function test_pasteAndScanned() {
            const brief = asked()
            const screen = open(brief)
            const who = card(screen, 1)
            BriefTest.setClipboard("  pasted words \n")
            mouseClick(who.paste)
            compare(brief.answers.who, "pasted words")
            who.field.text = "word"
            mouseClick(who.paste)
            compare(brief.answers.who, "word pasted words")
            // Scanned text from the sheet goes after a line break.
            screen.openSheet("who")
            screen.attachSheet.scanned("Oat drink")
            compare(brief.answers.who, "word pasted words\nOat drink")
            // A blank clipboard changes nothing.
            BriefTest.setClipboard(" \n ")
            mouseClick(who.paste)
            compare(brief.answers.who, "word pasted words\nOat drink")
        }

        function test_pickedFiles() {
            const brief = asked()
            const screen = open(brief)
            const files = []
            for (let i = 1; i <= 7; ++i)
                files.push(BriefTest.textFile("f" + i + ".txt", i === 2 ? "   " : "text " + i))
            mouseClick(named(card(screen, 2), "file"))
            compare(screen.fileFor, "logo")
            screen.filePicker.close()
            screen.useFiles(files)
            tryVerify(() => !brief.reading)
            compare(BriefTest.uploads(brief), ["logo:f1.txt", "logo:f3.txt", "logo:f4.txt", "logo:f5.txt", "logo:f6.txt"])
            compare(frame.said, ["Couldn't read any words in f2.txt."])
            // A pick without notes says nothing.
            screen.useFiles([BriefTest.textFile("g.txt", "more")])
            tryVerify(() => BriefTest.uploads(brief).length === 6)
            wait(50)
            compare(frame.said.length, 1)
        }

        // A pick of the photo library: a picture comes in as "Photo"; a PDF saved as ".jpg" is
        // read as the document it is, as from Files, the dock showing its reading line and
        // holding both buttons meanwhile; a phone's HEIC photo is said in a toast, in the
        // interface language.
        function test_photoLibraryPick_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_photoLibraryPick(data) {
            Store.lang = data.lang
            BriefTest.setLang(data.lang)
            const brief = asked()
            const screen = open(brief)
            mouseClick(named(card(screen, 2), "photos"))
            compare(screen.attachFor, "logo")
            screen.attachSheet.chooseLibrary()
            tryCompare(screen, "pickFor", "logo")
            // No portal answers here: the app's own dialog comes up, and is closed.
            tryVerify(() => screen.photoLibrary.dialog !== null && screen.photoLibrary.dialog.opened, 5000)
            screen.photoLibrary.close()
            tryVerify(() => !screen.photoLibrary.shown, 5000)
            // What the dock shows at each change of reading (noted as they come: a quick read
            // may end before the pick is handed over).
            const seen = []
            const note = () => seen.push({ reading: brief.reading, line: shown(named(screen.dock, "reading")),
                                           go: screen.dock.goButton.enabled })
            brief.readingChanged.connect(note)
            screen.photoLibrary.picked([BriefTest.pickedFile("shop.jpg", "jpeg"), BriefTest.pickedFile("scan.jpg", "pdf"),
                                        BriefTest.pickedFile("IMG_0042.heic", "heic")])
            tryVerify(() => frame.said.length === 1 && !brief.reading, 20000)
            brief.readingChanged.disconnect(note)
            compare(BriefTest.uploads(brief), ["logo:" + Lang.t("Photo", "صورة"), "logo:scan.jpg"])
            compare(frame.said, [Lang.t("IMG_0042.heic can't be attached: its picture format isn't supported.",
                                        "تعذّر إرفاق IMG_0042.heic: صيغة هذه الصورة غير مدعومة.")])
            compare(seen.length, 2)
            verify(seen[0].reading)
            verify(seen[0].line)
            verify(!seen[0].go)
            verify(!seen[1].line)
            verify(seen[1].go)
            // The chips show both: the photo and the document.
            waitForRendering(frame)
            shot(screen, "brief-photo-pick")
            // What the attach sheet's camera couldn't take is said in a toast too.
            screen.attachSheet.say("scan2.jpg can't be attached: its picture format isn't supported.")
            compare(frame.said.length, 2)
            compare(frame.said[1], "scan2.jpg can't be attached: its picture format isn't supported.")
        }

        function test_screenshots_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_screenshots(data) {
            Store.lang = data.lang
            BriefTest.setLang(data.lang)
            let screen = open(BriefTest.make("", data.lang === "ar" ? "موقع لمخبزي" : "A site for my bakery"))
            verify(shown(named(screen, "asking")))
            shot(screen, "brief-loading")

            const failed = BriefTest.make("Essay", data.lang === "ar" ? "مقال عن القهوة" : "An essay about coffee")
            BriefTest.answer(failed, { error: data.lang === "ar" ? "الخدمة مشغولة الآن." : "The service is busy right now." }, 503)
            screen = open(failed)
            verify(shown(named(screen, "error")))
            shot(screen, "brief-error")

            const brief = asked()
            brief.setAnswer("look", "Calm")
            brief.setAnswer("who", "Families nearby")
            screen = open(brief)
            screen.openSheet("logo")
            screen.attachSheet.deliver([BriefTest.photo("orange")])
            BriefTest.addDocument(brief, "logo", "menu.pdf", "Bread")
            shot(screen, "brief-questions")
            if (data.lang === "ar")
                compare(named(screen, "caption").text, "قبل أن أبني")
        }
    }
}

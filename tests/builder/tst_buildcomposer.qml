import QtQuick
import QtTest
import Tamsor.Builder
import Tamsor.BuilderTest
import Tamsor.Service
import Tamsor.Shell

// The build screen's composer and file sheet against the stand-in: the send rule, Stop while
// the agent works, waiting attachments, dictation, the placeholders, picked documents and
// their notes, and the file sheet in both languages; screenshots of the composer.
Item {
    id: window
    width: 900
    height: 900

    Component {
        id: screenMaker
        Item {
            id: frame
            property alias screen: screen
            property var session
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            BuildScreen {
                id: screen
                anchors.fill: parent
                session: frame.session
            }
        }
    }
    // Stands in for the speech listener: words arrive when the test says so.
    Component {
        id: fakeListener
        QtObject {
            property bool on: false
            property string words: ""
            property string lang: ""
            // The languages it has a recognizer for here.
            property var langs: ["en"]
            function canListen(l) { return langs.indexOf(l) >= 0 }
            function start(l) { lang = l; words = ""; on = true }
            function stop() { on = false }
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
    function shown(item) {
        for (let i = item; i; i = i.parent)
            if (!i.visible)
                return false
        return true
    }

    TestCase {
        name: "BuildComposer"
        when: windowShown

        property var frame

        function open(session) {
            frame = createTemporaryObject(screenMaker, window, { session: session, width: window.width, height: window.height })
            verify(frame)
            waitForRendering(frame)
            return frame.screen
        }
        function type(screen, text) {
            screen.composer.field.text = text
            compare(screen.input, text)
        }
        function hang(action) {
            BuildTest.script([{ path: "api/ai", query: { action: action }, times: 1, hang: true,
                                events: [{ event: "think", data: {} }] }])
        }

        function init() {
            Store.lang = "en"
            Appearance.forced = "light"
            BuildTest.reset()
            BuildTest.setLang("en")
        }

        function test_sendRule_data() {
            return [
                { tag: "spaces and tabs only", input: "  \t ", sendable: false },
                { tag: "words", input: "Make it blue", sendable: true },
                { tag: "line breaks only", input: "\n\n", sendable: true },
            ]
        }
        function test_sendRule(data) {
            BuildTest.script([{ path: "api/ai", query: { action: "build" }, events: [{ event: "done", data: {} }] }])
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            type(screen, data.input)
            const send = named(screen, "send")
            compare(send.enabled, data.sendable)
            compare(Qt.colorEqual(send.background.color, data.sendable ? Ink.indigo : Ink.ink3), true)
            mouseClick(send)
            if (!data.sendable) {
                compare(screen.input, data.input)
                return
            }
            compare(screen.input, "")
            verify(!screen.composer.field.activeFocus)
            wait(300)
            // The session drops a blank message.
            compare(BuildTest.requests("build").length, data.input.trim() === "" ? 0 : 1)
        }

        // Each message starts paid work, so only the button sends: Return, keypad Enter and
        // Shift+Return start a new line, as in any text of several lines; the button then sends
        // the text once.
        function test_onlyTheButtonSends_data() {
            return [
                { tag: "Return", key: Qt.Key_Return, mods: Qt.NoModifier },
                { tag: "keypad Enter", key: Qt.Key_Enter, mods: Qt.KeypadModifier },
                { tag: "Shift+Return", key: Qt.Key_Return, mods: Qt.ShiftModifier }
            ]
        }
        function test_onlyTheButtonSends(data) {
            BuildTest.script([{ path: "api/ai", query: { action: "build" }, events: [{ event: "done", data: {} }] }])
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            type(screen, "Hello")
            screen.composer.field.forceActiveFocus()
            screen.composer.field.cursorPosition = screen.composer.field.length
            keyClick(data.key, data.mods)
            compare(screen.input, "Hello\n") // a line break went into the text
            verify(screen.composer.field.activeFocus)
            mouseClick(named(screen, "send"))
            tryVerify(() => BuildTest.requests("build").length === 1, 3000, "one message sent")
            compare(BuildTest.requests("build")[0].body.text, "Hello")
            compare(screen.input, "")
        }

        function test_stopWhileRunning() {
            hang("build")
            BuildTest.script([{ path: "api/ai", query: { action: "build_stop" }, json: {} }])
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.pressed(() => session.startSend("Build it", [], false))
            verify(session.running)
            const screen = open(session)
            verify(named(screen, "stop"))
            verify(!named(screen, "send"))
            // Typing and attaching go on while the agent works.
            type(screen, "Also a menu")
            verify(shown(named(screen, "attach")) && named(screen, "attach").enabled)
            compare(screen.composer.field.readOnly, false)
            mouseClick(named(screen, "stop"))
            tryVerify(() => BuildTest.requests("build_stop").length === 1)
        }

        function test_waitingAttachments() {
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            verify(!shown(named(screen, "attached")))
            session.attach = [{ name: "photo-1.jpg", mime: "image/jpeg", data: "AAAA" }, { name: "a.txt", text: "x" }]
            verify(shown(named(screen, "attached")))
            verify(find(named(screen, "attached"), i => i.text === "2 attached"))
            // Attachments alone are never sent.
            verify(!named(screen, "send").enabled)
            waitForRendering(frame)
            mouseClick(named(screen, "removeAttached"))
            compare(session.attach.length, 0)
            verify(!shown(named(screen, "attached")))
        }

        function test_dictation() {
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            const listener = createTemporaryObject(fakeListener, window)
            screen.dictation = listener
            verify(shown(named(screen, "mic")))
            type(screen, "typed before")
            mouseClick(named(screen, "mic"))
            verify(listener.on)
            compare(listener.lang, "en")
            listener.words = "a bakery"
            compare(screen.input, "a bakery")
            listener.words = "a bakery site"
            compare(screen.input, "a bakery site")
            // Sending stops dictation.
            mouseClick(named(screen, "send"))
            verify(!listener.on)
            compare(screen.input, "")
            listener.words = "late words"
            compare(screen.input, "")
            // No microphone where the listener cannot listen in the app's language.
            const deaf = createTemporaryObject(fakeListener, window, { langs: [] })
            screen.dictation = deaf
            verify(!shown(named(screen, "mic")))
        }

        function test_placeholders() {
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            compare(screen.composer.field.placeholderText, "Describe what to build…")
            BuildTest.take(session, "say", { id: "s1", text: "Hi" })
            compare(screen.composer.field.placeholderText, "Tell it what to change…")
        }

        function test_pickedDocuments() {
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            type(screen, "Use these")
            // What the composer shows at each change of `readingFiles` (a quick read may end
            // before `documents` returns, so the states are noted as they come).
            const seen = []
            const note = () => seen.push({ reading: screen.readingFiles, shown: shown(named(screen, "reading")),
                                           send: named(screen, "send").enabled })
            screen.readingFilesChanged.connect(note)
            screen.picks.documents([BuildTest.textFile("menu.txt", "Bread, cake"), BuildTest.textFile("blank.txt", "  ")])
            tryVerify(() => seen.length >= 2 && !screen.readingFiles)
            screen.readingFilesChanged.disconnect(note)
            compare(seen.length, 2)
            verify(seen[0].reading)
            verify(seen[0].shown)
            verify(!seen[0].send)
            verify(!seen[1].shown)
            compare(session.attach.length, 1)
            compare(session.attach[0].name, "menu.txt")
            verify(shown(named(screen, "fileNote")))
            compare(screen.fileNote, "Couldn't read any words in blank.txt.")
            // Sending clears the note; the next pick without notes leaves none.
            verify(named(screen, "send").enabled)
            BuildTest.script([{ path: "api/ai", query: { action: "build" }, events: [{ event: "done", data: {} }] }])
            mouseClick(named(screen, "send"))
            compare(screen.fileNote, undefined)
            tryVerify(() => BuildTest.requests("build").length === 1)
            compare(BuildTest.requests("build")[0].body.files[0].name, "menu.txt")
            compare(session.attach.length, 0)
        }

        // A pick of the photo library: a picture waits as a photo; a PDF saved as ".jpg" as the
        // document it is, as from Files, the reading line up and sending held meanwhile; a
        // phone's HEIC photo is said in the composer's note, in the interface language.
        function test_photoPick_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_photoPick(data) {
            Store.lang = data.lang
            BuildTest.setLang(data.lang)
            const session = BuildTest.make("p1", "T", undefined)
            const screen = open(session)
            type(screen, "Use these")
            screen.composer.attachPhotos()
            // No portal answers here: the app's own dialog comes up, and is closed.
            tryVerify(() => screen.photoPicker.dialog !== null && screen.photoPicker.dialog.opened, 5000)
            screen.photoPicker.close()
            tryVerify(() => !screen.photoPicker.shown, 5000)
            const seen = []
            const note = () => seen.push({ reading: screen.readingFiles, shown: shown(named(screen, "reading")),
                                           send: named(screen, "send").enabled })
            screen.readingFilesChanged.connect(note)
            screen.photoPicker.picked([BuildTest.pickedFile("shop.jpg", "jpeg"), BuildTest.pickedFile("scan.jpg", "pdf"),
                                       BuildTest.pickedFile("IMG_0042.heic", "heic")])
            tryVerify(() => seen.length >= 2 && !screen.readingFiles, 20000)
            screen.readingFilesChanged.disconnect(note)
            compare(seen.length, 2)
            verify(seen[0].reading)
            verify(seen[0].shown)
            verify(!seen[0].send)
            verify(!seen[1].shown)
            verify(seen[1].send)
            compare(session.attach.map(f => f.name), ["photo-1.jpg", "scan.jpg"])
            compare(session.attach[0].mime, "image/jpeg")
            compare(session.attach[1].text, "Opening hours: nine to five")
            compare(screen.fileNote, Lang.t("IMG_0042.heic can't be attached: its picture format isn't supported.",
                                            "تعذّر إرفاق IMG_0042.heic: صيغة هذه الصورة غير مدعومة."))
            verify(shown(named(screen, "fileNote")))
            // A pick of photos alone leaves the note as it was.
            screen.photoPicker.picked([BuildTest.pickedFile("logo.jpg", "jpeg")])
            tryVerify(() => session.attach.length === 3, 20000)
            compare(session.attach[2].name, "photo-1.jpg")
            verify(shown(named(screen, "fileNote")))
            const shots = BuildTest.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/build-photo-pick-" + data.lang + ".png")
        }

        function test_fileSheet_data() {
            return [
                { tag: "a body", lang: "en", path: "index.html", text: "<h1>Hi</h1>\n<p>A very long line that goes on and on</p>" },
                { tag: "no body", lang: "en", path: "logo.png", text: "(not a text file)" },
                { tag: "not listed", lang: "en", path: "gone.css", text: "(not a text file)" },
                { tag: "Arabic: left to right", lang: "ar", path: "index.html", text: "<h1>Hi</h1>\n<p>A very long line that goes on and on</p>" },
            ]
        }
        function test_fileSheet(data) {
            Store.lang = data.lang
            BuildTest.setLang(data.lang)
            const session = BuildTest.make("p1", "T", "cafe")
            BuildTest.setFiles(session, [{ path: "index.html", body: "<h1>Hi</h1>\n<p>A very long line that goes on and on</p>" },
                                         { path: "logo.png" }])
            const screen = open(session)
            screen.tab = 2
            tryVerify(() => named(screen, "file0") !== null)
            screen.openFile = data.path
            // The sheet sits over the window, not inside the screen.
            const over = frame.Window.window.contentItem
            const title = named(over, "sheetTitle")
            tryVerify(() => shown(title))
            compare(title.text, data.path)
            const body = named(over, "sheetText")
            compare(body.text, data.lang === "ar" && data.text === "(not a text file)" ? "(ليس ملفًا نصيًا)" : data.text)
            compare(body.readOnly, true)
            compare(body.selectByMouse, true)
            const flick = named(over, "sheetBody")
            compare(flick.LayoutMirroring.enabled, false)
            verify(body.mapToItem(flick, 0, 0).x < 20)
            const shots = BuildTest.shotsFolder()
            if (shots !== "" && data.path === "index.html")
                grabImage(frame).save(shots + "/build-file-" + data.lang + ".png")
            keyClick(Qt.Key_Escape)
            tryCompare(screen, "openFile", undefined)
        }

        function test_shot_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_shot(data) {
            Store.lang = data.lang
            BuildTest.setLang(data.lang)
            const ar = data.lang === "ar"
            const session = BuildTest.make("p1", ar ? "مخبز الحي" : "Corner bakery", undefined)
            BuildTest.take(session, "say", { id: "s1", text: ar ? "جاهز." : "Ready." })
            const screen = open(session)
            screen.dictation = createTemporaryObject(fakeListener, window)
            session.attach = [{ name: "photo-1.jpg", mime: "image/jpeg", data: "AAAA" }]
            const notes = ar ? ["menu.pdf طويل: أضيف الجزء الأول فقط.", "prices.xlsx فارغ."]
                             : ["menu.pdf is long: only the first part was added.", "prices.xlsx is empty."]
            screen.fileNote = notes.join("\n")
            // In Arabic each note is a right-to-left line even when a file's name opens it.
            compare(named(screen, "fileNote").text, ar ? notes.map(n => "\u200F" + n).join("\n") : notes.join("\n"))
            type(screen, ar ? "اجعل الخلفية زرقاء" : "Make the background blue")
            wait(200)
            const shots = BuildTest.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/build-composer-" + data.lang + ".png")
        }
    }
}

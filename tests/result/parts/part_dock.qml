import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Platform
import Tamsor.Inputs
import Tamsor.Result
import Tamsor.Testing

Item {
    id: window
    width: 640
    height: 480
    Rectangle { anchors.fill: parent; color: Ink.paper }
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Component {
        id: dockComponent
        ResultDock {
            width: 600
            y: 380
        }
    }

    TestCase {
        name: "ResultDock"
        when: windowShown

        function dock(fields, extra) {
            const job = Jobs.make("Plan a trip to Oman", fields)
            const props = Object.assign({ job: job }, extra || {})
            const d = createTemporaryObject(dockComponent, window, props)
            verify(d)
            return d
        }
        function shown(d, name) {
            const item = findChild(d, name)
            verify(item, name)
            return item.visible
        }
        function spy(d, signalName) {
            const s = Qt.createQmlObject("import QtTest; SignalSpy {}", window)
            s.target = d
            s.signalName = signalName
            return s
        }

        // After a failure: the two buttons for each failure code and request shape.
        function test_failureRows_data() {
            return [
                { tag: "plain failure", fields: { error: "x" }, made: "", first: "retryIcon", primary: Lang.t("Try again", "أعد المحاولة") },
                { tag: "chosen model", fields: { error: "x", model: "openai" }, made: "", first: "bestAI", primary: Lang.t("Try again", "أعد المحاولة") },
                { tag: "blocked", fields: { error: "x", errorCode: "blocked", model: "openai" }, made: "", first: "changeWords", primary: Lang.t("Try again", "أعد المحاولة") },
                { tag: "video gone", fields: { error: "x", errorCode: "gone", model: "gemini-video" }, made: "video", first: "retryIcon", primary: Lang.t("Make the picture now", "اصنع الصورة الآن") },
                { tag: "Limit is not limit", fields: { error: "x", errorCode: "Limit" }, made: "video", first: "retryIcon", primary: Lang.t("Try again", "أعد المحاولة") }
            ]
        }
        function test_failureRows(data) {
            const d = dock(data.fields, { made: data.made })
            for (const name of ["retryIcon", "bestAI", "changeWords"])
                compare(shown(d, name), name === data.first, name)
            compare(findChild(d, "failedPrimary").text, data.primary)
            // Nothing of the success row after a failure.
            verify(!shown(d, "notRight"))
            verify(!shown(d, "nextStep"))

            const retry = spy(d, "retry")
            const instead = spy(d, "instead")
            const edit = spy(d, "edit")
            mouseClick(findChild(d, data.first))
            mouseClick(findChild(d, "failedPrimary"))
            if (data.first === "changeWords")
                compare(edit.count, 1)
            if (data.first === "bestAI")
                compare(retry.signalArguments[0][0], true)
            if (data.first === "retryIcon")
                compare(retry.signalArguments[0][0], false)
            if (data.primary === Lang.t("Make the picture now", "اصنع الصورة الآن")) {
                compare(instead.count, 1)
                compare(instead.signalArguments[0][0], "image")
            } else {
                compare(retry.signalArguments[retry.count - 1][0], false)
            }
        }

        // A words answer: the follow-up field above "Send to", "Read it" and "Not right?",
        // and never a next-step button.
        function test_wordsAnswer() {
            const steps = [{ step: 0, name: "Make its picture", icon: "photo.fill" }]
            const d = dock({ text: "An answer" }, { made: "", wordsReply: true, steps: steps })
            verify(d.field.visible)
            verify(shown(d, "sendTo"))
            verify(shown(d, "readIt"))
            verify(shown(d, "notRight"))
            verify(!shown(d, "nextStep"))
            const ask = spy(d, "ask")
            mouseClick(findChild(d, "notRight"))
            compare(ask.count, 1)
        }

        // A picture without words: "Not right?" and the first next step only.
        function test_pictureResult() {
            const steps = [{ step: 1, name: Lang.t("Animate it", "حرّكه"), icon: "film.fill" },
                           { step: 3, name: Lang.t("Write the post", "اكتب المنشور"), icon: "text.bubble.fill" }]
            const d = dock({ mediaKind: "image" }, { made: "image", wordsReply: false, steps: steps })
            verify(!d.field.visible)
            verify(!shown(d, "sendTo"))
            verify(!shown(d, "readIt"))
            verify(shown(d, "notRight"))
            verify(shown(d, "nextStep"))
            compare(findChild(d, "nextStep").text, steps[0].name)
            const next = spy(d, "next")
            mouseClick(findChild(d, "nextStep"))
            compare(next.count, 1)
            compare(next.signalArguments[0][0], 1)
        }

        // "Send to": copy, another assistant (the prompt, else the brief, whole on the
        // clipboard), mail.
        function test_sendTo() {
            const d = dock({ text: "The answer & more" }, { wordsReply: true })
            const say = spy(d, "say")
            d.sendTo("copy")
            compare(Pasteboard.text(), "The answer & more")
            compare(say.signalArguments[0][0], Lang.t("Copied", "نُسخ"))

            const before = Jobs.opened.length
            d.sendTo("claude")
            compare(Pasteboard.text(), "Plan a trip to Oman")
            compare(Jobs.opened.length, before + 1)
            compare(Jobs.opened[before], "https://claude.ai/new?q=Plan%20a%20trip%20to%20Oman")

            const withPrompt = dock({ text: "t", prompt: "a=1&b=2" }, { wordsReply: true })
            withPrompt.sendTo("chatgpt")
            compare(Pasteboard.text(), "a=1&b=2")
            compare(Jobs.opened[Jobs.opened.length - 1], "https://chatgpt.com/?q=a%3D1%26b%3D2")

            const keys = d.sendMenu.entries.map(e => e.key)
            compare(keys, Mail.available ? ["copy", "mail", "save", "claude", "chatgpt"] : ["copy", "save", "claude", "chatgpt"])
            d.sendTo("mail")
            // The mail view hands the message over and closes at once: the job's title as
            // subject, the answer as the plain-text body, no attachment.
            tryCompare(d, "mailing", false)
            tryVerify(() => Jobs.mailed().length === 5)
            compare(Jobs.mailed(), ["--utf8", "--subject", "Plan a trip to Oman", "--body", "The answer & more"])
        }

        // The buttons for an answer in words come with its first text, and what is copied or
        // mailed is the answer as it is when chosen: it may have grown since the dock was made.
        function test_sendsTheAnswerAsItIsThen() {
            const d = dock({}, { wordsReply: true })
            verify(!shown(d, "sendTo"))
            verify(!shown(d, "readIt"))
            Jobs.stream(d.job, "The answer")
            verify(shown(d, "sendTo"))
            verify(shown(d, "readIt"))
            d.sendTo("copy")
            compare(Pasteboard.text(), "The answer")
            Jobs.stream(d.job, " grows.")
            d.sendTo("copy")
            compare(Pasteboard.text(), "The answer grows.")
            Jobs.stream(d.job, " Again.")
            d.sendTo("mail")
            tryCompare(d, "mailing", false)
            tryVerify(() => Jobs.mailed()[4] === "The answer grows. Again.")
        }

        // "Read it" follows the shared voice: tapping while it reads stops it.
        function test_readIt() {
            Jobs.holdVoice()
            const d = dock({ text: "Read **this**" }, { wordsReply: true })
            const button = findChild(d, "readIt")
            compare(button.symbol, "speaker.wave.2.fill")
            mouseClick(button)
            verify(Voice.speaking)
            compare(button.symbol, "stop.fill")
            mouseClick(button)
            verify(!Voice.speaking)
            compare(button.symbol, "speaker.wave.2.fill")
        }

        // "Send to" opens at its button, just above it with their leading edges lined up.
        function test_sendMenuAtItsButton() {
            const d = dock({ text: "An answer" }, { wordsReply: true, follow: "" })
            d.y = 330
            waitForRendering(window)
            const button = findChild(d, "sendTo")
            mouseClick(button)
            tryVerify(() => d.sendMenu.shown)
            // The menu's rows live in the window's overlay.
            const findItem = (item, name) => {
                if (!item)
                    return null
                if (item.objectName === name)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = findItem(item.children[i], name)
                    if (found)
                        return found
                }
                return null
            }
            const copy = findItem(window.Window.window.contentItem, "menu:copy")
            verify(copy)
            tryVerify(() => copy.visible && copy.width > 0)
            wait(50)
            const b = button.mapToItem(null, 0, 0)
            const row = copy.mapToItem(null, 0, 0)
            verify(row.y < b.y, "above its button")
            verify(b.y - row.y < 320, "right above it: " + (b.y - row.y))
            if (Lang.arabic)
                verify(Math.abs((row.x + copy.width) - (b.x + button.width)) < 40, "trailing edges " + row.x + " " + b.x)
            else
                verify(Math.abs(row.x - b.x) < 40, "leading edges " + row.x + " " + b.x)
            const dir = Jobs.shots()
            if (dir !== "")
                grabImage(window).save(dir + "/result-sendto-" + Lang.current + ".png")
            d.sendMenu.close()
            tryVerify(() => !d.sendMenu.shown)
        }

        // "Save as a file…" is in the menu itself (no second menu of one item): the app's own
        // dialog (no portal here) proposes the answer's title as a Markdown file, Return saves
        // the answer (as it is then, streamed text too) under the name typed, and the screen
        // hears "Saved" only once it is there.
        function test_saveAsAFile() {
            const d = dock({ text: "## Oman\n\n" }, { wordsReply: true })
            Jobs.stream(d.job, "Five days.")
            const say = spy(d, "say")
            const entry = d.sendMenu.entries.find(e => e.key === "save")
            compare(entry.text, Lang.t("Save as a file…", "احفظه في ملف…"))
            d.sendMenu.choose("save")
            const chooser = d.shareView.saveChooser
            tryVerify(() => chooser.dialog !== null && chooser.dialog.opened)
            const dialog = chooser.dialog
            compare(dialog.nameField.text, "Plan a trip to Oman.md")
            tryVerify(() => !dialog.model.loading)
            dialog.nameField.text = "oman-plan.md"
            dialog.nameField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(say, "count", 1)
            compare(say.signalArguments[0][0], Lang.t("Saved", "حُفظ"))
            const saved = dialog.model.fileNamed("oman-plan.md")
            compare(Jobs.readFile(saved), "## Oman\n\nFive days.")
            Jobs.removeFile(saved)
        }

        // Another assistant with no browser to open it: the text is on the clipboard, and the
        // user is told what is missing.
        function test_handoffWithoutBrowser() {
            // A browser takes the first dock's address; nothing takes the second's. The answers
            // come in the order asked, so once the second is told the first has said nothing.
            const taken = dock({ text: "t" }, { wordsReply: true })
            const takenSay = spy(taken, "say")
            taken.sendTo("chatgpt")
            Jobs.setSetting("handoff.claude", "https://nothing-opens.example")
            const d = dock({ text: "t" }, { wordsReply: true })
            const say = spy(d, "say")
            d.sendTo("claude")
            Jobs.setSetting("handoff.claude", "")
            compare(Pasteboard.text(), "Plan a trip to Oman")
            tryCompare(say, "count", 1)
            compare(say.signalArguments[0][0], Lang.t("No web browser is set up on this computer.",
                                                      "لا يوجد متصفح ويب مُعدّ على هذا الحاسوب."))
            compare(takenSay.count, 0)
        }

        // Without a sound output "Read it" says why nothing is heard, once per launch.
        function test_readItWithoutSound() {
            Jobs.muteVoice()
            const d = dock({ text: "Read this" }, { wordsReply: true })
            const say = spy(d, "say")
            const button = findChild(d, "readIt")
            mouseClick(button)
            compare(say.count, 1)
            compare(say.signalArguments[0][0], Lang.t("There's no sound output on this computer to read it aloud.",
                                                      "لا يوجد مخرج صوت على هذا الحاسوب لقراءته بصوت عالٍ."))
            mouseClick(button) // stops
            mouseClick(button)
            const again = dock({ text: "Read that" }, { wordsReply: true })
            const sayAgain = spy(again, "say")
            mouseClick(findChild(again, "readIt"))
            compare(say.count, 1)
            compare(sayAgain.count, 0)
            Jobs.holdVoice()
        }

        function test_followUpThroughTheDock() {
            const d = dock({ text: "t" }, { wordsReply: true, follow: "  Why?\n" })
            const follow = spy(d, "followUp")
            mouseClick(findChild(d, "sendFollow"))
            compare(follow.signalArguments[0][0], "Why?")
            compare(d.follow, "")
        }

        // Pictures to look at: a words answer's dock and a failed video's, in the language in force.
        function test_shots() {
            const words = dock({ text: "An answer" }, { wordsReply: true, follow: "" })
            words.y = 20
            const failed = dock({ error: "x", errorCode: "gone", model: "gemini-video" }, { made: "video" })
            failed.y = 200
            const picture = dock({ mediaKind: "image" }, { made: "image", steps: [{ step: 1, name: Lang.t("Animate it", "حرّكه"), icon: "film.fill" }] })
            picture.y = 330
            waitForRendering(window)
            const image = grabImage(window)
            const dir = Jobs.shots()
            if (dir !== "")
                image.save(dir + "/result-dock-" + Lang.current + ".png")
        }
    }
}

import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Platform
import Tamsor.Result

// The result screen driven by a job fed with the service's events: the sections as they come
// and go, the status sentences, the progress colours (also after a failure), the cards' texts,
// "Fix it", the prompt's Copy, the follow-up suggestions, the screen's own state across jobs
// and the motion rule. Runs once per interface language; writes screenshots to shotsDir.
Item {
    id: root
    width: 760
    height: 1500

    // What the window does for Arabic: mirror everything below it.
    Item {
        id: window
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            color: Ink.paper
        }
        ResultScreen {
            id: screen
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: fixSpy
        target: screen
        signalName: "fixIt"
    }
    SignalSpy {
        id: saySpy
        target: screen
        signalName: "say"
    }
    SignalSpy {
        id: backSpy
        target: screen
        signalName: "back"
    }
    SignalSpy {
        id: followSpy
        target: screen
        signalName: "followUp"
    }

    // The window's way back, as the home screen has it.
    Shortcut {
        id: wayBack
        property int taken: 0
        sequence: "Escape"
        onActivated: taken++
    }

    TestCase {
        id: test
        name: "ResultScreen"
        when: windowShown

        readonly property var sonnet: ({ kind: "general", name: "Claude Sonnet", provider: "anthropic",
                                          why: "Best for careful writing", points: 12 })
        readonly property string promptText: "Write a short poem about the sea, in four lines."
        property var job: null

        function t(en, ar) {
            return Lang.arabic ? ar : en
        }
        function init() {
            job = jobFeed.make(t("A poem about the sea", "قصيدة عن البحر"))
            screen.job = job
            screen.showPrompt = false
            screen.follow = ""
            screen.asking = false
            screen.reason = ""
            fixSpy.clear()
            saySpy.clear()
            backSpy.clear()
            followSpy.clear()
        }
        function cleanup() {
            screen.job = null
            jobFeed.drop(job)
            job = null
        }
        function feed(events) {
            for (const e of events)
                jobFeed.take(job, e[0], e[1] || {})
            jobFeed.flush(job)
            settle()
        }
        // Lets the column and the layouts inside it place what changed (a frame), so clicks
        // land where things are.
        function settle() {
            waitForItemPolished(findChild(screen, "column"))
            wait(50)
        }
        function part(name) {
            const item = findChild(screen, name)
            verify(item !== null, "no " + name)
            return item
        }
        // A section is on screen: present and laid out with some height.
        function shown(name) {
            const item = part(name)
            return item.visible && item.height > 0
        }
        function shownSections() {
            const all = ["header", "route", "progress", "prompt", "photo", "working", "media", "answer", "check",
                         "searching", "sources", "more", "ideas", "problem"]
            return all.filter(shown)
        }
        function textOf(parent, name) {
            return findChild(parent, name).text
        }
        function stepLook(i) {
            const step = findChild(part("progress"), "step" + i)
            return { label: findChild(step, "label"), step: step }
        }
        function waitColours(expected) {
            // expected: per step "lit", "red" or "off"
            for (let i = 0; i < 4; ++i) {
                const look = stepLook(i)
                const want = expected[i] === "lit" ? [Ink.mint, Ink.ink]
                           : expected[i] === "red" ? [Ink.red, Ink.red] : [Ink.rule, Ink.ink3]
                tryVerify(() => Qt.colorEqual(look.step.barColor, want[0]) && Qt.colorEqual(look.label.color, want[1]),
                          3000, "step " + i + " should be " + expected[i])
                tryVerify(() => Qt.colorEqual(look.step.children[0].color, want[0]), 3000, "bar " + i + " settles")
            }
        }
        function status() {
            return part("working").children[0].item.text
        }
        function shot(name) {
            if (shotsDir === "")
                return
            wait(400) // let the step colours settle
            grabImage(root).save(shotsDir + "/result-" + name + "-" + Lang.current + ".png")
        }

        function test_beforeAnyEvent() {
            compare(shownSections(), ["header", "route", "progress", "working"])
            compare(textOf(screen, "title"), t("A poem about the sea", "قصيدة عن البحر"))
            compare(textOf(screen, "routeName"), "Tamsor AI")
            compare(findChild(screen, "maker").provider, "anthropic")
            verify(!findChild(screen, "points").visible)
            verify(!findChild(screen, "routeWhy").visible)
            compare(status(), t("Writing the prompt for Tamsor AI…", "يكتب الطلب لـ Tamsor AI…"))
            verify(findChild(screen, "thinking") !== null)
            waitColours(["lit", "off", "off", "off"])
            verify(!part("dock").visible)
        }

        function test_wordsJobFromStartToEnd() {
            feed([["route", sonnet]])
            compare(textOf(screen, "routeName"), "Claude Sonnet")
            compare(textOf(screen, "routeWhy"), "Best for careful writing")
            compare(textOf(screen, "points"), t("~12", "\u2066~12\u2069"))
            compare(status(), t("Writing the prompt for Claude Sonnet…", "يكتب الطلب لـ Claude Sonnet…"))

            feed([["prompt", { prompt: promptText, score: 8 }]])
            compare(shownSections(), ["header", "route", "progress", "prompt", "working"])
            verify(!findChild(part("prompt"), "content").visible, "the prompt starts closed")
            compare(status(), t("Claude Sonnet is on it…", "Claude Sonnet يعمل عليه…"))
            waitColours(["lit", "lit", "off", "off"])

            feed([["text", { t: "## The sea\n\nWaves fold over, " }], ["text", { t: "and over." }]])
            compare(shownSections(), ["header", "route", "progress", "prompt", "working", "answer"])
            compare(status(), t("Claude Sonnet is answering…", "Claude Sonnet يجيب…"))
            verify(findChild(part("answer"), "markdown").streaming)
            waitColours(["lit", "lit", "lit", "off"])
            shot("running")

            feed([["answered", {}]])
            compare(status(), t("Checking it against your brief…", "يراجعه مقابل طلبك…"))
            verify(!findChild(part("answer"), "markdown").streaming)
            verify(part("dock").visible)
            waitColours(["lit", "lit", "lit", "lit"])

            feed([["fixing", { fix: "" }]])
            compare(status(), t("Fixing one miss…", "يصلح نقصًا واحدًا…"))

            feed([["check", { score: 9, checks: [{ ok: true, text: "Four lines" }, { ok: false, text: "Mentions gulls" }] }],
                  ["next", { items: ["Make it rhyme", "Translate it to French", "Add a title"] }],
                  ["done", { points: 9, left: 91 }]])
            compare(shownSections(), ["header", "route", "progress", "prompt", "answer", "check", "ideas"])
            compare(textOf(screen, "points"), t("9 points", "9 نقطة"))
            // Sections shown together end fully drawn, however their fades were interrupted.
            for (const name of ["check", "ideas", "answer"])
                tryCompare(part(name), "opacity", 1)
            shot("finished")

            // The second suggestion asks it of the same job.
            const second = findChild(part("ideas"), "idea1")
            verify(second.text === "Translate it to French")
            mouseClick(second)
            compare(followSpy.count, 1)
            compare(followSpy.signalArguments[0][0], job)
            compare(followSpy.signalArguments[0][1], "Translate it to French")
        }

        function test_promptCopy() {
            feed([["prompt", { prompt: promptText }]])
            mouseClick(findChild(part("prompt"), "toggle"))
            verify(screen.showPrompt)
            tryVerify(() => findChild(part("prompt"), "content").visible)
            compare(findChild(part("prompt"), "promptText").text, promptText)
            // The hand-off titles stay in Latin script in both languages.
            compare(findChild(part("prompt"), "claudeButton").text, "Claude")
            compare(findChild(part("prompt"), "chatgptButton").text, "ChatGPT")
            Pasteboard.setText("something else")
            mouseClick(findChild(part("prompt"), "copyButton"))
            compare(Pasteboard.text(), promptText)
            compare(saySpy.count, 1)
            compare(saySpy.signalArguments[0][0], t("Prompt copied", "نُسخ الطلب"))
            // "Claude" hands the prompt over: all of it on the clipboard, and in the address
            // as one query value.
            Pasteboard.setText("something else")
            mouseClick(findChild(part("prompt"), "claudeButton"))
            compare(Pasteboard.text(), promptText)
            const address = jobFeed.opened()[jobFeed.opened().length - 1]
            verify(address.startsWith("https://claude.ai/new?q="), address)
            compare(decodeURIComponent(address.slice("https://claude.ai/new?q=".length)), promptText)
            wait(600)
            mouseClick(findChild(part("prompt"), "toggle"))
            verify(!screen.showPrompt)
        }

        function test_checkCard_data() {
            return [
                { tag: "score 6 is amber", score: 6, text: "6/10", colour: Ink.amber },
                { tag: "score 7 is mint", score: 7, text: "7/10", colour: Ink.mint },
                { tag: "score 12 unchanged", score: 12, text: "12/10", colour: Ink.mint },
            ]
        }
        function test_checkCard(data) {
            feed([["text", { t: "An answer." }], ["answered", {}],
                  ["check", { score: data.score, checks: [{ ok: true, text: "Short" }, { ok: false, text: "Has a price" }] }]])
            verify(shown("check"))
            const card = part("check")
            compare(findChild(card, "score").text, data.text)
            verify(Qt.colorEqual(findChild(card, "score").color, data.colour))
            const passed = findChild(card, "check0")
            const missed = findChild(card, "check1")
            compare(findChild(passed, "mark").name, "checkmark")
            verify(Qt.colorEqual(findChild(passed, "mark").color, Ink.mint))
            compare(findChild(missed, "mark").name, "xmark")
            verify(Qt.colorEqual(findChild(missed, "mark").color, Ink.red))
            verify(!findChild(card, "fixButton").visible, "no fix, no button")
            verify(!findChild(card, "fixed").visible)

            // A retry takes the card away until the next check.
            feed([["retry", { why: "Trying again" }]])
            verify(!shown("check"))
        }

        function test_fixIt() {
            feed([["text", { t: "An answer." }], ["answered", {}],
                  ["check", { score: 5, fix: "Add the price in euros.", fixed: "Shorter lines" }]])
            const card = part("check")
            compare(findChild(card, "fix").text, "Add the price in euros.")
            compare(findChild(card, "fixed").text, t("Fixed: ", "أُصلح: ") + "Shorter lines")
            const button = findChild(card, "fixButton")
            verify(button.visible)
            compare(button.text, t("Fix it", "أصلحه"))
            mouseClick(button)
            compare(fixSpy.count, 1)
            compare(fixSpy.signalArguments[0][0], job)
            compare(fixSpy.signalArguments[0][1], "Add the price in euros.")
        }

        function test_failure_data() {
            return [
                { tag: "before the prompt", events: [], steps: ["lit", "red", "off", "off"],
                  sections: ["header", "route", "progress", "problem"] },
                { tag: "after the prompt", events: [["prompt", { prompt: "p" }]], steps: ["lit", "lit", "red", "off"],
                  sections: ["header", "route", "progress", "prompt", "problem"] },
                { tag: "after text", events: [["prompt", { prompt: "p" }], ["text", { t: "Half an answer" }]],
                  steps: ["lit", "lit", "lit", "red"], sections: ["header", "route", "progress", "prompt", "answer", "problem"] },
            ]
        }
        function test_failure(data) {
            feed(data.events.concat([["error", { error: "The model is busy." }]]))
            compare(shownSections(), data.sections)
            waitColours(data.steps)
            verify(part("dock").visible)
            const card = part("problem")
            compare(textOf(card, "heading"), t("It stopped part way", "توقف في المنتصف"))
            compare(textOf(card, "errorText"), "The model is busy.")
            compare(findChild(card, "problemIcon").name, "exclamationmark.triangle.fill")
            if (data.tag === "after text") {
                verify(!findChild(part("answer"), "markdown").streaming)
                shot("failed")
            }
        }

        function test_problemWords_data() {
            return [
                { tag: "limit", code: "limit", icon: "hourglass", heading: t("Not right now", "ليس الآن") },
                { tag: "blocked", code: "blocked", icon: "hand.raised.fill", heading: t("It said no to this one", "رفض هذا الطلب") },
                { tag: "Limit", code: "Limit", icon: "exclamationmark.triangle.fill", heading: t("It stopped part way", "توقف في المنتصف") },
            ]
        }
        function test_problemWords(data) {
            feed([["error", { error: "No.", code: data.code }]])
            const card = part("problem")
            compare(findChild(card, "problemIcon").name, data.icon)
            compare(textOf(card, "heading"), data.heading)
            // Always said, whatever the failure.
            verify(findChild(card, "heading").parent.children[2].text
                   === t("Nothing was charged for the part that failed.", "لم يُحتسب شيء على الجزء الذي فشل."))
        }

        function test_photoChip_data() {
            return [
                { tag: "not told", route: null, colors: ["teal"], line: t("Your photo", "صورتك") },
                { tag: "went in", route: true, colors: ["teal"], line: t("Your photo went in", "صورتك أُرسلت معه") },
                { tag: "not used", route: false, colors: ["teal"], line: t("This AI doesn't use photos", "هذا الذكاء لا يستخدم الصور") },
                { tag: "two, not told", route: null, colors: ["teal", "orange"], line: t("Your photos", "صورك") },
                { tag: "two went in", route: true, colors: ["teal", "orange"], line: t("Your photos went in", "صورك أُرسلت معه") },
            ]
        }
        function test_photoChip(data) {
            verify(!shown("photo"))
            jobFeed.attachPhotos(job, 120, 80, data.colors)
            if (data.route !== null)
                feed([["route", Object.assign({ photo: data.route }, sonnet)]])
            settle()
            verify(shown("photo"))
            compare(textOf(part("photo"), "photoLine"), data.line)
            tryCompare(part("photo"), "opacity", 1) // it fades in
            // Every photo is drawn, each clipped to its rounded square.
            compare(findChild(part("photo"), "picture" + data.colors.length), null)
            for (let i = 0; i < data.colors.length; ++i) {
                const picture = findChild(part("photo"), "picture" + i)
                compare(picture.width, 40)
                waitForRendering(picture)
                const look = grabImage(root)
                const at = picture.mapToItem(root, 0, 0)
                verify(Qt.colorEqual(look.pixel(at.x + 20, at.y + 20), data.colors[i]), "photo " + i + " is drawn")
                verify(!Qt.colorEqual(look.pixel(at.x, at.y), data.colors[i]), "its corners are rounded off")
            }
        }

        // The service can't be reached for a while: a line says the app is still trying, and it
        // goes with the next event.
        function test_stillTrying() {
            const waiting = jobFeed.make("A poem about the sea", { brief: "A poem about the sea" })
            screen.job = waiting
            jobFeed.take(waiting, "route", sonnet)
            verify(!findChild(screen, "stillTrying").visible)
            jobFeed.unreachable(waiting)
            verify(findChild(screen, "stillTrying").visible)
            compare(textOf(screen, "stillTryingText"),
                    t("Can't reach Tamsor right now. Still trying…", "تعذّر الوصول إلى تامسور الآن. ما زلنا نحاول…"))
            verify(shown("working"))
            shot("still-trying")
            jobFeed.take(waiting, "prompt", { prompt: promptText, score: 8 })
            verify(!findChild(screen, "stillTrying").visible)
            screen.job = job
            jobFeed.drop(waiting)
        }

        function test_workingViews() {
            // A picture request shows the making canvas from the first moment.
            let picture = jobFeed.make("A cat", { brief: "A cat", kind: "image" })
            screen.job = picture
            tryVerify(() => findChild(screen, "makingCanvas") !== null)
            compare(findChild(screen, "makingCanvas").text, t("Writing the prompt for Tamsor AI…", "يكتب الطلب لـ Tamsor AI…"))
            jobFeed.firstLook(picture, 32, 32, "orange", 1)
            compare(findChild(screen, "makingCanvas").text, t("Taking shape…", "تتشكل الصورة…"))
            verify(String(findChild(screen, "makingCanvas").preview).startsWith("image://held/"))
            jobFeed.firstLook(picture, 32, 32, "orange", 2)
            compare(findChild(screen, "makingCanvas").text, t("Adding the last details…", "يضيف آخر التفاصيل…"))

            const song = jobFeed.make("A song", { kind: "music" })
            screen.job = song
            tryVerify(() => findChild(screen, "songCanvas") !== null)

            // A video whose file has arrived shows no working view, though not done.
            const video = jobFeed.make("A clip", { kind: "video" })
            screen.job = video
            jobFeed.take(video, "job", { status: "completed", url: "https://cdn.example.com/clip.mp4" })
            verify(!shown("working"))
            screen.job = job
            jobFeed.drop(picture)
            jobFeed.drop(song)
            jobFeed.drop(video)
        }

        // The screen's own state belongs to the screen: another job keeps it.
        function test_stateCarriesOver() {
            feed([["prompt", { prompt: promptText }]])
            mouseClick(findChild(part("prompt"), "toggle"))
            screen.follow = "And in Arabic?"
            const followUp = jobFeed.make("A poem about the sea, again")
            jobFeed.take(followUp, "prompt", { prompt: "Another prompt" })
            screen.job = followUp
            settle()
            verify(screen.showPrompt)
            tryVerify(() => findChild(part("prompt"), "content").visible)
            compare(findChild(part("prompt"), "promptText").text, "Another prompt")
            compare(screen.follow, "And in Arabic?")
            screen.job = job
            jobFeed.drop(followUp)
        }

        // What the dock and the next-step row offer, as the screen hands it on: the follow-on
        // actions of a finished words job routed as marketing, by their QML enum.
        function test_nextStepsForTheSlots() {
            feed([["route", { kind: "marketing", name: "GPT" }], ["text", { t: "A slogan." }], ["done", { points: 2 }]])
            const steps = screen.result.nextSteps
            compare(steps.length, 2)
            compare(steps[0].step, NextStep.Picture)
            compare(steps[0].name, t("Make its picture", "اصنع صورته"))
            compare(steps[1].step, NextStep.Video)
            compare(shownSections(), ["header", "route", "progress", "answer", "more"])
            const nextSpy = spyOn("next")
            mouseClick(findChild(part("more"), "next:1"))
            compare(nextSpy.count, 1)
            compare(nextSpy.signalArguments[0][0], job)
            compare(nextSpy.signalArguments[0][1], NextStep.Video)
            // A words answer: the dock never offers the step itself.
            verify(!findChild(part("dock"), "nextStep").visible)
        }

        function spyOn(signalName) {
            const spy = Qt.createQmlObject("import QtTest; SignalSpy {}", root)
            spy.target = screen
            spy.signalName = signalName
            return spy
        }

        // After a failure the dock's buttons reach the screen's own signals, by failure code and
        // request: what the home screen then runs.
        function test_failedDock_data() {
            return [
                { tag: "plain", request: {}, kind: "", code: "", first: "retryIcon", firstSignal: "retry", firstArgs: [false],
                  second: t("Try again", "أعد المحاولة"), secondSignal: "retry", secondArgs: [false] },
                { tag: "blocked with a model", request: { model: "gpt" }, kind: "", code: "blocked", first: "changeWords",
                  firstSignal: "edit", firstArgs: [], second: t("Try again", "أعد المحاولة"), secondSignal: "retry", secondArgs: [false] },
                { tag: "chosen model", request: { model: "gpt" }, kind: "", code: "", first: "bestAI", firstSignal: "retry",
                  firstArgs: [true], second: t("Try again", "أعد المحاولة"), secondSignal: "retry", secondArgs: [false] },
                { tag: "video gone", request: { model: "veo" }, kind: "video", code: "gone", first: "retryIcon",
                  firstSignal: "retry", firstArgs: [false], second: t("Make the picture now", "اصنع الصورة الآن"),
                  secondSignal: "instead", secondArgs: ["job", "image"] },
            ]
        }
        function test_failedDock(data) {
            const failed = jobFeed.make("A clip", data.request)
            screen.job = failed
            if (data.kind !== "")
                jobFeed.take(failed, "route", { kind: data.kind, name: "Veo" })
            const error = { error: "It did not work." }
            if (data.code !== "")
                error.code = data.code
            jobFeed.take(failed, "error", error)
            settle()
            const dock = part("dock")
            verify(dock.visible)
            for (const name of ["changeWords", "bestAI", "retryIcon"])
                compare(findChild(dock, name).visible, name === data.first, name)
            verify(!findChild(dock, "notRight").visible, "nothing is \"not right\" about a failure")
            const primary = findChild(dock, "failedPrimary")
            compare(primary.text, data.second)

            const first = spyOn(data.firstSignal)
            mouseClick(findChild(dock, data.first))
            compare(first.count, 1)
            compare(first.signalArguments[0].length, data.firstArgs.length)
            for (let i = 0; i < data.firstArgs.length; ++i)
                compare(first.signalArguments[0][i], data.firstArgs[i])
            const second = spyOn(data.secondSignal)
            mouseClick(primary)
            compare(second.count, 1)
            const args = second.signalArguments[second.count - 1]
            for (let i = 0; i < data.secondArgs.length; ++i)
                compare(args[i], data.secondArgs[i] === "job" ? failed : data.secondArgs[i])
            screen.job = job
            jobFeed.drop(failed)
        }

        // A finished picture: the picture from its file, Save, Copy and Share under it, the
        // next steps in the row and the first in the dock, and "Not right?" with the picture's
        // reasons, whose choice goes out through the screen.
        function test_pictureResult() {
            feed([["route", { kind: "image", name: "Imagen", provider: "google", why: "Best for pictures" }],
                  ["prompt", { prompt: "A red fox in the snow, soft light." }],
                  ["job", { status: "completed", image: jobFeed.pictureData(640, 420, "#d2553c"), mime: "image/png",
                            note: "The picture is ready." }]])
            tryVerify(() => job.mediaURL.toString() !== "", 5000)
            feed([["done", { points: 20 }]])
            verify(shown("media"))
            const media = part("media")
            // Decoded at the width shown, so its height is within a pixel of the picture's shape.
            tryVerify(() => Math.abs(findChild(media, "mediaBlock").height - part("column").width * 420 / 640) < 1, 3000)
            for (const key of ["save", "copy", "share"])
                verify(findChild(media, "save:" + key).visible, key)
            compare(shownSections(), ["header", "route", "progress", "prompt", "media", "more"])
            const dock = part("dock")
            verify(!findChild(dock, "sendTo").visible, "no words, no send menu")
            verify(!findChild(dock, "readIt").visible)
            compare(findChild(dock, "nextStep").text, t("Animate it", "حرّكه"))
            tryCompare(part("more"), "opacity", 1)
            tryCompare(media, "opacity", 1)
            shot("picture")

            // Copy says how it went.
            mouseClick(findChild(media, "save:copy"))
            compare(saySpy.signalArguments[saySpy.count - 1][0], t("Copied", "نُسخت"))

            const notRight = spyOn("notRight")
            mouseClick(findChild(dock, "notRight"))
            verify(screen.asking)
            const sheet = part("notRightSheet")
            tryVerify(() => sheet.shown)
            const chip = sheet.chips.itemAt(0)
            compare(chip.objectName, "reason:" + t("Wrong style", "الأسلوب خاطئ"))
            tryVerify(() => sheet.chips.itemAt(3).x > 0 || sheet.chips.itemAt(3).y > 0, 1000, "chips laid out")
            compare(chip.height, 34)
            shot("notright")
            mouseClick(chip)
            compare(screen.reason, t("Wrong style", "الأسلوب خاطئ"))
            mouseClick(sheet.fixButton)
            compare(notRight.count, 1)
            compare(notRight.signalArguments[0][0], t("Wrong style", "الأسلوب خاطئ"))
            verify(!screen.asking)
            compare(screen.reason, "")
            tryVerify(() => !sheet.shown)
        }

        // A words answer: the follow-up field in the dock sends through the screen, trimmed,
        // and empties; the web sources open in the in-app browser through the screen's state.
        function test_followUpAndSources() {
            feed([["search", { query: "sea poems", sources: [{ title: "Poems of the sea", url: "https://www.poems.org/sea" },
                                                               { title: "More sea", url: "https://poems.org/more" },
                                                               { title: "Same host", url: "https://www.poems.org/again" }] }]])
            verify(shown("searching"))
            verify(findChild(part("searching"), "chip:poems.org"))
            feed([["text", { t: "Waves fold over." }], ["answered", {}], ["done", { points: 3 }]])
            verify(shown("sources"))
            const sources = part("sources")
            verify(findChild(sources, "source:https://poems.org/more"))
            verify(!findChild(sources, "source:https://www.poems.org/again"))
            mouseClick(findChild(sources, "source:https://poems.org/more"))
            compare(screen.reading.toString(), "https://poems.org/more")
            screen.reading = ""

            const dock = part("dock")
            verify(findChild(dock, "sendTo").visible)
            verify(findChild(dock, "readIt").visible)
            const field = findChild(dock, "followField")
            verify(field.visible)
            screen.follow = "  \n And in Arabic? \n"
            compare(field.text, screen.follow)
            mouseClick(findChild(dock, "sendFollow"))
            compare(followSpy.count, 1)
            compare(followSpy.signalArguments[0][0], job)
            compare(followSpy.signalArguments[0][1], "And in Arabic?")
            compare(screen.follow, "")
            field.forceActiveFocus()
            keyClick("O")
            keyClick("k")
            compare(screen.follow, "Ok")
            // What the screen sets after typing still reaches the field.
            screen.follow = "Again"
            compare(field.text, "Again")
            screen.follow = ""
            compare(field.text, "")
        }

        // The answer's text keeps the keyboard once clicked (to select in it), yet it only reads:
        // Escape still reaches the window's way back, and a second click elsewhere is not needed.
        function test_escapeWithTheKeyboardInTheAnswer() {
            feed([["text", { t: "Some words to select and copy." }], ["answered", {}]])
            const text = findChild(part("answer"), "answerText")
            verify(text)
            mouseClick(text, 10, text.height / 2)
            verify(text.activeFocus)
            wayBack.taken = 0
            keyClick(Qt.Key_Escape)
            compare(wayBack.taken, 1)
        }

        function test_back() {
            mouseClick(findChild(screen, "backButton"))
            compare(backSpy.count, 1)
        }

        // The screen follows a streamed answer piece by piece and keeps no copy of its whole
        // text, also with the dock up and while a fix streams it again: a copy held anywhere
        // makes the job copy the whole answer at each later piece, so a long stream grows with
        // the square of its length.
        function test_streamedTextHeldByTheJobAlone() {
            feed([["route", sonnet], ["prompt", { prompt: promptText }]])
            for (let i = 0; i < 3; ++i)
                feed([["text", { t: "Piece " + i + " of the answer. " }]])
            feed([["answered", {}]])
            verify(part("dock").visible)
            feed([["fixing", { fix: "" }]])
            for (let i = 0; i < 3; ++i)
                feed([["text", { t: "Fixed piece " + i + ". ", again: true }]])
            compare(job.text, "Fixed piece 0. Fixed piece 1. Fixed piece 2. ")
            verify(findChild(part("dock"), "sendTo").visible)
            gc()
            compare(jobFeed.textHolders(job), 0)
        }

        // Sections brought by a job event fade in; the answer brought by text appears at once.
        function test_motion() {
            feed([["prompt", { prompt: promptText }]])
            wait(300)
            jobFeed.take(job, "text", { t: "Some text." })
            tryVerify(() => shown("answer"), 1000)
            for (let i = 0; i < 8; ++i) {
                compare(part("answer").opacity, 1, "text appears without animation")
                wait(25)
            }
            wait(300)
            feed([["answered", {}], ["check", { score: 8 }]])
            tryVerify(() => part("check").opacity < 1, 1000, "the check card fades in")
            tryCompare(part("check"), "opacity", 1, 1000)
        }
    }
}

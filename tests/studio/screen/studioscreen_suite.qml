import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The studio screen over a real studio laid out by the stand-in service: laying out, the
// error card and "Try again", the question card (chips, own answer, paste, "Use this", more
// options) and one "more" request at a time. Runs once per interface language; writes
// screenshots to shotsDir.
Item {
    id: root
    width: 700
    height: 1000

    Item {
        id: window
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
        Rectangle {
            anchors.fill: parent
            color: Ink.paper
        }
    }

    Component {
        id: studioMaker
        Studio {}
    }
    Component {
        id: spyMaker
        SignalSpy {}
    }
    Component {
        id: screenMaker
        StudioScreen {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test
        name: "StudioScreen"
        when: windowShown

        property var screen: null

        // A studio answer with three lines: a subject, a blank "light" with options A, B, C
        // and a blank "mood" with options of its own.
        readonly property var answer: ({
            title: "Fox poster",
            kind: "image",
            lines: [
                { label: "Subject", type: "text", value: "a red fox" },
                { label: "Light", type: "blank", value: "what light?", key: "light" },
                { label: "Mood", type: "blank", value: "what mood?", key: "mood" }
            ],
            questions: [
                { key: "light", text: "What light do you want?", options: ["A", "B", "C"] },
                { key: "mood", text: "Which mood?", options: ["warm", "cold"] }
            ]
        })

        function studioRule(json, extra) {
            const rule = { path: "api/ai", query: { action: "studio" }, times: 1, json: json }
            return Object.assign(rule, extra || {})
        }
        function moreRule(json, extra) {
            const rule = { path: "api/ai", query: { action: "more" }, times: 1, json: json }
            return Object.assign(rule, extra || {})
        }
        function requestsFor(action) {
            return standIn.requests().filter(r => r.path === "api/ai?action=" + action)
        }

        function named(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = named(kids[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                const inside = named(item.contentItem, name)
                if (inside)
                    return inside
            }
            return null
        }
        // What typing does: the field's text changes without losing its binding.
        function type(field, text) {
            field.remove(0, field.length)
            field.insert(0, text)
        }
        function card() {
            const place = named(screen, "questionPlace")
            return place ? place.card : null
        }

        // A new screen over a new studio for the words, loading at once.
        function open(words, rules) {
            standIn.reset()
            if (rules)
                standIn.script(rules)
            const studio = studioMaker.createObject(root, { words: words, title: words })
            screen = screenMaker.createObject(window, { studio: studio })
            studio.startLoad(Lang.current)
            return studio
        }
        function laidOut(studio) {
            tryVerify(() => !studio.loading, 5000, "the studio is laid out")
            waitForRendering(screen)
        }
        function shot(name) {
            if (shotsDir === "")
                return
            waitForRendering(screen)
            wait(450) // cards settle
            grabImage(root).save(shotsDir + "/studio-" + name + "-" + Lang.current + ".png")
        }

        function cleanup() {
            Appearance.forced = ""
            if (screen) {
                const studio = screen.studio
                screen.destroy()
                screen = null
                studio.destroy()
            }
        }

        function test_laysOutFromTheDemo() {
            // No rules: the demo service answers.
            const studio = open(Lang.arabic ? "ملصق لثعلب" : "a poster of a fox")
            verify(studio.loading)
            compare(named(screen, "scoreRing").score, 0)
            verify(named(screen, "loadingCard").visible)
            verify(!named(screen, "dock").visible)
            laidOut(studio)
            verify(!named(screen, "loadingCard").visible)
            verify(named(screen, "questionPlace").visible, "laid out without an error: " + studio.error)
            verify(card() !== null)
            compare(card().question.key, "light")
            compare(named(card(), "questionText").text, studio.openQuestion.text)
            compare(named(screen, "studioTitle").text, studio.title)
            compare(named(screen, "scoreRing").score, studio.score)
            verify(named(screen, "dock").visible)
            const body = requestsFor("studio")[0].body
            compare(body.lang, Lang.current)
        }

        function test_loadingShot() {
            const studio = open("a poster of a fox", [studioRule(answer, { delay: 2 })])
            verify(studio.loading)
            shot("loading")
            laidOut(studio)
        }

        function test_errorAndTryAgain() {
            const studio = open("a fox", [studioRule({ error: Lang.arabic ? "الخادم مشغول." : "The studio is busy." }, { status: 503 }),
                                          studioRule(answer, { delay: 0.3 })])
            laidOut(studio)
            const card = named(screen, "errorCard")
            verify(card.visible)
            compare(named(screen, "errorText").text, studio.error)
            verify(!named(screen, "dock").visible)
            verify(!named(screen, "questionPlace").visible)
            shot("error")
            mouseClick(named(screen, "tryAgain"))
            compare(studio.error, undefined)
            verify(studio.loading)
            verify(named(screen, "loadingCard").visible)
            verify(!card.visible)
            laidOut(studio)
            verify(named(screen, "questionPlace").visible)
            compare(requestsFor("studio").length, 2)
        }

        function test_chipsAndOwnText() {
            const studio = open("a fox", [studioRule(answer)])
            laidOut(studio)
            const c = card()
            verify(!named(c, "useButton").visible)
            c.toggle("A")
            c.toggle("C")
            compare(screen.picks["light"], ["A", "C"])
            verify(named(c, "useButton").visible)
            type(named(c, "ownField"), "  golden hour ")
            compare(screen.drafts["light"], "  golden hour ")
            shot("question")
            mouseClick(named(c, "useButton"))
            compare(studio.lines[1].answer, "A; C; golden hour")
            compare(screen.picks["light"], undefined)
            compare(screen.drafts["light"], undefined)
            compare(studio.flash, studio.lines[1].id)
            // The next question's card comes in with its own, empty entries.
            tryVerify(() => card() && card().question.key === "mood")
            compare(card().chosen, [])
            compare(named(card(), "ownField").text, "")
        }

        // An answer given with Return leads the keyboard on to the next question's own answer,
        // so the questions can be answered one after another from the keyboard; the last one
        // answered leaves the keyboard on the studio screen.
        function test_returnLeadsToTheNextAnswer() {
            const studio = open("a fox", [studioRule(answer)])
            laidOut(studio)
            const first = named(card(), "ownField")
            first.forceActiveFocus()
            keyClick("d")
            keyClick("u")
            keyClick("s")
            keyClick("k")
            keyClick(Qt.Key_Return)
            compare(studio.lines[1].answer, "dusk")
            tryVerify(() => card() && card().question.key === "mood")
            const next = named(card(), "ownField")
            verify(next !== first)
            verify(next.activeFocus, "the keyboard is in the next answer")
            keyClick("w")
            compare(next.text, "w")
            keyClick(Qt.Key_Return)
            compare(studio.lines[2].answer, "w")
            // Nothing left to ask: the keyboard stays on the screen, never on something left.
            let at = null
            tryVerify(() => (at = screen.Window.activeFocusItem) !== null && at.visible && at.enabled, 3000)
            let on = false
            for (let item = at; item; item = item.parent)
                on = on || item === screen
            verify(on, "the keyboard is on the studio screen")
        }

        function test_toggling() {
            const studio = open("a fox", [studioRule(answer)])
            laidOut(studio)
            const c = card()
            c.toggle("A")
            c.toggle("B")
            c.toggle("A")
            compare(screen.picks["light"], ["B"])
            compare(c.chosen, ["B"])
            c.toggle("B")
            compare(c.chosen, [])
            verify(!named(c, "useButton").visible)
            // Only spaces typed: nothing to use.
            type(named(c, "ownField"), "   ")
            verify(!named(c, "useButton").visible)
            type(named(c, "ownField"), " dusk\n")
            verify(named(c, "useButton").visible)
            mouseClick(named(c, "useButton"))
            compare(studio.lines[1].answer, "dusk")
        }

        function test_paste() {
            const studio = open("a fox", [studioRule(answer)])
            laidOut(studio)
            const c = card()
            c.pasted("hello")
            compare(screen.drafts["light"], "hello")
            type(named(c, "ownField"), "hi")
            c.pasted("hello")
            compare(screen.drafts["light"], "hi hello")
            compare(named(c, "ownField").text, "hi hello")
        }

        function test_more() {
            const studio = open("a fox", [studioRule(answer),
                                          moreRule({ options: ["B", "D", "D", 7] }),
                                          moreRule({ options: ["B", "E", "E"] })])
            laidOut(studio)
            const c = card()
            const more = named(c, "moreButton")
            mouseClick(more)
            compare(screen.loadingMore, "light")
            tryVerify(() => screen.loadingMore === undefined)
            // One option of another type: the answer counts as none, but the entry is made.
            compare(screen.moreFor["light"], [])
            let body = requestsFor("more")[0].body
            compare(body.question, "What light do you want?")
            compare(body.options, ["A", "B", "C"])
            compare(body.brief, "a fox")
            compare(body.lang, Lang.arabic ? "ar" : "en")

            mouseClick(more)
            tryVerify(() => screen.loadingMore === undefined)
            compare(screen.moreFor["light"], ["E", "E"])
            compare(c.options, ["A", "B", "C", "E", "E"])
            body = requestsFor("more")[1].body
            compare(body.options, ["A", "B", "C"])
        }

        function test_moreBriefFallsBackToTitle() {
            const studio = open("", [studioRule(answer), moreRule({ options: ["Z"] })])
            laidOut(studio)
            mouseClick(named(card(), "moreButton"))
            tryVerify(() => screen.loadingMore === undefined)
            compare(requestsFor("more")[0].body.brief, "Fox poster")
            compare(screen.moreFor["light"], ["Z"])
        }

        function test_moreFailsSilently() {
            const studio = open("a fox", [studioRule(answer), moreRule({ error: "no" }, { status: 500 })])
            laidOut(studio)
            mouseClick(named(card(), "moreButton"))
            tryVerify(() => screen.loadingMore === undefined)
            compare(screen.moreFor["light"], undefined)
            verify(named(card(), "moreButton").enabled)
        }

        // Answering while the question's more request runs: the next card cannot ask for more
        // until it ends, and what arrives goes to the earlier question.
        function test_answerWhileMoreRuns() {
            const studio = open("a fox", [studioRule(answer), moreRule({ options: ["D"] }, { delay: 0.8 })])
            laidOut(studio)
            const first = card()
            mouseClick(named(first, "moreButton"))
            compare(named(first, "moreButton").text, Lang.t("Thinking of more…", "أفكر في المزيد…"))
            first.toggle("A")
            mouseClick(named(first, "useButton"))
            tryVerify(() => card() && card().question.key === "mood")
            verify(!named(card(), "moreButton").enabled)
            tryVerify(() => screen.loadingMore === undefined, 3000)
            compare(screen.moreFor["light"], ["D"])
            compare(screen.moreFor["mood"], undefined)
            compare(card().options, ["warm", "cold"])
            verify(named(card(), "moreButton").enabled)
        }

        function test_emptyOptions() {
            const bare = JSON.parse(JSON.stringify(answer))
            bare.questions = []
            const studio = open("a fox", [studioRule(bare), moreRule({ options: ["one"] })])
            laidOut(studio)
            // No question for the blank: the line asks with its placeholder, without chips.
            compare(card().question.text, "what light?")
            verify(!named(card(), "chips").visible)
            mouseClick(named(card(), "moreButton"))
            tryVerify(() => screen.loadingMore === undefined)
            compare(requestsFor("more")[0].body.options, [])
            compare(card().options, ["one"])
        }

        function test_untrustedTextIsPlain() {
            const rich = JSON.parse(JSON.stringify(answer))
            rich.title = "<b>bold</b>"
            rich.questions[0].text = "<i>What</i> light?"
            const studio = open("a fox", [studioRule(rich)])
            laidOut(studio)
            compare(named(screen, "studioTitle").textFormat, Text.PlainText)
            compare(named(card(), "questionText").textFormat, Text.PlainText)
            compare(named(card(), "questionText").text, "<i>What</i> light?")
        }

        // --- Lines, the draft card and the dock ---

        readonly property var dialAnswer: ({
            title: "Fox poster",
            kind: "image",
            route: { name: "GPT Image", provider: "openai", points: 6 },
            lines: [
                { label: "style", type: "dial", value: "ink", options: ["ink", "<b>oil</b> & water"] },
                { label: "Bare", type: "dial", value: "plain" },
                { label: "Light", type: "blank", value: "what light?", key: "light" }
            ],
            questions: []
        })

        function rows() {
            const card = named(screen, "promptCard")
            const out = []
            function walk(item) {
                if (item.objectName === "lineRow")
                    out.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(card)
            return out
        }

        function test_lineRows() {
            const studio = open("a fox", [studioRule(dialAnswer)])
            laidOut(studio)
            const r = rows()
            compare(r.length, 3)
            compare(named(r[0], "lineLabel").text, "STYLE")
            fuzzyCompare(named(r[0], "lineLabel").font.letterSpacing, Lang.arabic ? 0 : 0.6, 0.02)
            verify(named(r[0], "dialButton").visible)
            verify(named(r[2], "blankChip").visible)
            verify(named(r[2], "dashedBorder").visible)
            compare(named(r[2], "blankText").color, Ink.amber)
            // A dial without options offers its value, then "My own…".
            mouseClick(named(r[1], "dialButton"))
            const menu = r[1].dialMenu
            tryVerify(() => menu.opened)
            compare(menu.count, 3)
            compare(menu.itemAt(0).text, "plain")
            verify(menu.itemAt(0).checked)
            menu.close()
            // Options are the service's words: shown as written, "&" included, never as markup.
            mouseClick(named(r[0], "dialButton"))
            const styles = r[0].dialMenu
            tryVerify(() => styles.opened)
            const label = named(styles.itemAt(1), "plainMenuLabel")
            compare(label.text, "<b>oil</b> & water")
            compare(label.textFormat, Text.PlainText)
            compare(styles.itemAt(1).Accessible.name, "<b>oil</b> & water")
            styles.itemAt(1).triggered()
            compare(studio.lines[0].value, "<b>oil</b> & water")
            shot("lines")
        }

        function test_answerAlertTrims() {
            const studio = open("a fox", [studioRule(dialAnswer)])
            laidOut(studio)
            const blank = named(rows()[2], "blankChip")
            mouseClick(blank)
            compare(screen.typingFor, "light")
            compare(screen.typed, "")
            screen.typed = "   "
            screen.finishAnswer()
            compare(studio.lines[2].answer, undefined)
            compare(screen.typingFor, undefined)
            screen.openAnswer(studio.lines[2])
            screen.typed = "  two\nlines \t"
            screen.finishAnswer()
            compare(studio.lines[2].answer, "two\nlines")
            // A filled blank's answer is offered again; the chip turns mint.
            screen.openAnswer(studio.lines[2])
            compare(screen.typed, "two\nlines")
            screen.typingFor = undefined
            compare(named(rows()[2], "blankText").color, Ink.mint)
            verify(!named(rows()[2], "dashedBorder").visible)
        }

        function test_dialAlertKeepsSpaces() {
            const studio = open("a fox", [studioRule(dialAnswer)])
            laidOut(studio)
            screen.openDial(studio.lines[0])
            compare(screen.typed, "ink")
            screen.typed = ""
            screen.finishDial()
            compare(studio.lines[0].value, "ink")
            screen.openDial(studio.lines[0])
            screen.typed = "  "
            screen.finishDial()
            compare(studio.lines[0].value, "  ")
            compare(studio.flash, studio.lines[0].id)
            verify(rows()[0].flashed)
        }

        function test_dockAndRun() {
            const studio = open("a fox", [studioRule(dialAnswer)])
            laidOut(studio)
            const dock = named(screen, "dock")
            verify(dock.visible)
            compare(named(dock, "runTitle").text, Lang.t("Run anyway", "شغّله على أي حال"))
            compare(named(dock, "runSubtitle").text, "GPT Image · ~6 " + Lang.t("points", "نقطة"))
            const spy = createTemporaryObject(spyMaker, screen, { target: screen, signalName: "run" })
            mouseClick(named(dock, "target-ChatGPT"))
            compare(screen.target, "ChatGPT")
            mouseClick(named(dock, "off-Claude"))
            verify(named(dock, "offNote").visible)
            compare(screen.target, "ChatGPT")
            mouseClick(named(dock, "runButton"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], studio.brief)
            compare(spy.signalArguments[0][1], undefined)
            compare(spy.signalArguments[0][2], "gpt-image")
            studio.answer("light", "dusk")
            compare(named(dock, "runTitle").text, Lang.t("Run it", "شغّله"))
            verify(named(screen, "readyLine").visible)
            shot("dock")
        }

        // Nothing shows through the dock: a red sheet laid just under it leaves its backing the
        // paper colour, in either appearance.
        function test_dockIsOpaque_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }
        function test_dockIsOpaque(data) {
            Appearance.forced = data.scheme
            const studio = open("a fox", [studioRule(dialAnswer)])
            laidOut(studio)
            const dock = named(screen, "dock")
            dock.z = 2
            const under = createTemporaryQmlObject("import QtQuick; Rectangle { color: 'red'; z: 1 }", screen)
            under.x = dock.x
            under.y = dock.y
            under.width = dock.width
            under.height = dock.height
            waitForRendering(screen)
            const image = grabImage(screen)
            // Beside the chips and the Run button, where only the backing is drawn.
            const p = image.pixel(dock.x + 4, dock.y + dock.height / 2)
            verify(Math.abs(p.r - Ink.paper.r) < 0.02 && Math.abs(p.g - Ink.paper.g) < 0.02 && Math.abs(p.b - Ink.paper.b) < 0.02,
                   "backing " + p + " should be the paper " + Ink.paper)
        }

        function test_draftCard() {
            const studio = open("a fox", [studioRule(dialAnswer),
                                          { path: "api/ai", query: { action: "write" }, times: 1,
                                            json: { prompt: "Full prompt", score: 87, added: ["a goal"] } },
                                          { path: "api/ai", query: { action: "write" }, times: 1,
                                            json: { prompt: "Better prompt", score: 92 } },
                                          { path: "api/ai", query: { action: "write" }, times: 1, status: 500,
                                            json: { error: "Busy." } }])
            laidOut(studio)
            const say = createTemporaryObject(spyMaker, screen, { target: screen, signalName: "say" })
            const run = createTemporaryObject(spyMaker, screen, { target: screen, signalName: "run" })
            mouseClick(named(screen, "seeFull"))
            verify(screen.writing)
            verify(named(screen, "writingRow").visible)
            verify(!named(screen, "seeFull").enabled)
            tryVerify(() => screen.draft !== undefined)
            verify(!screen.writing)
            const body = requestsFor("write")[0].body
            compare(body.brief, studio.brief)
            compare(body.kind, "image")
            compare(body.lang, Store.lang)
            tryVerify(() => named(screen, "draftCard") !== null)
            const card = named(screen, "draftCard")
            // It comes in fading and moving up into place.
            const place = named(screen, "draftPlace")
            tryVerify(() => place.opacity === 1 && place.transform[0].y === 0)
            compare(named(card, "routeText").text, Lang.t("For ", "لـ ") + "GPT Image")
            tryVerify(() => named(card, "scoreNumber").text === "87", 2000)
            // A newer draft: 87 to 92 over 0.8 s.
            mouseClick(named(screen, "seeFull"))
            tryVerify(() => screen.draft.prompt === "Better prompt")
            wait(300)
            const midway = Number(named(card, "scoreNumber").text)
            verify(midway > 87 && midway < 92, "counting: " + midway)
            tryVerify(() => named(card, "scoreNumber").text === "92", 1500)
            shot("draft")
            // A failed write: one toast, the draft stays.
            mouseClick(named(screen, "seeFull"))
            tryVerify(() => !screen.writing)
            compare(say.count, 1)
            compare(say.signalArguments[0][0], "Busy.")
            compare(screen.draft.prompt, "Better prompt")
            // Direction follows the prompt's letters.
            verify(!card.rightToLeft)
            const editor = named(card, "draftEditor")
            verify(editor.positionToRectangle(0).x < 2, "starts on the left: " + editor.positionToRectangle(0).x)
            editor.insert(0, "مرحبا ")
            verify(card.rightToLeft)
            // Its lines start on the right, in either language of the app.
            verify(editor.positionToRectangle(0).x > editor.width - 2,
                   "starts on the right: " + editor.positionToRectangle(0).x + " of " + editor.width)
            // A blank prompt cannot be sent.
            editor.remove(0, editor.length)
            editor.insert(0, " \n ")
            verify(!named(card, "sendDraft").enabled)
            editor.remove(0, editor.length)
            editor.insert(0, "Edited prompt")
            editor.forceActiveFocus()
            // The dock covers the card's foot at this height: the button is pressed directly.
            named(card, "sendDraft").clicked()
            verify(!editor.activeFocus)
            compare(run.count, 1)
            compare(run.signalArguments[0][0], studio.brief)
            compare(run.signalArguments[0][1], "Edited prompt")
            compare(run.signalArguments[0][2], undefined)
            compare(screen.draft, undefined)
            // It fades out, still showing the last draft, and only then goes.
            verify(named(screen, "draftCard") !== null)
            compare(named(card, "draftEditor").text, "Edited prompt")
            tryVerify(() => place.opacity < 1)
            tryVerify(() => named(screen, "draftCard") === null)
            verify(!place.visible)
        }

        function test_photoAdvice() {
            const advised = JSON.parse(JSON.stringify(answer))
            advised.kind = "general"
            advised.photo = { sees: "a cat", advice: "Words only.", better: [{ title: "A watercolour", text: "Make a watercolour" }] }
            const studio = open("a fox", [studioRule(advised), studioRule(answer)])
            laidOut(studio)
            verify(named(screen, "photoAdvice").visible)
            verify(!named(screen, "questionPlace").visible)
            shot("advice")
            mouseClick(named(screen, "keepPrompt"))
            compare(studio.photoAdvice, "")
            verify(named(screen, "questionPlace").visible)
        }

        // The attach sheet offers room for six photos in all, and always at least one.
        function test_sheetMax_data() {
            return [
                { tag: "none", held: 0, single: false, max: 6 },
                { tag: "one photo, no list", held: 0, single: true, max: 5 },
                { tag: "two", held: 2, single: false, max: 4 },
                { tag: "five", held: 5, single: false, max: 1 },
                { tag: "six", held: 6, single: false, max: 1 },
            ]
        }
        function test_sheetMax(data) {
            const studio = open("a fox", [studioRule(answer)])
            laidOut(studio)
            const photo = { mime: "image/jpeg", data: "" }
            if (data.single)
                studio.photo = photo
            const list = []
            for (let i = 0; i < data.held; ++i)
                list.push(photo)
            studio.photos = list
            compare(screen.photoRoom, data.max)
            const sheet = named(screen, "attachSheet")
            if (sheet && sheet.item)
                compare(sheet.item.max, data.max)
        }

        // The file chooser's path: a picture is added and looked at; the same file again adds
        // nothing; another file is added without a second look. The strip's caption counts.
        function test_photoFromTheChooser() {
            const needing = JSON.parse(JSON.stringify(answer))
            needing.needs = ["photo"]
            const studio = open("a fox", [studioRule(needing), studioRule(answer)])
            laidOut(studio)
            compare(studio.needs, ["photo"])
            const caption = named(screen, "stripCaption")
            compare(caption.text, Lang.t("This prompt needs your photo", "هذا الطلب يحتاج صورتك"))
            screen.picking = true
            tryVerify(() => named(screen, "photoChooser").status === Loader.Ready)
            screen.pickPhoto(photoFiles[0])
            verify(!screen.picking)
            tryVerify(() => studio.photos.length === 1, 5000)
            tryVerify(() => !studio.seeing, 5000)
            compare(requestsFor("studio").length, 2)
            compare(caption.text, Lang.t("Your photo is in: the AI will see it", "صورتك مرفقة: سيراها الذكاء"))
            screen.pickPhoto(photoFiles[0])
            wait(300)
            compare(studio.photos.length, 1)
            screen.pickPhoto(photoFiles[1])
            tryVerify(() => studio.photos.length === 2, 5000)
            screen.pickPhoto(photoFiles[0])
            tryVerify(() => studio.photos.length === 3, 5000)
            wait(100)
            compare(requestsFor("studio").length, 2)
            compare(caption.text, Lang.t("3 photos are in: the AI sees every one", "3 صور مرفقة: سيراها الذكاء كلها"))
            shot("photos")
        }

        // The chooser's files that give no photo (the studio takes only pictures) are said
        // through the screen's toast, in the interface language: a PDF saved as ".jpg", and again
        // when it is chosen again; a phone's HEIC photo. A picture after them comes in as usual.
        function test_chosenFileThatIsNoPhoto() {
            const studio = open("a fox", [studioRule(answer), studioRule(answer)])
            laidOut(studio)
            const said = spyMaker.createObject(test, { target: screen, signalName: "say" })
            const unsupported = name => Lang.t(name + " can't be attached: its picture format isn't supported.",
                                               "تعذّر إرفاق " + name + ": صيغة هذه الصورة غير مدعومة.")
            screen.picking = true
            tryVerify(() => named(screen, "photoChooser").status === Loader.Ready)
            screen.pickPhoto(otherFiles.pdf)
            tryCompare(said, "count", 1, 5000)
            compare(said.signalArguments[0][0], unsupported("scan.jpg"))
            screen.pickPhoto(otherFiles.pdf)
            tryCompare(said, "count", 2, 5000)
            compare(said.signalArguments[1][0], unsupported("scan.jpg"))
            screen.pickPhoto(otherFiles.heic)
            tryCompare(said, "count", 3, 5000)
            compare(said.signalArguments[2][0], unsupported("IMG_0042.heic"))
            compare(studio.photos.length, 0)
            compare(requestsFor("studio").length, 1)
            screen.pickPhoto(photoFiles[0])
            tryVerify(() => studio.photos.length === 1, 5000)
            tryVerify(() => !studio.seeing, 5000)
            compare(said.count, 3)
            // What the attach sheet's camera couldn't take is said the same way.
            screen.choosing = true
            const sheet = named(screen, "attachSheet")
            tryVerify(() => sheet.item !== null && sheet.item.shown)
            sheet.item.say(unsupported("IMG_0043.heic"))
            compare(said.count, 4)
            compare(said.signalArguments[3][0], unsupported("IMG_0043.heic"))
            sheet.item.close()
            said.destroy()
        }
    }
}

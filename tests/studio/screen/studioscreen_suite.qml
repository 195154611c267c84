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
            verify(!named(screen, "dockPlace").visible)
            laidOut(studio)
            verify(!named(screen, "loadingCard").visible)
            verify(named(screen, "questionPlace").visible, "laid out without an error: " + studio.error)
            verify(card() !== null)
            compare(card().question.key, "light")
            compare(named(card(), "questionText").text, studio.openQuestion.text)
            compare(named(screen, "studioTitle").text, studio.title)
            compare(named(screen, "scoreRing").score, studio.score)
            verify(named(screen, "dockPlace").visible)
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
            verify(!named(screen, "dockPlace").visible)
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
    }
}

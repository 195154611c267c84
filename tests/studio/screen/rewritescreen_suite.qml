import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The prompt rewriter against the stand-in service: the request, the result card, the target
// chips (off while a rewrite runs), "Run it with", copying and starting over.
Item {
    id: root
    width: 700
    height: 1100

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
        id: maker
        RewriteScreen {
            anchors.fill: parent
        }
    }
    SignalSpy { id: runSpy; signalName: "runHere" }
    SignalSpy { id: saySpy; signalName: "say" }

    TestCase {
        name: "RewriteScreen"
        when: windowShown
        property var screen: null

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
            if (item.contentItem && item.contentItem !== item)
                return named(item.contentItem, name)
            return null
        }
        function open(rules) {
            standIn.reset()
            if (rules)
                standIn.script(rules)
            screen = maker.createObject(window)
            runSpy.target = screen
            runSpy.clear()
            saySpy.target = screen
            saySpy.clear()
            waitForRendering(screen)
        }
        function rewriteRule(json, extra) {
            return Object.assign({ path: "api/ai", query: { action: "rewrite" }, times: 1, json: json }, extra || {})
        }
        function requestsFor(action) {
            return standIn.requests().filter(r => r.path === "api/ai?action=" + action)
        }
        function type(field, text) {
            field.remove(0, field.length)
            field.insert(0, text)
        }
        function shot(name) {
            if (shotsDir === "")
                return
            waitForRendering(screen)
            wait(300)
            grabImage(root).save(shotsDir + "/rewrite-" + name + "-" + Lang.current + ".png")
        }
        function cleanup() {
            if (screen) {
                screen.destroy()
                screen = null
            }
        }

        function test_blankTextDisables() {
            open()
            const button = named(screen, "rewriteButton")
            verify(!button.enabled)
            type(named(screen, "rewriteField"), "  \n ")
            verify(!button.enabled)
            type(named(screen, "rewriteField"), "draw a fox")
            verify(button.enabled)
            shot("input")
        }

        function test_rewriteAndRun() {
            open([rewriteRule({ prompt: "A red fox, golden hour", before: 38.6, after: 91, added: ["light", "mood"], kind: "image" },
                              { delay: 0.6 })])
            type(named(screen, "rewriteField"), "a fox")
            mouseClick(named(screen, "target-Gemini Omni"))
            compare(screen.target, "Gemini Omni")
            mouseClick(named(screen, "rewriteButton"))
            verify(screen.busy)
            // The chips stay put while a rewrite runs.
            verify(!named(screen, "target-Claude").enabled)
            mouseClick(named(screen, "target-Claude"))
            compare(screen.target, "Gemini Omni")
            tryVerify(() => !screen.busy, 5000)
            const body = requestsFor("rewrite")[0].body
            compare(body.prompt, "a fox")
            compare(body.target, "Gemini Omni")
            compare(body.lang, Store.lang)
            verify(named(screen, "result").visible)
            verify(!named(screen, "rewriteButton").visible)
            compare(named(screen, "beforeScore").text, "38")
            compare(named(screen, "afterScore").text, "91")
            compare(named(screen, "scoreArrow").name, Lang.arabic ? "arrow.left" : "arrow.right")
            compare(named(screen, "forTarget").text, Lang.t("for ", "لـ ") + "Gemini Omni")
            compare(named(screen, "rewrittenEditor").text, "A red fox, golden hour")
            shot("result")
            // Edited before running: the edit is what runs; Omni makes a video whatever the answer said.
            type(named(screen, "rewrittenEditor"), "A red fox at dusk")
            mouseClick(named(screen, "runWith"))
            compare(runSpy.count, 1)
            compare(runSpy.signalArguments[0][0], "A red fox at dusk")
            compare(runSpy.signalArguments[0][1], "video")
            compare(runSpy.signalArguments[0][2], "gemini-video")
            mouseClick(named(screen, "copyRewrite"))
            compare(saySpy.signalArguments[0][0], Lang.t("Copied", "نُسخ"))
            // Another target hides the result and keeps the prompt.
            mouseClick(named(screen, "target-Claude"))
            verify(!named(screen, "result").visible)
            compare(screen.text, "a fox")
            compare(screen.edited, "A red fox at dusk")
        }

        function test_claudeTakesTheAnswersKind() {
            open([rewriteRule({ prompt: "P", kind: "image" }), rewriteRule({ prompt: "Q" })])
            type(named(screen, "rewriteField"), "x")
            mouseClick(named(screen, "target-Claude"))
            mouseClick(named(screen, "rewriteButton"))
            tryVerify(() => !screen.busy)
            mouseClick(named(screen, "runWith"))
            compare(runSpy.signalArguments[0][1], "image")
            compare(runSpy.signalArguments[0][2], "claude-sonnet-5-5")
            mouseClick(named(screen, "rewriteAnother"))
            verify(named(screen, "rewriteButton").visible)
            mouseClick(named(screen, "rewriteButton"))
            tryVerify(() => !screen.busy)
            mouseClick(named(screen, "runWith"))
            compare(runSpy.signalArguments[1][1], undefined)
            // No before score: none shown.
            verify(!named(screen, "beforeScore").visible)
        }

        function test_failure() {
            open([rewriteRule({ error: "Try later." }, { status: 500 })])
            type(named(screen, "rewriteField"), "x")
            mouseClick(named(screen, "rewriteButton"))
            tryVerify(() => !screen.busy)
            compare(saySpy.count, 1)
            compare(saySpy.signalArguments[0][0], "Try later.")
            verify(named(screen, "rewriteButton").visible)
            // Free again once the screen can be used again (the press lets go after the failure).
            tryVerify(() => named(screen, "rewriteButton").enabled)
        }

        function test_demo() {
            open()
            type(named(screen, "rewriteField"), Lang.t("write a cover letter", "اكتب رسالة تقديم"))
            mouseClick(named(screen, "target-GPT Image"))
            mouseClick(named(screen, "rewriteButton"))
            tryVerify(() => !screen.busy, 5000)
            verify(screen.edited.indexOf("GPT Image") >= 0)
            mouseClick(named(screen, "runWith"))
            compare(runSpy.signalArguments[0][1], "image")
            compare(runSpy.signalArguments[0][2], "gpt-image")
        }
    }
}

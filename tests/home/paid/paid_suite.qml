import QtQuick
import QtQuick.Window
import QtTest
import Tamsor.Home
import Tamsor.Service

// Every control that spends points, on the home screen with its real Home against the
// stand-in: each is pressed twice while the service holds its answer. The service hears one
// request per row, the control stays off until the answer comes, and then nothing waits.
Item {
    id: window
    width: 1100
    height: 820

    Component {
        id: maker
        HomeScreen {
            anchors.fill: parent
        }
    }

    // The press that opens a screen the rows start from, where the app's own press is not
    // part of the row.
    Spend {
        id: reaching
    }

    TestCase {
        id: test
        name: "PaidOnce"
        when: windowShown

        property var shown: null
        readonly property var home: shown ? shown.home : null

        // --- Finding what is on screen ---

        function find(item, wanted) {
            if (!item || !item.visible)
                return null
            if (wanted(item))
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = find(kids[i], wanted)
                if (found)
                    return found
            }
            return null
        }
        // The shown item of that name (in `within`, else anywhere in the window, popups included).
        function waitFor(name, within) {
            let found = null
            tryVerify(() => (found = find(within || window.Window.contentItem, i => i.objectName === name)) !== null,
                      20000, name + " on screen")
            return found
        }
        // Scrolls the nearest flickable so the item is in view.
        function reveal(item) {
            for (let p = item.parent; p; p = p.parent) {
                if (p.contentY !== undefined && p.contentItem !== undefined && p.height > 0) {
                    const at = item.mapToItem(p.contentItem, 0, 0)
                    p.contentY = Math.max(0, Math.min(at.y - 60, p.contentHeight - p.height))
                    break
                }
            }
            waitForRendering(item)
            return item
        }
        function count(action) {
            const pattern = new RegExp("[?&]action=" + action + "(&|$)")
            return standIn.requests().filter(r => pattern.test(r.path)).length
        }

        // --- The roads to each control ---

        function send(text, photos) {
            home.homePhotos = photos || []
            home.typing = text
            const arrow = waitFor("sendButton")
            tryVerify(() => arrow.enabled)
            mouseClick(arrow)
        }
        function finishedResult(text) {
            send(text || "Write a haiku about green tea")
            tryVerify(() => home.job !== null && (home.job.done || home.job.error !== undefined), 20000, "the job ended")
            tryVerify(() => kit.waiting() === 0)
            return waitFor("ResultScreen")
        }
        function studio() {
            home.makeOpen("poster", "a poster for the weekend sale")
            const screen = waitFor("StudioScreen")
            waitFor("runButton", screen)
            return screen
        }
        function rewriter() {
            home.tab = Home.Rewrite
            const screen = waitFor("RewriteScreen")
            screen.text = "make me a logo for my bakery"
            return screen
        }
        function pageForm() {
            home.makeOpen("trip", "")
            return waitFor("MakeScreen")
        }
        // A page or a build asked for: its brief comes first (in the app, from a press).
        function brief(key, words) {
            reaching.run(() => home.makeOpen(key || "trip", words || "a day trip near the coast"))
            return waitFor("BriefScreen")
        }
        function madePage() {
            mouseClick(waitFor("go", brief()))
            const screen = waitFor("MakeScreen")
            tryVerify(() => screen.hasVersion && !screen.running, 30000, "the page is made")
            tryVerify(() => kit.waiting() === 0)
            return waitFor("steerBar", screen)
        }
        function photoIdeas(words) {
            send(words, [kit.photo()])
            return waitFor("PhotoIdeasScreen")
        }
        function build() {
            home.makeOpen("site", "")
            const screen = waitFor("BuildScreen")
            screen.input = "A page for my bakery"
            return screen
        }

        function test_twice_data() {
            return [
                { tag: "home send arrow", action: "run",
                  reach: () => { home.typing = "Write a haiku about green tea"; return waitFor("sendButton") } },
                { tag: "studio Run", action: "run", reach: () => waitFor("runButton", studio()) },
                { tag: "studio full prompt", action: "write", reach: () => reveal(waitFor("seeFull", studio())) },
                { tag: "draft Send this", action: "run",
                  reach: () => {
                      const screen = studio()
                      mouseClick(reveal(waitFor("seeFull", screen)))
                      return reveal(waitFor("sendDraft", screen))
                  } },
                { tag: "Rewrite it", action: "rewrite", reach: () => waitFor("rewriteButton", rewriter()) },
                { tag: "Run it with", action: "run",
                  reach: () => {
                      const screen = rewriter()
                      mouseClick(waitFor("rewriteButton", screen))
                      return waitFor("runWith", screen)
                  } },
                { tag: "page form go", action: "brief",
                  reach: () => { const screen = pageForm(); screen.asking = "a day trip near the coast"; return waitFor("go", screen) } },
                { tag: "Make one for me", action: "brief", reach: () => waitFor("forMe", pageForm()) },
                { tag: "brief Make it", action: "make", reach: () => waitFor("go", brief()) },
                { tag: "brief Build it", action: "build",
                  reach: () => waitFor("go", brief("site", "a website for my bakery")) },
                { tag: "steer send", action: "make",
                  reach: () => { const bar = madePage(); waitFor("MakeScreen").steer = "shorter"; return waitFor("send", bar) } },
                { tag: "steering chip", action: "make", reach: () => waitFor("chip0", madePage()) },
                { tag: "follow-up", action: "run",
                  reach: () => { const screen = finishedResult(); screen.follow = "And one about coffee?"; return waitFor("sendFollow", screen) } },
                { tag: "Try again", action: "run",
                  reach: () => {
                      standIn.script([{ query: { action: "run" }, times: 1,
                                        events: [{ event: "error", data: { error: "The AI is busy." } }] }])
                      return waitFor("failedPrimary", finishedResult())
                  } },
                { tag: "Fix it", action: "run",
                  reach: () => {
                      standIn.script([{ query: { action: "run" }, times: 1,
                                        events: [{ event: "text", data: { t: "A short answer." } },
                                                 { event: "check", data: { score: 5, checks: [{ ok: false, text: "No title" }],
                                                                           fix: "Add a title" } },
                                                 { event: "done", data: {} }] }])
                      return reveal(waitFor("fixButton", finishedResult()))
                  } },
                { tag: "Fix and run again", action: "fix",
                  reach: () => {
                      const screen = finishedResult()
                      screen.asking = true
                      const sheet = find(screen, i => i.objectName === "notRightSheet")
                      tryVerify(() => sheet.shown, 20000, "the sheet is up")
                      return sheet.fixButton
                  } },
                { tag: "photo idea", action: "run",
                  reach: () => {
                      const screen = photoIdeas("brighter colours please")
                      tryVerify(() => !screen.loading, 20000, "the ideas are in")
                      return waitFor("idea", screen)
                  } },
                { tag: "Make a picture", action: "run", reach: () => waitFor("makePicture", photoIdeas("brighter colours please")) },
                { tag: "Just answer", action: "run", reach: () => waitFor("justAnswer", photoIdeas("brighter colours please")) },
                { tag: "ideas Try again", action: "ideas",
                  reach: () => {
                      standIn.script([{ query: { action: "ideas" }, times: 1, status: 500, json: { error: "Busy." } }])
                      return waitFor("retry", photoIdeas("brighter colours please"))
                  } },
                { tag: "build message", action: "build", reach: () => waitFor("send", build()) },
                { tag: "Keep going", action: "build_more",
                  reach: () => {
                      standIn.script([{ query: { action: "build" }, times: 1,
                                        events: [{ event: "project", data: { id: "p-held", title: "Bakery" } },
                                                 { event: "budget", data: {} }] }])
                      const screen = build()
                      mouseClick(waitFor("send", screen))
                      return reveal(waitFor("keepGoing", screen))
                  } },
            ]
        }

        // Each row's runs, pages and builds end before the next row starts afresh.
        function cleanup() {
            standIn.release()
            tryVerify(() => kit.waiting() === 0 && kit.working() === 0, 30000, "the row's work has ended")
        }

        function init() {
            standIn.reset()
            shown = createTemporaryObject(maker, window)
            verify(shown)
            tryVerify(() => home.catalogue.studios.length > 0, 20000, "the catalogue is in")
        }

        function test_twice(row) {
            const control = row.reach()
            tryVerify(() => control.enabled, 20000, "the control is ready")
            tryVerify(() => kit.waiting() === 0, 20000, "nothing else waits")
            const before = count(row.action)
            standIn.script([{ query: { action: row.action }, hold: true }])
            // A double click: both at the same point of the window, whatever is there by the
            // second (the control, the next screen, or nothing once a sheet has closed).
            const at = control.mapToItem(window, control.width / 2, control.height / 2)
            mouseClick(window, at.x, at.y)
            mouseClick(window, at.x, at.y)
            tryVerify(() => count(row.action) > before, 20000, "the request went out")
            verify(kit.waiting() === 1, "the press waits for the service")
            if (control && control.visible)
                verify(!control.enabled, "the control is off until the answer")
            standIn.release()
            tryVerify(() => kit.waiting() === 0, 20000, "the answer came")
            compare(count(row.action) - before, 1, "one request per press")
        }
    }
}

import QtQuick
import QtQuick.Window
import QtTest
import Tamsor.Home
import Tamsor.Service

// Every control that spends points, on the home screen with its real Home against the
// stand-in: each is double-clicked, with 40, 80 and 200 ms between the clicks, while the
// service answers at once and while it holds its answer. The service hears one paid request
// per double click (whatever lies under the pointer by the second click), a held control stays
// off until the answer comes, a screen left behind keeps no keyboard focus, and then nothing
// waits. A control whose press took the user elsewhere works again once the user is back.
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

        // How long a fact may take on a busy machine before the row fails (every wait ends as
        // soon as its fact holds; this only bounds a failure).
        readonly property int patience: 90000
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
                      patience, name + " on screen")
            return found
        }
        function count(action) {
            const pattern = new RegExp("[?&]action=" + action + "(&|$)")
            return standIn.requests().filter(r => pattern.test(r.path)).length
        }
        // How many of each paid request the service has heard.
        readonly property var paidActions: ["run", "make", "rewrite", "write", "ideas", "brief", "fix", "build",
                                            "build_more"]
        function paidCounts() {
            const counts = {}
            for (const action of paidActions)
                counts[action] = count(action)
            return counts
        }
        // The paid requests heard since `before`, as "action ×n" in a fixed order.
        function paidSince(before) {
            const now = paidCounts()
            return paidActions.filter(a => now[a] !== before[a]).map(a => a + " ×" + (now[a] - before[a])).join(", ")
        }
        function listed(sends) {
            return paidActions.filter(a => sends[a] !== undefined).map(a => a + " ×" + sends[a]).join(", ")
        }
        // The screen layer or tab the item sits in has been left (it fades away, taking nothing).
        function leftBehind(item) {
            for (let p = item; p; p = p.parent)
                if (p.shown !== undefined && p.live !== undefined && !p.shown)
                    return true
            return false
        }
        // The item is still part of the window (a screen that went is not).
        function onScreen(item) {
            for (let p = item; p; p = p.parent)
                if (p === window.Window.contentItem)
                    return true
            return false
        }
        // Where a click reaches the control, once it stands still in view.
        function pointOf(control) {
            const at = kit.readyPoint(control, patience)
            verify(at !== undefined, "the control stands still in view")
            return at
        }
        // One click at the control, once it can be clicked.
        function press(control) {
            const at = pointOf(control)
            kit.click(window, at.x, at.y)
        }
        // A double click at the control's point: the gap is the time between the two clicks, as
        // the window system stamps them (and as long in the event loop here).
        function doubleClick(control, gap) {
            const at = pointOf(control)
            const first = kit.click(window, at.x, at.y)
            wait(gap)
            kit.click(window, at.x, at.y, first + gap)
        }

        // --- The roads to each control ---

        function send(text, photos) {
            home.homePhotos = photos || []
            home.typing = text
            const arrow = waitFor("sendButton")
            tryVerify(() => arrow.enabled)
            press(arrow)
        }
        function finishedResult(text) {
            send(text || "Write a haiku about green tea")
            tryVerify(() => home.job !== null && (home.job.done || home.job.error !== undefined), patience, "the job ended")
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
            press(waitFor("go", brief()))
            const screen = waitFor("MakeScreen")
            tryVerify(() => screen.hasVersion && !screen.running, patience, "the page is made")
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

        // The controls and how to reach each; `sends` is every paid request one press sends
        // (when it is more than its own action).
        function rows() {
            return [
                { tag: "home send arrow", action: "run",
                  reach: () => { home.typing = "Write a haiku about green tea"; return waitFor("sendButton") } },
                { tag: "studio Run", action: "run", reach: () => waitFor("runButton", studio()) },
                { tag: "studio full prompt", action: "write", reach: () => waitFor("seeFull", studio()) },
                { tag: "draft Send this", action: "run",
                  reach: () => {
                      const screen = studio()
                      press(waitFor("seeFull", screen))
                      return waitFor("sendDraft", screen)
                  } },
                { tag: "Rewrite it", action: "rewrite", reach: () => waitFor("rewriteButton", rewriter()) },
                { tag: "Run it with", action: "run",
                  reach: () => {
                      const screen = rewriter()
                      press(waitFor("rewriteButton", screen))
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
                      return waitFor("fixButton", finishedResult())
                  } },
                { tag: "Fix and run again", action: "fix", sends: { fix: 1, run: 1 },
                  reach: () => {
                      const screen = finishedResult()
                      screen.asking = true
                      const sheet = find(screen, i => i.objectName === "notRightSheet")
                      tryVerify(() => sheet.shown, patience, "the sheet is up")
                      return sheet.fixButton
                  } },
                { tag: "photo idea", action: "run",
                  reach: () => {
                      const screen = photoIdeas("brighter colours please")
                      tryVerify(() => !screen.loading, patience, "the ideas are in")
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
                      press(waitFor("send", screen))
                      return waitFor("keepGoing", screen)
                  } },
                // A suggestion of the feed that asks for its page's brief at once.
                { tag: "Ready for you card", action: "brief",
                  reach: () => {
                      let card = null
                      tryVerify(() => (card = find(window.Window.contentItem,
                                                   i => i.today !== undefined && i.Accessible.name === "Plan a day trip")) !== null,
                                patience, "the card on screen")
                      return card
                  } },
                // A made page's next studio, which asks for that page's brief at once.
                { tag: "next studio chip", action: "brief",
                  reach: () => { madePage(); return waitFor("next1", waitFor("MakeScreen")) } },
            ]
        }

        function test_twice_data() {
            const out = []
            for (const row of rows())
                for (const answer of kit.answers())
                    for (const gap of kit.gaps())
                        out.push(Object.assign({}, row, { tag: row.tag + ", " + answer + ", " + gap + " ms",
                                                          held: answer === "held", gap: gap }))
            return out
        }

        // Each row's runs, pages and builds end before the next row starts afresh.
        function cleanup() {
            standIn.release()
            tryVerify(() => kit.waiting() === 0 && kit.working() === 0, patience, "the row's work has ended")
        }

        function init() {
            standIn.reset()
            shown = createTemporaryObject(maker, window)
            verify(shown)
            tryVerify(() => home.catalogue.studios.length > 0, patience, "the catalogue is in")
        }

        function test_twice(row) {
            const control = row.reach()
            verify(control, "the control is there")
            tryVerify(() => control.enabled, patience, "the control is ready")
            tryVerify(() => kit.waiting() === 0, patience, "nothing else waits")
            const before = paidCounts()
            if (row.held)
                standIn.script([{ query: { action: row.action }, hold: true }])
            // Both clicks at the same point of the window, whatever is there by the second (the
            // control, the next screen, or nothing once a sheet has closed).
            doubleClick(control, row.gap)
            tryVerify(() => count(row.action) > before[row.action], patience, "the request went out")
            if (row.held) {
                verify(kit.waiting() === 1, "the press waits for the service")
                verify(!control.enabled || !control.visible, "the control is off until the answer")
                standIn.release()
            }
            // Any second press would wait for its own answer until the service had heard it.
            tryVerify(() => kit.waiting() === 0, patience, "the answer came")
            compare(paidSince(before), listed(row.sends || { [row.action]: 1 }), "one paid request per double click")
            // A screen left behind takes no clicks or keys (while it is still there: one that hands
            // itself on goes once it has faded).
            if (control && onScreen(control) && leftBehind(control)) {
                verify(!control.enabled, "the screen left behind takes no clicks")
                verify(!control.activeFocus, "the screen left behind takes no keys")
            }
        }

        // A press that takes the user to another screen: its control stays off while the user is
        // away, and works again once the user is back and the service has answered. The screen
        // comes back as it was left (the same one, not built anew), however long ago it faded.
        function test_back_data() {
            const back = [
                { tag: "studio Run", screen: Home.Studio, action: "run", reach: () => waitFor("runButton", studio()) },
                { tag: "Run it with", screen: Home.Tabs, action: "run",
                  reach: () => {
                      const screen = rewriter()
                      press(waitFor("rewriteButton", screen))
                      return waitFor("runWith", screen)
                  } },
            ]
            const out = []
            for (const row of back)
                for (const answer of kit.answers())
                    out.push(Object.assign({}, row, { tag: row.tag + ", " + answer, held: answer === "held" }))
            return out
        }
        function test_back(row) {
            const control = row.reach()
            tryVerify(() => control.enabled, patience, "the control is ready")
            tryVerify(() => kit.waiting() === 0, patience, "nothing else waits")
            if (row.held)
                standIn.script([{ query: { action: row.action }, hold: true }])
            const at = pointOf(control)
            kit.click(window, at.x, at.y)
            tryVerify(() => home.screen !== row.screen, patience, "another screen")
            verify(!control.enabled, "off while the user is away")
            tryVerify(() => count(row.action) > 0, patience, "the request went out")
            tryVerify(() => !control.visible, patience, "the screen left has faded away")
            home.back()
            tryCompare(home, "screen", row.screen)
            tryVerify(() => control.visible, patience, "the screen left is back as it was")
            if (row.held) {
                // Back before the service has answered: the press still waits.
                verify(!control.enabled, "off until the service answers")
                standIn.release()
            }
            tryVerify(() => control.enabled, patience, "the control works again")
        }
    }
}

import QtQuick
import QtTest
import Tamsor.Builder
import Tamsor.BuilderTest
import Tamsor.Service
import Tamsor.Shell

// The build screen with sessions filled through the reducer against the stand-in: the status
// line, the share button, the tabs and what moves them, the first message and the reopening
// loads, every card kind and its buttons, scrolling, the budget card, the intro and the
// repository picker; screenshots in both languages and schemes.
Item {
    id: window
    width: 900
    height: 1100

    Component {
        id: screenMaker
        Item {
            id: frame
            property alias screen: screen
            property var session
            property var first
            property var firstFiles: []
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            BuildScreen {
                id: screen
                anchors.fill: parent
                session: frame.session
                first: frame.first
                firstFiles: frame.firstFiles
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

    TestCase {
        name: "BuildScreen"
        when: windowShown

        property var frame

        function open(session, extra) {
            const props = Object.assign({ session: session, width: window.width, height: window.height }, extra || {})
            // Opened by a press (the brief's "Build it"), which its first message belongs to.
            BuildTest.pressed(() => { frame = createTemporaryObject(screenMaker, window, props) })
            verify(frame)
            waitForRendering(frame)
            return frame.screen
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

        function test_status_data() {
            return [
                { tag: "ready", ask: false, run: false, slug: undefined, text: "Ready", share: false },
                { tag: "live", ask: false, run: false, slug: "cafe", text: "Live on Tamsor hosting", share: true },
                { tag: "working", ask: false, run: true, slug: "cafe", text: "Working in its cloud computer", share: true },
                { tag: "an open permission beats running", ask: true, run: true, slug: undefined, text: "Waiting for you", share: false },
                { tag: "an answered permission", ask: "answered", run: false, slug: undefined, text: "Ready", share: false },
            ]
        }
        function test_status(data) {
            const session = BuildTest.make("p1", "Café", data.slug)
            if (data.ask)
                BuildTest.take(session, "tool", { id: "a1", tool: "bash", command: "rm -rf dist", ask: true })
            if (data.ask === "answered") {
                BuildTest.script([{ path: "api/ai", query: { action: "build_confirm" }, json: {} },
                                  { path: "api/ai", query: { action: "build_watch" }, events: [{ event: "done", data: {} }] }])
                session.startConfirm("a1", true)
                tryVerify(() => BuildTest.requests("build_watch").length === 1)
            }
            if (data.run) {
                hang("build")
                BuildTest.pressed(() => session.startSend("go", [], false))
                verify(session.running)
            }
            const screen = open(session)
            compare(named(screen, "statusText").text, data.text)
            compare(named(screen, "shareButton").visible, data.share)
            compare(named(screen, "title").text, "Café")
        }

        // While the service can't be reached the steps end with the line that the app is still
        // trying, under the working line; the next event takes it away.
        function test_stillTrying_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_stillTrying(data) {
            Store.lang = data.lang
            BuildTest.setLang(data.lang)
            hang("build")
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.pressed(() => session.startSend("go", [], false))
            const screen = open(session)
            const line = named(screen, "stillTrying")
            verify(line)
            verify(!line.visible)
            BuildTest.unreachable(session, true)
            verify(shown(line))
            compare(named(screen, "stillTryingText").text,
                    Lang.t("Can't reach Tamsor right now. Still trying…", "تعذّر الوصول إلى تامسور الآن. ما زلنا نحاول…"))
            const shots = BuildTest.shotsFolder()
            if (shots !== "") {
                waitForRendering(frame)
                grabImage(frame).save(shots + "/build-still-trying-" + Lang.current + ".png")
            }
            BuildTest.take(session, "say", { text: "back" })
            verify(!line.visible)
        }

        function test_newBuildTitle() {
            const screen = open(BuildTest.make(undefined, "", undefined))
            compare(named(screen, "title").text, "New build")
        }

        function test_tabs() {
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "say", { text: "hello" })
            const screen = open(session)
            compare(screen.tab, 0)
            screen.tab = 7
            verify(named(screen, "steps").visible, "any other value shows Steps")
            screen.tab = 2
            verify(!named(screen, "steps").visible)
            tryVerify(() => named(screen, "files") !== null)
            // A publish shows itself in Preview.
            BuildTest.script([{ path: "api/ai", query: { action: "build_files" }, json: {} }])
            BuildTest.take(session, "site", { slug: "cafe", version: 1 })
            compare(screen.tab, 1)
            compare(named(screen, "previewTab").active, true)
            // The user clicks a segment.
            mouseClick(named(screen, "tab3"))
            compare(screen.tab, 3)
            tryVerify(() => named(screen, "ShipPanel") !== null)
            mouseClick(named(screen, "tab0"))
            compare(screen.tab, 0)
        }

        function test_firstMessageOnce() {
            BuildTest.script([{ path: "api/ai", query: { action: "build" },
                                events: [{ event: "project", data: { id: "p9", title: "Bakery" } }, { event: "done", data: {} }] }])
            const session = BuildTest.make(undefined, "", undefined)
            const files = [{ name: "notes.txt", text: "Open 8-4" }]
            open(session, { first: "A bakery site\n\nWhat I told Tamsor:\n- x", firstFiles: files })
            tryVerify(() => !session.running && session.projectId === "p9")
            compare(BuildTest.requests("build").length, 1)
            const body = BuildTest.requests("build")[0].body
            compare(body.briefed, true)
            compare(body.files.length, 1)
            compare(body.files[0].name, "notes.txt")
            compare(session.steps.get(0).title, "A bakery site · 1 attached")
            // Shown again on the same session: nothing is sent again; files are loaded once.
            BuildTest.script([{ path: "api/ai", query: { action: "build_files" }, json: { files: [{ path: "index.html" }] } },
                              { path: "api/ai", query: { action: "build_history" }, json: { steps: [] } }])
            frame.destroy()
            open(session, { first: "A bakery site", firstFiles: files })
            tryVerify(() => BuildTest.requests("build_files").length === 1)
            compare(BuildTest.requests("build").length, 1)
        }

        function test_reopenLoadsFilesThenHistory() {
            BuildTest.script([{ path: "api/ai", query: { action: "build_files" }, json: { files: [{ path: "index.html", body: "<h1>" }] } },
                              { path: "api/ai", query: { action: "build_history" },
                                json: { steps: [{ kind: "say", id: "e1", text: "Built." }], last: "e1" } }])
            const session = BuildTest.make("p1", "Shop", "shop")
            open(session)
            tryVerify(() => session.steps.count === 2)
            compare(BuildTest.requests("build_files").length, 1)
            compare(BuildTest.requests("build_history").length, 1)
            compare(session.steps.get(1).stepId, "published")
            // Files already there: neither is asked again.
            frame.destroy()
            open(session)
            wait(200)
            compare(BuildTest.requests("build_files").length, 1)
            compare(BuildTest.requests("build_history").length, 1)
        }

        function test_cards() {
            BuildTest.setLang("en")
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "me", { text: "ignored outside a replay" })
            BuildTest.take(session, "say", { id: "s1", text: "I'll **build** it." })
            BuildTest.take(session, "tool", { id: "w1", tool: "write", path: "index.html", lines: 12, preview: "<h1>Hi</h1>" })
            BuildTest.take(session, "tool", { id: "l1", tool: "read", path: "a.css" })
            BuildTest.take(session, "tool", { id: "r1", tool: "bash", command: "npm run build" })
            BuildTest.take(session, "result", { id: "x1", of: "r1", text: "1\n2\n3\n4\n5\n6\n7\n8", error: true })
            const screen = open(session)
            const list = named(screen, "steps")
            compare(list.count, 4)
            // The run card: its output and the red octagon.
            const output = named(list, "output")
            verify(output.visible)
            compare(output.maximumLineCount, 6)
            verify(named(list, "failedMark").visible)
            // The write row opens to its code box; the look row opens to nothing.
            const toggles = all(list, i => i.objectName === "toggle")
            compare(toggles.length, 2)
            const boxes = all(list, i => i.objectName === "codeBox")
            verify(!boxes[0].visible)
            mouseClick(toggles[0])
            verify(boxes[0].visible)
            verify(boxes[0].height <= 260)
            mouseClick(toggles[1])
            verify(!boxes[1].visible)
        }

        function test_resultDrawsNothing() {
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "tool", { id: "r1", tool: "bash", command: "ls" })
            const screen = open(session)
            const list = named(screen, "steps")
            compare(list.count, 1)
            const before = list.contentHeight
            BuildTest.take(session, "result", { of: "r1", text: "a" })
            compare(list.count, 1)
        }

        function test_permission_data() {
            return [{ tag: "allow", allow: true, verdict: "Allowed" }, { tag: "deny", allow: false, verdict: "Denied" }]
        }
        function test_permission(data) {
            BuildTest.script([{ path: "api/ai", query: { action: "build_confirm" }, json: {} },
                              { path: "api/ai", query: { action: "build_watch" }, events: [{ event: "done", data: {} }] }])
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "tool", { id: "a1", tool: "bash", command: "deploy", ask: true })
            const screen = open(session)
            compare(named(screen, "statusText").text, "Waiting for you")
            mouseClick(named(screen, data.allow ? "allow" : "deny"))
            tryVerify(() => BuildTest.requests("build_confirm").length === 1)
            const body = BuildTest.requests("build_confirm")[0].body
            compare(body.allow, data.allow)
            compare(body.id, "a1")
            compare(body.project, "p1")
            const verdict = named(screen, "verdict")
            verify(verdict.visible)
            compare(verdict.text, data.verdict)
            verify(named(screen, "allow") === null || !shown(named(screen, "allow")))
            tryVerify(() => named(screen, "statusText").text === "Ready")
        }

        function test_cardsLeadToTabs() {
            BuildTest.script([{ path: "api/ai", query: { action: "build_files" }, json: {} }])
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "schema", { tables: ["orders", "items"] })
            BuildTest.take(session, "site", { slug: "cafe", version: 1 })
            const screen = open(session)
            screen.tab = 0
            const cards = all(named(screen, "steps"), i => i.hasOwnProperty("kind") && i.hasOwnProperty("detail") && i.pressed !== undefined)
            compare(cards.length, 2)
            mouseClick(cards[0])
            compare(screen.tab, 3)
            screen.tab = 0
            mouseClick(cards[1])
            compare(screen.tab, 1)
        }

        function test_scrolling() {
            const session = BuildTest.make("p1", "T", undefined)
            for (let i = 0; i < 30; ++i)
                BuildTest.take(session, "tool", { id: "r" + i, tool: "bash", command: "step " + i })
            const screen = open(session)
            const list = named(screen, "steps")
            list.positionViewAtBeginning()
            compare(list.contentY, list.originY - list.topMargin)
            BuildTest.take(session, "result", { of: "r29", text: "out" })
            wait(100)
            verify(list.atYBeginning, "a change inside a step does not scroll")
            BuildTest.take(session, "say", { id: "s", text: "Done." })
            tryVerify(() => list.atYEnd, 2000, "a new step scrolls to the end")
        }

        function test_budgetAndError() {
            BuildTest.script([{ path: "api/ai", query: { action: "build_more" }, status: 500, json: { error: "Not enough points." } }])
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "say", { text: "a" })
            BuildTest.take(session, "budget", {})
            const screen = open(session)
            const card = named(screen, "budget")
            verify(card.visible)
            mouseClick(named(card, "keepGoing"))
            tryVerify(() => named(screen, "error").visible)
            compare(named(screen, "error").text, "Not enough points.")
            verify(card.visible)
        }

        // Each "Keep going" costs points: a second click while the first is on its way sends
        // nothing, and the button waits until the request ends.
        function test_keepGoingOnce() {
            BuildTest.script([{ path: "api/ai", query: { action: "build_more" }, status: 500, delay: 0.5,
                                json: { error: "Not enough points." } }])
            const session = BuildTest.make("p1", "T", undefined)
            BuildTest.take(session, "budget", {})
            const screen = open(session)
            const button = named(named(screen, "budget"), "keepGoing")
            mouseClick(button)
            tryVerify(() => session.askingMore)
            verify(!button.enabled)
            mouseClick(button)
            mouseDoubleClickSequence(button)
            tryVerify(() => !session.askingMore, 5000)
            compare(BuildTest.requests("build_more").length, 1)
            verify(button.enabled)
        }

        function test_introAndFirstStep() {
            BuildTest.script([{ path: "api/ai", query: { action: "build_repos" }, json: { connected: true, repos: [] } }])
            const session = BuildTest.make(undefined, "", undefined)
            const screen = open(session)
            verify(named(screen, "intro").visible)
            tryVerify(() => BuildTest.requests("build_repos").length === 1)
            // An idea fills the composer and focuses it, nothing is sent.
            mouseClick(named(screen, "idea1"))
            compare(screen.input, "An online menu people open from a QR code")
            tryVerify(() => named(screen, "messageField").activeFocus)
            compare(BuildTest.requests("build").length, 0)
            mouseClick(named(screen, "idea4"))
            compare(screen.input, "An event page with RSVP")
            BuildTest.take(session, "say", { text: "hi" })
            verify(!named(screen, "intro").visible)
        }

        function test_picker_data() {
            return [{ tag: "twelve", count: 12, connected: true, rows: 8 },
                    { tag: "not connected", count: 0, connected: false, rows: 0 },
                    { tag: "none", count: 0, connected: true, rows: 0 }]
        }
        function test_picker(data) {
            const session = BuildTest.make(undefined, "", undefined)
            BuildTest.setRepos(session, data.count, data.connected)
            const screen = open(session)
            const rows = all(screen, i => i.objectName.startsWith("repo:"))
            compare(rows.length, data.rows)
            compare(shown(named(screen, "connectHint")), !data.connected)
            if (data.rows === 0)
                return
            verify(shown(named(rows[0], "lock")))
            verify(!shown(named(rows[1], "lock")))
            compare(rows[0].objectName, "repo:repo-1")
            mouseClick(rows[2])
            compare(session.repo, "repo-3")
            verify(shown(named(screen, "chosenRepo")))
            tryVerify(() => named(screen, "messageField").activeFocus)
            const asked = BuildTest.requests("build_repos").length
            mouseClick(named(screen, "change"))
            compare(session.repo, undefined)
            compare(all(screen, i => i.objectName.startsWith("repo:")).length, 8)
            compare(BuildTest.requests("build_repos").length, asked)
        }

        function test_shot_data() {
            return [{ tag: "en-light", lang: "en", scheme: "light" }, { tag: "ar-light", lang: "ar", scheme: "light" },
                    { tag: "en-dark", lang: "en", scheme: "dark" }, { tag: "ar-dark", lang: "ar", scheme: "dark" }]
        }
        function test_shot(data) {
            Store.lang = data.lang
            BuildTest.setLang(data.lang)
            Appearance.forced = data.scheme
            BuildTest.script([{ path: "api/ai", query: { action: "build_files" }, json: {} }])
            hang("build")
            const ar = data.lang === "ar"
            const session = BuildTest.make("p1", ar ? "مخبز الحي" : "Corner bakery", undefined)
            BuildTest.pressed(() => session.startSend(ar ? "موقع لمخبزي مع قائمة الأسعار" : "A site for my bakery with the price list", [], false))
            BuildTest.take(session, "say", { id: "s1", text: ar ? "سأبني **صفحة واحدة** ثم أنشرها." : "I'll build **one page**, then publish it." })
            BuildTest.take(session, "tool", { id: "w1", tool: "write", path: "index.html", lines: 42, preview: "<main>\n  <h1>Corner bakery</h1>\n</main>" })
            BuildTest.take(session, "tool", { id: "r1", tool: "bash", command: "npm run build" })
            BuildTest.take(session, "result", { of: "r1", text: "vite v5 building for production...\n✓ 4 modules transformed.\nbuilt in 412ms" })
            BuildTest.take(session, "tool", { id: "a1", tool: "bash", command: "tamsor publish dist", ask: true })
            BuildTest.take(session, "schema", { tables: ["orders", "customers"] })
            BuildTest.take(session, "site", { slug: "corner-bakery", version: 2 })
            const screen = open(session)
            screen.tab = 0
            const toggles = all(screen, i => i.objectName === "toggle")
            mouseClick(toggles[0])
            named(screen, "steps").positionViewAtBeginning()
            wait(500)
            // Code and terminal output keep left to right in Arabic.
            const command = named(screen, "command")
            const card = command.parent.parent.parent
            verify(command.mapToItem(card, 0, 0).x < card.width / 2)
            const shots = BuildTest.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/build-steps-" + data.tag + ".png")
            // The intro of an empty build.
            frame.destroy()
            const empty = BuildTest.make(undefined, "", undefined)
            BuildTest.setRepos(empty, 3, true)
            const intro = open(empty)
            wait(300)
            if (shots !== "")
                grabImage(frame).save(shots + "/build-intro-" + data.tag + ".png")
        }
    }
}

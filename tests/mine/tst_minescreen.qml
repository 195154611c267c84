import QtQuick
import QtTest
import Tamsor.Mine
import Tamsor.MineTest
import Tamsor.Service
import Tamsor.Shell

// The Mine screen's edge cases: nothing kept, builds only, many pages, the build list's
// answers, a thread of three, each tile kind, "Delete" without a question; and screenshots in
// both languages and schemes.
Item {
    id: root
    width: 700
    height: 1000

    // The kept pages as the screen reads them; removals are written down.
    QtObject {
        id: fakePages
        property var items: []
        property var removed: []
        function remove(saved, quietly) {
            removed = removed.concat([saved.title + (quietly ? " quietly" : "")])
            items = items.filter(p => p.id !== saved.id)
        }
    }

    Component {
        id: screenComponent
        Rectangle {
            property alias screen: mine
            width: root.width
            height: root.height
            color: Ink.paper
            MineScreen {
                id: mine
                anchors.fill: parent
                pageStore: fakePages
            }
        }
    }

    TestCase {
        id: test
        name: "MineScreen"
        when: windowShown

        function pageList(n) {
            const out = []
            for (let i = 0; i < n; ++i)
                out.push({ id: "p" + i, studio: "none", title: "Page " + i, text: "t",
                           date: new Date(Date.now() - i * 3600 * 1000) })
            return out
        }

        function open(lang) {
            Store.lang = lang || "en"
            const frame = createTemporaryObject(screenComponent, root)
            verify(frame)
            waitForRendering(frame)
            return frame
        }

        function init() {
            MineKit.clear()
            MineKit.builds(200, JSON.stringify({ projects: [] }))
            fakePages.items = []
            fakePages.removed = []
            Appearance.forced = "light"
        }
        function cleanup() {
            Store.lang = "en"
            Appearance.forced = ""
        }

        function visibleRows(frame, prefix, limit) {
            let n = 0
            for (let i = 0; i < limit; ++i) {
                const row = findChild(frame, prefix + i)
                if (row && row.visible)
                    ++n
            }
            return n
        }

        function test_nothing() {
            const frame = open()
            tryVerify(() => MineKit.buildRequests() >= 1)
            verify(findChild(frame, "emptyCard").visible)
            verify(!findChild(frame, "buildsHeader").visible)
            verify(!findChild(frame, "pagesHeader").visible)
            compare(frame.screen.creations.threads.count, 0)
        }

        function test_buildsOnly() {
            MineKit.setting("siteHost", "tamsor.site")
            MineKit.builds(200, JSON.stringify({ projects: [{ id: "b1", title: "Bakery site", slug: "bakery" },
                                                            { id: "b2", title: "Draft app", slug: 7 }] }))
            const frame = open()
            tryVerify(() => findChild(frame, "buildsHeader").visible)
            verify(findChild(frame, "emptyCard").visible)
            compare(findChild(findChild(frame, "build:b1"), "subtitle").text, "tamsor.site/s/bakery/")
            compare(findChild(findChild(frame, "build:b2"), "subtitle").text, "Not published yet")
            // A tap hands the project on, once the column has settled at its top (the builds
            // grew the header after the first frame).
            const list = findChild(frame, "mineList")
            tryVerify(() => list.atYBeginning && !list.moving)
            waitForRendering(frame)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", frame)
            spy.target = frame.screen
            spy.signalName = "openProject"
            mouseClick(findChild(frame, "build:b1"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0].id, "b1")
            compare(spy.signalArguments[0][0].slug, "bakery")
            MineKit.setting("siteHost", "")
        }

        function test_pagesCapped() {
            fakePages.items = pageList(45)
            const frame = open()
            verify(findChild(frame, "pagesHeader").visible)
            compare(visibleRows(frame, "page:", 45), 30)
            compare(findChild(frame, "page:0").title, "Page 0")
            compare(findChild(frame, "page:29").title, "Page 29")
            verify(!findChild(frame, "emptyCard").visible)
            // A studio that is not in the catalogue: sparkles on indigo, the line starts " · ".
            compare(findChild(frame, "page:0").symbol, "sparkles")
            verify(findChild(findChild(frame, "page:0"), "subtitle").text.startsWith(" · "))
        }

        function test_buildListAnswers() {
            MineKit.builds(200, JSON.stringify({ projects: [{ id: "b1", title: "One" }] }))
            const frame = open()
            tryVerify(() => findChild(frame, "build:b1") !== null)
            // A failure keeps what is shown.
            MineKit.builds(500, JSON.stringify({ error: "down" }))
            frame.screen.builds.load()
            tryVerify(() => !frame.screen.builds.loading)
            verify(findChild(frame, "build:b1") !== null)
            // An answer without "projects" clears the section.
            MineKit.builds(200, JSON.stringify({ other: 1 }))
            frame.screen.builds.load()
            tryVerify(() => findChild(frame, "build:b1") === null)
            verify(!findChild(frame, "buildsHeader").visible)
        }

        function test_threadOfThree() {
            const thread = "0F8FAD5B-D9CB-469F-A165-70867728950E"
            MineKit.add({ thread: thread, title: "First", text: "one", date: MineKit.hoursAgo(50) })
            MineKit.add({ thread: thread, title: "Second", text: "two", date: MineKit.hoursAgo(30) })
            // Minutes, not hours: "2 hours ago" is "yesterday" when the suite runs just after midnight.
            const newest = MineKit.add({ thread: thread, title: "Third", text: "three", date: MineKit.hoursAgo(0.1) })
            const frame = open()
            const group = findChild(frame, "thread:" + thread)
            verify(group)
            compare(group.title, "First")
            compare(findChild(group, "threadDate").text, "6 minutes ago")
            const tiles = findChild(group, "tiles")
            compare(tiles.count, 3)
            compare(tiles.itemAtIndex(0).modelData.title, "First")
            compare(tiles.itemAtIndex(2).modelData.id, newest)
            verify(!findChild(frame, "emptyCard").visible)
        }

        function test_tiles_data() {
            return [
                { tag: "song without file", fields: { mediaKind: "audio" }, badge: "Song" },
                { tag: "picture gone", fields: { mediaKind: "image", file: "gone.png" }, badge: "Picture" },
                { tag: "words", fields: { text: "## Plan\n\n- **First** item\n- Second item" }, badge: "Writing",
                  preview: "Plan\nFirst item\nSecond item" },
                // A tile lays out only the start of a long answer.
                { tag: "long words", fields: { text: "word ".repeat(50000) }, badge: "Writing",
                  previewLength: 999 },
                // One character of a letter and a million marks: shown in part, never shaped whole.
                { tag: "one character of a million marks", fields: { text: "a" + "\u0301".repeat(1000000) },
                  badge: "Writing", previewLength: 2000 },
                { tag: "video without file", fields: { mediaKind: "video" }, badge: "Video" },
                { tag: "social words", fields: { kind: "social", text: "New menu" }, badge: "Post" },
            ]
        }
        function test_tiles(data) {
            const id = MineKit.add(data.fields)
            const frame = open()
            const tile = findChild(frame, "tile:" + id)
            verify(tile)
            compare(tile.contentItem.badge, data.badge)
            if (data.preview !== undefined)
                compare(findChild(tile, "preview").text, data.preview)
            if (data.previewLength !== undefined)
                compare(findChild(tile, "preview").text.length, data.previewLength)
            if (data.fields.mediaKind === "image")
                compare(findChild(tile, "picture").source.toString(), "")
        }

        function test_deleteAtOnce() {
            const keep = MineKit.add({ title: "Keep", text: "k" })
            const gone = MineKit.add({ title: "Gone", text: "g" })
            fakePages.items = pageList(2)
            const frame = open()
            findChild(findChild(frame, "tile:" + gone), "deleteMenu").choose("delete")
            tryVerify(() => findChild(frame, "tile:" + gone) === null)
            verify(findChild(frame, "tile:" + keep) !== null)
            compare(frame.screen.creations.count, 1)
            findChild(findChild(frame, "page:1"), "deleteMenu").choose("delete")
            compare(fakePages.removed, ["Page 1"])
        }

        // In Arabic the screen's title and its section headers stand on the right, over the
        // rows' leading edge, as the rows themselves do; in English on the left.
        function test_headersOnTheLeadingSide_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_headersOnTheLeadingSide(data) {
            MineKit.builds(200, JSON.stringify({ projects: [{ id: "b1", title: "Bakery site", slug: "bakery" }] }))
            fakePages.items = pageList(1)
            const frame = open(data.lang)
            tryVerify(() => findChild(frame, "buildsHeader").visible)
            const row = findChild(frame, "page:0")
            const rowLeft = row.mapToItem(frame, 0, 0).x
            const rowRight = rowLeft + row.width
            for (const name of ["mineTitle", "buildsHeader", "pagesHeader"]) {
                const header = findChild(frame, name)
                const left = header.mapToItem(frame, 0, 0).x
                // Where the letters are drawn: at the right end of the box when aligned right.
                const right = header.effectiveHorizontalAlignment === Text.AlignRight
                const inkLeft = right ? left + header.width - header.contentWidth : left
                const inkRight = inkLeft + header.contentWidth
                if (data.lang === "ar")
                    fuzzyCompare(inkRight, rowRight, 1, name + " ends at the rows' right edge")
                else
                    fuzzyCompare(inkLeft, rowLeft, 1, name + " starts at the rows' left edge")
            }
        }

        // A right click opens the row's menu where the pointer is (its leading corner there),
        // not over the row above; "Delete" is red.
        function test_rowMenuAtThePointer_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_rowMenuAtThePointer(data) {
            fakePages.items = pageList(3)
            const frame = open(data.lang)
            const row = findChild(frame, "page:1")
            const menu = findChild(row, "deleteMenu")
            const at = Qt.point(row.width / 2, row.height / 2)
            mouseClick(row, at.x, at.y, Qt.RightButton)
            tryVerify(() => menu.shown)
            const popup = menu.popup
            const pointer = row.mapToItem(null, at.x, at.y)
            fuzzyCompare(popup.y, pointer.y, 1, "hangs from the pointer")
            if (data.lang === "ar")
                fuzzyCompare(popup.x + popup.width, pointer.x, 1, "its right edge at the pointer")
            else
                fuzzyCompare(popup.x, pointer.x, 1, "its left edge at the pointer")
            const label = findChild(popup.contentItem, "label")
            verify(label)
            verify(Qt.colorEqual(label.textColor, Ink.red), "Delete in red")
            verify(Qt.colorEqual(label.color, Ink.red), "its icon in red")
            popup.close()
            tryVerify(() => !menu.shown)
            compare(fakePages.removed, [])
        }

        function test_start() {
            const frame = open()
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", frame)
            spy.target = frame.screen
            spy.signalName = "start"
            mouseClick(findChild(frame, "makeSomething"))
            compare(spy.count, 1)
        }

        function test_shot_data() {
            return [{ tag: "en-light", lang: "en", scheme: "light" }, { tag: "ar-light", lang: "ar", scheme: "light" },
                    { tag: "en-dark", lang: "en", scheme: "dark" }, { tag: "ar-dark", lang: "ar", scheme: "dark" }]
        }
        function test_shot(data) {
            Appearance.forced = data.scheme
            const ar = data.lang === "ar"
            MineKit.builds(200, JSON.stringify({ projects: [{ id: "b1", title: ar ? "موقع المخبز" : "Bakery site", slug: "bakery" },
                                                            { id: "b2", title: ar ? "تطبيق المهام" : "Tasks app" }] }))
            fakePages.items = pageList(2).map((p, i) => Object.assign(p, { title: ar ? "خطة الأسبوع " + i : "Week plan " + i }))
            const t1 = "0F8FAD5B-D9CB-469F-A165-70867728950E"
            MineKit.add({ thread: t1, title: ar ? "فيديو المقهى" : "Café video", kind: "video", mediaKind: "video", make: "video", date: MineKit.hoursAgo(30) })
            MineKit.add({ thread: t1, title: ar ? "صورة المقهى" : "Café picture", kind: "image", mediaKind: "image", make: "picture", date: MineKit.hoursAgo(28) })
            MineKit.add({ thread: t1, title: ar ? "أغنية" : "Jingle", kind: "music", mediaKind: "audio", date: MineKit.hoursAgo(26) })
            MineKit.add({ title: ar ? "رسالة" : "A letter", kind: "social",
                          text: ar ? "## عنوان\n\n- **أول** بند\n- بند ثانٍ" : "## Launch post\n\n- **Fresh** bread daily\n- Open at 7", date: MineKit.hoursAgo(1) })
            const frame = open(data.lang)
            tryVerify(() => findChild(frame, "build:b1") !== null)
            wait(400) // the tiles' pictures decode off the main thread
            waitForRendering(frame)
            const shots = MineKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/mine-" + data.tag + ".png")
        }
    }
}

import QtQuick
import QtTest
import QtCharts
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Pages

// Block views on screen: the exact type table, checklist ticks and progress, quiz picks and the
// result line, the app mock-up's navigation, prompt titles, swatches, and a page of every kind
// in both schemes (screenshots). The suite runs once per interface language.
Item {
    id: root
    width: 720
    height: 1400

    Item {
        id: window
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
        Rectangle {
            anchors.fill: parent
            color: Ink.paper
        }
        Flickable {
            id: page
            anchors.fill: parent
            contentHeight: column.height + 48
            Column {
                id: column
                x: 24
                y: 24
                width: root.width - 48
                spacing: 14
                Repeater {
                    id: blocks
                    model: []
                    delegate: BlockView {
                        required property var modelData
                        width: column.width
                        block: modelData
                        hue: "#6D5BD0"
                        siblings: blocks.model
                        onCopy: text => copied.push(text)
                        onMakeMedia: (kind, prompt) => made.push(kind + "|" + prompt)
                        onFix: text => fixed.push(text)
                    }
                }
            }
        }
    }

    property var copied: []
    property var made: []
    property var fixed: []

    TestCase {
        name: "BlockView"
        when: windowShown

        function show(list) {
            copied = []
            made = []
            fixed = []
            blocks.model = list.map(j => Blocks.block(j))
            wait(30)
        }
        function view(i) {
            return blocks.itemAt(i)
        }
        function click(item) {
            verify(item, "no item")
            mouseClick(item)
            wait(10)
        }

        function test_typeTable_data() {
            return [
                { tag: "heading", j: { type: "heading", text: "H" }, view: "HeadingBlock" },
                { tag: "Heading", j: { type: "Heading", text: "H" }, view: "" },
                { tag: "heading blank", j: { type: "heading ", text: "H" }, view: "" },
                { tag: "tests in capitals", j: { type: "code", lang: "TESTS", code: "x" }, view: "TestsBlock" },
                { tag: "tests blank", j: { type: "code", lang: "tests ", code: "x" }, view: "CodeBlock" },
                { tag: "code", j: { type: "code", code: "x" }, view: "CodeBlock" },
                { tag: "unknown", j: { type: "sparkle" }, view: "" },
            ]
        }
        function test_typeTable(data) {
            show([data.j])
            compare(view(0).view, data.view)
            if (data.view === "")
                compare(view(0).height, 0)
            else
                verify(view(0).height > 0)
        }

        function test_testsHandOver() {
            show([{ type: "code", lang: "JS", code: "one" }, { type: "code", lang: "javascript", code: "two" },
                  { type: "code", lang: "tests", code: "it()" }])
            const card = view(2).children[0].item
            compare(card.tests, "it()")
            compare(card.code, "one")
            show([{ type: "code", lang: "tests", code: "it()" }])
            compare(view(0).children[0].item.code, undefined)
        }

        function test_checklist() {
            show([{ type: "checklist", items: ["a", "b"] }, { type: "checklist", items: ["only"] }])
            const list = view(0)
            const progress = findChild(list, "progress")
            verify(progress.visible)
            compare(progress.value, 0)
            verify(!findChild(view(1), "progress").visible)
            click(findChild(list, "row1"))
            compare(list.ticked, [1])
            compare(progress.value, 0.5)
            click(findChild(list, "row1"))
            compare(list.ticked, [])
        }

        function test_quiz() {
            show([{ type: "quiz", items: [{ q: "One?", options: ["a", "b"], answer: 1, why: "Because" },
                                          { q: "Two?", options: ["c", "d"], answer: 0 }] }])
            const quiz = view(0)
            const result = findChild(quiz, "result")
            verify(!result.visible)
            // The first question's first option: wrong.
            const options = [findChild(quiz, "option0-0"), findChild(quiz, "option0-1"), findChild(quiz, "option1-0")]
            click(options[0])
            compare(quiz.picked[0], 0)
            verify(result.visible)
            compare(result.text, Lang.t("0 of 2 right", "0 من 2 صحيحة"))
            verify(!options[0].enabled && !options[1].enabled)
            verify(options[2].enabled)
            // Right and wrong both marked on the answered question.
            verify(findChild(options[0], "wrong").visible)
            verify(findChild(options[1], "right").visible)
            click(options[2])
            compare(result.text, Lang.t("1 of 2 right", "1 من 2 صحيحة"))
            // A second pick on an answered question changes nothing.
            click(options[1])
            compare(quiz.picked[0], 0)
        }
        function test_mockUp() {
            const app = { type: "app", screens: [
                { id: "home", title: "Home", items: [{ kind: "button", text: "Go", to: "two" },
                                                     { kind: "button", text: "Nowhere" },
                                                     { kind: "tabbar", items: ["Home > home", "Two > two", "Plain"] }] },
                { id: "two", items: [{ kind: "card", text: "Back home", to: "home" }] },
                { id: "home", title: "Twin", items: [] }] }
            show([app])
            const block = view(0).children[0].item
            compare(block.current, 0)
            const back = findChild(block, "back")
            verify(!back.visible)
            const buttons = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === "button")
                        buttons.push(c)
                    walk(c)
                }
            }
            walk(block)
            compare(buttons.length, 2)
            compare(buttons[1].opacity, 0.7)
            click(buttons[1])
            compare(block.current, 0)
            compare(block.history, [])
            click(buttons[0])
            compare(block.current, 1)
            verify(back.visible)
            // An untitled screen: empty title bar, its number on its chip.
            compare(findChild(block, "title").text, "")
            compare(findChild(block, "chip1").label, "2")
            click(back)
            compare(block.current, 0)
            verify(!back.visible)
            // Chips: the current one adds nothing; another adds the current screen.
            click(findChild(block, "chip0"))
            compare(block.history, [])
            click(findChild(block, "chip2"))
            compare(block.current, 2)
            compare(block.history, [0])
            // Ids go to the first screen that has them.
            block.go("home")
            compare(block.current, 0)
        }

        function test_promptTitles_data() {
            return [
                { tag: "video", kind: "video", title: Lang.t("Make this video", "اصنع هذا الفيديو") },
                { tag: "Video", kind: "Video", title: Lang.t("Make this picture", "اصنع هذه الصورة") },
                { tag: "music", kind: "music", title: Lang.t("Make this song", "اصنع هذه الأغنية") },
                { tag: "none", kind: undefined, title: Lang.t("Make this picture", "اصنع هذه الصورة") },
            ]
        }
        function test_promptTitles(data) {
            const j = { type: "prompt", text: "A cat" }
            if (data.kind !== undefined)
                j.kind = data.kind
            show([j])
            compare(findChild(view(0), "title").text, data.title)
            click(findChild(view(0), "press"))
            compare(made, [(data.kind || "") + "|A cat"])
        }

        // Chart texts come from the page: QtCharts would draw them as HTML, so each reaches it
        // escaped and shows as typed.
        function test_chartTextsStayPlain() {
            show([{ type: "chart", chart: "bar", labels: ["<b>W1</b>", "<img src=\"file:///etc/hostname\">"],
                    series: [{ name: "<font color=\"white\">hidden</font>", values: [1, 2] }, { name: "B & C", values: [3, 4] }] },
                  { type: "chart", chart: "pie", labels: ["<i>Rent</i>", "Food"], series: [{ values: [50, 50] }] },
                  { type: "chart", chart: "line", labels: ["a", "b"], series: [{ name: "<u>x</u>", values: [1, 2] }] }])
            let bars = null, pie = null, line = null
            tryVerify(() => (bars = findChild(view(0), "chart")) && bars.count === 1)
            const set = bars.series(0)
            compare(bars.axisX(set).categories, ["&lt;b&gt;W1&lt;/b&gt;", "&lt;img src=&quot;file:///etc/hostname&quot;&gt;"])
            compare(set.at(0).label, "&lt;font color=&quot;white&quot;&gt;hidden&lt;/font&gt;")
            compare(set.at(1).label, "B &amp; C")
            tryVerify(() => (pie = findChild(view(1), "chart")) && pie.count === 1)
            compare(pie.series(0).at(0).label, "&lt;i&gt;Rent&lt;/i&gt;")
            // A line and its dots.
            tryVerify(() => (line = findChild(view(2), "chart")) && line.count === 2)
            compare(line.series(0).name, "&lt;u&gt;x&lt;/u&gt;")
            compare(line.series(1).name, "&lt;u&gt;x&lt;/u&gt;")
        }

        // One label, one colour: a pie's slices go by label, bar sets and lines by series name;
        // series that share a name stand as one bar, their values added.
        function test_chartColoursByLabel() {
            show([{ type: "chart", chart: "pie", labels: ["Rent", "Food", "Rent"], series: [{ values: [50, 30, 20] }] },
                  { type: "chart", chart: "bar", labels: ["W1", "W2"],
                    series: [{ name: "A", values: [1, 2] }, { name: "B", values: [3, 4] }, { name: "A", values: [5, 6] }] },
                  { type: "chart", chart: "line", labels: ["a", "b"],
                    series: [{ name: "A", values: [1, 2] }, { name: "B", values: [2, 1] }] }])
            let pie = null, bars = null, lines = null
            tryVerify(() => (pie = findChild(view(0), "chart")) && pie.count === 1)
            const slices = pie.series(0)
            compare(slices.count, 3)
            verify(Qt.colorEqual(slices.at(0).color, slices.at(2).color))
            verify(!Qt.colorEqual(slices.at(0).color, slices.at(1).color))
            verify(Qt.colorEqual(slices.at(0).color, "#6D5BD0"))
            verify(Qt.colorEqual(slices.at(1).color, Ink.mint))
            tryVerify(() => (bars = findChild(view(1), "chart")) && bars.count === 1)
            const sets = bars.series(0)
            compare(sets.count, 2)
            compare(sets.at(0).label, "A")
            compare(sets.at(0).at(0), 6)
            compare(sets.at(0).at(1), 8)
            verify(Qt.colorEqual(sets.at(1).color, Ink.mint))
            // Each line with its dots, in one colour.
            tryVerify(() => (lines = findChild(view(2), "chart")) && lines.count === 4)
            verify(Qt.colorEqual(lines.series(0).color, "#6D5BD0"))
            verify(Qt.colorEqual(lines.series(1).color, "#6D5BD0"))
            verify(Qt.colorEqual(lines.series(2).color, Ink.mint))
            verify(Qt.colorEqual(lines.series(3).color, Ink.mint))
            if (shotsDir !== "") {
                root.height = 900
                wait(300)
                grabImage(root).save(shotsDir + "/charts-" + Lang.current + ".png")
                root.height = 1400
            }
        }

        // Whole numbers read as whole numbers on the value axis; fractions keep their decimals.
        function test_chartTicks_data() {
            return [
                { tag: "whole", values: [1, 3, 4], format: "%d", step: 1, max: 5 },
                { tag: "tens", values: [10, 30, 40], format: "%d", step: 10, max: 50 },
                { tag: "fractions", values: [0.5, 1.25, 2], format: "", step: 0, max: -1 },
            ]
        }
        function test_chartTicks(data) {
            show([{ type: "chart", chart: "bar", labels: ["a", "b", "c"], series: [{ values: data.values }] }])
            let chart = null
            tryVerify(() => (chart = findChild(view(0), "chart")) && chart.count === 1)
            const axis = chart.axisY(chart.series(0))
            compare(axis.labelFormat, data.format)
            if (data.step > 0) {
                compare(axis.tickType, ValueAxis.TicksDynamic)
                compare(axis.tickInterval, data.step)
                compare(axis.min, 0)
                compare(axis.max, data.max)
            } else {
                compare(axis.tickType, ValueAxis.TicksFixed)
                verify(axis.max >= 2)
            }
        }

        // The tests card is the app's own: it reads with the interface, whatever the page's
        // language, while its test source stays left to right.
        function test_testsCardFollowsTheInterface() {
            show([{ type: "code", lang: "js", code: "function add(a, b) { return a + b }" },
                  { type: "code", lang: "tests", code: "it('adds', () => expect(add(1, 2)).toBe(3))" }])
            let run = null
            tryVerify(() => (run = findChild(view(1), "run")) !== null)
            tryVerify(() => findChild(view(1), "result0") !== null)
            const card = findChild(view(1), "testsCard")
            const at = run.mapToItem(card, 0, 0)
            if (Lang.arabic)
                verify(at.x + run.width > card.width / 2, "the run button stands at the right in Arabic")
            else
                verify(at.x < card.width / 2)
            click(findChild(view(1), "see"))
            const source = findChild(view(1), "source")
            tryVerify(() => source.visible)
            verify(!source.LayoutMirroring.enabled, "the test source stays left to right")
            // Plain code stays left to right in both languages.
            verify(!view(0).LayoutMirroring.enabled)
            compare(view(1).LayoutMirroring.enabled, Lang.arabic)
        }

        function test_colorsAndCode() {
            show([{ type: "colors", items: [{ name: "None" }, { hex: "#1a2b3c", name: "Ink" }] },
                  { type: "code", code: "let x = 1" }])
            const swatches = view(0).children[0].item.contentItem.children[0].children
            click(swatches[0])
            click(swatches[1])
            compare(copied, ["#000000", "#1a2b3c"])
            click(findChild(view(1), "copy"))
            compare(copied[2], "let x = 1")
        }

        // A short row of stats and a narrow table start at the leading edge of their own
        // words: the right for Arabic ones, where the first card and the first column are; the
        // left for English ones, in either interface.
        function test_leadingEdge_data() {
            const stats = (a, b) => ({ type: "stats", items: [{ label: a, value: "6" }, { label: b, value: "4" }] })
            const table = (a, b) => ({ type: "table", columns: [a, b], rows: [["1", "2"]] })
            return [
                { tag: "two stats", block: stats("Weeks", "Hours"), first: "Weeks", second: "Hours", rtl: false },
                { tag: "one stat", block: { type: "stats", items: [{ label: "Cost", value: "42" }] }, first: "Cost", rtl: false },
                { tag: "narrow table", block: table("Week", "Focus"), first: "Week", second: "Focus", rtl: false },
                { tag: "two Arabic stats", block: stats("الأسابيع", "الساعات"), first: "الأسابيع", second: "الساعات", rtl: true },
                { tag: "one Arabic stat", block: { type: "stats", items: [{ label: "الكلفة", value: "42" }] }, first: "الكلفة", rtl: true },
                { tag: "narrow Arabic table", block: table("الأسبوع", "التركيز"), first: "الأسبوع", second: "التركيز", rtl: true }
            ]
        }
        function test_leadingEdge(data) {
            show([data.block])
            const v = view(0)
            const first = findText(v, data.first)
            verify(first, "no " + data.first)
            // Where the words themselves are (a label may be as wide as its card).
            const left = first.mapToItem(v, data.rtl ? first.width - first.contentWidth - first.rightPadding
                                                     : first.leftPadding, 0).x
            const right = left + first.contentWidth
            if (data.rtl)
                verify(v.width - right < 40, data.first + " ends at " + right + " of " + v.width)
            else
                verify(left < 40, data.first + " at " + left)
            // A card's number sits at the same edge as its label, though digits have no direction.
            if (data.block.type === "stats") {
                const value = findText(v, data.block.items[0].value)
                compare(value.effectiveHorizontalAlignment, data.rtl ? Text.AlignRight : Text.AlignLeft)
            }
            if (data.second) {
                const second = findText(v, data.second)
                const x = second.mapToItem(v, 0, 0).x
                verify(data.rtl ? x < left : x > left, data.second + " at " + x + ", " + data.first + " at " + left)
            }
        }
        function texts(item) {
            let out = []
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.text !== undefined && typeof c.text === "string" && c.visible)
                    out.push(c)
                out = out.concat(texts(c))
            }
            return out
        }
        function findText(item, text) {
            return texts(item).find(t => t.text === text)
        }

        function test_everyKind_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }
        function test_everyKind(data) {
            Appearance.forced = data.scheme
            const ar = Lang.arabic
            show([
                { type: "heading", text: ar ? "خطة الأسبوع" : "Your week" },
                { type: "text", text: ar ? "نص **مهم** مع `رمز`." : "Some **bold** text with `code`." },
                { type: "list", items: ["Start small", "Measure *weekly*"], ordered: true },
                { type: "stats", items: ar ? [{ label: "الأسابيع", value: "6", note: "متبقية" }, { label: "الساعات", value: "4" }] : [{ label: "Weeks", value: "6", note: "to go" }, { label: "Hours", value: "4" }, { label: "Cost", value: 42 }] },
                { type: "table", columns: [ar ? "الأسبوع" : "Week", ar ? "التركيز" : "Focus"], rows: [["1", "**Basics**"], ["2"], ["3", "Review", "extra"]] },
                { type: "chart", chart: "bar", labels: ["W1", "W2", "W3"], series: [{ values: [10, "x", 30, 40] }], unit: "hours" },
                { type: "chart", chart: "line", labels: ["Jan", "Feb", "Mar"], series: [{ name: "A", values: [1, 3, 2] }, { name: "B", values: [2, 1, 4] }] },
                { type: "chart", chart: "pie", labels: ["Rent", "Food", "Fun"], series: [{ values: [50, 30, 20] }] },
                { type: "checklist", items: ["Pick a day", "Set a reminder"] },
                { type: "quiz", items: [{ q: "2 + 2?", options: ["3", "4"], answer: 1 }] },
                { type: "code", lang: "js", code: "function add(a, b) {\n  return a + b\n}" },
                { type: "code", lang: "tests", code: "it('adds', () => expect(add(1, 2)).toBe(3))" },
                { type: "colors", items: [{ hex: "#6D5BD0", name: "Violet" }, { hex: "#0EA5A4", name: "Teal" }] },
                { type: "timeline", items: [{ time: "9:00", title: "Start", note: "Coffee" }, { time: "10:00", title: "Work" }, { title: "Rest" }] },
                { type: "cards", items: [{ title: "A **bold** idea", tag: "New", body: "Body *text*" }, { title: "Plain", body: "" }] },
                { type: "quote", text: "Well begun is half done.", by: "Aristotle" },
                { type: "draft", text: "Dear team, ..." },
                { type: "score", value: 87.9, label: "Clarity", note: "Good" },
                { type: "prompt", kind: "video", text: "A sunrise over the sea" },
                { type: "app", screens: [{ id: "s1", title: "Home", items: [{ kind: "title", text: "Hello" }, { kind: "input", text: "Email" },
                                                                           { kind: "button", text: "Sign in", to: "s2" }, { kind: "image" },
                                                                           { kind: "list", text: "Recent", items: ["One", "Two"] },
                                                                           { kind: "tabbar", items: ["Home > s1", "Me > s2"] }] },
                                         { id: "s2", title: "Me", items: [{ kind: "card", text: "Profile" }] }] },
            ])
            wait(400)
            for (let i = 0; i < blocks.count; ++i)
                verify(view(i).height > 0, "block " + i)
            if (shotsDir === "")
                return
            // The whole column, in window-high pieces.
            root.height = Math.min(column.height + 48, 16000)
            page.contentY = 0
            wait(300)
            const image = grabImage(root)
            image.save(shotsDir + "/pageblocks-" + Lang.current + "-" + data.scheme + ".png")
            root.height = 1400
            Appearance.forced = ""
        }
    }
}

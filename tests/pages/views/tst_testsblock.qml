import QtQuick
import QtTest
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Pages

// The tests card with the real runner: the run by itself when shown, the button's labels, no run
// without code, "Fix it" only after a failure, the tests shown and hidden, and screenshots of a
// pass, a failure and a run stopped for time. The suite runs once per interface language.
Item {
    id: root
    width: 560
    height: 520

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }
    Loader {
        id: holder
        x: 24
        y: 24
        width: root.width - 48
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
        active: false
        sourceComponent: BlockView {
            width: holder.width
            hue: "#6D5BD0"
            onFix: text => root.fixed.push(text)
        }
    }

    property var fixed: []

    TestCase {
        name: "TestsBlock"
        when: windowShown

        readonly property string code: "function add(a, b) { return a + b }"

        // A version with the code (unless null) and the tests; returns the tests card.
        function show(code, tests) {
            fixed = []
            holder.active = false
            holder.active = true
            const list = []
            if (code !== null)
                list.push(Blocks.block({ type: "code", lang: "js", code: code }))
            const testsBlock = Blocks.block({ type: "code", lang: "tests", code: tests })
            list.push(testsBlock)
            holder.item.siblings = list
            holder.item.block = testsBlock
            tryVerify(() => card() !== null)
            return card()
        }
        function card() {
            return holder.item ? findChild(holder.item, "testsCard") : null
        }
        function button(name) {
            return findChild(holder.item, name)
        }
        function settle(c) {
            tryVerify(() => !c.running && c.results.length > 0, 9000)
        }
        function shot(name) {
            if (shotsDir === "")
                return
            wait(250)
            grabImage(root).save(shotsDir + "/testsblock-" + name + "-" + Lang.current + ".png")
        }

        function test_runsByItselfOnce() {
            const c = show(code, "test('adds', () => expect(add(1, 2)).toBe(3))")
            const spy = createTemporaryObject(spyComponent, root, { target: c, signalName: "resultsChanged" })
            tryVerify(() => c.running)
            compare(button("run").text, Lang.t("Running…", "يعمل…"))
            verify(!button("run").enabled)
            verify(!button("caption").visible)
            settle(c)
            wait(1500)
            compare(spy.count, 1)
            compare(c.results.length, 1)
            verify(c.results[0].ok)
            compare(button("count").text, "1/1")
            compare(button("count").color, Ink.mint)
            compare(button("run").text, Lang.t("Run again", "شغّل مجددًا"))
            verify(!button("fix").visible)
            shot("pass")
        }

        function test_failureOffersFix() {
            const c = show(code, "test('one', () => expect(add(1, 1)).toBe(2))\ntest('two', () => expect(add(1, 2)).toBe(4))")
            settle(c)
            compare(button("count").text, "1/2")
            compare(button("count").color, Ink.red)
            verify(button("fix").visible)
            compare(button("result1").visible, true)
            mouseClick(button("fix"))
            compare(fixed.length, 1)
            compare(fixed[0], "These tests fail when run: \"two\": expected 4, got 3. Fix the code so every test passes; keep the tests unless one is wrong, and say which.")
            shot("fail")
        }

        function test_noCode() {
            const c = show(null, "test('adds', () => expect(add(1, 2)).toBe(3))")
            wait(600)
            verify(!c.running)
            compare(c.results.length, 0)
            verify(!button("run").enabled)
            compare(button("run").text, Lang.t("Run the tests", "شغّل الاختبارات"))
            verify(button("caption").visible)
        }

        function test_noTestsShowsCaptionAgain() {
            const c = show(code, "const nothing = 1")
            tryVerify(() => c.running)
            tryVerify(() => !c.running, 9000)
            compare(c.results.length, 0)
            verify(button("caption").visible)
            compare(button("run").text, Lang.t("Run the tests", "شغّل الاختبارات"))
            verify(!button("count").visible)
        }

        function test_runAgainAndSeeTests() {
            const c = show(code, "test('adds', () => expect(add(1, 2)).toBe(3))")
            settle(c)
            mouseClick(button("run"))
            verify(c.running)
            settle(c)
            verify(!button("source").visible)
            compare(button("see").text, Lang.t("See tests", "اعرض الاختبارات"))
            mouseClick(button("see"))
            verify(button("source").visible)
            compare(button("see").text, Lang.t("Hide", "إخفاء"))
            shot("source")
            mouseClick(button("see"))
            verify(!button("source").visible)
        }

        function test_endlessLoopEnds() {
            const c = show("while (true) {}", "test('adds', () => expect(add(1, 2)).toBe(3))")
            settle(c)
            compare(c.results.length, 1)
            compare(c.results[0].name, Lang.t("The code didn't load", "لم يُحمَّل الكود"))
            compare(c.results[0].message, Lang.t("It ran longer than 5 seconds and was stopped.", "استغرق أكثر من ٥ ثوانٍ فأُوقف."))
            shot("timeout")
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}

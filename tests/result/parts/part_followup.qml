import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Result
import Tamsor.Testing

Item {
    id: window
    width: 600
    height: 400

    Component {
        id: fieldComponent
        FollowUpField { width: 480 }
    }
    Component {
        id: sheetComponent
        NotRightSheet {}
    }

    TestCase {
        name: "FollowUpAndSheet"
        when: windowShown

        function spy(target, signalName) {
            const s = Qt.createQmlObject("import QtTest; SignalSpy {}", window)
            s.target = target
            s.signalName = signalName
            return s
        }

        // Only line breaks: the button looks ready (it trims blanks only), but nothing is
        // sent and the text stays.
        function test_onlyLineBreaks() {
            const f = createTemporaryObject(fieldComponent, window, { text: "\n\n" })
            const sent = spy(f, "followUp")
            const button = findChild(f, "sendFollow")
            verify(button.enabled)
            f.send()
            compare(sent.count, 0)
            compare(f.text, "\n\n")
        }

        function test_sendTrimsAndEmpties() {
            const f = createTemporaryObject(fieldComponent, window, { text: " \t What next? \n" })
            const sent = spy(f, "followUp")
            mouseClick(findChild(f, "sendFollow"))
            compare(sent.count, 1)
            compare(sent.signalArguments[0][0], "What next?")
            compare(f.text, "")
            verify(!findChild(f, "sendFollow").enabled)
        }

        function test_returnSends() {
            const f = createTemporaryObject(fieldComponent, window)
            const sent = spy(f, "followUp")
            const field = findChild(f, "followField")
            field.forceActiveFocus()
            keyClick("h")
            keyClick("i")
            keyClick(Qt.Key_Return)
            compare(sent.count, 1)
            compare(sent.signalArguments[0][0], "hi")
        }

        // Shift+Return starts a line and the field grows to show it, up to three lines; past
        // three it keeps its height and shows the line being typed.
        function test_growsWithItsLines() {
            const f = createTemporaryObject(fieldComponent, window)
            const field = findChild(f, "followField")
            field.forceActiveFocus()
            keyClick("a")
            const one = f.height
            const lines = [one]
            for (const key of ["b", "c", "d"]) {
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
                keyClick(key)
                lines.push(f.height)
            }
            compare(f.text, "a\nb\nc\nd")
            verify(lines[1] > one + 10, "two lines: " + lines)
            verify(lines[2] > lines[1] + 10, "three lines: " + lines)
            compare(lines[3], lines[2], "no taller past three lines")
            // The line being typed is in view.
            const caret = field.mapToItem(f, field.cursorRectangle.x, field.cursorRectangle.y)
            verify(caret.y >= 0 && caret.y + field.cursorRectangle.height <= f.height,
                   "caret at " + caret.y + " in " + f.height)
            // Sent, it is one line again.
            keyClick(Qt.Key_Return)
            compare(f.text, "")
            tryCompare(f, "height", one)
        }

        // Tab in the follow-up field and in the sheet's reason moves the focus on and types
        // nothing, so no tab is ever sent.
        function test_tabMovesOn_data() {
            return [
                { tag: "follow-up Tab", where: "follow", key: Qt.Key_Tab, mods: Qt.NoModifier },
                { tag: "follow-up Shift+Tab", where: "follow", key: Qt.Key_Backtab, mods: Qt.ShiftModifier },
                { tag: "reason Tab", where: "reason", key: Qt.Key_Tab, mods: Qt.NoModifier },
                { tag: "reason Shift+Tab", where: "reason", key: Qt.Key_Backtab, mods: Qt.ShiftModifier }
            ]
        }
        function test_tabMovesOn(data) {
            let field, text, sent
            if (data.where === "follow") {
                const f = createTemporaryObject(fieldComponent, window)
                field = findChild(f, "followField")
                text = () => f.text
                sent = spy(f, "followUp")
            } else {
                const s = createTemporaryObject(sheetComponent, window, { asking: true })
                tryVerify(() => s.shown)
                field = s.field
                text = () => s.reason
                sent = spy(s, "notRight")
            }
            field.forceActiveFocus()
            keyClick("a")
            keyClick(data.key, data.mods)
            verify(!field.activeFocus, "the focus moved on")
            compare(text(), "a")
            compare(sent.count, 0)
        }

        // The sheet opens with the keyboard in its reason. "Fix and run again" costs points and
        // has no key: Return, keypad Enter and Shift+Return start a new line in the reason, and
        // Return anywhere else in the sheet (a chip, the sheet itself) runs nothing; only a press
        // of the button does.
        function test_sheetKeys_data() {
            return [
                { tag: "Return", key: Qt.Key_Return, mods: Qt.NoModifier },
                { tag: "keypad Enter", key: Qt.Key_Enter, mods: Qt.KeypadModifier },
                { tag: "Shift+Return", key: Qt.Key_Return, mods: Qt.ShiftModifier }
            ]
        }
        function test_sheetKeys(data) {
            const s = createTemporaryObject(sheetComponent, window, { asking: true })
            const fixed = spy(s, "notRight")
            tryVerify(() => s.shown)
            tryVerify(() => s.field.activeFocus, 2000, "the keyboard is in the reason")
            keyClick("a")
            keyClick(data.key, data.mods)
            keyClick("b")
            compare(s.reason, "a\nb")
            compare(fixed.count, 0)
            verify(s.shown)
            // On a chip, Return picks the chip and sends nothing.
            const chip = s.chips.itemAt(0)
            chip.forceActiveFocus()
            keyClick(data.key, data.mods)
            compare(fixed.count, 0)
            // With the sheet itself focused, Return has no button to press.
            s.fixButton.parent.forceActiveFocus()
            keyClick(data.key, data.mods)
            compare(fixed.count, 0)
            verify(s.shown)
            // The button runs it.
            mouseClick(s.fixButton)
            compare(fixed.count, 1)
        }

        function test_sheetReasons_data() {
            return [
                { tag: "image", made: "image", first: Lang.t("Wrong style", "الأسلوب خاطئ") },
                { tag: "audio like music", made: "audio", first: Lang.t("More upbeat", "أكثر حيوية") },
                { tag: "words", made: "", first: Lang.t("Too long", "طويل جداً") }
            ]
        }
        function test_sheetReasons(data) {
            const s = createTemporaryObject(sheetComponent, window, { made: data.made, asking: true })
            tryVerify(() => s.shown)
            compare(s.chips.count, 4)
            compare(s.reasons[0], data.first)
        }

        // A chip replaces what was typed; "Fix and run again" sends it, closes and clears.
        function test_chipThenFix() {
            const s = createTemporaryObject(sheetComponent, window, { made: "audio", asking: true, reason: "typed" })
            const fixed = spy(s, "notRight")
            tryVerify(() => s.shown)
            const calmer = Lang.t("Calmer", "أهدأ")
            wait(100) // the chips are laid out
            mouseClick(s.chips.itemAt(1))
            compare(s.reason, calmer)
            compare(fixed.count, 0)
            mouseClick(s.fixButton)
            compare(fixed.signalArguments[0][0], calmer)
            compare(s.asking, false)
            compare(s.reason, "")
            tryVerify(() => !s.shown)
        }

        function test_emptyFixSendsMakeItBetter() {
            const s = createTemporaryObject(sheetComponent, window, { asking: true })
            const fixed = spy(s, "notRight")
            tryVerify(() => s.shown)
            s.fixAndRun()
            compare(fixed.signalArguments[0][0], Lang.t("Make it better", "اجعله أفضل"))
        }

        // Closing without fixing keeps the reason for next time.
        function test_closingKeepsTheReason() {
            const s = createTemporaryObject(sheetComponent, window, { asking: true, reason: "  " })
            tryVerify(() => s.shown)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !s.shown)
            compare(s.asking, false)
            compare(s.reason, "  ")
            s.asking = true
            tryVerify(() => s.shown)
            const fixed = spy(s, "notRight")
            s.fixAndRun()
            // Blanks are a reason: sent unchanged.
            compare(fixed.signalArguments[0][0], "  ")
        }
    }
}

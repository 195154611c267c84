import QtQuick
import QtTest
import Tamsor.Shell

// The field every text of the user's is typed in: its selection can be seen and read in light
// and dark, and its scroll bar moves the text when dragged without a binding loop.
Item {
    id: top
    width: 360
    height: 200

    Rectangle {
        anchors.fill: parent
        color: Ink.card
    }

    EditBox {
        id: box
        x: 20
        y: 20
        width: 300
        height: 120
        padding: 10
        font.pixelSize: 16
        focus: true
    }

    TestCase {
        name: "EditBox"
        when: windowShown

        function cleanup() {
            Appearance.forced = ""
        }

        // WCAG's contrast of two colours (opaque).
        function luminance(c) {
            const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        function test_selectionReads_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }
        function test_selectionReads(data) {
            Appearance.forced = data.scheme
            compare(Ink.dark, data.scheme === "dark")
            verify(box.selectionColor.a === 1, "the selection is drawn opaque")
            const text = contrast(box.selectedTextColor, box.selectionColor)
            verify(text >= 4.5, data.scheme + ": selected text at " + text.toFixed(2) + " : 1")
            // The band stands apart from the field it lies on.
            const band = contrast(box.selectionColor, Ink.card)
            verify(band >= 3, data.scheme + ": the selection at " + band.toFixed(2) + " : 1 on the field")
        }

        function test_scrollBarDragsTheText() {
            failOnWarning(/Binding loop/)
            // One long paragraph: its height is worked out as the drag lays it out.
            let text = ""
            for (let i = 0; text.length < 200000; ++i)
                text += "Sentence " + i + " of a text far longer than its field. "
            box.text = text
            box.contentY = 0
            const bar = findChild(box, "textScrollBar")
            verify(bar)
            tryVerify(() => bar.visible)
            // The handle sits at the top: drag it down in steps.
            mousePress(bar, bar.width / 2, 4)
            for (let y = 4; y <= bar.height; y += 4)
                mouseMove(bar, bar.width / 2, y)
            mouseRelease(bar, bar.width / 2, bar.height)
            verify(box.contentY > 0, "dragged to " + box.contentY)
            // And the bar follows the text again once let go.
            box.contentY = 0
            tryCompare(bar, "position", 0)
        }
    }
}

import QtQuick
import QtTest
import Tamsor.Shell

// The two wrapping containers: rows, wrapping widths, spacing, open widths, over-wide
// children and right-to-left placement.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: box
        Rectangle {
            property real w: 40
            property real h: 20
            implicitWidth: w
            implicitHeight: h
            color: "steelblue"
        }
    }
    Component { id: flowLayout; FlowLayout {} }
    Component { id: flow; Flow {} }
    Component {
        id: wrappingText
        Text {
            text: "a long line of words that wraps once it is given a narrower width than it wants"
            wrapMode: Text.WordWrap
            font.pixelSize: 14
        }
    }

    function fill(container, sizes) {
        const items = []
        for (const s of sizes)
            items.push(box.createObject(container, { w: s[0], h: s[1] }))
        return items
    }
    function settle(container) {
        flowCase.wait(0)
        flowCase.tryVerify(() => !flowCase.isPolishScheduled(container), 1000)
    }
    function positions(items) {
        return items.map(i => [i.x, i.y])
    }

    TestCase {
        id: flowCase
        name: "FlowLayout"
        when: windowShown

        function test_rows_data() {
            return [
                { tag: "three of 40 in 100 wrap after two", width: 100,
                  sizes: [[40, 20], [40, 30], [40, 10]], at: [[0, 0], [48, 0], [0, 38]], size: [88, 48] },
                { tag: "open width keeps one row", width: undefined,
                  sizes: [[40, 20], [40, 30], [40, 10]], at: [[0, 0], [48, 0], [96, 0]], size: [136, 30] },
                { tag: "exact fit stays in the row", width: 88,
                  sizes: [[40, 20], [40, 20]], at: [[0, 0], [48, 0]], size: [88, 20] },
                { tag: "wider child overflows at the row's start", width: 100,
                  sizes: [[40, 20], [150, 20], [30, 20]], at: [[0, 0], [0, 28], [0, 56]], size: [100, 76] },
                { tag: "first child wider than the row stays first", width: 100,
                  sizes: [[150, 20], [30, 20]], at: [[0, 0], [0, 28]], size: [100, 48] },
                { tag: "no children", width: 100, sizes: [], at: [], size: [0, 0] }
            ]
        }
        function test_rows(data) {
            const props = data.width === undefined ? {} : { width: data.width }
            const layout = createTemporaryObject(flowLayout, top, props)
            const items = fill(layout, data.sizes)
            settle(layout)
            compare(positions(items), data.at)
            compare([layout.implicitWidth, layout.implicitHeight], data.size)
            // Children keep their ideal size, also when wider than the row.
            for (let i = 0; i < items.length; ++i)
                compare([items[i].width, items[i].height], data.sizes[i])
        }

        function test_oneSpacingForBothGaps() {
            const layout = createTemporaryObject(flowLayout, top, { width: 100, spacing: 12 })
            const items = fill(layout, [[40, 20], [40, 20], [40, 20]])
            settle(layout)
            compare(positions(items), [[0, 0], [52, 0], [0, 32]])
        }

        function test_mirroredRowsRunFromTheRight() {
            const layout = createTemporaryObject(flowLayout, top, { width: 100 })
            layout.LayoutMirroring.enabled = true
            const items = fill(layout, [[40, 20], [40, 30], [40, 10]])
            settle(layout)
            compare(positions(items), [[60, 0], [12, 0], [60, 38]])
        }

        function test_followsChildrenAndWidth() {
            const layout = createTemporaryObject(flowLayout, top, { width: 100 })
            const items = fill(layout, [[40, 20], [40, 20], [40, 20]])
            settle(layout)
            compare(items[2].y, 28)
            layout.width = 200
            settle(layout)
            compare(positions(items), [[0, 0], [48, 0], [96, 0]])
            items[1].visible = false
            settle(layout)
            compare(items[2].x, 48)
            items[0].w = 70
            settle(layout)
            compare(items[2].x, 78)
        }
    }

    TestCase {
        name: "Flow"
        when: windowShown

        function test_rows_data() {
            return [
                { tag: "no children is empty", width: 200, sizes: [], at: [], size: [0, 0] },
                { tag: "open width wraps at 300", width: undefined,
                  sizes: [[100, 20], [100, 30], [100, 10], [100, 10]],
                  at: [[0, 0], [108, 0], [0, 34], [108, 34]], size: [208, 44] },
                { tag: "row of 20 and 30 advances by 30 + line", width: 100,
                  sizes: [[40, 20], [40, 30], [40, 10]], at: [[0, 0], [48, 0], [0, 34]], size: [88, 44] },
                { tag: "reported width is the widest row", width: 90,
                  sizes: [[40, 20], [40, 20], [80, 20]], at: [[0, 0], [48, 0], [0, 24]], size: [88, 44] }
            ]
        }
        function test_rows(data) {
            const props = { spacing: 8, line: 4 }
            if (data.width !== undefined)
                props.width = data.width
            const container = createTemporaryObject(flow, top, props)
            const items = fill(container, data.sizes)
            settle(container)
            compare(positions(items), data.at)
            compare([container.implicitWidth, container.implicitHeight], data.size)
        }

        function test_overWideChildIsMeasuredAgainAtTheRowWidth() {
            const container = createTemporaryObject(flow, top, { width: 120, spacing: 8, line: 4 })
            const small = box.createObject(container, { w: 40, h: 20 })
            const text = wrappingText.createObject(container)
            const natural = text.implicitWidth
            verify(natural > 120)
            settle(container)
            // Made as wide as the row before the wrapping test, so it goes to the next row.
            compare(text.width, 120)
            compare([text.x, text.y], [0, 24])
            verify(text.height > 2 * text.font.pixelSize, "the text wraps into several lines")
            compare(container.implicitHeight, 24 + text.height)
            compare(small.x, 0)
        }

        function test_firstInRowNeverWraps() {
            const container = createTemporaryObject(flow, top, { width: 120 })
            const text = wrappingText.createObject(container)
            settle(container)
            compare([text.x, text.y], [0, 0])
        }

        function test_mirrored() {
            const container = createTemporaryObject(flow, top, { width: 100, spacing: 8, line: 4 })
            container.LayoutMirroring.enabled = true
            const items = fill(container, [[40, 20], [40, 30], [40, 10]])
            settle(container)
            compare(positions(items), [[60, 0], [12, 0], [60, 34]])
        }
    }
}

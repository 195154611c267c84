import QtQuick
import QtTest
import QtCharts
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Pages

// What a chart draws, read from its picture: a dot on every point of a line, value-axis numbers
// that can be read (digits, never an ellipsis in their place), and a legend that lists a pie's
// label once however many slices carry it. Screenshots of common charts for looking at. The
// suite runs once per interface language.
Item {
    id: root
    width: 720
    height: 900

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
        Rectangle {
            anchors.fill: parent
            color: Ink.paper
        }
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
                }
            }
        }
    }

    TestCase {
        name: "ChartBlock"
        when: windowShown

        // The chart of the block given, once it draws what `drawn` looks for.
        function show(j, drawn) {
            blocks.model = [Blocks.block(j)]
            let chart = null
            tryVerify(() => (chart = findChild(blocks.itemAt(0), "chart")) !== null && drawn(chart), 3000, "the chart drawn")
            waitForRendering(column)
            return chart
        }
        function picture() {
            return grabImage(root)
        }
        function near(a, b) {
            return Math.abs(a.r - b.r) < 0.12 && Math.abs(a.g - b.g) < 0.12 && Math.abs(a.b - b.b) < 0.12
        }
        // Where a value of a series stands, in the root's coordinates.
        function spot(chart, series, x, y) {
            const p = chart.mapToPosition(Qt.point(x, y), series)
            return chart.mapToItem(root, p.x, p.y)
        }
        function save(image, name) {
            if (shotsDir !== "")
                image.save(shotsDir + "/" + name + "-" + Lang.current + ".png")
        }

        // Each series is one coloured line with a dot on each point: 3 points above, below,
        // left and right of the point are all the line's colour, which a line 3 points wide
        // alone never gives (it leaves at least two of the four), but a dot does.
        function test_lineDots_data() {
            return [
                { tag: "one series", j: { type: "chart", chart: "line", labels: ["Jan", "Feb", "Mar", "Apr"],
                                          series: [{ name: "Visits", values: [3, 7, 4, 9] }] },
                  series: [{ colour: "#6D5BD0", values: [3, 7, 4, 9] }], legend: [] },
                { tag: "two series", j: { type: "chart", chart: "line", labels: ["Jan", "Feb", "Mar"],
                                          series: [{ name: "A", values: [1, 3, 2] }, { name: "B", values: [2, 1, 4] }] },
                  series: [{ colour: "#6D5BD0", values: [1, 3, 2] }, { colour: Ink.mint, values: [2, 1, 4] }],
                  legend: ["A", "B"] }
            ]
        }
        function test_lineDots(data) {
            const points = data.series[0].values.length
            // The chart's lines, in order.
            const lines = c => {
                const out = []
                for (let i = 0; i < c.count; ++i)
                    if (c.series(i).type === ChartView.SeriesTypeSpline)
                        out.push(c.series(i))
                return out
            }
            const chart = show(data.j, c => lines(c).length === data.series.length && lines(c).every(l => l.count === points))
            const image = picture()
            for (let s = 0; s < data.series.length; ++s) {
                const line = lines(chart)[s]
                for (let i = 0; i < data.series[s].values.length; ++i) {
                    const at = spot(chart, line, i, data.series[s].values[i])
                    for (const d of [[0, -3], [0, 3], [-3, 0], [3, 0]]) {
                        const pixel = image.pixel(Math.round(at.x + d[0]), Math.round(at.y + d[1]))
                        verify(near(pixel, Qt.lighter(data.series[s].colour, 1)),
                               "series " + s + ", point " + i + ": no dot at " + d + " from it (" + pixel + ")")
                    }
                }
            }
            const legend = findChild(blocks.itemAt(0), "legend")
            compare(legend.visible, data.legend.length > 0)
            compare(texts(blocks.itemAt(0), "legendText"), data.legend)
            save(image, "chart-line-" + data.tag.replace(" ", "-"))
        }

        // The value axis of a bar chart of two series, whatever the size of their values: each
        // number is drawn as digits (as tall as a digit), not cut to "…".
        function test_valueAxisReadable_data() {
            const rows = []
            for (const width of [720, 380])
                rows.push({ tag: "up to 8, " + width, width: width, values: [[2, 8, 5], [1, 3, 6]] },
                          { tag: "up to 80, " + width, width: width, values: [[20, 80, 50], [10, 30, 60]] },
                          { tag: "up to 8000, " + width, width: width, values: [[2000, 8000, 5000], [1000, 3000, 6000]] },
                          { tag: "fractions, " + width, width: width, values: [[0.5, 1.25, 2], [1.5, 0.25, 1]] },
                          { tag: "below zero, " + width, width: width, values: [[-4, 8, 5], [1, -3, 6]] })
            return rows
        }
        function test_valueAxisReadable(data) {
            root.width = data.width
            const chart = show({ type: "chart", chart: "bar", labels: ["Mon", "Tue", "Wed"],
                                 series: [{ name: "Walk", values: data.values[0] }, { name: "Run", values: data.values[1] }] },
                               c => c.count === 1 && c.series(0).count === 2)
            const image = picture()
            save(image, "chart-axis-" + data.tag.replace(/[ ,]+/g, "-"))
            const series = chart.series(0)
            const axis = chart.axisY(series)
            const left = Math.round(chart.mapToItem(root, chart.plotArea.x, 0).x)
            const card = Ink.card
            // The ticks that are drawn: from the axis's bottom up by its step (or five of them).
            const step = axis.tickType === ValueAxis.TicksDynamic ? axis.tickInterval : (axis.max - axis.min) / (axis.tickCount - 1)
            let labels = 0
            for (let v = axis.min; v <= axis.max + step / 1000; v += step) {
                const y = Math.round(spot(chart, series, 0, v).y)
                // The ink of the label left of the plot, in the band around its tick.
                let top = -1, bottom = -1, ink = 0
                for (let yy = y - 9; yy <= y + 9; ++yy)
                    for (let x = Math.max(0, left - 60); x < left - 2; ++x)
                        if (!near(image.pixel(x, yy), card)) {
                            if (top < 0)
                                top = yy
                            bottom = yy
                            ++ink
                        }
                verify(ink > 0, "a label at " + v)
                verify(bottom - top >= 6, "the label at " + v + " is " + (bottom - top + 1) + " points high: cut to an ellipsis")
                ++labels
            }
            verify(labels >= 3, "labels drawn: " + labels)
        }
        function cleanup() {
            root.width = 720
        }

        // A change of scheme redraws the chart in the new colours, the same as its legend's.
        function test_schemeChange() {
            const chart = show({ type: "chart", chart: "line", labels: ["a", "b"],
                                 series: [{ name: "A", values: [1, 2] }, { name: "B", values: [2, 1] }] },
                               c => c.count === 4)
            const before = String(Ink.mint) // a copy: a colour read from a property follows it
            Appearance.forced = Ink.dark ? "light" : "dark"
            tryVerify(() => !Qt.colorEqual(Ink.mint, before), 2000, "the scheme changed the mint")
            tryVerify(() => Qt.colorEqual(chart.series(2).color, Ink.mint), 2000, "the line in the new mint")
            verify(Qt.colorEqual(chart.series(3).color, Ink.mint))
            const dots = []
            const walk = at => {
                if (at.objectName === "legendDot")
                    dots.push(at.color)
                for (let i = 0; i < at.children.length; ++i)
                    walk(at.children[i])
            }
            walk(blocks.itemAt(0))
            verify(Qt.colorEqual(dots[1], chart.series(2).color))
            Appearance.forced = ""
        }

        function texts(item, name) {
            const out = []
            const walk = at => {
                if (at.objectName === name && at.visible)
                    out.push(at.text)
                for (let i = 0; i < at.children.length; ++i)
                    walk(at.children[i])
            }
            walk(item)
            return out
        }

        // A pie's label given to several slices is one legend entry, in the colour all its
        // slices share; every label shows once, in order of first appearance.
        function test_pieLegend_data() {
            return [
                { tag: "a label twice", labels: ["Rent", "Food", "Rent"], values: [50, 30, 20], legend: ["Rent", "Food"] },
                { tag: "all different", labels: ["Rent", "Food", "Fun"], values: [50, 30, 20], legend: ["Rent", "Food", "Fun"] },
                { tag: "one label three times", labels: ["All", "All", "All"], values: [1, 2, 3], legend: ["All"] }
            ]
        }
        function test_pieLegend(data) {
            const chart = show({ type: "chart", chart: "pie", labels: data.labels, series: [{ values: data.values }] },
                               c => c.count === 1 && c.series(0).count === data.labels.length)
            const view = blocks.itemAt(0)
            compare(texts(view, "legendText"), data.legend)
            const dots = []
            const walk = at => {
                if (at.objectName === "legendDot" && at.visible)
                    dots.push(at.color)
                for (let i = 0; i < at.children.length; ++i)
                    walk(at.children[i])
            }
            walk(view)
            compare(dots.length, data.legend.length)
            const slices = chart.series(0)
            for (let i = 0; i < data.labels.length; ++i)
                verify(Qt.colorEqual(slices.at(i).color, dots[data.legend.indexOf(data.labels[i])]),
                       "slice " + i + " is in its legend entry's colour")
            // The chart with its legend keeps the pie's height.
            compare(findChild(view, "chart").parent.height, 230)
            save(picture(), "chart-pie-" + data.tag.replace(/ /g, "-"))
        }
    }
}

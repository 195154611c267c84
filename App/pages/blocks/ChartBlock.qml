import QtQuick
import QtCharts
import Tamsor.Shell
import Tamsor.Pages

// "chart": bars, a smooth line with dots, or a ring of slices, with a legend for a pie or for
// several series and the unit under it. Colours go by label for a pie's slices and by series
// name otherwise (Blocks.chartColours), so one label or name never takes two colours, and the
// legend (Blocks.chartLegend, drawn here as plain text) lists each once. Charts are always laid
// out left to right. QtCharts draws square bar corners and square slice ends, and draws labels
// as HTML: every text from the page reaches it through Blocks.chartText. This file is loaded only
// when a page shows a chart.
Item {
    id: root
    property var j: ({})
    property color hue
    readonly property string kind: Blocks.text(j, "chart")
    readonly property var points: Blocks.chartPoints(j)
    readonly property bool multi: Blocks.seriesCount(j) > 1
    readonly property string unit: Blocks.text(j, "unit")
    readonly property var palette: [hue, Ink.mint, Ink.amber, Ink.indigo, Qt.rgba(219 / 255, 39 / 255, 119 / 255, 1),
                                    Qt.rgba(14 / 255, 165 / 255, 164 / 255, 1), Ink.ink3, Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1)]
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: column.height + 28

    function colorAt(i) {
        return palette[i % palette.length]
    }

    // The axes, made once and kept for every rebuild (hidden for a pie).
    property var axisX: null
    property var axisY: null

    function rebuild() {
        chart.removeAllSeries()
        if (!axisX) {
            axisX = Qt.createQmlObject("import QtCharts; BarCategoryAxis {}", chart)
            axisY = Qt.createQmlObject("import QtCharts; ValueAxis {}", chart)
        }
        const labels = Blocks.texts(j, "labels")
        // Pie: one entry per slice; lines and several series: one per series name.
        const colours = Blocks.chartColours(j)
        if (kind === "pie") {
            axisX.visible = false
            axisY.visible = false
            const pie = chart.createSeries(ChartView.SeriesTypePie, "")
            pie.holeSize = 0.55
            for (let i = 0; i < points.length; ++i) {
                const slice = pie.append(Blocks.chartText(points[i].label), Math.max(0, points[i].value))
                slice.color = colorAt(colours[i].slot)
                slice.borderColor = Ink.card
                slice.borderWidth = 2
                slice.labelColor = Ink.ink2
            }
            return
        }
        axisX.visible = true
        axisY.visible = true
        const used = labels.slice(0, Math.max(0, ...points.map(p => p.order + 1), 0))
        axisX.categories = Blocks.chartTexts(used)
        let top = 0, bottom = 0
        for (const p of points) {
            top = Math.max(top, p.value)
            bottom = Math.min(bottom, p.value)
        }
        if (kind === "line") {
            for (const c of colours) {
                // A smooth line through its points, and a dot on each point (a line's own
                // points are drawn no wider than the line: they would not show).
                const line = chart.createSeries(ChartView.SeriesTypeSpline, Blocks.chartText(c.key), axisX, axisY)
                line.width = 3
                line.color = colorAt(c.slot)
                const dots = chart.createSeries(ChartView.SeriesTypeScatter, Blocks.chartText(c.key), axisX, axisY)
                dots.markerShape = ScatterSeries.MarkerShapeCircle
                dots.markerSize = 9
                dots.color = colorAt(c.slot)
                dots.borderColor = colorAt(c.slot)
                dots.borderWidth = 0
                for (const p of points)
                    if (p.series === c.key) {
                        line.append(p.order, p.value)
                        dots.append(p.order, p.value)
                    }
            }
        } else if (multi) {
            const bars = chart.createSeries(ChartView.SeriesTypeBar, "", axisX, axisY)
            top = 0
            bottom = 0
            for (const c of colours) {
                // Series that share a name stand in one place and stack: their values add up.
                const values = used.map(() => 0)
                for (const p of points)
                    if (p.series === c.key)
                        values[p.order] += p.value
                const set = bars.append(Blocks.chartText(c.key), values)
                set.color = colorAt(c.slot)
                set.borderColor = colorAt(c.slot)
                for (const v of values) {
                    top = Math.max(top, v)
                    bottom = Math.min(bottom, v)
                }
            }
        } else {
            // One series (unnamed ones count as one): its bars share a label and stack.
            const bars = chart.createSeries(ChartView.SeriesTypeStackedBar, "", axisX, axisY)
            const groups = Blocks.objects(j, "series")
            for (let g = 0; g < groups.length; ++g) {
                const values = used.map(() => 0)
                for (let i = 0; i < used.length; ++i) {
                    const v = Array.isArray(groups[g].values) ? groups[g].values[i] : undefined
                    values[i] = typeof v === "number" ? v : typeof v === "boolean" ? (v ? 1 : 0) : 0
                }
                const set = bars.append(Blocks.chartText(points.length ? points[0].series : ""), values)
                set.brush = Blocks.hueGradient(hue)
                set.borderColor = hue
            }
            // Stacked bars sum: the axis follows the sums.
            top = 0
            bottom = 0
            for (let i = 0; i < used.length; ++i) {
                let up = 0, down = 0
                for (const g of groups) {
                    const v = Array.isArray(g.values) && typeof g.values[i] === "number" ? g.values[i] : 0
                    if (v > 0) up += v; else down += v
                }
                top = Math.max(top, up)
                bottom = Math.min(bottom, down)
            }
        }
        // Whole-number data gets whole-number ticks; other data the axis's own nice numbers.
        const range = Blocks.valueAxis(bottom, top, points.every(p => Number.isInteger(p.value)))
        axisY.min = range.min
        axisY.max = range.max
        axisY.labelsColor = Ink.ink3
        axisX.labelsColor = Ink.ink3
        axisY.gridLineColor = Ink.rule
        axisX.gridVisible = false
        if (range.whole) {
            axisY.tickType = ValueAxis.TicksDynamic
            axisY.tickAnchor = 0
            axisY.tickInterval = range.step
            axisY.labelFormat = "%d"
        } else {
            axisY.tickType = ValueAxis.TicksFixed
            axisY.labelFormat = ""
            axisY.applyNiceNumbers()
        }
    }

    onJChanged: Qt.callLater(rebuild)
    onHueChanged: Qt.callLater(rebuild)
    // The light or dark colours, taken again when the scheme changes (the legend's follow).
    onPaletteChanged: Qt.callLater(rebuild)
    Component.onCompleted: rebuild()

    Lift {
        anchors.fill: parent
        radius: 20
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Ink.card
    }
    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 8
        // The chart with its legend under it, 230 points high for a pie and 210 for the others.
        Item {
            id: plot
            width: parent.width
            height: root.kind === "pie" ? 230 : 210
            ChartView {
                id: chart
                objectName: "chart"
                width: parent.width
                height: plot.height - (legend.visible ? legend.height + 6 : 0)
                antialiasing: true
                backgroundColor: "transparent"
                backgroundRoundness: 0
                plotAreaColor: "transparent"
                margins { top: 0; bottom: 0; left: 0; right: 0 }
                // The chart's own legend would list a pie's label once per slice: ours is below.
                legend.visible: false
                Accessible.role: Accessible.Chart
                Accessible.name: BlockWords.chartName(root.j)
                Accessible.description: BlockWords.chartValues(root.j)
            }
            // The legend, for a pie or several series: each label or series name once, with the
            // colour its marks share.
            Flow {
                id: legend
                objectName: "legend"
                anchors.bottom: parent.bottom
                width: parent.width
                visible: legendEntries.count > 0
                spacing: 12
                Repeater {
                    id: legendEntries
                    model: root.kind === "pie" || root.multi ? Blocks.chartLegend(root.j) : []
                    Row {
                        required property var modelData
                        objectName: "legendEntry"
                        spacing: 5
                        Rectangle {
                            objectName: "legendDot"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: root.colorAt(modelData.slot)
                        }
                        Text {
                            objectName: "legendText"
                            text: modelData.text
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Ink.ink2
                        }
                    }
                }
            }
        }
        Text {
            objectName: "unit"
            visible: root.unit !== ""
            text: root.unit
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Ink.ink3
        }
    }
}

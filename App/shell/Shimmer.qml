import QtQuick
import Tamsor.Shell

// A band of light that runs across a text's letters, from the leading edge to past the
// trailing one every 1.8 s. Put it over the text it lights (same place and size):
//   Shimmer { target: label; anchors.fill: label }
// The band shows only on the letters: it is a copy of the text, seen through thin slices
// whose strength rises to `color` at 0.9 in the middle of the band and falls off to nothing.
Item {
    id: root
    // The text to light.
    property Text target
    // Colour at the band's peak.
    property color color: Ink.ink

    readonly property int slices: 14
    // Where the band's leading side is, 0 to 1 of the cycle.
    function phase(t) {
        const p = t % 1.8
        return (p < 0 ? p + 1.8 : p) / 1.8
    }
    // Leading-edge offset of the band for a content width w.
    function bandStart(t, w) {
        return phase(t) * 1.35 * w - 0.35 * w
    }

    AnimationClock {
        id: clock
        running: root.target !== null && root.target.text.length > 0
    }

    readonly property real band: 0.35 * width
    readonly property real start: {
        const x = bandStart(clock.t, width)
        return LayoutMirroring.enabled ? width - x - band : x
    }
    clip: true

    Repeater {
        model: root.target ? root.slices : 0
        Item {
            readonly property real u: (index + 0.5) / root.slices
            x: Math.floor(root.start + index * root.band / root.slices)
            width: Math.ceil(root.band / root.slices) + 1
            height: root.height
            clip: true
            opacity: 0.9 * (1 - Math.abs(2 * u - 1))
            Text {
                x: -parent.x
                width: root.target.width
                height: root.target.height
                text: root.target.text
                font: root.target.font
                color: root.color
                wrapMode: root.target.wrapMode
                elide: root.target.elide
                maximumLineCount: root.target.maximumLineCount
                horizontalAlignment: root.target.horizontalAlignment
                verticalAlignment: root.target.verticalAlignment
                lineHeight: root.target.lineHeight
                lineHeightMode: root.target.lineHeightMode
                textFormat: root.target.textFormat
            }
        }
    }
}

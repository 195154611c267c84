import QtQuick
import Tamsor.Shell

// The placeholder of a picture or video being made: a box the shape of the result (9:14 for
// a video, square for a picture, the first look's own shape once there is one) of drifting
// colour, then the working line under it.
Column {
    id: root
    // Kind of media being made ("video", "image", ...).
    property string kind
    // Optional picture shown faintly behind the work (local file, qrc or data URL).
    property url photo
    // Optional first look at the result, shown over the blobs.
    property url preview
    // How far the work has come, from 0; from 2 on the first look is nearly sharp.
    property int step: 0
    // The status line.
    property string text

    // Width over height of the box.
    function ratio(kind, previewWidth, previewHeight, hasPreview) {
        if (hasPreview && previewWidth > 0)
            return previewWidth / Math.max(previewHeight, 1)
        return kind === "video" ? 9 / 14 : 1
    }
    readonly property bool hasPreview: preview.toString() !== ""
    readonly property real aspect: ratio(kind, box.previewSize.width, box.previewSize.height, hasPreview)

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    MakingBox {
        id: box
        objectName: "box"
        width: root.width
        height: root.width / root.aspect
        t: clock.t
        photo: root.photo
        preview: root.preview
        fill: Ink.card
        outline: Ink.rule
        blobs: [Ink.indigo, Ink.mint, "#DB2777", Ink.amber]
        blobOpacity: root.hasPreview ? 0.25 : 1
        previewOpacity: root.hasPreview ? 1 : 0
        sharp: root.step >= 2 ? 1 : 0
        Behavior on previewOpacity {
            NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeInOut }
        }
        Behavior on sharp {
            NumberAnimation { duration: 600; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.easeInOut }
        }
        AnimationClock { id: clock }
    }

    Thinking {
        width: root.width
        text: root.text
    }
}

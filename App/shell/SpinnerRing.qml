import QtQuick
import QtQuick.Window
import QtQuick.Shapes

// The spinner's ring, built only while a spinner is shown: its shape and its smoothed layer
// cost a plugin and an offscreen pass that a hidden spinner does not need.
Shape {
    id: ring
    // Colour of the ring.
    property color color: "#FFFFFF"
    // Diameter in points.
    property real size: 18

    layer.enabled: true
    layer.samples: 4
    ShapePath {
        strokeColor: ring.color
        strokeWidth: 2.2
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: ring.size / 2
            centerY: ring.size / 2
            radiusX: ring.size / 2 - 1.5
            radiusY: ring.size / 2 - 1.5
            startAngle: 0
            sweepAngle: 270
        }
    }
    RotationAnimation on rotation {
        // Only while seen: not in a hidden or minimised window.
        running: ring.visible && ring.Window.visibility !== Window.Hidden && ring.Window.visibility !== Window.Minimized
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
    }
}

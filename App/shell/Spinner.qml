import QtQuick
import QtQuick.Window
import QtQuick.Shapes

// The small progress spinner of a busy button: three quarters of a ring turning once a second.
Item {
    id: root
    // Colour of the ring.
    property color color: "#FFFFFF"
    // Diameter in points.
    property real size: 18

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: root.color
            strokeWidth: 2.2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 1.5
                radiusY: root.size / 2 - 1.5
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimation on rotation {
            // Only while seen: not in a hidden or minimised window.
            running: root.visible && root.Window.visibility !== Window.Hidden && root.Window.visibility !== Window.Minimized
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}

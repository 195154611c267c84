import QtQuick
import QtQuick.Shapes
import Tamsor.Shell

// Rounds the corners of a picture by covering what lies outside a rounded rectangle of
// `radius` with the colour behind it (Qt 6.4's Quick has no clipping effect without shaders).
Shape {
    id: root
    property real radius: 26
    property color color: Ink.paper
    readonly property real r: Math.min(radius, width / 2, height / 2)

    // Each corner: the square's outer point, along the edge to the arc, round the arc, back.
    ShapePath {
        strokeWidth: -1
        fillColor: root.color
        startX: 0; startY: 0
        PathLine { x: root.r; y: 0 }
        PathArc { x: 0; y: root.r; radiusX: root.r; radiusY: root.r; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: 0 }
    }
    ShapePath {
        strokeWidth: -1
        fillColor: root.color
        startX: root.width; startY: 0
        PathLine { x: root.width; y: root.r }
        PathArc { x: root.width - root.r; y: 0; radiusX: root.r; radiusY: root.r; direction: PathArc.Counterclockwise }
        PathLine { x: root.width; y: 0 }
    }
    ShapePath {
        strokeWidth: -1
        fillColor: root.color
        startX: root.width; startY: root.height
        PathLine { x: root.width - root.r; y: root.height }
        PathArc { x: root.width; y: root.height - root.r; radiusX: root.r; radiusY: root.r; direction: PathArc.Counterclockwise }
        PathLine { x: root.width; y: root.height }
    }
    ShapePath {
        strokeWidth: -1
        fillColor: root.color
        startX: 0; startY: root.height
        PathLine { x: 0; y: root.height - root.r }
        PathArc { x: root.r; y: root.height; radiusX: root.r; radiusY: root.r; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: root.height }
    }
}

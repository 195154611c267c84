import QtQuick
import Tamsor.Home

// The clear strip along the leading edge of a pushed screen (the right edge in Arabic): a
// drag that starts here, with a mouse or a touchpad, steps one level back once it has gone
// far enough or is flung. The home screen decides; the strip only reports the drag.
Item {
    id: strip
    // The home screen's state.
    property Home home
    // The item whose coordinates and width count (the window's content).
    property Item area: parent

    width: 24

    DragHandler {
        id: drag
        target: null
        // The home screen applies its own minimum distance.
        dragThreshold: 1
        property point moved: Qt.point(0, 0)
        property point speed: Qt.point(0, 0)

        onActiveChanged: {
            if (!active)
                strip.home.edgeDragEnded(moved, speed)
        }
        onCentroidChanged: {
            if (!active)
                return
            const start = strip.area.mapFromItem(null, centroid.scenePressPosition.x, centroid.scenePressPosition.y)
            const now = strip.area.mapFromItem(null, centroid.scenePosition.x, centroid.scenePosition.y)
            moved = Qt.point(now.x - start.x, now.y - start.y)
            speed = Qt.point(centroid.velocity.x, centroid.velocity.y)
            strip.home.edgeDragChanged(start, moved, strip.area.width)
        }
    }
}

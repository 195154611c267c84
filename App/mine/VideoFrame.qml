import QtQuick
import Tamsor.Shell
import Tamsor.Mine

// A still of a video's first frame (black until it is there, or when it cannot be made) with
// a play mark. The frame is taken off the main thread once per file version.
Rectangle {
    id: view
    // The local video file; none shows black.
    property url url
    color: "black"

    Image {
        objectName: "frame"
        anchors.fill: parent
        asynchronous: true
        cache: false
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(view.width, view.height)
        source: view.visible && view.url.toString() !== "" ? MineText.media("video", view.url, view.radius / Math.max(1, view.width)) : ""
    }
    Symbol {
        anchors.centerIn: parent
        name: "play.fill"
        size: 26
        bold: true
        color: Qt.rgba(1, 1, 1, 0.9)
    }
}

import QtQuick
import QtQuick.Shapes
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Mine

// A kept creation as a tile `size` wide and 1.25 × `size` high, rounded and outlined: its
// picture, its video's first frame, a gradient with a note for a song, or the answer's first
// lines; a badge at the bottom leading corner says what it is.
Item {
    id: tile
    // The creation's record (as the creations store gives it).
    property var creation: ({})
    property real size: 150
    readonly property real radius: 20
    readonly property string mediaKind: creation && creation.mediaKind ? creation.mediaKind : ""
    readonly property string badge: MineText.badge(mediaKind, creation && creation.kind ? creation.kind : "")

    width: size
    height: size * 1.25
    Accessible.role: Accessible.Button
    Accessible.name: badge + ", " + (creation && creation.title ? creation.title : "")

    // A picture: the file decoded at tile size, rounded; the soft accent colour when it is
    // missing or unreadable.
    Rectangle {
        anchors.fill: parent
        visible: tile.mediaKind === "image"
        radius: tile.radius
        color: Ink.indigoSoft
        Image {
            objectName: "picture"
            anchors.fill: parent
            asynchronous: true
            cache: false
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(tile.width, tile.height)
            source: parent.visible ? MineText.media("image", tile.creation.url || "", tile.radius / tile.width) : ""
        }
    }

    VideoFrame {
        anchors.fill: parent
        visible: tile.mediaKind === "video"
        radius: tile.radius
        url: visible && tile.creation.url ? tile.creation.url : ""
    }

    // A song: indigo to mint from the top leading corner, with a note.
    Shape {
        anchors.fill: parent
        visible: tile.mediaKind === "audio"
        readonly property real r: tile.radius
        readonly property bool rtl: tile.LayoutMirroring.enabled
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: song.rtl ? tile.width : 0; y1: 0
                x2: song.rtl ? 0 : tile.width; y2: tile.height
                GradientStop { position: 0; color: Ink.indigo }
                GradientStop { position: 1; color: Ink.mint }
            }
            startX: song.r; startY: 0
            PathLine { x: tile.width - song.r; y: 0 }
            PathArc { x: tile.width; y: song.r; radiusX: song.r; radiusY: song.r }
            PathLine { x: tile.width; y: tile.height - song.r }
            PathArc { x: tile.width - song.r; y: tile.height; radiusX: song.r; radiusY: song.r }
            PathLine { x: song.r; y: tile.height }
            PathArc { x: 0; y: tile.height - song.r; radiusX: song.r; radiusY: song.r }
            PathLine { x: 0; y: song.r }
            PathArc { x: song.r; y: 0; radiusX: song.r; radiusY: song.r }
        }
        id: song
        Symbol {
            anchors.centerIn: parent
            name: "music.note"
            size: 34
            bold: true
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }

    // Words: the answer without its Markdown marks.
    Rectangle {
        anchors.fill: parent
        visible: tile.mediaKind !== "image" && tile.mediaKind !== "video" && tile.mediaKind !== "audio"
        radius: tile.radius
        color: Ink.card
        Text {
            objectName: "preview"
            anchors.fill: parent
            anchors.margins: 12
            text: parent.visible ? MineText.plain(tile.creation.text || "") : ""
            font.pixelSize: 12
            color: Ink.ink2
            wrapMode: Text.Wrap
            maximumLineCount: 7
            elide: Text.ElideRight
            // Each preview in its own reading direction (an Arabic answer from the right, in
            // an English window too): no alignment of its own.
            verticalAlignment: Text.AlignTop
            textFormat: Text.PlainText
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        color: "transparent"
        border.width: 1
        border.color: Ink.rule
    }

    Rectangle {
        objectName: "badge"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        height: 22
        width: badgeText.implicitWidth + 16
        radius: 11
        color: Qt.rgba(0, 0, 0, 0.55)
        Text {
            id: badgeText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: tile.badge
            font.pixelSize: 11
            font.weight: Font.Black
            color: "white"
        }
    }
}

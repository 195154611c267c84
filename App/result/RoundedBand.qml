import QtQuick

// A filled band whose top or bottom corners are rounded, so the first and last rows of a table
// follow the card's rounded corners without translucent colours overlapping.
Item {
    id: band
    property color color: "transparent"
    property real radius: 16
    property bool roundTop: false
    property bool roundBottom: false
    readonly property real cap: Math.min(radius, height / 2)

    Item {
        width: band.width
        height: band.roundTop ? band.cap : 0
        clip: true
        Rectangle {
            width: band.width
            height: band.cap * 2
            radius: band.cap
            color: band.color
        }
    }
    Rectangle {
        y: band.roundTop ? band.cap : 0
        width: band.width
        height: band.height - y - (band.roundBottom ? band.cap : 0)
        color: band.color
    }
    Item {
        y: band.height - height
        width: band.width
        height: band.roundBottom ? band.cap : 0
        clip: true
        Rectangle {
            y: -band.cap
            width: band.width
            height: band.cap * 2
            radius: band.cap
            color: band.color
        }
    }
}

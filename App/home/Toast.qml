import QtQuick
import Tamsor.Shell

// The short message at the top of the window: bold text on a dark capsule, 8 points below
// the top edge, or just below the titles of the screen it would otherwise cover (a title stays
// readable under it); it slides down from the edge and fades in, and leaves the same way.
Item {
    id: toast
    // The message; undefined when none is shown.
    property var message
    // Widest the capsule may grow before the text wraps.
    property real maximumWidth: (parent ? parent.width : 600) - 48
    // What tells the titles of the screen shown: an object whose shownTitles() gives them
    // (items; a text counts by the lines it draws), asked each time the toast is placed.
    property var titleSource: null

    readonly property bool shown: message !== undefined && message !== null
    // The last message stays on the capsule while it leaves.
    property string text
    onMessageChanged: {
        if (message !== undefined && message !== null) {
            text = message
            heard.say(message)
        }
    }

    // A screen reader hears each message as it comes (the capsule's text is that message).
    ReaderNotice {
        id: heard
        objectName: "heard"
    }
    // Placed once the capsule has taken the message's size.
    onTextChanged: Qt.callLater(place)
    onWidthChanged: if (shown) Qt.callLater(place)

    // Where the capsule rests.
    property real rest: 8
    // 8 points below the top edge; when that covers a title, 8 points below it (and so on down).
    function place() {
        if (!parent)
            return
        const boxes = []
        for (const item of (titleSource ? titleSource.shownTitles() : [])) {
            if (!item || !item.visible || item.width <= 0)
                continue
            let x = 0, y = 0, w = item.width, h = item.height
            if (item.contentWidth !== undefined && item.effectiveHorizontalAlignment !== undefined) {
                const left = item.leftPadding || 0
                const room = item.width - left - (item.rightPadding || 0)
                w = Math.min(item.contentWidth, room)
                h = item.contentHeight
                y = item.topPadding || 0
                x = left + (item.effectiveHorizontalAlignment === Text.AlignRight ? room - w
                            : item.effectiveHorizontalAlignment === Text.AlignHCenter ? (room - w) / 2 : 0)
            }
            const at = item.mapToItem(parent, x, y)
            if (at.y + h > 0)
                boxes.push({ left: at.x, right: at.x + w, top: at.y, bottom: at.y + h })
        }
        boxes.sort((a, b) => a.top - b.top)
        const left = (parent.width - width) / 2
        let y = 8
        for (const b of boxes)
            if (b.right > left && b.left < left + width && b.bottom > y && b.top < y + height)
                y = b.bottom + 8
        rest = y
    }

    width: capsule.width
    height: capsule.height
    y: shown ? rest : -height - 8
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on y {
        Spring {
            response: 0.35
        }
    }
    Behavior on opacity {
        Spring {
            response: 0.35
        }
    }

    Lift {
        anchors.fill: capsule
        radius: capsule.radius
    }
    Rectangle {
        id: capsule
        width: label.width + 36
        height: label.height + 24
        radius: Math.min(height / 2, 22)
        color: Ink.ink

        Text {
            id: label
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, toast.maximumWidth - 36)
            text: toast.text
            Accessible.ignored: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Ink.paper
        }
    }
}

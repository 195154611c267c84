import QtQuick
import Tamsor.Shell

// The short message at the top of the window: bold text on a dark capsule, 8 points below
// the top edge; it slides down from the edge and fades in, and leaves the same way.
Item {
    id: toast
    // The message; undefined when none is shown.
    property var message
    // Widest the capsule may grow before the text wraps.
    property real maximumWidth: (parent ? parent.width : 600) - 48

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

    width: capsule.width
    height: capsule.height
    y: shown ? 8 : -height - 8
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

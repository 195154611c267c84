import QtQuick

// A filled play triangle or two pause bars, drawn so no icon files are needed. Play points
// forward in time (to the right) in both reading directions.
Item {
    id: icon
    property bool pause: false
    property color color: "white"
    implicitWidth: 22
    implicitHeight: 22

    Row {
        visible: icon.pause
        anchors.centerIn: parent
        spacing: icon.width * 0.22
        Repeater {
            model: 2
            Rectangle {
                width: icon.width * 0.26
                height: icon.height * 0.9
                radius: width * 0.3
                color: icon.color
            }
        }
    }
    Canvas {
        visible: !icon.pause
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = icon.color
            ctx.strokeStyle = icon.color
            ctx.lineJoin = "round"
            ctx.lineWidth = 2
            ctx.beginPath()
            ctx.moveTo(width * 0.2, height * 0.08)
            ctx.lineTo(width * 0.92, height * 0.5)
            ctx.lineTo(width * 0.2, height * 0.92)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()
        }
    }
}

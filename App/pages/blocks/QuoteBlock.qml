import QtQuick
import Tamsor.Shell
import Tamsor.Pages

// "quote": the quotation on a soft wash of the accent colour, and who said it.
Rectangle {
    id: root
    property var j: ({})
    property color hue
    readonly property string by: Blocks.text(j, "by")
    implicitHeight: column.implicitHeight + 40
    radius: 22
    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.16) }
        GradientStop { position: 1; color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.04) }
    }
    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 8
        Text {
            width: parent.width
            text: "“" + Blocks.text(root.j, "text") + "”"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 22
            font.bold: true
            color: Ink.ink
        }
        Text {
            objectName: "by"
            visible: root.by !== ""
            width: parent.width
            text: "— " + root.by
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Ink.ink3
        }
    }
}

import QtQuick
import Tamsor.Shell
import Tamsor.Pages

// "heading": a heavy title with a little room above it.
Item {
    property var j: ({})
    property color hue
    implicitHeight: label.implicitHeight + 6
    Text {
        id: label
        y: 6
        width: parent.width
        text: Blocks.text(j, "text")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 20
        font.weight: Font.Black
        color: Ink.ink
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}

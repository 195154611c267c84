import QtQuick
import Tamsor.Shell

// A card's error line: the text beside a warning sign, in red. Hidden while the text is empty.
Row {
    id: root
    property string text
    visible: text !== ""
    width: parent ? parent.width : implicitWidth
    spacing: 6
    Symbol {
        name: "exclamationmark.triangle.fill"
        size: 13
        color: Ink.red
    }
    Text {
        width: root.width - 24
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Ink.red
    }
}

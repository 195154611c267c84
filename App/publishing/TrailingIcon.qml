import QtQuick
import QtQuick.Layouts
import Tamsor.Shell

// A label whose icon follows its title, centred in one row 4 apart.
RowLayout {
    id: root
    property string text
    property string symbol
    property color color: Ink.ink
    property real size: 14
    property bool mono: false
    property bool bold: false
    spacing: 4
    Text {
        Layout.fillWidth: true
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: root.size
        font.family: root.mono ? "monospace" : Qt.application.font.family
        font.weight: root.bold ? Font.Bold : Font.Normal
        color: root.color
        elide: Text.ElideRight
    }
    Symbol {
        name: root.symbol
        size: root.size
        bold: root.bold
        color: root.color
    }
}

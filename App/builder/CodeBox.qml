import QtQuick
import Tamsor.Shell

// Code in the terminal colours: monospaced, unwrapped, scrolling sideways, at most maxHeight
// tall. Always left to right, also in Arabic.
Rectangle {
    id: root
    property string code
    property real maxHeight: 260

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: Math.min(maxHeight, text.implicitHeight + 20)
    radius: 12
    color: "#0F1119"
    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 10
        contentWidth: text.implicitWidth
        contentHeight: text.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        TextEdit {
            id: text
            objectName: "code"
            text: root.code
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            font.family: "monospace"
            font.pixelSize: 11
            color: "#D9DCEB"
            selectionColor: Ink.indigo
            textFormat: TextEdit.PlainText
            horizontalAlignment: TextEdit.AlignLeft
        }
    }
}

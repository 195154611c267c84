import QtQuick

// A fenced code block: monospaced light text on a dark rounded panel that scrolls sideways
// instead of wrapping. Always laid out left to right, also among Arabic text.
Rectangle {
    id: panel
    property string code

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: codeText.implicitHeight
    radius: 14
    color: Qt.rgba(15 / 255, 17 / 255, 25 / 255, 1)

    Flickable {
        anchors.fill: parent
        contentWidth: codeText.implicitWidth
        contentHeight: codeText.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true

        Text {
            id: codeText
            objectName: "codeText"
            // The left-to-right mark keeps a first line in Arabic from turning the block around.
            text: "\u200E" + panel.code
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            padding: 14
            font.family: "monospace"
            font.pixelSize: 13
            color: Qt.rgba(217 / 255, 220 / 255, 235 / 255, 1)
        }
    }
}

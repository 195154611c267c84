import QtQuick

// A fenced code block: monospaced light text on a dark rounded panel that scrolls sideways
// instead of wrapping. Always laid out left to right, also among Arabic text. The code can be
// selected with the mouse and copied. Code that grows (a fence still open while the answer
// streams) is added at the end, so only the new lines are laid out.
Rectangle {
    id: panel
    property string code
    // The code the text holds now (after the left-to-right mark).
    property string shown

    onCodeChanged: {
        if (shown.length > 0 && code.length > shown.length && code.startsWith(shown))
            codeText.insert(codeText.length, code.substring(shown.length))
        else
            codeText.text = "\u200E" + code
        shown = code
    }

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

        TextEdit {
            id: codeText
            objectName: "codeText"
            readOnly: true
            selectByMouse: true
            selectionColor: Qt.rgba(0.45, 0.5, 0.9, 0.45)
            selectedTextColor: color
            // The left-to-right mark keeps a first line in Arabic from turning the block around.
            Component.onCompleted: {
                text = "\u200E" + panel.code
                panel.shown = panel.code
            }
            // The mark is for the layout only: a selection (and so a copy) never takes it in.
            onSelectedTextChanged: {
                if (selectionStart === 0 && selectionEnd > 0) {
                    if (cursorPosition === 0)
                        select(selectionEnd, 1)
                    else
                        select(1, selectionEnd)
                }
            }
            textFormat: TextEdit.PlainText
            horizontalAlignment: TextEdit.AlignLeft
            padding: 14
            font.family: "monospace"
            font.pixelSize: 13
            color: Qt.rgba(217 / 255, 220 / 255, 235 / 255, 1)
        }
    }
}

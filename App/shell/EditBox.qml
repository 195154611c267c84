import QtQuick
import QtQuick.Controls as Controls
import Tamsor.Shell
import Tamsor.Text

// A field for the user's text: a TextBox that scrolls inside its height, in the kit's colours,
// with a scroll bar at its trailing edge while its text is taller than it. Paragraphs without a
// letter, the placeholder and the caret of an empty field sit at the interface's reading start.
TextBox {
    id: box

    scrolls: true
    interfaceRightToLeft: LayoutMirroring.enabled
    color: Ink.ink
    selectionColor: Ink.indigoSoft
    selectedTextColor: Ink.ink
    placeholderTextColor: Ink.ink3
    Accessible.role: Accessible.EditableText
    Accessible.multiLine: true
    Accessible.editable: !readOnly
    Accessible.readOnly: readOnly

    HoverHandler {
        id: hover
    }

    // Shown while the pointer is over the field or it has just scrolled.
    Timer {
        id: scrolled
        interval: 1000
    }
    onContentYChanged: scrolled.restart()

    Controls.ScrollBar {
        id: bar
        objectName: "textScrollBar"
        orientation: Qt.Vertical
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: box.contentHeight > box.height + 0.5
        active: hover.hovered || pressed || scrolled.running
        size: box.height / Math.max(box.height, box.contentHeight)
        // A handle that can be taken however long the text.
        minimumSize: Math.min(1, 24 / Math.max(1, box.height))
        position: box.contentY / Math.max(1, box.contentHeight)
        onPositionChanged: if (pressed) box.contentY = position * box.contentHeight
    }
}

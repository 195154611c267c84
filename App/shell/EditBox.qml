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
    // The selection stands apart from the field and its text reads on it (4.5 : 1 and more, in
    // light and dark).
    selectionColor: Ink.indigo
    selectedTextColor: Ink.paper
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
        // The bar follows the text while it is not dragged; dragged, the text follows the bar
        // (a binding both ways would loop).
        onPositionChanged: if (pressed) box.contentY = position * box.contentHeight
    }
    Binding {
        target: bar
        property: "position"
        value: box.contentY / Math.max(1, box.contentHeight)
        when: !bar.pressed
        restoreMode: Binding.RestoreNone
    }
}

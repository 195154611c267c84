import QtQuick
import QtQuick.Controls.impl
import Tamsor.Shell

// A symbol icon by name ("checkmark.circle.fill"), drawn for a text of `size` points, in
// `color`. Unknown names draw a dashed circle. Arrows and chevrons named "forward"/"backward"
// mirror in a right-to-left layout.
Item {
    id: root
    // Symbol name.
    property string name
    // Point size of the text the symbol stands for.
    property real size: 16
    // Thicker strokes (bold and heavier weights).
    property bool bold: false
    // Colour of the symbol.
    property color color: Ink.ink
    // True when the name has its own icon (not the stand-in).
    readonly property bool known: Symbols.known(name)

    // The icon set leaves a margin inside its frame; a little larger matches a text symbol.
    readonly property real box: Math.round(size * 1.2)
    implicitWidth: box
    implicitHeight: box
    Accessible.ignored: true

    IconImage {
        anchors.centerIn: parent
        width: root.box
        height: root.box
        source: Symbols.source(root.name, root.bold)
        sourceSize: Qt.size(root.box, root.box)
        color: root.color
        fillMode: Image.PreserveAspectFit
        smooth: true
        mirror: root.LayoutMirroring.enabled && Symbols.mirrors(root.name)
    }
}

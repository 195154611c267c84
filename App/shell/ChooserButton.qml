import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// A button of the app's file dialog: a symbol and/or a short text on a soft capsule; `primary`
// fills it with the accent (red when `destructive`), `current` marks the place or folder in
// force. Space and Return press it when it has the focus.
T.AbstractButton {
    id: root
    property string symbol
    property bool primary: false
    property bool destructive: false
    property bool current: false
    // The content starts at the leading edge (a list of places) instead of the middle.
    property bool alignStart: false

    implicitWidth: Math.max(34, content.implicitWidth + (text !== "" ? 28 : 12))
    implicitHeight: 34
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    readonly property color fill: primary ? (destructive ? Ink.red : Ink.indigo)
                                          : current ? Ink.indigoSoft
                                          : hovered || pressed ? (Ink.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05))
                                          : "transparent"
    readonly property color ink: primary ? "#FFFFFF" : current ? Ink.indigo : Ink.ink

    background: Rectangle {
        radius: Math.min(height / 2, 12)
        color: root.enabled ? root.fill : Qt.rgba(root.fill.r, root.fill.g, root.fill.b, root.fill.a * 0.4)
        border.width: root.visualFocus ? 2 : 0
        border.color: root.primary ? Ink.ink : Ink.indigo
    }
    contentItem: Item {
        Row {
            id: content
            x: root.alignStart ? (root.mirrored ? parent.width - width - 10 : 10) : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            opacity: root.enabled ? 1 : 0.5
            Symbol {
                visible: root.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                size: 14
                bold: true
                color: root.ink
            }
            Text {
                visible: root.text !== ""
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.text
                font.pixelSize: 14
                font.weight: root.primary || root.current ? Font.Bold : Font.DemiBold
                color: root.ink
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// A written, changed or looked-at file: a row that opens to its code box (closed at first).
Rectangle {
    id: root
    property string kind // "write", "edit" or "look"
    property string title
    property string detail
    property string code
    property bool open: false

    implicitHeight: column.implicitHeight + 16
    radius: 14
    color: Ink.card

    Column {
        id: column
        x: 12
        y: 8
        width: root.width - 24
        spacing: 8

        T.AbstractButton {
            id: toggle
            objectName: "toggle"
            width: parent.width
            implicitHeight: Math.max(24, label.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: root.title + (root.detail !== "" ? ", " + root.detail : "")
            Accessible.description: root.open ? Lang.t("Open", "مفتوح") : Lang.t("Closed", "مغلق")
            focusPolicy: Qt.StrongFocus
            onClicked: root.open = !root.open
            contentItem: Item {
                Symbol {
                    id: icon
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    name: root.kind === "write" ? "doc.badge.plus" : root.kind === "edit" ? "pencil.line" : "eye"
                    size: 14
                    color: root.kind === "look" ? Ink.ink3 : "#2563EB"
                }
                Text {
                    id: label
                    textFormat: Text.PlainText
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.right: detailText.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    font.family: "monospace"
                    font.pixelSize: 13
                    color: Ink.ink
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    id: detailText
                    textFormat: Text.PlainText
                    anchors.right: chevron.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.detail
                    visible: text !== ""
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Ink.ink3
                }
                Symbol {
                    id: chevron
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: 11
                    color: Ink.ink3
                    rotation: root.open ? (root.LayoutMirroring.enabled ? -90 : 90) : 0
                    Behavior on rotation { NumberAnimation { duration: 150 } }
                }
            }
        }
        CodeBox {
            objectName: "codeBox"
            visible: root.open && root.code !== ""
            width: parent.width
            code: root.code
        }
    }
}

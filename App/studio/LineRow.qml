import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// One prompt line of the prompt card: its label, then its value by type: a dial opens a menu
// of its options and "My own…", a blank is a chip (amber and dashed while missing, mint once
// filled) that asks for an answer, any other line is plain text. The line last filled in or
// chosen is highlighted, the highlight easing out over 1.2 s.
Item {
    id: row
    // The line (a studio line value) and whether it is the one last filled in or chosen.
    property var line
    property bool flashed: false

    // A dial's option was picked.
    signal choose(string value)
    // "My own…" on a dial, or a tap on a blank.
    signal ownValue()
    signal askAnswer()

    // The dial's menu.
    readonly property alias dialMenu: menu
    readonly property bool isDial: line !== undefined && line.type === "dial"
    readonly property bool isBlank: line !== undefined && line.type === "blank"

    implicitHeight: layout.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        color: Ink.mintSoft
        opacity: row.flashed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 1200; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Ink.rule
    }

    RowLayout {
        id: layout
        x: 0
        y: 10
        width: parent.width
        spacing: 12

        Text {
            objectName: "lineLabel"
            Layout.preferredWidth: 78
            Layout.maximumWidth: 78
            Layout.alignment: Qt.AlignTop
            horizontalAlignment: Text.AlignLeft
            text: row.line ? row.line.label.toUpperCase() : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: Lang.arabic ? 0 : 0.6
            color: Ink.ink3
            topPadding: 3
        }

        // A dial: its value and a chevron, opening the menu.
        T.AbstractButton {
            id: dial
            objectName: "dialButton"
            visible: row.isDial
            Layout.fillWidth: true
            implicitHeight: dialRow.implicitHeight
            Accessible.name: (row.line ? row.line.label + ": " + row.line.value : "")
            contentItem: Item {
                implicitHeight: dialRow.implicitHeight
                RowLayout {
                    id: dialRow
                    width: parent.width
                    spacing: 4
                    Text {
                        Layout.maximumWidth: dialRow.width - 20
                        horizontalAlignment: Text.AlignLeft
                        text: row.line ? row.line.value : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.bold: true
                        color: Ink.indigo
                    }
                    Symbol {
                        name: "chevron.down"
                        size: 10
                        bold: true
                        color: Ink.indigo
                    }
                    Item { Layout.fillWidth: true }
                }
            }
            onClicked: menu.popup(dial, 0, dial.height)

            Controls.Menu {
                id: menu
                objectName: "dialMenu"
                Repeater {
                    model: row.line ? (row.line.options.length > 0 ? Array.from(row.line.options) : [row.line.value]) : []
                    PlainMenuItem {
                        required property string modelData
                        label: modelData
                        checkable: true
                        checked: row.line !== undefined && modelData === row.line.value
                        onTriggered: row.choose(modelData)
                    }
                }
                Controls.MenuSeparator {}
                Controls.MenuItem {
                    objectName: "ownItem"
                    text: Lang.t("My own…", "من عندي…")
                    icon.source: Symbols.source("pencil")
                    icon.color: Ink.ink
                    onTriggered: row.ownValue()
                }
            }
        }

        // A blank: the chip that asks for its answer.
        T.AbstractButton {
            id: chip
            objectName: "blankChip"
            visible: row.isBlank
            Layout.fillWidth: true
            implicitHeight: chipBox.implicitHeight
            readonly property bool missing: row.line !== undefined && row.line.missing
            Accessible.name: row.line ? row.line.label + ": " + row.line.shown : ""
            contentItem: Item {
                implicitHeight: chipBox.implicitHeight
                Item {
                    id: chipBox
                    anchors.left: parent.left
                    implicitWidth: chipText.implicitWidth + (chip.missing ? 16 : 0)
                    implicitHeight: chipText.implicitHeight + (chip.missing ? 4 : 0)
                    width: Math.min(implicitWidth, chip.width)
                    height: chipText.height + (chip.missing ? 4 : 0)

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: chip.missing ? Qt.rgba(Ink.amber.r, Ink.amber.g, Ink.amber.b, 0.12) : "transparent"
                    }
                    Shape {
                        objectName: "dashedBorder"
                        anchors.fill: parent
                        visible: chip.missing
                        ShapePath {
                            strokeColor: Qt.rgba(Ink.amber.r, Ink.amber.g, Ink.amber.b, 0.7)
                            strokeWidth: 1.5
                            strokeStyle: ShapePath.DashLine
                            dashPattern: [5 / 1.5, 4 / 1.5]
                            fillColor: "transparent"
                            startX: 8; startY: 0.75
                            PathLine { x: chipBox.width - 8; y: 0.75 }
                            PathArc { x: chipBox.width - 0.75; y: 8; radiusX: 7.25; radiusY: 7.25 }
                            PathLine { x: chipBox.width - 0.75; y: chipBox.height - 8 }
                            PathArc { x: chipBox.width - 8; y: chipBox.height - 0.75; radiusX: 7.25; radiusY: 7.25 }
                            PathLine { x: 8; y: chipBox.height - 0.75 }
                            PathArc { x: 0.75; y: chipBox.height - 8; radiusX: 7.25; radiusY: 7.25 }
                            PathLine { x: 0.75; y: 8 }
                            PathArc { x: 8; y: 0.75; radiusX: 7.25; radiusY: 7.25 }
                        }
                    }
                    Text {
                        id: chipText
                        objectName: "blankText"
                        x: chip.missing ? 8 : 0
                        y: chip.missing ? 2 : 0
                        width: Math.min(implicitWidth, chip.width - (chip.missing ? 16 : 0))
                        horizontalAlignment: Text.AlignLeft
                        text: row.line ? row.line.shown : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.bold: true
                        color: chip.missing ? Ink.amber : Ink.mint
                    }
                }
            }
            onClicked: row.askAnswer()
        }

        // Any other line: its text.
        Text {
            objectName: "lineText"
            visible: !row.isDial && !row.isBlank
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: row.line ? row.line.value : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Ink.ink
        }
    }
}

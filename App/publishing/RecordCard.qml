import QtQuick
import QtQuick.Layouts
import Tamsor.Service
import Tamsor.Shell

// One DNS record to add at the registrar: its type, name, value and why, with a copy button
// until the service has seen it in place. Name, value and why stay left to right.
Rectangle {
    id: root
    // A siteDomainRecord value.
    property var record
    // The value copied last in the block.
    property string copiedValue
    property bool anyCopied: false
    signal copy(string value)

    objectName: "record-" + record.type + record.name
    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: record.ok ? Qt.rgba(Ink.mint.r, Ink.mint.g, Ink.mint.b, 0.08) : Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0.5)
    border.width: 1
    border.color: record.ok ? Qt.rgba(Ink.mint.r, Ink.mint.g, Ink.mint.b, 0.45) : Ink.rule

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: Math.max(50, typeText.implicitWidth + 12)
            implicitHeight: typeText.implicitHeight + 10
            radius: 8
            color: root.record.ok ? Ink.mint : Ink.indigo
            Text {
                id: typeText
                anchors.centerIn: parent
                text: root.record.type
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 11
                font.weight: Font.Bold
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: [
                    { label: Lang.t("Name", "الاسم"), value: root.record.name, key: "name" },
                    { label: Lang.t("Value", "القيمة"), value: root.record.value, key: "value" }
                ]
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: 40
                        Layout.alignment: Qt.AlignBaseline
                        text: modelData.label
                        font.pixelSize: 11
                        color: Ink.ink3
                        horizontalAlignment: Text.AlignLeft
                    }
                    TextEdit {
                        objectName: modelData.key
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBaseline
                        text: modelData.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: "monospace"
                        font.pixelSize: 13
                        color: Ink.ink
                        selectionColor: Ink.indigo
                        selectedTextColor: Ink.paper
                        horizontalAlignment: TextEdit.AlignLeft
                    }
                }
            }
            Text {
                objectName: "why"
                Layout.fillWidth: true
                text: root.record.why
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Ink.ink3
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 34
            implicitHeight: 34
            Symbol {
                objectName: "seen"
                anchors.centerIn: parent
                name: "checkmark.circle.fill"
                size: 20
                color: Ink.mint
                scale: root.record.ok ? 1 : 0.01
                opacity: root.record.ok ? 1 : 0
                visible: opacity > 0
                Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutBack } }
                Behavior on opacity { NumberAnimation { duration: 220 } }
            }
            PressButton {
                id: copyButton
                objectName: "copy"
                anchors.fill: parent
                visible: !root.record.ok
                focusPolicy: Qt.StrongFocus
                Accessible.name: Lang.t("Copy value", "انسخ القيمة")
                readonly property bool marked: root.anyCopied && root.copiedValue === root.record.value
                background: Rectangle {
                    radius: 17
                    color: Ink.paper
                    border.width: copyButton.visualFocus ? 2 : 0
                    border.color: Ink.indigo
                }
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: copyButton.marked ? "checkmark" : "doc.on.doc"
                        size: 15
                        bold: true
                        color: Ink.indigo
                    }
                }
                onClicked: root.copy(root.record.value)
            }
        }
    }
}

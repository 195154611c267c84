import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Account

// What Tamsor knows: the facts added to prompts, each with a delete button (or the Delete key
// on the focused row), a field to add one, and the switch that hides names and numbers.
Item {
    id: root
    signal dismiss()

    readonly property alias model: context

    ContextModel {
        id: context
    }
    Component.onCompleted: context.startLoad()

    function addTyped() {
        if (context.add(field.text))
            field.text = ""
    }

    SheetBar {
        id: bar
        title: Lang.t("What Tamsor knows", "ما يعرفه تامسور")
        onDone: root.dismiss()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: body.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            x: 16
            width: parent.width - 32
            spacing: 10

            Card {
                width: parent.width
                radius: 16
                padding: 6
                Column {
                    width: parent.width
                    Repeater {
                        model: context.facts
                        delegate: FocusScope {
                            id: fact
                            required property string modelData
                            required property int index
                            objectName: "fact" + index
                            width: parent.width
                            height: Math.max(44, factText.implicitHeight + 20)
                            activeFocusOnTab: true
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData
                            Keys.onDeletePressed: context.remove(index)
                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: fact.activeFocus ? Ink.rule : "transparent"
                            }
                            Text {
                                id: factText
                                anchors.left: parent.left
                                anchors.leftMargin: 10
                                anchors.right: del.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: fact.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                color: Ink.ink
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                            ToolButton {
                                id: del
                                objectName: "deleteFact"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                focusPolicy: Qt.NoFocus
                                Accessible.name: Lang.t("Delete", "احذف")
                                onClicked: context.remove(fact.index)
                                contentItem: Symbol {
                                    name: "trash"
                                    color: Ink.red
                                }
                                background: null
                            }
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        // A form of its own: Return in the field is "Add".
                        Keyboard.scope: true
                        T.TextField {
                            id: field
                            objectName: "newFact"
                            width: parent.width - add.width - 8
                            implicitHeight: 44
                            leftPadding: 14
                            rightPadding: 14
                            placeholderText: Lang.t("e.g. I run a café in Manama", "مثلاً: أدير مقهى في المنامة")
                            font.pixelSize: 15
                            color: Ink.ink
                            selectionColor: Ink.indigo
                            selectedTextColor: Ink.paper
                            placeholderTextColor: Ink.ink3
                            verticalAlignment: TextInput.AlignVCenter
                            horizontalAlignment: TextInput.AlignLeft
                            selectByMouse: true
                            Accessible.name: placeholderText
                            background: Rectangle {
                                radius: 12
                                color: Ink.paper
                                border.width: field.activeFocus ? 1.5 : 1
                                border.color: field.activeFocus ? Ink.indigo : Ink.rule
                            }
                            Text {
                                x: field.leftPadding
                                width: field.width - field.leftPadding - field.rightPadding
                                height: field.height
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft
                                text: field.placeholderText
                                textFormat: Text.PlainText
                                font: field.font
                                color: field.placeholderTextColor
                                visible: field.length === 0 && field.preeditText.length === 0
                                elide: Text.ElideRight
                            }
                        }
                        T.Button {
                            id: add
                            objectName: "addFact"
                            Keyboard.isDefault: true
                            text: Lang.t("Add", "أضف")
                            enabled: field.text !== ""
                            focusPolicy: Qt.StrongFocus
                            implicitWidth: addLabel.implicitWidth + 32
                            implicitHeight: 44
                            opacity: enabled ? 1 : 0.45
                            Accessible.name: text
                            onClicked: root.addTyped()
                            background: Rectangle {
                                radius: height / 2
                                color: add.pressed ? Qt.darker(Ink.indigo, 1.15) : Ink.indigo
                                border.width: add.visualFocus ? 2 : 0
                                border.color: Ink.ink
                            }
                            contentItem: Text {
                                id: addLabel
                                text: add.text
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                color: "#FFFFFF"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                leftPadding: 6
                text: Lang.t("Tamsor adds these to prompts when they help. Nothing else about you is sent.",
                             "يضيف تامسور هذه إلى الطلبات عندما تفيد. لا يُرسل شيء آخر عنك.")
                font.pixelSize: 13
                color: Ink.ink3
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Card {
                width: parent.width
                radius: 16
                padding: 6
                T.Switch {
                    id: mask
                    objectName: "maskSwitch"
                    width: parent.width
                    implicitHeight: Math.max(44, maskLabel.implicitHeight + 16)
                    leftPadding: 10
                    rightPadding: 10
                    spacing: 12
                    focusPolicy: Qt.StrongFocus
                    text: Lang.t("Hide names and numbers before sending", "إخفاء الأسماء والأرقام قبل الإرسال")
                    checked: context.mask
                    Accessible.name: text
                    onToggled: context.mask = checked
                    // The knob's track at the trailing end, the words before it.
                    indicator: Rectangle {
                        x: mask.mirrored ? mask.leftPadding : mask.width - width - mask.rightPadding
                        anchors.verticalCenter: parent.verticalCenter
                        width: 46
                        height: 28
                        radius: height / 2
                        color: mask.checked ? Ink.mint : (Ink.dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.12))
                        border.width: mask.visualFocus ? 2 : 0
                        border.color: Ink.indigo
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Rectangle {
                            width: 24
                            height: 24
                            radius: 12
                            y: 2
                            x: (mask.checked !== mask.mirrored) ? parent.width - width - 2 : 2
                            color: "white"
                            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                        }
                    }
                    contentItem: Text {
                        id: maskLabel
                        leftPadding: mask.mirrored ? mask.indicator.width + mask.spacing : 0
                        rightPadding: mask.mirrored ? 0 : mask.indicator.width + mask.spacing
                        text: mask.text
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        color: Ink.ink
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 10
                        color: mask.pressed ? Ink.indigoSoft : "transparent"
                    }
                }
            }
        }
    }
}

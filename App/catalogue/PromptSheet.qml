import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import QtQuick.Window
import Tamsor.Catalogue
import Tamsor.Service
import Tamsor.Shell

// The sheet of one library card: its picture, title and category at once, then why the prompt
// works, the questions Tamsor will ask and the prompt itself, once the service sends them.
// A bottom drawer that opens at half the window's height and is dragged up to full height.
// Each showing asks once; closing it calls the request off. "Use it" works in every state.
Item {
    id: root
    // The card shown (a lib46Card); the sheet is up while `open` is true.
    property var card
    property bool open: false
    // "Use it" was chosen.
    signal use()
    // The sheet went away by any other way (Escape, a click outside, dragged down).
    signal dismissed()

    readonly property bool shown: sheet.opened
    readonly property var record: recordLoader.item
    // Dragged to full height.
    property bool full: false

    onOpenChanged: {
        if (open) {
            full = false
            sheet.open()
        } else {
            sheet.close()
        }
    }

    T.Popup {
        id: sheet
        objectName: "promptSheet"
        parent: T.Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        readonly property real fullHeight: parent ? parent.height - 24 : 0
        readonly property real halfHeight: parent ? Math.max(parent.height / 2, Math.min(360, fullHeight)) : 0
        property real dragged: 0
        width: parent ? Math.min(parent.width, 640) : 0
        height: Math.max(120, Math.min(fullHeight, (root.full ? fullHeight : halfHeight) - dragged))
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 0
        onClosed: {
            if (root.open) {
                root.open = false
                root.dismissed()
            }
        }
        Behavior on height {
            enabled: sheet.dragged === 0
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }

        T.Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, Ink.dark ? 0.55 : 0.3)
        }
        background: Rectangle {
            radius: 22
            color: Ink.card
            // Square lower corners: the sheet sits on the window's bottom edge.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 22
                color: Ink.card
            }
        }

        contentItem: Item {
            LayoutMirroring.enabled: Lang.arabic
            LayoutMirroring.childrenInherit: true

            // The grip: drag up for the full height, down to close.
            Item {
                id: grip
                objectName: "grip"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: 22
                z: 2
                Rectangle {
                    anchors.centerIn: parent
                    width: 40
                    height: 5
                    radius: 2.5
                    color: Ink.rule
                }
                DragHandler {
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onTranslationChanged: sheet.dragged = translation.y
                    onActiveChanged: {
                        if (active)
                            return
                        const moved = sheet.dragged
                        sheet.dragged = 0
                        if (moved < -60)
                            root.full = true
                        else if (moved > 60 && root.full)
                            root.full = false
                        else if (moved > 60)
                            sheet.close()
                    }
                }
                TapHandler {
                    onTapped: root.full = !root.full
                }
            }

            Loader {
                id: recordLoader
                // One record per showing: made when the sheet opens, gone (and its request
                // called off) when it closes.
                active: sheet.visible && root.card !== undefined && root.card !== null
                sourceComponent: PromptRecord {
                    cardId: root.card ? root.card.id : ""
                }
            }

            Flickable {
                id: flick
                objectName: "sheetScroll"
                anchors.fill: parent
                anchors.topMargin: 8
                contentWidth: width
                contentHeight: column.implicitHeight + 20 + 90
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

                Column {
                    id: column
                    x: 20
                    y: 20
                    width: flick.width - 40
                    spacing: 14

                    Rectangle {
                        width: parent.width
                        height: 120
                        radius: 22
                        color: Ink.paper
                        Image {
                            objectName: "sheetPicture"
                            anchors.fill: parent
                            source: root.card ? Catalogue.pictureUrl(Catalogue.picture(root.card.cat, root.card.id)) : ""
                            sourceSize.width: Math.min(640, width) * Screen.devicePixelRatio
                            sourceSize.height: 120 * Screen.devicePixelRatio
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -8
                            radius: 30
                            color: "transparent"
                            border.width: 8
                            border.color: Ink.card
                        }
                    }
                    Text {
                        objectName: "sheetTitle"
                        width: parent.width
                        text: root.card ? root.card.title : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 24
                        font.weight: Font.Black
                        color: Ink.ink
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "categoryLine"
                        width: parent.width
                        text: root.card ? root.card.categoryLine : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Ink.ink3
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }

                    // The record, once it is here.
                    Card {
                        objectName: "whyCard"
                        visible: !!root.record && root.record.ready && root.record.why !== ""
                        width: parent.width
                        radius: 18
                        padding: 14
                        Row {
                            spacing: 8
                            Symbol {
                                name: "lightbulb.fill"
                                size: 14
                                color: Ink.amber
                            }
                            Text {
                                width: column.width - 28 - 8 - 18
                                text: root.record ? root.record.why : ""
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                color: Ink.ink2
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }
                    Card {
                        objectName: "questionsCard"
                        visible: !!root.record && root.record.ready && root.record.questions.length > 0
                        width: parent.width
                        radius: 18
                        padding: 14
                        Column {
                            spacing: 6
                            Text {
                                textFormat: Text.PlainText
                                text: Lang.t("Tamsor will ask you", "سيسألك تامسور")
                                font.pixelSize: 12
                                font.weight: Font.Bold
                                color: Ink.indigo
                            }
                            Repeater {
                                model: root.record ? root.record.questions : []
                                Row {
                                    required property string modelData
                                    spacing: 8
                                    Symbol {
                                        name: "questionmark.circle"
                                        size: 14
                                        color: Ink.ink
                                    }
                                    Text {
                                        objectName: "question"
                                        width: column.width - 28 - 8 - 18
                                        text: modelData
                                        textFormat: Text.PlainText
                                        font.pixelSize: 14
                                        color: Ink.ink
                                        wrapMode: Text.Wrap
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: !!root.record && root.record.ready
                        text: Lang.t("The prompt", "الطلب")
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: Ink.ink3
                    }
                    Rectangle {
                        visible: !!root.record && root.record.ready
                        width: parent.width
                        height: promptText.implicitHeight + 28
                        radius: 16
                        color: Ink.paper
                        TextEdit {
                            id: promptText
                            objectName: "promptText"
                            x: 14
                            y: 14
                            width: parent.width - 28
                            text: root.record ? root.record.prompt : ""
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            selectByKeyboard: true
                            persistentSelection: true
                            wrapMode: TextEdit.Wrap
                            font.family: "monospace"
                            font.pixelSize: 13
                            color: Ink.ink
                            selectionColor: Ink.indigo
                            selectedTextColor: Ink.paper
                            horizontalAlignment: TextEdit.AlignLeft
                            Accessible.role: Accessible.EditableText
                            Accessible.name: Lang.t("The prompt", "الطلب")
                        }
                    }
                    Text {
                        objectName: "sheetError"
                        visible: !!root.record && !root.record.ready && root.record.error !== undefined
                        width: parent.width
                        text: root.record && root.record.error !== undefined ? root.record.error : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Ink.red
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    Thinking {
                        objectName: "opening"
                        visible: !root.record || (!root.record.ready && root.record.error === undefined)
                        text: Lang.t("Opening the prompt…", "يفتح الطلب…")
                    }
                }
            }

            // "Use it", over the content at the bottom, in every state.
            PressButton {
                id: useButton
                objectName: "useIt"
                Keyboard.isDefault: true
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.bottomMargin: 12
                height: 56
                focusPolicy: Qt.StrongFocus
                Accessible.name: Lang.t("Use it", "استخدمه")
                background: Rectangle {
                    radius: height / 2
                    color: Ink.indigo
                    border.width: useButton.visualFocus ? 2 : 0
                    border.color: Ink.paper
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "sparkles"
                            size: 17
                            bold: true
                            color: Ink.paper
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.t("Use it", "استخدمه")
                            font.pixelSize: 17
                            font.weight: Font.Bold
                            color: Ink.paper
                        }
                    }
                }
                onClicked: {
                    root.open = false
                    root.use()
                }
            }
        }
    }
}

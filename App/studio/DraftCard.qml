import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Result
import Tamsor.Service
import Tamsor.Shell

// The full prompt the service wrote, to read, edit, copy, share and send: its strength, the AI
// the studio is routed to, what the service added, and the prompt in an editor (right to left
// whenever it holds an Arabic letter). The owner keeps the draft; edits come out through
// `edited`, the actions through `send` and `close`.
Card {
    id: card
    // The draft (id, brief, prompt, score, before, added, kind, route, target).
    property var draft
    // The prompt was copied from this card.
    property bool copied: false
    // A send pressed here waits for the service: "Send this" is off meanwhile.
    property bool busy: false
    readonly property bool editing: editor.activeFocus
    readonly property bool rightToLeft: /[\u0600-\u06FF]/.test(draft ? draft.prompt : "")
    readonly property bool sendable: draft !== undefined && draft.prompt.trim() !== ""

    signal edited(string prompt)
    signal send()
    signal close()

    radius: 26
    padding: 18
    contentHeight: draftColumn.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    function copy() {
        Pasteboard.setText(draft.prompt)
        copied = true
        Haptics.success()
    }
    function sendNow() {
        editor.focus = false
        card.send()
    }

    ColumnLayout {
        id: draftColumn
        width: card.availableWidth
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Symbol { name: "text.quote"; size: 15; bold: true; color: Ink.indigo }
            Text {
                id: title
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: Lang.t("The prompt Tamsor will send", "الطلب الذي سيرسله تامسور")
                font.pixelSize: 15
                font.bold: true
                color: Ink.ink
            }
            T.AbstractButton {
                objectName: "closeDraft"
                implicitWidth: 28
                implicitHeight: 28
                Accessible.name: Lang.t("Close", "إغلاق")
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "xmark"; size: 13; bold: true; color: Ink.ink3 } }
                onClicked: card.close()
            }
        }

        ScoreLine {
            objectName: "scoreLine"
            Layout.fillWidth: true
            visible: card.draft !== undefined && (card.draft.score !== undefined || card.draft.before !== undefined)
            before: card.draft ? card.draft.before : undefined
            after: card.draft ? card.draft.score : undefined
        }

        RowLayout {
            objectName: "routeRow"
            Layout.fillWidth: true
            spacing: 8
            visible: card.draft !== undefined && card.draft.route !== undefined && card.draft.route !== null
                     && (card.draft.target === undefined || card.draft.target === null)
            Maker {
                provider: parent.visible ? card.draft.route.provider : ""
                size: 18
            }
            Text {
                objectName: "routeText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: parent.visible ? Lang.t("For ", "لـ ") + card.draft.route.name : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Ink.ink2
            }
        }

        Flow {
            objectName: "addedChips"
            Layout.fillWidth: true
            visible: card.draft !== undefined && card.draft.added.length > 0
            spacing: 6
            Repeater {
                model: card.draft ? card.draft.added : []
                Rectangle {
                    required property string modelData
                    implicitWidth: addedText.implicitWidth + 18
                    implicitHeight: addedText.implicitHeight + 8
                    radius: height / 2
                    color: Ink.indigoSoft
                    Text {
                        id: addedText
                        anchors.centerIn: parent
                        text: "+ " + parent.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Ink.indigo
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(160, Math.min(360, editor.implicitHeight + 20))
            radius: 16
            color: Ink.paper

            Controls.ScrollView {
                anchors.fill: parent
                anchors.margins: 10
                Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff
                Controls.TextArea {
                    id: editor
                    objectName: "draftEditor"
                    text: card.draft ? card.draft.prompt : ""
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font.family: "monospace"
                    font.pixelSize: 14
                    color: Ink.ink
                    background: null
                    padding: 0
                    // Mirrored for a right-to-left prompt, so its lines start on the right
                    // (an explicit right alignment would be mirrored back to the left).
                    LayoutMirroring.enabled: card.rightToLeft
                    horizontalAlignment: TextEdit.AlignLeft
                    Accessible.name: title.text
                    onTextChanged: if (card.draft && text !== card.draft.prompt) card.edited(text)
                    // An editor of the whole prompt: Tab types a tab, Ctrl+Tab moves on.
                    Keyboard.typesTabs: true
                }
            }
            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                spacing: 4
                visible: !card.editing
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "pencil"; size: 11; bold: true; color: Ink.ink3 }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.t("Tap to edit", "اضغط للتعديل")
                    font.pixelSize: 11
                    font.bold: true
                    color: Ink.ink3
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            T.AbstractButton {
                id: copyButton
                objectName: "copyDraft"
                implicitHeight: 50
                implicitWidth: copyRow.implicitWidth + 32
                text: card.copied ? Lang.t("Copied", "نُسخ") : Lang.t("Copy", "نسخ")
                Accessible.name: text
                background: Rectangle { radius: height / 2; color: Ink.paper }
                contentItem: Item {
                    Row {
                        id: copyRow
                        anchors.centerIn: parent
                        spacing: 6
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: card.copied ? "checkmark" : "doc.on.doc"; size: 15; bold: true; color: Ink.ink }
                        Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: copyButton.text; font.pixelSize: 15; font.bold: true; color: Ink.ink }
                    }
                }
                onClicked: card.copy()
                Press {}
            }
            T.AbstractButton {
                id: shareButton
                objectName: "shareDraft"
                implicitWidth: 50
                implicitHeight: 50
                Accessible.name: Lang.t("Share", "مشاركة")
                background: Rectangle { radius: width / 2; color: Ink.paper }
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "square.and.arrow.up"; size: 16; bold: true; color: Ink.ink } }
                onClicked: share.open()
                Press {}
            }
            T.AbstractButton {
                id: sendButton
                objectName: "sendDraft"
                Layout.fillWidth: true
                implicitHeight: 50
                enabled: card.sendable && !card.busy
                opacity: enabled ? 1 : 0.5
                text: Lang.t("Send this", "أرسل هذا")
                Accessible.name: text
                background: Rectangle { radius: height / 2; color: Ink.indigo }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: sendButton.text; font.pixelSize: 16; font.weight: Font.Black; color: "white" }
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: Lang.arabic ? "arrow.left" : "arrow.right"; size: 16; bold: true; color: "white" }
                    }
                }
                onClicked: card.sendNow()
                Press {}
            }
        }
    }

    ActivityView {
        id: share
        text: card.draft ? card.draft.prompt : ""
    }
}

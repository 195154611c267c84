import QtQuick
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The box where a key or token is typed or pasted: a hidden field with Paste, one message line
// (the card's error, else the check's verdict) and "Check and save". The field's text lives in
// the hub (`typed`); typing or pasting removes the card's error. The button is off while the
// field is empty and while any operation of the hub runs.
Column {
    id: root
    required property var hub
    // The key into the hub's `typed` and `errs`; the box shows saving while `busy` is it.
    property string boxId
    property string placeholder
    // The verdict {ok, say} on the text, or undefined for none.
    property var check
    // What is saved here stays on this device (a token), not with the service (a provider key).
    property bool keptHere: false
    // "Check and save" was pressed.
    signal save()

    readonly property string entered: root.hub.typed[root.boxId] !== undefined ? root.hub.typed[root.boxId] : ""
    readonly property string error: root.hub.errs[root.boxId] !== undefined ? root.hub.errs[root.boxId] : ""
    readonly property bool saving: root.hub.busy === root.boxId
    readonly property bool canSave: root.entered !== "" && root.hub.busy === ""
    readonly property color borderColor: root.error !== "" ? Ink.red
                                         : (root.check !== undefined && root.check.ok ? Ink.mint : "transparent")
    readonly property alias field: field

    spacing: 8
    width: parent ? parent.width : implicitWidth
    // A form of its own: Return in the field is "Check and save".
    Keyboard.scope: true

    Rectangle {
        width: parent.width
        height: 48
        radius: 12
        color: Ink.paper
        border.width: 1.5
        border.color: root.borderColor

        T.TextField {
            id: field
            objectName: "keyField"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: paste.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            verticalAlignment: TextInput.AlignVCenter
            text: root.entered
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font.pixelSize: 15
            color: Ink.ink
            selectionColor: Ink.indigo
            selectedTextColor: Ink.paper
            Accessible.name: root.placeholder
            onTextEdited: root.hub.type(root.boxId, text)
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.text === "" && !field.activeFocus
                text: root.placeholder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font: field.font
                color: Ink.ink3
            }
        }
        PressButton {
            id: paste
            objectName: "paste"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            leftPadding: 10
            rightPadding: 10
            focusPolicy: Qt.StrongFocus
            Accessible.name: Lang.t("Paste", "لصق")
            onClicked: {
                root.hub.type(root.boxId, Pasteboard.text().trim())
                Haptics.selection()
            }
            contentItem: TintedIcon {
                symbol: "doc.on.clipboard"
                color: Ink.indigo
                text: Lang.t("Paste", "لصق")
                font.pixelSize: 13
                font.weight: Font.Bold
                textColor: Ink.indigo
            }
            background: Rectangle {
                radius: height / 2
                color: Ink.indigoSoft
                border.width: paste.visualFocus ? 2 : 0
                border.color: Ink.indigo
            }
        }
    }

    // The one message line: the error, else the verdict.
    Row {
        id: message
        objectName: "message"
        readonly property string say: root.error !== "" ? root.error : (root.check !== undefined ? root.check.say : "")
        readonly property string symbol: root.error !== "" ? "exclamationmark.triangle.fill"
                                         : (root.check !== undefined && root.check.ok ? "checkmark.circle.fill" : "info.circle.fill")
        readonly property color tint: root.error !== "" ? Ink.red : (root.check !== undefined && root.check.ok ? Ink.mint : Ink.amber)
        visible: say !== ""
        width: parent.width
        spacing: 6
        Symbol {
            name: message.symbol
            size: 13
            color: message.tint
        }
        Text {
            width: parent.width - 24
            text: message.say
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: message.tint
        }
    }

    KeptNote {
        objectName: "keptNote"
        hub: root.hub
        compact: true
        visible: root.keptHere && root.hub.keptUntil !== ""
    }

    PressButton {
        id: saveButton
        objectName: "save"
        width: parent.width
        height: 46
        enabled: root.canSave
        Keyboard.isDefault: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: saveLabel.text
        onClicked: root.save()
        background: Rectangle {
            radius: height / 2
            color: root.entered !== "" ? Ink.indigo : Qt.rgba(Ink.ink3.r, Ink.ink3.g, Ink.ink3.b, 0.3)
            border.width: saveButton.visualFocus ? 2 : 0
            border.color: Ink.ink
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.saving
                    color: Ink.paper
                    size: 16
                }
                Text {
                    id: saveLabel
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.saving ? Lang.t("Checking with them…", "نتحقق معهم…") : Lang.t("Check and save", "تحقّق واحفظ")
                    font.pixelSize: 15
                    font.weight: Font.Black
                    color: Ink.paper
                }
            }
        }
    }
}

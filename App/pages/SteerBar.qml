import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Pages

// Under the page while a version is on screen: the six quick change requests and a field for
// any other, with paste, dictation and send. Every request goes out through `steerWith`.
Rectangle {
    id: root
    property color hue
    // A version is being made, or a change asked for here still waits for the service: the
    // chips and send are off.
    property bool running: false
    property string steer
    property bool canDictate: false
    // Why dictation is off, in the interface language.
    property string dictationWhy
    property bool listening: false
    // The make screen's rules (a MakeForm).
    property var rules

    signal steerEdited(string text)
    signal steerWith(string text)
    signal paste()
    signal dictate()

    readonly property bool canSend: root.rules.canSteer(steer, running)
    readonly property alias field: field

    implicitHeight: column.implicitHeight + 16
    color: Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0.92)

    Column {
        id: column
        y: 8
        width: parent.width
        spacing: 8

        Flickable {
            objectName: "quick"
            width: parent.width
            height: 30
            contentWidth: Math.max(width, chips.implicitWidth + 36)
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            Row {
                id: chips
                anchors.left: parent.left
                anchors.leftMargin: 18
                spacing: 6
                Repeater {
                    // Worded again when the language changes.
                    model: { Store.lang; return root.rules.quick() }
                    delegate: T.AbstractButton {
                        id: chip
                        required property string modelData
                        required property int index
                        objectName: "chip" + index
                        enabled: !root.running
                        implicitWidth: chipText.implicitWidth + 24
                        implicitHeight: 30
                        text: modelData
                        Accessible.name: text
                        onClicked: root.steerWith(modelData)
                        Press {}
                        background: Rectangle { radius: 15; color: Ink.card }
                        Text {
                            id: chipText
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: chip.text
                            font.pixelSize: 12
                            font.bold: true
                            color: Ink.ink2
                        }
                    }
                }
            }
        }

        Item {
            x: 14
            width: parent.width - 28
            height: Math.max(48, field.height + 12)
            Lift { anchors.fill: parent; radius: 24 }
            Rectangle { anchors.fill: parent; radius: 24; color: Ink.card }
            EditBox {
                id: field
                objectName: "steerField"
                x: Lang.arabic ? 6 + tools.width + 8 : 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16 - 6 - tools.width - 8
                height: Math.min(Math.max(contentHeight, 22), 4 * 22)
                text: root.steer
                placeholderText: Lang.t("Change anything…", "غيّر أي شيء…")
                font.pixelSize: 16
                Accessible.name: placeholderText
                EnterKey.type: Qt.EnterKeySend
                onTextChanged: if (text !== root.steer) root.steerEdited(text)
                // Return steers; Shift+Return starts a new line.
                Keyboard.sends: true
                Keyboard.onSend: root.steerWith(root.steer)
            }
            Row {
                id: tools
                anchors.verticalCenter: parent.verticalCenter
                x: Lang.arabic ? 6 : parent.width - 6 - width
                spacing: 0
                HoverHandler { id: toolsHover }
                ReasonTip { control: steerMic; hover: toolsHover; reason: root.dictationWhy }
                T.AbstractButton {
                    objectName: "steerPaste"
                    width: 36
                    height: 36
                    Accessible.name: Lang.t("Paste", "لصق")
                    onClicked: root.paste()
                    contentItem: Item { Symbol { anchors.centerIn: parent; name: "doc.on.clipboard"; size: 15; color: Ink.ink2 } }
                }
                T.AbstractButton {
                    id: steerMic
                    objectName: "steerMic"
                    // Shown disabled where speech input can't work.
                    enabled: root.canDictate
                    Accessible.description: enabled ? "" : root.dictationWhy
                    opacity: enabled ? 1 : 0.45
                    width: 36
                    height: 36
                    Accessible.name: root.listening ? Lang.t("Listening", "أستمع") : Lang.t("Say it", "قلها")
                    onClicked: root.dictate()
                    contentItem: Item { Symbol { anchors.centerIn: parent; name: root.listening ? "stop.fill" : "mic.fill"; size: 15; color: root.listening ? Ink.red : Ink.ink2 } }
                }
                T.AbstractButton {
                    id: send
                    objectName: "send"
                    width: 36
                    height: 36
                    enabled: root.canSend
                    Accessible.name: Lang.t("Send", "أرسل")
                    onClicked: root.steerWith(root.steer)
                    background: Rectangle { radius: 18; color: send.enabled ? root.hue : Ink.ink3 }
                    contentItem: Item { Symbol { anchors.centerIn: parent; name: "arrow.up"; size: 15; bold: true; color: Ink.paper } }
                }
            }
        }
    }
}

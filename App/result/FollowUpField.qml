import QtQuick
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// The follow-up field of a words answer: a question of one to three lines and a send button.
// `text` is the screen's follow state (it survives a new job on the same screen); sending
// trims it, empties the field and reports the question.
Rectangle {
    id: root
    // What is typed.
    property string text
    // A question sent from here waits for the service: the field keeps what is typed and sends
    // nothing meanwhile.
    property bool busy: false
    // A question to ask in the same conversation (already trimmed, never empty).
    signal followUp(string question)

    function send() {
        const question = ResultActions.followText(root.text)
        if (question === "" || root.busy)
            return
        root.text = ""
        root.followUp(question)
    }

    readonly property bool ready: ResultActions.followReady(root.text)

    implicitHeight: Math.max(52, field.height + 12)
    implicitWidth: 480
    radius: height / 2
    color: Ink.card

    EditBox {
        id: field
        objectName: "followField"
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        // One line that grows to three (as tall as its first three are: an Arabic line stands
        // taller than the field's font).
        maximumLines: 3
        height: Math.min(Math.max(contentHeight, lineHeight + topPadding + bottomPadding), maximumLinesHeight)
        text: root.text
        onTextChanged: if (root.text !== text) root.text = text
        font.pixelSize: 15
        placeholderText: Lang.t("Ask a follow-up…", "اسأل سؤالًا آخر…")
        topPadding: 6
        bottomPadding: 6
        Accessible.name: placeholderText
        // Return sends; Shift+Return starts a new line.
        Keyboard.sends: true
        Keyboard.onSend: root.send()
    }

    PressButton {
        id: sendButton
        objectName: "sendFollow"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 38
        enabled: root.ready && !root.busy
        Accessible.name: Lang.t("Send", "أرسل")
        background: Rectangle {
            radius: width / 2
            color: root.ready ? Ink.indigo : Ink.ink3
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: "arrow.up"
                size: 15
                bold: true
                color: Ink.paper
            }
        }
        onClicked: root.send()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// The composer under every tab: the reading line, the file notes, the waiting attachments,
// and the input row (attach, the message field, dictation, send or Stop). Each message starts
// paid work, so only the send button sends: Return in the field starts a new line. The screen
// owns the text.
Rectangle {
    id: root
    property var session
    property string input
    property bool readingFiles: false
    property var fileNote
    // The attach menu and the microphone (their pickers and listener belong to the screen).
    property bool attachable: false
    property bool listening: false
    property bool canDictate: false

    signal inputEdited(string text)
    // The message went to the session; the screen clears its text and notes.
    signal sent()
    signal attachPhotos()
    signal attachFiles()
    signal toggleDictation()

    readonly property alias field: field
    readonly property int waiting: session ? session.attach.length : 0
    // Spaces and tabs only do not count; line breaks do (the session drops a blank message).
    readonly property bool sendable: input.replace(/^[ \t]+|[ \t]+$/g, "").length > 0 && !readingFiles
    readonly property bool running: !!session && session.running

    function focusField() { field.forceActiveFocus() }
    // Each message costs points: once per press (see Spend), and the field keeps its text
    // while an earlier one waits for the service.
    function send() {
        if (!sendable || running || sending.busy)
            return
        sending.run(() => {
            const message = root.input
            root.sent()
            if (root.listening)
                root.toggleDictation()
            field.focus = false
            root.session.startSend(message, [], false)
        })
    }
    Spend { id: sending; objectName: "sendSpend" }

    implicitHeight: column.implicitHeight + 16
    color: Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0.92)

    ColumnLayout {
        id: column
        y: 8
        width: root.width
        spacing: 6

        Thinking {
            objectName: "reading"
            visible: root.readingFiles
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: Lang.t("Reading your files…", "يقرأ ملفاتك…")
        }
        Text {
            textFormat: Text.PlainText
            objectName: "fileNote"
            visible: root.fileNote !== undefined && root.fileNote !== null && root.fileNote !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            // In Arabic every note reads right to left, also one that starts with a file's
            // Latin name (a right-to-left mark opens each line).
            text: !visible ? "" : Lang.arabic ? String(root.fileNote).split("\n").map(line => "\u200F" + line).join("\n")
                                              : root.fileNote
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Ink.ink2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            objectName: "attached"
            visible: root.waiting > 0
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 8
            Symbol { name: "paperclip"; size: 12; bold: true; color: Ink.ink2; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.waiting + Lang.t(" attached", " مرفق")
                font.pixelSize: 12
                font.weight: Font.Bold
                color: Ink.ink2
            }
            PressButton {
                objectName: "removeAttached"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 24
                implicitHeight: 24
                focusPolicy: Qt.StrongFocus
                Accessible.name: Lang.t("Remove", "أزل")
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "xmark"; size: 10; bold: true; color: Ink.ink3 } }
                onClicked: root.session.attach = []
            }
        }

        Rectangle {
            id: bar
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 8
            implicitHeight: Math.max(50, row.implicitHeight + 12)
            radius: 24
            color: Ink.card
            Lift { anchors.fill: parent; radius: bar.radius; z: -1 }

            RowLayout {
                id: row
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 6
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 8

                PressButton {
                    id: attach
                    objectName: "attach"
                    visible: root.attachable
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: Lang.t("Attach", "أرفق")
                    background: Rectangle { radius: 16; color: Ink.paper; border.width: attach.visualFocus ? 2 : 0; border.color: Ink.indigo }
                    contentItem: Item { Symbol { anchors.centerIn: parent; name: "plus"; size: 15; bold: true; color: Ink.ink2 } }
                    onClicked: menu.popup(attach, 0, attach.height)
                    Menu {
                        id: menu
                        objectName: "attachMenu"
                        MenuItem { text: Lang.t("Photos or logo", "صور أو شعار"); onTriggered: root.attachPhotos() }
                        MenuItem { text: Lang.t("File or document", "ملف أو مستند"); onTriggered: root.attachFiles() }
                    }
                }

                EditBox {
                    id: field
                    objectName: "messageField"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredHeight: Math.min(contentHeight, 5 * 22 + 12)
                    text: root.input
                    placeholderText: root.session && root.session.steps.count > 0
                                     ? Lang.t("Tell it what to change…", "قل له ما يغيّر…")
                                     : Lang.t("Describe what to build…", "صف ما تريد بناءه…")
                    font.pixelSize: 16
                    leftPadding: 4
                    rightPadding: 4
                    topPadding: 6
                    bottomPadding: 6
                    Accessible.name: placeholderText
                    onTextChanged: if (text !== root.input) root.inputEdited(text)
                }

                PressButton {
                    id: mic
                    objectName: "mic"
                    visible: root.canDictate
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 36
                    implicitHeight: 36
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: root.listening ? Lang.t("Stop dictation", "أوقف الإملاء") : Lang.t("Dictate", "أملِ")
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: root.listening ? "stop.fill" : "mic.fill"; size: 16; color: root.listening ? Ink.red : Ink.ink2 }
                    }
                    onClicked: root.toggleDictation()
                }

                PressButton {
                    id: go
                    objectName: root.running ? "stop" : "send"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 38
                    implicitHeight: 38
                    // Off while a message waits for the service: a double click must not stop
                    // the build it just started.
                    enabled: !sending.busy && (root.running || root.sendable)
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: root.running ? Lang.t("Stop", "أوقف") : Lang.t("Send", "أرسل")
                    background: Rectangle {
                        radius: 19
                        color: root.running ? Ink.red : (root.sendable ? Ink.indigo : Ink.ink3)
                        border.width: go.visualFocus ? 2 : 0
                        border.color: Ink.ink
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: root.running ? "stop.fill" : "arrow.up"
                            size: root.running ? 14 : 15
                            bold: true
                            color: "white"
                        }
                    }
                    onClicked: root.running ? root.session.startStop() : root.send()
                }
            }
        }
    }
}

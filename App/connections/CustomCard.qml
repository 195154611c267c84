import QtQuick
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// Adds any MCP server by its address. Connect is on only for an address that starts with
// exactly "https://" while nothing else runs.
HubCard {
    id: root
    required property var hub
    readonly property bool ready: root.hub.custom.startsWith("https://")
    readonly property string error: root.hub.errs.custom !== undefined ? root.hub.errs.custom : ""

    objectName: "customCard"

    Text {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: Lang.t("Add any app by its address", "أضف أي تطبيق بعنوانه")
        font.pixelSize: 16
        font.weight: Font.Bold
        color: Ink.ink
    }
    // Addresses read left to right in both languages, Paste at their end.
    Rectangle {
        width: parent.width
        height: 48
        radius: 12
        color: Ink.paper
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        T.TextField {
            id: field
            objectName: "customField"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: paste.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            text: root.hub.custom
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font.pixelSize: 15
            color: Ink.ink
            selectionColor: Ink.indigo
            selectedTextColor: Ink.paper
            Accessible.name: Lang.t("Server address", "عنوان الخادم")
            onTextEdited: root.hub.custom = text
            Keys.onReturnPressed: if (connect.enabled) connect.clicked()
            Text {
                textFormat: Text.PlainText
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.text === "" && !field.activeFocus
                text: "https://…/mcp"
                font: field.font
                color: Ink.ink3
            }
        }
        PressButton {
            id: paste
            objectName: "customPaste"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 32
            focusPolicy: Qt.StrongFocus
            Accessible.name: Lang.t("Paste", "لصق")
            onClicked: root.hub.custom = Pasteboard.text().trim()
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "doc.on.clipboard"
                    size: 15
                    bold: true
                    color: Ink.indigo
                }
            }
            background: Rectangle {
                radius: height / 2
                color: Ink.indigoSoft
                border.width: paste.visualFocus ? 2 : 0
                border.color: Ink.indigo
            }
        }
    }
    ErrorLine {
        text: root.error
    }
    WideButton {
        id: connect
        objectName: "customConnect"
        height: 44
        enabled: root.ready && root.hub.busy === ""
        ready: root.ready
        label: Lang.t("Connect", "اتصل")
        onClicked: root.hub.startConnectCustom()
    }
}

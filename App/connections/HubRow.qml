import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// The row at the top of every card: icon, name, one line and either the connected mark or
// "Connect". A click expands this card (and collapses any other), or collapses it again.
T.AbstractButton {
    id: root
    required property var hub
    // The card's id: a provider id or an app's address.
    property string cardId
    property string name
    property string what
    property string logo
    property string site
    property bool connected: false

    objectName: "row"
    implicitHeight: Math.max(44, texts.implicitHeight)
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.name + (root.connected ? Lang.t(", connected", "، متصل") : "")
    onClicked: root.hub.open = root.hub.open === root.cardId ? "" : root.cardId

    contentItem: Item {
        HubIcon {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            hub: root.hub
            logo: root.logo
            site: root.site
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Ink.ink
            }
            Text {
                width: parent.width
                visible: root.what !== ""
                // An Arabic line that opens with a product name still reads right to left.
                text: (Lang.arabic && root.what !== "" ? "\u200F" : "") + root.what
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Ink.ink3
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: root.connected ? mark.width : chip.width
            height: 32
            Symbol {
                id: mark
                anchors.centerIn: parent
                visible: root.connected
                name: "checkmark.circle.fill"
                size: 22
                color: Ink.mint
            }
            Rectangle {
                id: chip
                objectName: "connectChip"
                anchors.centerIn: parent
                visible: !root.connected
                width: chipText.implicitWidth + 24
                height: 32
                radius: 16
                color: Ink.indigoSoft
                Text {
                    id: chipText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Lang.t("Connect", "اتصل")
                    font.pixelSize: 13
                    font.weight: Font.Black
                    color: Ink.indigo
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 14
        color: "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Ink.indigo
    }
}

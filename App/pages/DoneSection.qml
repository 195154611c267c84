import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Catalogue
import Tamsor.Pages

// Under a finished version: PDF, Email, Copy and Share of the version on screen, what the make
// cost, and the studios the service suggests next.
Column {
    id: root
    property var page
    signal pdf()
    signal email()
    signal copy(string text)
    signal share()
    signal open(string key, string words)
    // A next studio chosen here is still on its way (the chips wait).
    property bool busy: false
    // The buttons whose menus open at them.
    readonly property Item pdfButton: pdfAction
    readonly property Item shareButton: shareAction

    spacing: 12
    readonly property var next: page && page.next ? page.next : []
    readonly property bool hasPoints: page ? page.points !== undefined && page.points !== null : false

    component Action: T.AbstractButton {
        id: action
        property string symbol
        implicitWidth: actionRow.implicitWidth + (text !== "" ? 24 : 16)
        implicitHeight: 34
        Accessible.name: text
        Press {}
        background: Rectangle { radius: 17; color: Ink.card }
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 5
            Symbol { name: action.symbol; size: 13; bold: true; color: Ink.ink; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                visible: action.text !== ""
                text: action.text
                font.pixelSize: 13
                font.bold: true
                color: Ink.ink
            }
        }
    }

    Item {
        width: parent.width
        height: 34
        Row {
            anchors.left: parent.left
            spacing: 8
            Action { id: pdfAction; objectName: "pdf"; symbol: "doc.richtext"; text: "PDF"; onClicked: root.pdf() }
            Action { objectName: "email"; symbol: "envelope"; text: Lang.t("Email", "بريد"); onClicked: root.email() }
            Action { objectName: "copy"; symbol: "doc.on.doc"; text: Lang.t("Copy", "انسخ"); onClicked: root.copy(root.page ? root.page.plain : "") }
            Action {
                id: shareAction
                objectName: "share"
                symbol: "square.and.arrow.up"
                text: ""
                Accessible.name: Lang.t("Share", "شارك")
                onClicked: root.share()
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "points"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasPoints
            text: root.hasPoints ? root.page.points + " " + Lang.points(root.page.points, true) : ""
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Ink.ink3
        }
    }

    Text {
        // The full width, so it stands on the leading side in either direction.
        width: root.width
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        visible: root.next.length > 0
        topPadding: 6
        text: Lang.t("Next", "التالي")
        font.pixelSize: 13
        font.bold: true
        color: Ink.ink3
    }
    Repeater {
        model: root.next
        delegate: T.AbstractButton {
            id: chip
            required property var modelData
            required property int index
            readonly property var info: Catalogue.studio(modelData.studio)
            objectName: "next" + index
            width: root.width
            implicitHeight: 56
            Accessible.name: modelData.label
            enabled: !root.busy
            onClicked: root.open(modelData.studio, modelData.text)
            Press {}
            // A raised card, as the other cards of the screen.
            background: Item {
                Lift { anchors.fill: parent; radius: 18 }
                Rectangle { anchors.fill: parent; radius: 18; color: Ink.card }
            }
            Rectangle {
                id: nextTile
                x: chip.mirrored ? chip.width - 12 - width : 12
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 10
                color: chip.info !== undefined ? Catalogue.hue(chip.info.group) : Ink.indigo
                Symbol { anchors.centerIn: parent; name: chip.info !== undefined ? chip.info.icon : "sparkles"; size: 14; bold: true; color: "white" }
            }
            Column {
                x: chip.mirrored ? 40 : 56
                anchors.verticalCenter: parent.verticalCenter
                width: chip.width - 56 - 40
                spacing: 1
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: chip.modelData.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.bold: true
                    color: Ink.ink
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: chip.info !== undefined
                    text: chip.info !== undefined ? chip.info.name : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Ink.ink3
                }
            }
            Symbol {
                x: chip.mirrored ? 12 : chip.width - 12 - width
                anchors.verticalCenter: parent.verticalCenter
                name: Lang.arabic ? "chevron.left" : "chevron.right"
                size: 14
                color: Ink.ink3
            }
        }
    }
}

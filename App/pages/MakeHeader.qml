import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Pages

// The make screen's header: back, the studio's tile and name (with the model that wrote the
// page and why), and the version switcher from two versions on.
Item {
    id: root
    property var page
    property color hue
    signal back()
    // The studio's name, the header's title.
    readonly property Item titleItem: studioName

    readonly property var studio: page && page.studio ? page.studio : ({})
    readonly property int versionCount: page && page.versions ? page.versions.count : 0
    implicitHeight: Math.max(54, names.implicitHeight + 20)

    Row {
        id: left
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        BackButton {
            objectName: "back"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.back()
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            radius: 11
            color: root.hue
            Symbol {
                anchors.centerIn: parent
                name: root.studio.icon || ""
                size: 15
                bold: true
                color: "white"
            }
        }
        Column {
            id: names
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - 36 - 40 - 34 - 20 - switcher.width - 10
            spacing: 1
            Text {
                id: studioName
                width: parent.width
                text: root.studio.name || ""
                textFormat: Text.PlainText
                // Beside the studio tile in either direction.
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.pixelSize: 16
                font.bold: true
                color: Ink.ink
            }
            Text {
                objectName: "modelLine"
                width: parent.width
                visible: text !== ""
                text: root.page && root.page.model ? root.page.model + " · " + root.page.why : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Ink.ink3
            }
        }
    }

    Row {
        id: switcher
        objectName: "versions"
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        visible: root.versionCount >= 2
        Accessible.name: Lang.t("Versions", "النسخ")
        Repeater {
            model: root.versionCount >= 2 ? root.versionCount : 0
            delegate: T.AbstractButton {
                id: number
                required property int index
                readonly property bool isCurrent: root.page && root.page.current === index
                objectName: "version" + index
                width: 26
                height: 26
                text: Lang.arabic ? Number(index + 1).toLocaleString(Qt.locale("ar"), "f", 0) : String(index + 1)
                Accessible.name: text
                onClicked: {
                    if (!isCurrent)
                        root.page.current = index
                }
                background: Rectangle {
                    radius: 13
                    color: number.isCurrent ? root.hue : Ink.card
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: number.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 12
                    font.bold: true
                    color: number.isCurrent ? Ink.paper : Ink.ink2
                }
            }
        }
    }
}

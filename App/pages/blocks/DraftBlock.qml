import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Result as R
import Tamsor.Pages

// "draft": a text ready to send, to copy or to share.
Card {
    id: root
    property var j: ({})
    property color hue
    signal copy(string text)
    readonly property string label: Blocks.text(j, "label")
    readonly property string body: Blocks.text(j, "text")
    radius: 20
    padding: 16

    Column {
        width: root.availableWidth
        spacing: 10
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, 24)
            Text {
                id: title
                objectName: "label"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.label !== "" ? root.label : Lang.t("Ready to send", "جاهز للإرسال")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: root.hue
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                T.AbstractButton {
                    objectName: "copy"
                    implicitWidth: 24
                    implicitHeight: 24
                    Accessible.name: Lang.t("Copy", "نسخ")
                    onClicked: root.copy(root.body)
                    Symbol { anchors.centerIn: parent; name: "doc.on.doc"; size: 15; bold: true; color: Ink.ink2 }
                }
                T.AbstractButton {
                    objectName: "share"
                    implicitWidth: 24
                    implicitHeight: 24
                    Accessible.name: Lang.t("Share", "مشاركة")
                    onClicked: share.open()
                    Symbol { anchors.centerIn: parent; name: "square.and.arrow.up"; size: 15; bold: true; color: Ink.ink2 }
                    R.ActivityView {
                        id: share
                        text: root.body
                    }
                }
            }
        }
        TextEdit {
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.body
            textFormat: TextEdit.PlainText
            font.pixelSize: 15
            color: Ink.ink
        }
    }
}

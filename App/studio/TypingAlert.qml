import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Tamsor.Service
import Tamsor.Shell

// A small dialog with one text field, "Done" and "Cancel": "Your answer" for a blank and
// "Your choice" for a dial's own value. The screen owns the text and decides what Done does.
Controls.Dialog {
    id: alert
    property alias text: field.text
    signal done()

    modal: true
    anchors.centerIn: Controls.Overlay.overlay
    width: 320
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: alert.title
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 16
            font.bold: true
            color: Ink.ink
        }
        Controls.TextField {
            id: field
            objectName: "alertField"
            Layout.fillWidth: true
            placeholderText: Lang.t("Type it here", "اكتبه هنا")
            Accessible.name: alert.title
            EnterKey.type: Qt.EnterKeyDone
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Controls.Button {
                objectName: "alertCancel"
                text: Lang.t("Cancel", "إلغاء")
                onClicked: alert.reject()
            }
            Controls.Button {
                objectName: "alertDone"
                text: Lang.t("Done", "تم")
                highlighted: true
                // Return in the field, or wherever no other button has the keyboard.
                Keyboard.isDefault: true
                onClicked: alert.finish()
            }
        }
    }
    function finish() {
        alert.done()
        alert.close()
    }
    onOpened: field.forceActiveFocus()
}

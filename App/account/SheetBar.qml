import QtQuick
import QtQuick.Controls
import Tamsor.Service
import Tamsor.Shell

// The top bar of a sheet: an optional back button, the inline title and "Done".
Item {
    id: bar
    property string title
    property bool backable: false
    signal back()
    signal done()

    implicitHeight: 52
    width: parent ? parent.width : 0

    BackButton {
        visible: bar.backable
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.back()
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: bar.title
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Ink.ink
        Accessible.role: Accessible.Heading
    }
    Button {
        objectName: "done"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        // Return closes the sheet where no other button or field takes it.
        Keyboard.isDefault: true
        text: Lang.t("Done", "تم")
        font.bold: true
        Accessible.name: text
        onClicked: bar.done()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    width: 1280
    height: 860
    visible: true
    title: "Baseline"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        Label {
            text: "Sign in"
            font.pixelSize: 28
            font.bold: true
        }
        TextField {
            placeholderText: "E-mail"
            Layout.preferredWidth: 320
        }
        Button {
            text: "Continue"
            Layout.fillWidth: true
        }
    }
}

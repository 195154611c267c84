import QtQuick
import QtQuick.Controls
import Tamsor.Service

ApplicationWindow {
    id: window
    width: 1280
    height: 860
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    title: "Tamsor"

    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    // The root view replaces this once the sign-in and home screens stand.
    Column {
        anchors.centerIn: parent
        spacing: 12

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.t("Tamsor", "تامسور")
            font.pixelSize: 40
            font.weight: Font.Black
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.t("Ask for anything. Tamsor picks the model, writes the prompt and checks the answer.",
                         "اطلب أي شيء. يختار تامسور النموذج ويكتب الموجّه ويفحص الإجابة.")
            font.pixelSize: 17
            opacity: 0.7
        }
    }
}

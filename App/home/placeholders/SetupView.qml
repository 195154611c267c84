import QtQuick
import QtQuick.Controls
import Tamsor.Service

// Stands in for onboarding until it is part of the app. The real one records "setupDone"
// before it calls done.
Placeholder {
    signal done()

    typeName: "SetupView"

    Button {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        text: Lang.t("Done", "تم")
        onClicked: done()
    }
}

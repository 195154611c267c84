import QtQuick
import Tamsor.Service
import Tamsor.Shell

// Stands in for the publishing panel until publishing is part of the app.
Item {
    objectName: "ShipPanel"
    // The build session it publishes.
    property var session

    Text {
        anchors.centerIn: parent
        width: Math.min(parent.width - 36, 420)
        text: Lang.t("Publishing to your own accounts comes here.", "النشر إلى حساباتك يظهر هنا.")
        font.pixelSize: 14
        color: Ink.ink3
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}

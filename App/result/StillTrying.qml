import QtQuick
import Tamsor.Service
import Tamsor.Shell

// The line under the working indicator while the service can't be reached and the app keeps
// trying; it goes with the next word from the service.
Row {
    id: root
    // The job's flag: the service can't be reached for now.
    property bool shown: false
    visible: shown
    spacing: 6
    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        name: "wifi"
        size: 14
        color: Ink.ink3
    }
    Text {
        textFormat: Text.PlainText
        objectName: "stillTryingText"
        width: root.width - 20
        text: Lang.t("Can't reach Tamsor right now. Still trying…", "تعذّر الوصول إلى تامسور الآن. ما زلنا نحاول…")
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 13
        color: Ink.ink2
    }
}

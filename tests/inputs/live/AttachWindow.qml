import QtQuick
import QtQuick.Window
import Tamsor.Inputs
import Tamsor.Service
import Tamsor.Shell

// A composer's stand-in owner of the attach sheet: an attach button that opens it, and the
// photos it hands back, listed in the order they came.
Window {
    id: window
    width: 900
    height: 760
    visible: true
    color: Ink.card
    title: "Attach"

    // What the sheet handed back, as maps of "mime", "data", "preview".
    property var got: []
    readonly property Item sheet: sheet

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        PressButton {
            id: attach
            objectName: "attach"
            x: 24
            y: 24
            width: 160
            height: 44
            Accessible.name: Lang.t("Attach", "إرفاق")
            background: Rectangle { radius: 22; color: Ink.indigo }
            contentItem: Text {
                text: Lang.t("Attach", "إرفاق")
                color: Ink.paper
                font.pixelSize: 15
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.open()
        }
        Text {
            objectName: "count"
            anchors.top: attach.bottom
            anchors.topMargin: 16
            x: 24
            text: Lang.t("Attached: ", "المرفق: ") + window.got.length
            color: Ink.ink
            font.pixelSize: 15
        }
    }

    AttachSheet {
        id: sheet
        anchors.fill: parent
        max: 6
        takesFiles: true
        onUse: photos => window.got = window.got.concat(photos)
    }
}

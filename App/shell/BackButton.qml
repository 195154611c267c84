import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// The round back button; its click is the screen's way back (onClicked).
T.AbstractButton {
    id: root
    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: Lang.t("Back", "رجوع")

    background: Rectangle {
        radius: width / 2
        color: Ink.card
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: Lang.arabic ? "chevron.right" : "chevron.left"
            size: 16
            bold: true
            color: Ink.ink
        }
    }
}

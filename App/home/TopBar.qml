import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tamsor.Catalogue
import Tamsor.Home
import Tamsor.Service
import Tamsor.Shell

// The row at the top of the Create tab: the brand orb, the menu of whom Tamsor works for
// (the catalogue's profiles), then at the far end the points capsule (the wallet) and the
// menu button.
Item {
    id: bar
    // The home screen's state.
    property Home home

    implicitHeight: 34

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Orb {
            anchors.verticalCenter: parent.verticalCenter
            size: 30
            busy: false
        }

        Capsule {
            id: profileButton
            objectName: "profileMenuButton"
            Accessible.name: Lang.t("Who Tamsor is working for", "لمن يعمل تامسور")
            onClicked: profileMenu.popup(profileButton, 0, profileButton.height + 6)
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: Catalogue.profileIcon
                size: 12
                bold: true
                color: Ink.ink
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: Catalogue.profileName !== "" ? Catalogue.profileName : "Tamsor AI"
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Ink.ink
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 10
                bold: true
                color: Ink.ink3
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Capsule {
            objectName: "pointsCapsule"
            // Words, not a bare number or "…": what the points are, or that they are still coming.
            Accessible.name: bar.home.pointsLabel === "…" ? Lang.t("Points", "النقاط")
                           : bar.home.owner ? bar.home.pointsLabel
                           : bar.home.pointsLabel + " " + Lang.t("points", "نقطة")
            onClicked: bar.home.openWallet()
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.home.owner
                name: "infinity"
                size: 12
                bold: true
                color: Ink.mint
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: !bar.home.owner
                width: 7
                height: 7
                radius: 3.5
                color: Ink.mint
            }
            Text {
                textFormat: Text.PlainText
                objectName: "pointsLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.home.pointsLabel
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Ink.ink
            }
        }

        T.AbstractButton {
            objectName: "menuButton"
            width: 34
            height: 34
            Accessible.name: Lang.t("Menu", "القائمة")
            onClicked: bar.home.openMenu()
            background: Rectangle {
                radius: width / 2
                color: Ink.card
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "line.3.horizontal"
                    size: 15
                    bold: true
                    color: Ink.ink
                }
            }
            Press {}
        }
    }

    // Choosing a profile reloads the catalogue for it; the entry in force carries a checkmark.
    // Drawn with the kit: the menu's rounded card and shadow, rows lit in the accent's tint.
    AppMenu {
        id: profileMenu
        objectName: "profileMenu"

        Instantiator {
            model: Catalogue.profiles
            delegate: PlainMenuItem {
                id: profileRow
                required property var modelData
                implicitHeight: 36
                background: Rectangle {
                    radius: 9
                    color: profileRow.highlighted ? Ink.indigoSoft : "transparent"
                }
                label: modelData.name
                icon.source: Symbols.source(modelData.key === bar.home.profile ? "checkmark" : modelData.icon, true)
                icon.color: Ink.ink
                onTriggered: bar.home.chooseProfile(modelData.key)
            }
            onObjectAdded: (index, object) => profileMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => profileMenu.removeItem(object)
        }
    }

    // A capsule button of the bar: 34 points high, its items 6 points apart.
    component Capsule: T.AbstractButton {
        id: capsule
        default property alias items: content.data
        height: 34
        width: content.width + 24
        background: Rectangle {
            radius: height / 2
            color: Ink.card
        }
        contentItem: Item {
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 6
            }
        }
        Press {}
    }
}

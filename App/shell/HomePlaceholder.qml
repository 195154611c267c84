import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// Stands where the home screen goes until it is built: who is signed in, and a way out.
Item {
    id: home

    Aura {
        anchors.fill: parent
        color: Ink.indigo
    }

    Card {
        anchors.centerIn: parent
        width: Math.min(440, home.width - 48)
        radius: 24
        padding: 28

        Column {
            width: parent.width
            spacing: 14

            Orb {
                size: 44
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Lang.t("You're signed in", "تم تسجيل دخولك")
                font.pixelSize: 24
                font.weight: Font.Black
                color: Ink.ink
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "who"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: text.length > 0
                text: Store.name !== undefined ? Store.name : ""
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Ink.ink2
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "email"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: text.length > 0
                text: Store.email !== undefined ? Store.email : ""
                font.pixelSize: 15
                color: Ink.ink3
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Lang.t("The home screen will appear here.", "ستظهر الشاشة الرئيسية هنا.")
                font.pixelSize: 13
                color: Ink.ink3
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 4 }
            PressButton {
                id: out
                objectName: "signOut"
                width: parent.width
                implicitHeight: 50
                focusPolicy: Qt.StrongFocus
                background: Rectangle {
                    radius: height / 2
                    color: Ink.ink
                    border.width: out.visualFocus ? 2 : 0
                    border.color: Ink.indigo
                }
                contentItem: Text {
                    text: Lang.t("Sign out", "تسجيل الخروج")
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: Ink.paper
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Accessible.name: Lang.t("Sign out", "تسجيل الخروج")
                onClicked: Store.startSignOut()
            }
        }
    }
}

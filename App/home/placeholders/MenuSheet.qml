import QtQuick
import QtQuick.Controls
import Tamsor.Service

// Stands in for the menu sheet until the account sheets are part of the app: its rows to the
// wallet and to the personal context, and signing out.
Placeholder {
    // A row asks for another sheet in its place, by its raw value ("wallet", "context").
    signal open(string sheet)
    // The sheet closes itself.
    signal dismiss()

    typeName: "MenuSheet"

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        spacing: 10
        Button {
            text: Lang.t("Points and plan", "النقاط والخطة")
            onClicked: open("wallet")
        }
        Button {
            text: Lang.t("What Tamsor knows", "ما يعرفه تامسور")
            onClicked: open("context")
        }
        Button {
            objectName: "signOut"
            text: Lang.t("Sign out", "تسجيل الخروج")
            onClicked: {
                dismiss()
                Store.startSignOut()
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// "About Tamsor": the app's mark, its name and version on a kit card over a dimmed window.
// Escape, Ctrl+W, a click outside or "OK" (the default button) closes it.
T.Popup {
    id: about
    // Texts in the language in force (the window's helper).
    property var t: (en, ar) => en
    anchors.centerIn: T.Overlay.overlay
    width: 320
    // Templates popups have no size of their own: as tall as their content.
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 24
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    background: Item {
        Lift {
            anchors.fill: parent
            radius: 22
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: Ink.card
            border.color: Ink.rule
        }
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }
    onOpened: ok.forceActiveFocus()

    contentItem: Column {
        spacing: 12
        Orb {
            size: 56
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            textFormat: Text.PlainText
            objectName: "aboutName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tamsor AI"
            font.pixelSize: 22
            font.weight: Font.Black
            color: Ink.ink
        }
        Text {
            textFormat: Text.PlainText
            objectName: "aboutVersion"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: about.t("Version ", "الإصدار ") + Qt.application.version
            font.pixelSize: 14
            color: Ink.ink2
        }
        T.Button {
            id: ok
            objectName: "aboutOk"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 120
            implicitHeight: 40
            text: about.t("OK", "حسنًا")
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            background: Rectangle {
                radius: height / 2
                color: ok.pressed ? Qt.darker(Ink.indigo, 1.15) : Ink.indigo
                border.width: ok.visualFocus ? 2 : 0
                border.color: Ink.ink
            }
            contentItem: Text {
                textFormat: Text.PlainText
                text: ok.text
                font.pixelSize: 15
                font.weight: Font.Bold
                color: "#FFFFFF"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Keyboard.isDefault: true
            onClicked: about.close()
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// One recent photo in the attach sheet: a square thumbnail, loaded in the background; a
// picked one is ringed and shows its place in the pick order. Its menu forgets the photo.
T.AbstractButton {
    id: root
    // The kept file.
    property url file
    // Its place in the pick order (1 for the first), 0 when not picked.
    property int place: 0
    signal toggled()
    signal forgotten()

    readonly property bool loaded: picture.status === Image.Ready
    readonly property alias menuShown: menu.opened
    readonly property Item forgetButton: forget

    function openMenu() { menu.open() }

    width: 78
    height: 78
    padding: 0
    checkable: false
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: place > 0
    Accessible.name: Lang.t("Recent photo", "صورة حديثة")
    onClicked: toggled()
    Keys.onSpacePressed: toggled()
    Keys.onMenuPressed: openMenu()

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.openMenu()
    }
    onPressAndHold: openMenu()

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Ink.card
        }
        // Square, with its corners rounded where it is made (no clipping effect in Qt 6.4).
        Image {
            id: picture
            anchors.fill: parent
            source: "image://recent/" + encodeURIComponent(root.file.toString().split("/").pop())
            sourceSize: Qt.size(78, 78)
            asynchronous: true
            smooth: true
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 3
            border.color: root.place > 0 ? Ink.indigo : (root.visualFocus ? Ink.rule : "transparent")
        }
        // The place in the pick order, at the top trailing corner.
        Rectangle {
            visible: root.place > 0
            anchors.top: parent.top
            anchors.topMargin: 4
            anchors.right: parent.right
            anchors.rightMargin: 4
            width: 22
            height: 22
            radius: 11
            color: Ink.indigo
            Text {
                textFormat: Text.PlainText
                objectName: "place"
                anchors.centerIn: parent
                text: root.place.toLocaleString(Qt.locale(Lang.current), "f", 0)
                font.pixelSize: 11
                font.weight: Font.Black
                color: "white"
            }
        }
    }

    T.Popup {
        id: menu
        readonly property point anchor: root.mapToItem(T.Overlay.overlay, 0, 0)
        parent: T.Overlay.overlay
        x: Math.max(8, Math.min(anchor.x, (parent ? parent.width : 0) - width - 8))
        y: Math.max(8, anchor.y - height - 6)
        width: Math.max(220, forget.implicitWidth + 16)
        implicitHeight: forget.implicitHeight + topPadding + bottomPadding
        padding: 8
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        background: Item {
            Lift {
                anchors.fill: parent
                radius: 16
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: Ink.card
                border.color: Ink.rule
            }
        }
        contentItem: T.AbstractButton {
            id: forget
            objectName: "forget"
            LayoutMirroring.enabled: Lang.arabic
            LayoutMirroring.childrenInherit: true
            implicitWidth: label.implicitWidth + 24
            implicitHeight: 40
            focus: true
            Accessible.name: label.text
            onClicked: {
                menu.close()
                root.forgotten()
            }
            background: Rectangle {
                radius: 10
                color: forget.hovered || forget.pressed || forget.activeFocus ? Ink.indigoSoft : "transparent"
            }
            contentItem: Item {
                TintedIcon {
                    id: label
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "trash"
                    color: Ink.red
                    text: Lang.t("Forget this photo", "انسَ هذه الصورة")
                    font.pixelSize: 15
                    textColor: Ink.red
                }
            }
        }
    }
}

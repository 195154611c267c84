import QtQuick
import QtQuick.Layouts
import Tamsor.Service
import Tamsor.Shell

// The build stopped at its step budget: "Keep going" lets it go on. It costs points, so it goes
// out once per press (see Spend) and the button waits while its request is on its way.
Card {
    id: root
    // A "Keep going" request is on its way.
    property bool busy: false
    signal keepGoing()
    // Held as a property: the card's content stays its one column.
    readonly property Spend going: Spend {}
    radius: 20
    padding: 14

    ColumnLayout {
        width: root.availableWidth
        spacing: 10
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Lang.t("This build used its next $5 step.", "استهلك هذا البناء خطوته التالية بـ ٥ دولارات.")
            font.pixelSize: 15
            font.weight: Font.Bold
            color: Ink.ink
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Lang.t("Keep going to let it finish. It comes out of your points.", "تابع ليكمل. يُخصم من نقاطك.")
            font.pixelSize: 13
            color: Ink.ink2
            wrapMode: Text.Wrap
        }
        PressButton {
            objectName: "keepGoing"
            Layout.fillWidth: true
            enabled: !root.busy && !root.going.busy
            opacity: enabled ? 1 : 0.6
            implicitHeight: 46
            focusPolicy: Qt.StrongFocus
            Accessible.name: label.text
            background: Rectangle {
                radius: 23
                color: Ink.indigo
                border.width: parent.visualFocus ? 2 : 0
                border.color: Ink.ink
            }
            contentItem: Text {
                id: label
                textFormat: Text.PlainText
                text: Lang.t("Keep going", "تابع")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                font.weight: Font.Bold
                color: "white"
            }
            onClicked: root.going.run(() => root.keepGoing())
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Account

// The wallet: points left in the system's number format, the plan in one line, and a bar
// against the total when there is one. The points are refreshed each time it shows.
Item {
    id: root
    readonly property var points: Store.points
    readonly property bool hasPoints: points !== undefined && points !== null

    Component.onCompleted: Store.startRefresh()

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18

        // Orb and title at the reading edge: a layout across the column mirrors with it (a Row
        // laid out right to left places its items from a width it had before it was sized).
        RowLayout {
            objectName: "header"
            width: parent.width
            spacing: 10
            Orb {
                size: 30
                busy: false
                Layout.alignment: Qt.AlignVCenter
            }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: Lang.t("Your points", "نقاطك")
                font.pixelSize: 22
                font.weight: Font.Black
                color: Ink.ink
                Accessible.role: Accessible.Heading
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "pointsLeft"
            visible: root.hasPoints
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.hasPoints ? Wallet.grouped(root.points.left) : ""
            font.pixelSize: 56
            font.weight: Font.Black
            color: Ink.ink
            Accessible.name: text + " " + Lang.points(root.hasPoints ? root.points.left : 0)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "summary"
            visible: root.hasPoints
            width: parent.width
            text: root.hasPoints ? Wallet.summaryOf(root.points) : ""
            font.pixelSize: 15
            color: Ink.ink2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        T.ProgressBar {
            id: pointsBar
            objectName: "pointsBar"
            visible: root.hasPoints && Wallet.hasBar(root.points)
            width: parent.width
            implicitHeight: 10
            from: 0
            to: visible ? root.points.of : 1
            value: visible ? root.points.left : 0
            Accessible.name: Lang.t("Points left", "النقاط المتبقية")
            background: Rectangle {
                radius: height / 2
                color: Ink.dark ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.07)
            }
            // The part left, from the leading edge. `position` is the share left; the template's
            // visualPosition is already mirrored, which would draw the share spent.
            contentItem: Item {
                Rectangle {
                    objectName: "pointsFill"
                    x: pointsBar.mirrored ? parent.width - width : 0
                    width: parent.width * pointsBar.position
                    height: parent.height
                    radius: height / 2
                    color: Ink.mint
                }
            }
        }
        Spinner {
            objectName: "waiting"
            visible: !root.hasPoints
            color: Ink.indigo
            size: 24
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: Lang.t("One wallet for every Tamsor app, shared with your family or team.",
                         "محفظة واحدة لكل تطبيقات تامسور، مشتركة مع عائلتك أو فريقك.")
            font.pixelSize: 14
            color: Ink.ink3
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}

import QtQuick
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result
import Tamsor.Mine

// One conversation of Mine: the oldest creation's title and the newest one's date over a row
// of tiles, oldest first. The row runs to the column's outer edges.
Column {
    id: group
    // The group's creations, oldest first, and its header.
    property var creations: []
    property string title
    property real date: 0
    // The side padding of the column the row reaches into.
    property real bleed: 18
    signal open(var creation)
    signal remove(var creation)

    spacing: 10

    Item {
        width: group.width
        height: Math.max(titleText.implicitHeight, dateText.implicitHeight)
        Text {
            id: titleText
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.right: dateText.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: group.title
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Ink.ink
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            id: dateText
            textFormat: Text.PlainText
            objectName: "threadDate"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: MineText.relative(group.date)
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Ink.ink3
        }
    }

    ListView {
        objectName: "tiles"
        x: -group.bleed
        width: group.width + 2 * group.bleed
        height: 150 * 1.25
        orientation: ListView.Horizontal
        // Mirrored with the layout in Arabic: the oldest tile at the reading edge.
        layoutDirection: Qt.LeftToRight
        spacing: 10
        leftMargin: group.bleed
        rightMargin: group.bleed
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        model: group.creations
        // While a screen reader reads, every tile is made, so it can read every creation.
        Binding on cacheBuffer {
            when: ScreenReader.active
            value: 1000000
        }
        delegate: PressButton {
            id: tileButton
            required property var modelData
            objectName: "tile:" + modelData.id
            width: 150
            height: 150 * 1.25
            Accessible.name: tile.Accessible.name
            contentItem: CreationTile {
                id: tile
                creation: tileButton.modelData
                size: 150
            }
            onClicked: group.open(modelData)
            onPressAndHold: menu.open()
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => menu.open(eventPoint.position.x, eventPoint.position.y)
            }
            ActionMenu {
                id: menu
                objectName: "deleteMenu"
                anchors.fill: parent
                entries: [{ key: "delete", symbol: "trash", text: Lang.t("Delete", "احذف"), destructive: true }]
                onChosen: group.remove(tileButton.modelData)
            }
        }
    }
}

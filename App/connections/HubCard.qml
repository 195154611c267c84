import QtQuick
import Tamsor.Shell

// The frame of every card of the Connect screen: a column 14 apart, padded 14, on a card of
// corner radius 20. Its children go into the column.
Rectangle {
    id: root
    default property alias content: column.data
    radius: 20
    color: Ink.card
    implicitHeight: column.implicitHeight + 28
    height: implicitHeight
    width: parent ? parent.width : 0
    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 14
    }
    // Opening and closing springs.
    Behavior on height {
        enabled: root.visible
        Spring { response: 0.5 }
    }
}

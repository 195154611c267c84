import QtQuick
import Tamsor.Service
import Tamsor.Shell

// What stands in for a screen of a part of the app that is still to come: its name and what
// it was given, and a way back. The real screen takes its place with the same callbacks.
Item {
    id: placeholder
    // The screen's type name.
    property string typeName
    // A line about the model it shows.
    property string detail
    // It has a way back (a back callback).
    property bool backable: false
    signal backClicked()

    BackButton {
        visible: placeholder.backable
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        onClicked: placeholder.backClicked()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 560)
        spacing: 8
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: placeholder.typeName
            font.pixelSize: 22
            font.weight: Font.Black
            color: Ink.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: placeholder.detail
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            font.pixelSize: 15
            color: Ink.ink2
        }
    }
}

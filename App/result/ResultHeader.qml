import QtQuick
import QtQuick.Layouts
import Tamsor.Shell

// The result screen's header: the back button and the job's title.
Item {
    id: header
    // The job's title.
    property string title

    // The back button was pressed.
    signal back()
    // The title's text.
    readonly property Item titleItem: titleText

    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row
        y: 8
        width: header.width
        spacing: 10

        BackButton {
            objectName: "backButton"
            Layout.alignment: Qt.AlignVCenter
            onClicked: header.back()
        }
        Text {
            id: titleText
            textFormat: Text.PlainText
            objectName: "title"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            text: header.title
            font.pixelSize: 15
            font.weight: Font.Bold
            color: Ink.ink
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }
}

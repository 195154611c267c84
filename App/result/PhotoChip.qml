import QtQuick
import QtQuick.Layouts
import Tamsor.Shell
import Tamsor.Result

// The attached photos, each as a small thumbnail, with whether they went in.
Card {
    id: chip
    // The photos (pictures held in memory), in the order attached.
    property var photos: []
    // What became of them, in words.
    property string line

    radius: 16
    padding: 10

    RowLayout {
        width: chip.availableWidth
        spacing: 10

        Row {
            objectName: "pictures"
            spacing: 6
            Repeater {
                model: chip.photos
                delegate: RoundedPicture {
                    required property var modelData
                    required property int index
                    objectName: "picture" + index
                    width: 40
                    height: 40
                    image: modelData
                    radius: 10
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "photoLine"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: chip.line
            font.pixelSize: 13
            font.weight: Font.Bold
            color: Ink.ink2
            wrapMode: Text.Wrap
        }
        Symbol {
            name: "checkmark.circle.fill"
            size: 15
            color: Ink.mint
        }
    }
}

import QtQuick
import QtQuick.Window
import Tamsor.Service
import Tamsor.Shell

// One card of the prompt library as a row: its picture, title, summary, and the category with
// the badge that tells a dated trend prompt from a situation prompt. Service texts are plain.
// Drawn on a card face, not a Card: the row is a button's content, and a pane would take its
// clicks.
Item {
    id: row
    // The card's texts and picture address.
    property string title
    property string summary
    property string catName
    property string badge
    property url picture

    // Keyboard focus on the button that holds the row.
    property bool focused: false

    implicitWidth: body.implicitWidth + 24
    implicitHeight: body.implicitHeight + 24

    CardFace {
        anchors.fill: parent
        radius: 20
        focused: row.focused
    }

    Item {
        id: body
        x: 12
        y: 12
        width: row.width - 24
        implicitWidth: 320
        implicitHeight: Math.max(58, texts.implicitHeight)

        Rectangle {
            id: mask
            anchors.left: parent.left
            width: 58
            height: 58
            radius: 14
            color: Ink.card
            // Rounded corners without a clip effect: the picture under a ring of the card's
            // colour. Each picture is decoded once, at the size it is drawn.
            Image {
                objectName: "picture"
                anchors.fill: parent
                source: row.picture
                sourceSize.width: 58 * Screen.devicePixelRatio
                sourceSize.height: 58 * Screen.devicePixelRatio
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -7
                radius: 21
                color: "transparent"
                border.width: 7
                border.color: Ink.card
            }
        }
        Column {
            id: texts
            anchors.left: mask.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            spacing: 4
            Text {
                objectName: "title"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Ink.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "summary"
                width: parent.width
                text: row.summary
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Ink.ink2
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Row {
                width: parent.width
                spacing: 6
                Text {
                    id: cat
                    objectName: "catName"
                    width: Math.min(implicitWidth, parent.width - badge.implicitWidth - 6)
                    text: row.catName
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Ink.ink3
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    id: badge
                    objectName: "badge"
                    text: row.badge
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Ink.ink3
                }
            }
        }
    }
}

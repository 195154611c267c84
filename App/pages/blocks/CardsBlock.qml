import QtQuick
import Tamsor.Shell
import Tamsor.Result as R
import Tamsor.Pages

// "cards": one card per item, an accent bar at its leading edge, a title, a tag and a body.
Column {
    id: root
    property var j: ({})
    property color hue
    readonly property var items: Blocks.objects(j, "items")
    spacing: 10

    Repeater {
        model: root.items
        delegate: Card {
            id: card
            required property var modelData
            readonly property string tag: Blocks.text(modelData, "tag")
            readonly property string body: Blocks.text(modelData, "body")
            width: root.width
            radius: 18
            padding: 14
            Rectangle {
                parent: card
                x: card.mirrored ? card.width - width : 0
                y: 14
                width: 3
                height: card.height - 28
                radius: 2
                color: root.hue
            }
            Column {
                width: card.availableWidth
                spacing: 6
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        width: parent.width - (tagBox.visible ? tagBox.width + 8 : 0)
                        text: R.Markdown.inlineMarkdown(Blocks.text(card.modelData, "title"))
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: 16
                        font.bold: true
                        color: Ink.ink
                        linkColor: root.hue
                        onLinkActivated: link => { if (R.Markdown.mayOpen(link)) Qt.openUrlExternally(link) }
                    }
                    Rectangle {
                        id: tagBox
                        objectName: "tag"
                        visible: card.tag !== ""
                        width: tagText.implicitWidth + 18
                        height: 22
                        radius: 11
                        color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.12)
                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: card.tag
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.bold: true
                            color: root.hue
                        }
                    }
                }
                Text {
                    visible: card.body !== ""
                    width: parent.width
                    text: R.Markdown.inlineMarkdown(card.body)
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Ink.ink2
                    onLinkActivated: link => { if (R.Markdown.mayOpen(link)) Qt.openUrlExternally(link) }
                }
            }
        }
    }
}

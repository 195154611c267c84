import QtQuick
import Tamsor.Shell
import Tamsor.Text

// The view of one block of a Markdown answer (a row of MarkdownModel), made by the answer's
// BlockColumn only while the block is near the screen. The block is laid out in its own reading
// direction: mirrored when it reads right to left, never when it is code.
Item {
    id: block

    required property string kind
    required property string html
    required property string code
    required property int level
    required property string marker
    // A table's rows (TableRows), else null.
    required property var rows
    required property string direction
    // A long paragraph's pieces (MarkdownPieces), else null.
    required property var pieces
    // The proportional line height of 16-point text with 3 points between lines (the view
    // works it out once).
    property real lineHeightPercent: 0
    // The interface's direction, for blocks without letters.
    property bool interfaceRightToLeft: false
    // The part of the block a scrolling view shows (a long paragraph draws only that).
    property real shownFrom: -Infinity
    property real shownTo: Infinity
    readonly property bool rightToLeft: direction === "rtl" || (direction === "" && interfaceRightToLeft)

    signal linkActivated(string url)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    LayoutMirroring.enabled: rightToLeft
    LayoutMirroring.childrenInherit: true

    Loader {
        id: loader
        width: block.width
        sourceComponent: {
            switch (block.kind) {
            case "heading": return heading
            case "para": return block.pieces ? longPara : para
            case "bullet": return bullet
            case "code": return codeBlock
            case "table": return table
            default: return rule
            }
        }
    }

    Component {
        id: heading
        Item {
            implicitHeight: headingText.implicitHeight + 4
            AnswerText {
                id: headingText
                y: 4
                width: parent.width
                html: block.html
                font.pixelSize: block.level <= 2 ? 21 : 18
                font.bold: true
                onLinkActivated: link => block.linkActivated(link)
            }
        }
    }

    Component {
        id: para
        AnswerText {
            html: block.html
            font.pixelSize: 16
            lineSpacing: 3
            lineHeightPercent: block.lineHeightPercent
            onLinkActivated: link => block.linkActivated(link)
        }
    }

    // A long paragraph: its pieces laid out as one text, only the part in view drawn.
    Component {
        id: longPara
        TextBox {
            objectName: "longParagraph"
            pieces: block.pieces
            readOnly: true
            activeFocusOnTab: false
            direction: block.rightToLeft ? "rtl" : "ltr"
            interfaceRightToLeft: block.rightToLeft
            font.pixelSize: 16
            lineSpacing: 3
            color: Ink.ink
            linkColor: Ink.indigo
            selectionColor: Ink.indigo
            selectedTextColor: Ink.paper
            shownFrom: block.shownFrom
            shownTo: block.shownTo
            onLinkActivated: link => block.linkActivated(link)
        }
    }

    Component {
        id: bullet
        Item {
            implicitHeight: itemText.implicitHeight
            // "•" is a small filled circle whose bottom sits a point below the first baseline;
            // a number is shown as written.
            Rectangle {
                id: dot
                visible: block.marker === "•"
                anchors.left: parent.left
                y: itemText.baselineOffset + 1 - height
                width: 6
                height: 6
                radius: 3
                color: Ink.indigo
            }
            Text {
                id: number
                visible: !dot.visible
                anchors.left: parent.left
                y: itemText.baselineOffset - baselineOffset
                // A right-to-left mark makes "1." read as Arabic numbering does in an Arabic item.
                text: (block.rightToLeft ? "\u200F" : "") + block.marker
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: Ink.indigo
            }
            AnswerText {
                id: itemText
                objectName: "itemText"
                anchors.left: (dot.visible ? dot : number).right
                anchors.leftMargin: 8
                anchors.right: parent.right
                html: block.html
                font.pixelSize: 16
                lineSpacing: 3
                lineHeightPercent: block.lineHeightPercent
                onLinkActivated: link => block.linkActivated(link)
            }
        }
    }

    Component {
        id: codeBlock
        CodeBlock {
            code: block.code
        }
    }

    Component {
        id: table
        TableBlock {
            rows: block.rows
            rightToLeft: block.rightToLeft
            onLinkActivated: url => block.linkActivated(url)
        }
    }

    Component {
        id: rule
        Item {
            implicitHeight: 1
            Rectangle {
                width: parent.width
                height: 1
                color: Ink.rule
            }
        }
    }
}

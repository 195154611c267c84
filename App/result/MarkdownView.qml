import QtQuick
import Tamsor.Service
import Tamsor.Result

// A Markdown answer as a column of blocks, 10 apart, at the leading edge of the width given.
// Each block reads in its own direction (from its first strong letter; code always left to
// right), so Arabic paragraphs read right to left and English ones left to right in either
// interface language. Rows of blocks that did not change are not rebuilt while an answer streams.
Column {
    id: view

    // The whole Markdown source so far.
    property alias text: blocks.text
    // True while more text is expected: a live dot follows the last block.
    property bool streaming: false
    // The interface reads right to left; blocks without letters follow it.
    property bool rightToLeft: Lang.arabic
    // When true, a link opens in the user's browser here; either way linkActivated reports it.
    property bool opensLinks: true
    // The parsed blocks, one row per block.
    readonly property alias blocks: blocks

    // A link of the answer was clicked (only http, https and mailto links are ever reported).
    signal linkActivated(string url)

    // Adds to the end of the text without comparing what came before: for a caller that knows
    // its text only grew.
    function append(more) {
        blocks.append(more)
    }

    function openLink(url) {
        if (!Markdown.mayOpen(url))
            return
        view.linkActivated(url)
        if (view.opensLinks)
            Qt.openUrlExternally(url)
    }

    spacing: 10

    MarkdownModel {
        id: blocks
    }

    Repeater {
        objectName: "blockRepeater"
        model: blocks
        delegate: MarkdownBlock {
            width: view.width
            interfaceRightToLeft: view.rightToLeft
            onLinkActivated: url => view.openLink(url)
        }
    }

    Item {
        objectName: "liveDot"
        visible: view.streaming
        width: view.width
        height: 12
        LiveDot {
            anchors.left: parent.left
        }
    }
}

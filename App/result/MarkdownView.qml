import QtQuick
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// A Markdown answer as a column of blocks, 10 apart, at the leading edge of the width given.
// Each block reads in its own direction (from its first strong letter; code always left to
// right), so Arabic paragraphs read right to left and English ones left to right in either
// interface language. Rows of blocks that did not change are not rebuilt while an answer streams.
Item {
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
    // The part of the view on screen, in its own coordinates: blocks well outside it have no
    // view (they keep their place and size), so a long answer costs memory and a frame no more
    // than the part of it near the screen. Everything is shown unless told.
    property real shownFrom: -Infinity
    property real shownTo: Infinity
    // What a screen reader calls the whole ("Answer"); "" for none.
    property string readerName: ""
    // The link under the pointer ("" when none).
    readonly property string hoveredLink: pointer.over.link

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

    // What lies under a point of the view: whether it is text, and the link there.
    function textAt(x, y) {
        return view.search(column, x, y, 0)
    }
    function search(item, x, y, depth) {
        if (item.linkAt !== undefined && item.selectByMouse !== undefined)
            return { text: true, link: item.linkAt(x, y) }
        if (depth > 12)
            return { text: false, link: "" }
        const kids = item.children
        // The column's blocks do not overlap and are in order: one look is enough there, found
        // by halves (a hover point moves at every frame of a streamed answer).
        if (item === column || kids.length > 8) {
            const child = item === column ? column.blockAt(x, y) : item.childAt(x, y)
            if (!child || !child.visible)
                return { text: false, link: "" }
            const p = item.mapToItem(child, x, y)
            return view.search(child, p.x, p.y, depth + 1)
        }
        let found = { text: false, link: "" }
        for (let i = kids.length - 1; i >= 0; --i) {
            const child = kids[i]
            if (!child.visible)
                continue
            const p = item.mapToItem(child, x, y)
            if (!child.contains(Qt.point(p.x, p.y)))
                continue
            const here = view.search(child, p.x, p.y, depth + 1)
            if (here.link !== "")
                return here
            if (here.text)
                found = here
        }
        return found
    }

    // Where the text shown ends: below the blocks, or below the line that says the rest is held back.
    readonly property real textBottom: blocks.heldBack ? heldBack.y + heldBack.height : column.height
    implicitHeight: streaming ? liveDot.y + liveDot.height : textBottom

    MarkdownModel {
        id: blocks
    }

    // Paragraphs and items put 3 points between their lines: as a proportional line height for
    // the rich text, worked out once here for every block.
    FontMetrics {
        id: metrics
        font.pixelSize: 16
    }
    readonly property real lineHeightPercent: (metrics.height + 3) / metrics.height * 100

    BlockColumn {
        id: column
        objectName: "blockColumn"
        // A screen reader reads the blocks from the model (below), not from these views.
        Accessible.ignored: true
        width: view.width
        spacing: 10
        // A screen's height of margin on each side, so scrolling never shows a gap.
        shownFrom: view.shownFrom
        shownTo: view.shownTo
        reach: 1000
        // A streamed answer changes at its end: those blocks keep their views wherever they are.
        tail: 2
        model: blocks
        delegate: MarkdownBlock {
            id: shownBlock
            width: view.width
            interfaceRightToLeft: view.rightToLeft
            lineHeightPercent: view.lineHeightPercent
            // Only a long paragraph reads where the view is, so scrolling asks nothing of
            // the other blocks.
            shownFrom: shownBlock.pieces ? view.shownFrom - shownBlock.y : -Infinity
            shownTo: shownBlock.pieces ? view.shownTo - shownBlock.y : Infinity
            onLinkActivated: url => view.openLink(url)
        }
    }

    // What a screen reader reads: every block, whole, from the model.
    MarkdownAccessible {
        objectName: "answerReading"
        width: view.width
        height: column.height
        model: blocks
        column: column
        name: view.readerName
    }

    // Blocks without a view keep the height they had when they were last measured; once the
    // width has stopped changing (a window being resized changes it every frame) they are
    // measured again at the new one, so the answer is as tall as its blocks however the view
    // was made.
    onWidthChanged: remeasure.restart()
    Timer {
        id: remeasure
        interval: 150
        onTriggered: column.remeasure()
    }

    // A text too long to show whole ends here; copying, sharing or saving it gives it all.
    Text {
        id: heldBack
        objectName: "heldBack"
        visible: blocks.heldBack
        y: column.height + column.spacing
        width: view.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 14
        // Arabic letters have no italic of their own: slanting them only blurs them.
        font.italic: !Lang.arabic
        color: Ink.ink3
        text: Lang.t("This answer is too long to show in full. Copy, share or save it to read the rest.",
                     "هذه الإجابة أطول من أن تُعرض كاملة. انسخها أو شاركها أو احفظها لتقرأ الباقي.")
    }

    Item {
        id: liveDot
        objectName: "liveDot"
        visible: view.streaming
        y: blocks.heldBack ? view.textBottom + column.spacing : blocks.count > 0 ? column.height + column.spacing : 0
        width: view.width
        height: 12
        LiveDot {
            anchors.left: parent.left
        }
    }

    // One pointer handler for the whole answer, over every block: the I-beam over text, the
    // pointing hand over a link, the arrow elsewhere. It only watches; presses go to the text.
    Item {
        anchors.fill: parent

        HoverHandler {
            id: pointer
            objectName: "answerPointer"
            readonly property var over: hovered ? view.textAt(point.position.x, point.position.y)
                                                : ({ text: false, link: "" })
            cursorShape: over.link !== "" ? Qt.PointingHandCursor : over.text ? Qt.IBeamCursor : Qt.ArrowCursor
        }
    }
}

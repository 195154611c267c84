import QtQuick
import Tamsor.Shell
import QtTest
import Tamsor.Result
import Tamsor.Service
import Tamsor.Platform

// The answer view on screen: each block in its own reading direction in either interface
// language, the table's header row, code that stays left to right, the live dot, delegates that
// survive streaming, links, and text that can be selected and copied. The suite runs once per interface language.
Item {
    id: root
    width: 760
    height: 1400

    // What the window does for Arabic: mirror everything below it.
    Item {
        id: window
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            color: Ink.paper
        }
        MarkdownView {
            id: view
            x: 24
            y: 24
            width: parent.width - 48
            opensLinks: false
        }
    }

    // A tall answer card on the page, cut into its two bands inside the part on screen.
    Rectangle {
        id: page
        visible: false
        width: 700
        height: 1300
        color: Ink.paper
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
        AnswerCard {
            id: tallCard
            x: 50
            y: 40
            width: 600
            shownFrom: 0
            shownTo: 700
        }
    }

    // Answer cards made in different ways, in a place that can be hidden.
    Item {
        id: cardPlace
        width: 700
        height: 1400
        visible: false
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true
    }
    Component {
        id: cardMaker
        AnswerCard {}
    }

    // The same text laid out in one piece, to measure the pieces against.
    AnswerText {
        id: reference
        visible: false
        font.pixelSize: 16
        lineSpacing: 3
        lineHeightPercent: view.lineHeightPercent
    }

    SignalSpy {
        id: linkSpy
        target: view
        signalName: "linkActivated"
    }

    TestCase {
        name: "MarkdownView"
        when: windowShown

        function init() {
            view.text = ""
            view.streaming = false
            view.shownFrom = -Infinity
            view.shownTo = Infinity
            page.visible = false
            linkSpy.clear()
        }

        // The items of a QML list, as an array.
        function items(list) {
            const out = []
            for (let i = 0; i < list.length; ++i)
                out.push(list[i])
            return out
        }
        function column() {
            return findChild(view, "blockColumn")
        }
        // The view of block i (null while it is far from the screen).
        function block(i) {
            return column().itemAt(i)
        }
        function textOf(i) {
            const b = block(i)
            return b.kind === "bullet" ? findChild(b, "itemText") : findChild(b, "answerText")
        }
        function show(text) {
            view.text = text
            waitForRendering(view)
        }

        function test_paragraphReadsInItsOwnDirection() {
            show("Hello **world**, this is English.\n\nمرحبا **بالعالم**، هذه فقرة عربية.\n\n123 456\n\n"
                 + "## Title\n\n### العنوان\n\n- English item\n- بند عربي\n\n1. one\n٢. اثنان")
            compare(view.blocks.count, 9)
            const expected = [
                { i: 0, rtl: false }, { i: 1, rtl: true }, { i: 2, rtl: Lang.arabic },
                { i: 3, rtl: false }, { i: 4, rtl: true }, { i: 5, rtl: false }, { i: 6, rtl: true },
                { i: 7, rtl: false }, { i: 8, rtl: true },
            ]
            for (const e of expected) {
                const t = textOf(e.i)
                verify(t, "text of block " + e.i)
                compare(block(e.i).rightToLeft, e.rtl, "direction of block " + e.i)
                compare(t.effectiveHorizontalAlignment, e.rtl ? Text.AlignRight : Text.AlignLeft,
                        "alignment of block " + e.i)
            }
        }

        function test_bulletMarkerOnTheLeadingSide() {
            show("- English item\n- بند عربي\n3) three\n٤) أربعة")
            for (let i = 0; i < 4; ++i) {
                const b = block(i)
                const t = textOf(i)
                const marker = b.marker === "•" ? t.parent.children[0] : t.parent.children[1]
                verify(marker.visible)
                const markerX = marker.mapToItem(view, 0, 0).x
                const textX = t.mapToItem(view, 0, 0).x
                if (b.rightToLeft)
                    verify(markerX > textX, "marker right of an Arabic item " + i)
                else
                    verify(markerX < textX, "marker left of an English item " + i)
            }
            compare(block(2).marker, "3)")
            compare(block(3).marker, "٤)")
        }

        function test_tableHasAHeaderRow_data() {
            return [
                { tag: "with separator", text: "| Name | Size | Note |\n|---|:-:|---|\n| alpha | 12 | **new** |\n| beta | 3 |\n| gamma | 0 | x |" },
                { tag: "without separator", text: "| Name | Size | Note |\n| alpha | 12 | **new** |\n| beta | 3 |\n| gamma | 0 | x |" },
            ]
        }
        function test_tableHasAHeaderRow(data) {
            show(data.text)
            compare(view.blocks.count, 1)
            const grid = findChild(block(0), "tableGrid")
            verify(grid)
            const column = grid.children[0]
            const rowsRepeater = items(column.children).find(c => c instanceof Repeater)
            compare(rowsRepeater.count, 4)
            const indigo = Ink.indigo, paper = Ink.paper
            for (let r = 0; r < 4; ++r) {
                const row = rowsRepeater.itemAt(r)
                const background = findChild(row, "rowBackground")
                if (r === 0)
                    verify(Qt.colorEqual(background.color, Qt.rgba(indigo.r, indigo.g, indigo.b, 0.12)), "header tint")
                else if (r % 2 === 1)
                    compare(background.color.a, 0, "odd rows are clear")
                else
                    verify(Qt.colorEqual(background.color, Qt.rgba(paper.r, paper.g, paper.b, 0.5)), "even rows")
                compare(findChild(row, "rowDivider").visible, r > 0 && r < 3, "divider after row " + r)
                const cellsRow = findChild(row, "tableRow").children[1]
                const cells = items(cellsRow.children).filter(c => !(c instanceof Repeater))
                compare(cells.length, 3, "missing cells stay as empty cells")
                for (let c = 0; c < 3; ++c) {
                    const text = findChild(cells[c], "cellText")
                    compare(text.font.pixelSize, r === 0 ? 13 : 14)
                    compare(text.font.bold, r === 0 || c === 0)
                    verify(Qt.colorEqual(text.color, r === 0 ? Ink.indigo : Ink.ink))
                    verify(cells[c].width >= 90 + 24 && cells[c].width <= 240 + 24)
                }
            }
        }

        function test_longCellsWrapAtTheWidestColumn() {
            show("| a | b |\n|---|---|\n| " + "word ".repeat(60) + " | x |")
            const grid = findChild(block(0), "tableGrid")
            const cellsRow = findChild(grid, "tableRow").children[1]
            const cells = items(cellsRow.children).filter(c => !(c instanceof Repeater))
            tryCompare(cells[0], "width", 240 + 24)
            compare(cells[1].width, 90 + 24)
        }

        function test_tableFollowsItsText() {
            show("| الاسم | العمر |\n|---|---|\n| علي | ٣٠ |")
            verify(block(0).rightToLeft)
            const grid = findChild(block(0), "tableGrid")
            const flick = grid.parent.parent
            // Narrower than the view: it sits at the right edge, first column rightmost.
            compare(grid.x + grid.width, flick.contentWidth)
            const cellsRow = findChild(grid, "tableRow").children[1]
            const cells = items(cellsRow.children).filter(c => !(c instanceof Repeater))
            verify(cells[0].x > cells[1].x)
            show("| Name | Age |\n|---|---|\n| Ali | 30 |")
            verify(!block(0).rightToLeft)
            compare(findChild(block(0), "tableGrid").x, 0)
        }

        function test_codeStaysLeftToRight() {
            show("```python\nقيمة = 1  # Arabic first\nprint(قيمة)\n```")
            const code = findChild(block(0), "codeText")
            verify(code)
            compare(block(0).rightToLeft, false)
            compare(code.effectiveHorizontalAlignment, Text.AlignLeft)
            compare(code.x, 0)
            compare(code.font.pixelSize, 13)
            verify(code.text.startsWith("\u200E"))
            compare(code.text.substring(1), "قيمة = 1  # Arabic first\nprint(قيمة)")
            compare(code.textFormat, Text.PlainText)
        }

        // A table and a code block that grow while the answer streams keep the items they have:
        // rows are added to the table, lines to the code, and what was shown stays as it was.
        function test_tableAndCodeGrowInPlace() {
            view.text = "| # | word |\n|---|---|\n"
            waitForRendering(view)
            const grid = findChild(block(0), "tableGrid")
            const rows = items(grid.children[0].children).find(c => c instanceof Repeater)
            const first = rows.itemAt(0)
            for (let i = 1; i <= 20; ++i)
                view.append("| " + i + " | word " + i + " |\n")
            tryCompare(rows, "count", 21)
            verify(rows.itemAt(0) === first, "the header row was kept")
            compare(findChild(rows.itemAt(20), "cellText").getText(0, 2), "20")

            view.append("```\nline 1\n")
            waitForRendering(view)
            const code = findChild(block(1), "codeText")
            verify(code)
            for (let i = 2; i <= 30; ++i)
                view.append("line " + i + "\n")
            waitForRendering(view)
            verify(findChild(block(1), "codeText") === code, "the code's text item was kept")
            compare(code.text, "\u200Eline 1\n" + Array.from({ length: 29 }, (_, k) => "line " + (k + 2)).join("\n") + "\n")
            // A code block that changes other than at its end is set again.
            view.text = "| # | word |\n```\nother\n"
            waitForRendering(view)
            compare(findChild(block(1), "codeText").text, "\u200Eother\n")
        }

        // A text longer than is shown ends with a line that says where the rest is, in the
        // interface's language; the live dot still follows while it streams.
        function test_tooLongEndsWithWhereTheRestIs() {
            const ending = findChild(view, "heldBack")
            verify(!ending.visible)
            view.streaming = true
            const line = "A sentence of the answer that goes on and on. ".repeat(40) + "\n\n"
            while (!view.blocks.heldBack)
                view.append(line)
            waitForRendering(view)
            verify(ending.visible)
            compare(ending.text, Lang.arabic ? "هذه الإجابة أطول من أن تُعرض كاملة. انسخها أو شاركها أو احفظها لتقرأ الباقي."
                                             : "This answer is too long to show in full. Copy, share or save it to read the rest.")
            if (shotsDir !== "") {
                // The last blocks and the ending, as the reader scrolls to them.
                view.y = 24 - (ending.y + ending.height - root.height + 100)
                waitForRendering(view)
                grabImage(root).save(shotsDir + "/answer-held-back-" + Lang.current + ".png")
                view.y = 24
            }
            const dot = findChild(view, "liveDot")
            verify(dot.y >= ending.y + ending.height)
            compare(view.implicitHeight, dot.y + dot.height)
            view.streaming = false
            compare(view.implicitHeight, ending.y + ending.height)
            view.text = "Short again."
            verify(!ending.visible)
        }

        // A table is bounded on its own: a short answer with a 250-row table shows every row and
        // the paragraph after it, with no ending; a table past its cells shows whole rows up to
        // them, the paragraph after it still shows, and the ending says the rest is elsewhere.
        function test_tableAnswerShowsWhole_data() {
            return [
                { tag: "250 rows", rows: 250, shown: 251, held: false },
                { tag: "1,000 rows", rows: 1000, shown: 333, held: true },
            ]
        }
        function test_tableAnswerShowsWhole(data) {
            let text = (Lang.arabic ? "هذا هو الجدول." : "Here is the table.") + "\n\n| a | b | c |\n|---|---|---|\n"
            for (let r = 0; r < data.rows; ++r)
                text += "| " + r + " | x" + r + " | y" + r + " |\n"
            const after = Lang.arabic ? "هذا كل شيء." : "That is all."
            show(text + "\n" + after + "\n")
            compare(view.blocks.count, 3)
            const grid = findChild(block(1), "tableGrid")
            const rowsRepeater = items(grid.children[0].children).find(c => c instanceof Repeater)
            compare(rowsRepeater.count, data.shown)
            // The last row shown is whole: all three of its cells.
            const last = rowsRepeater.itemAt(data.shown - 1)
            const cells = items(findChild(last, "tableRow").children[1].children).filter(c => !(c instanceof Repeater))
            compare(findChild(cells[2], "cellText").getText(0, 20), "y" + (data.shown - 2))
            compare(textOf(2).getText(0, after.length), after)
            verify(block(2).y > block(1).y + block(1).height)
            const ending = findChild(view, "heldBack")
            compare(ending.visible, data.held)
            if (data.held)
                verify(ending.y > block(2).y + block(2).height)
            if (shotsDir !== "") {
                // The end of the table, the paragraph after it and the ending, as the reader
                // scrolls to them.
                view.y = 24 - (view.textBottom - root.height + 200)
                waitForRendering(view)
                grabImage(root).save(shotsDir + "/answer-table-" + data.rows + "-" + Lang.current + ".png")
                view.y = 24
            }
        }

        // Inline code is set apart in a monospaced face, in a paragraph, a list item and a
        // heading alike: ten narrow letters take as much room as ten wide ones there.
        function test_inlineCodeIsMonospaced_data() {
            return [
                { tag: "paragraph", body: "iiiiiiiiii", code: "`iiiiiiiiii`", wide: "`MMMMMMMMMM`" },
                { tag: "list item", body: "- iiiiiiiiii", code: "- `iiiiiiiiii`", wide: "- `MMMMMMMMMM`" },
                { tag: "Arabic paragraph", body: "نص iiiiiiiiii", code: "نص `iiiiiiiiii`", wide: "نص `MMMMMMMMMM`" }
            ]
        }
        function test_inlineCodeIsMonospaced(data) {
            const width = text => { show(text); return textOf(0).contentWidth }
            const body = width(data.body)
            const code = width(data.code)
            const wide = width(data.wide)
            verify(code > body * 1.5, "code " + code + " against body " + body)
            verify(Math.abs(code - wide) < 1.5, "narrow " + code + " against wide " + wide)
        }

        function test_markupInTheAnswerIsShownAsText() {
            show("<b>not bold</b> <img src=\"https://example.com/x.png\">")
            const t = textOf(0)
            verify(!t.text.includes("<img"))
            verify(t.text.includes("&lt;img"))
        }

        function test_liveDotWhileStreaming() {
            const dot = findChild(view, "liveDot")
            view.streaming = true
            compare(view.blocks.count, 0)
            verify(dot.visible)
            show("Some text")
            verify(dot.visible)
            verify(dot.y >= block(0).y + block(0).height)
            view.streaming = false
            verify(!dot.visible)
        }

        function test_closedBlocksKeepTheirDelegates() {
            view.streaming = true
            show("# Head\n\nfirst para\n\n- item")
            const head = block(0), para = block(1), item = block(2)
            view.text = view.text + " grows"
            compare(block(0), head)
            compare(block(1), para)
            compare(block(2), item)
            compare(item.html.includes("item grows"), true)
            view.append("\n\nnew paragraph")
            compare(view.blocks.count, 4)
            compare(block(0), head)
            compare(block(1), para)
            compare(block(2), item)
            // A change before the end: the same result as parsing afresh.
            view.text = "# Head\n\nother"
            compare(view.blocks.count, 2)
            compare(block(0), head)
        }

        function test_onlySafeLinksOpen() {
            show("[ok](https://example.com/) [bad](javascript:alert(1)) <mailto:a@b.co>")
            const t = textOf(0)
            verify(t.text.includes("href=\"https://example.com/\""))
            verify(!t.text.includes("javascript:alert(1)\""))
            // Click where the text shows the link.
            let clicked = false
            for (let x = 0; x < t.contentWidth && !clicked; x += 2) {
                if (t.linkAt(x, t.height / 2) === "https://example.com/") {
                    mouseClick(t, x, t.height / 2)
                    clicked = true
                }
            }
            verify(clicked, "found the link on screen")
            compare(linkSpy.count, 1)
            compare(linkSpy.signalArguments[0][0], "https://example.com/")
            // Whatever a rich-text item reports, only the allowed schemes get through.
            t.linkActivated("javascript:alert(1)")
            t.linkActivated("file:///etc/passwd")
            compare(linkSpy.count, 1)
            t.linkActivated("mailto:a@b.co")
            compare(linkSpy.count, 2)
        }

        // Every kind of text block can be selected by dragging across it (right to left for
        // Arabic) and copied with the keyboard; what is copied is the text as read, without
        // markup or layout marks.
        function test_blockTextCanBeSelectedAndCopied_data() {
            return [
                { tag: "paragraph", text: "Select **this** sentence, then _copy_ it.", name: "answerText",
                  expected: "Select this sentence, then copy it." },
                { tag: "arabic paragraph", text: "انسخ **هذه** الجملة من فضلك", name: "answerText",
                  expected: "انسخ هذه الجملة من فضلك" },
                { tag: "heading", text: "## A heading to keep", name: "answerText", expected: "A heading to keep" },
                { tag: "bullet", text: "- بند [فيه رابط](https://example.com) للنسخ", name: "itemText",
                  expected: "بند فيه رابط للنسخ" },
                { tag: "code", text: "```python\ntotal = 1\nprint(total)  # المجموع\n```", name: "codeText",
                  expected: "total = 1\nprint(total)  # المجموع" },
                { tag: "table cell", text: "| Name | Note |\n|---|---|\n| alpha | **keep** me |", name: "cellText",
                  expected: "keep me", cell: 3 },
            ]
        }
        function test_blockTextCanBeSelectedAndCopied(data) {
            show(data.text)
            compare(view.blocks.count, 1)
            let t = findChild(block(0), data.name)
            if (data.cell !== undefined) {
                const all = []
                const walk = item => {
                    for (const c of items(item.children)) {
                        if (c.objectName === "cellText")
                            all.push(c)
                        walk(c)
                    }
                }
                walk(block(0))
                t = all[data.cell]
            }
            verify(t, data.name)
            Pasteboard.setText("before")
            // Drag from the first character to the last, wherever the direction puts them.
            const from = t.positionToRectangle(0), to = t.positionToRectangle(t.length)
            const lastLine = to.y + to.height / 2
            // Just inside the first character, just past the last one.
            const rtl = from.x > t.width / 2
            const start = rtl ? from.x - 1 : from.x + 1
            const end = rtl ? to.x - 2 : to.x + 2
            mousePress(t, start, from.y + from.height / 2)
            mouseMove(t, (start + end) / 2, (from.y + lastLine) / 2)
            mouseMove(t, end, lastLine)
            mouseRelease(t, end, lastLine)
            compare(t.selectedText.replace(/\u2029/g, "\n"), data.expected)
            verify(t.activeFocus, "the pressed text takes the keyboard")
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(Pasteboard.text(), data.expected)
            // Nothing opened: a drag is not a click on a link.
            compare(linkSpy.count, 0)
        }

        // Other views render table cells and list rows through the same inline rules.
        function test_inlineMarkdownForOtherViews() {
            verify(Markdown.inlineMarkdown("**a** <b>").includes("<b>a</b> &lt;b&gt;"))
            verify(!Markdown.inlineMarkdown("[x](javascript:y)").includes("href"))
            compare(Markdown.direction("**مرحبا** hello"), "rtl")
            compare(Markdown.direction("[hello](https://e.com) مرحبا"), "ltr")
            compare(Markdown.direction("123"), "")
            verify(Markdown.mayOpen("https://e.com"))
            verify(!Markdown.mayOpen("javascript:alert(1)"))
        }

        // A long paragraph is shown in pieces that read as one text: each piece goes on where the
        // one before it ended, so the whole is as tall as the paragraph laid out in one piece;
        // while it streams only the last piece is laid out again; its links open and a
        // selection across the pieces copies their text.
        function longText(arabic) {
            let out = ""
            for (let i = 1; out.length < 7000; ++i)
                out += arabic ? "هذه جملة **عربية** رقم " + i + " فيها `رمز` و[رابط](https://example.com/" + i + ") قصير. "
                              : "Sentence " + i + " has **strong** and _light_ words, `code` and a [link](https://example.com/" + i + "). "
            return out
        }
        function test_longParagraphReadsAsOne_data() {
            return [ { tag: "English", arabic: false }, { tag: "Arabic", arabic: true } ]
        }
        function test_longParagraphReadsAsOne(data) {
            const text = longText(data.arabic)
            view.streaming = true
            for (let at = 0; at < text.length; at += 700)
                view.append(text.substring(at, Math.min(text.length, at + 700)))
            waitForRendering(view)
            compare(view.blocks.count, 1)
            const b = block(0)
            verify(b.pieces, "shown in pieces")
            compare(b.rightToLeft, data.arabic)
            const para = findChild(b, "longParagraph")
            verify(para, "one text item for the paragraph")
            verify(para.pieceCount >= 4, "pieces: " + para.pieceCount)
            tryVerify(() => para.laidOutPieces === para.pieceCount, 5000, "all shown")
            reference.width = view.width
            reference.html = Markdown.inlineMarkdown(text.trim())
            reference.direction = data.arabic ? "rtl" : "ltr"
            // The shown text, without its Markdown.
            compare(para.text.indexOf("**"), -1)
            compare(para.text, reference.getText(0, reference.length).replace(/\u2028/g, "\n"))
            // The same lines as the paragraph laid out in one piece: every character on the
            // line of the same rank. (Lines are 3 apart in both; the one piece keeps them apart
            // proportionally, so its Arabic lines stand a fraction of a point closer.)
            const ranks = item => {
                const ys = []
                for (let p = 0; p < item.length; p += 7)
                    ys.push(Math.round(item.positionToRectangle(p).y * 10) / 10)
                const lines = Array.from(new Set(ys)).sort((a, b) => a - b)
                return ys.map(y => lines.indexOf(y))
            }
            const mine = ranks(para), theirs = ranks(reference)
            compare(mine.length, theirs.length)
            compare(Math.max(...mine), Math.max(...theirs), "lines")
            for (let i = 0; i < mine.length; ++i)
                compare(mine[i], theirs[i], "line of character " + i * 7)
            const lines = Math.max(...mine) + 1
            verify(Math.abs(para.height - reference.height) <= lines * 0.5,
                   "pieces " + para.height + " against one text " + reference.height)
            // More text lays out again only the piece it changed; its code is monospaced.
            const made = para.layoutsMade
            view.append(data.arabic ? " وكلمات أخرى iiiiiiiiii و`iiiiiiiiii`" : " and a few more words iiiiiiiiii and `iiiiiiiiii`")
            waitForRendering(view)
            verify(para.layoutsMade - made <= 2, "layouts made for one more flush: " + (para.layoutsMade - made))
            // Inside the runs: a run of the other direction meets its neighbours at one place.
            const runWidth = at => Math.abs(para.positionToRectangle(at + 9).x - para.positionToRectangle(at + 1).x)
            const body = runWidth(para.text.indexOf("iiiiiiiiii"))
            const code = runWidth(para.text.lastIndexOf("iiiiiiiiii"))
            verify(code > body * 1.5, "code " + code + " against body " + body)
            // A link of a later piece opens with a click.
            const link = para.text.lastIndexOf(data.arabic ? "رابط" : "link")
            const at = para.positionToRectangle(link + 2)
            const links = text.match(/example\.com\/\d+/g)
            compare(para.linkAt(at.x, at.y + at.height / 2), "https://" + links[links.length - 1])
            mouseClick(para, at.x, at.y + at.height / 2)
            compare(linkSpy.count, 1)
            wait(50)
            const image = grabImage(root)
            if (shotsDir !== "")
                image.save(shotsDir + "/answer-long-" + Lang.current + "-" + (data.arabic ? "ar" : "en") + ".png")
            // A selection from the first piece to the last copies the shown text whole.
            para.selectAll()
            compare(para.selectedText, para.text)
        }

        // A paragraph far longer than the screen keeps laid out only the part in view, wherever
        // the view is.
        function test_longParagraphLaysOutWhatShows() {
            let text = ""
            for (let i = 1; text.length < 100000; ++i)
                text += "Sentence " + i + " tells of the harbour at dawn, where the boats come in. "
            view.shownFrom = 0
            view.shownTo = 800
            view.text = text
            waitForRendering(view)
            const para = findChild(block(0), "longParagraph")
            verify(para.pieceCount > 60)
            verify(para.height > 20000, "as tall as its text: " + para.height)
            verify(para.laidOutPieces <= 6, "laid out: " + para.laidOutPieces)
            view.shownFrom = 15000
            view.shownTo = 15800
            verify(para.laidOutPieces <= 6, "laid out further on: " + para.laidOutPieces)
        }

        // Blocks one under another, 10 apart, whether they have a view or not; a view stands
        // where its block is.
        function checkStacked(what) {
            let y = 0
            for (let i = 0; i < view.blocks.count; ++i) {
                compare(column().blockY(i), y, what + ": place of block " + i)
                if (block(i)) {
                    compare(block(i).y, y, what + ": place of the view of block " + i)
                    compare(block(i).height, column().blockHeight(i), what + ": height of block " + i)
                }
                y += column().blockHeight(i) + 10
            }
            compare(view.height, y - 10, what + ": the view ends with its last block")
        }
        function madeBlocks() {
            const made = []
            for (let i = 0; i < view.blocks.count; ++i) {
                if (block(i))
                    made.push(i)
            }
            return made
        }

        // A long answer has views only for the blocks near the part on screen; the others keep
        // their place and size, follow a block above them that grows, and get their views back
        // when the part on screen reaches them.
        function test_blocksFarFromTheScreenHaveNoView() {
            let text = ""
            for (let i = 0; i < 120; ++i)
                text += (i % 10 === 5 ? "- item " + i : "Paragraph " + i + " of a long answer.") + "\n\n"
            view.shownFrom = 0
            view.shownTo = 300
            show(text)
            compare(view.blocks.count, 120)
            compare(column().count, 120)
            checkStacked("at first")
            verify(view.height > 3000, "the answer is long: " + view.height)
            // The blocks within a screen's height of margin (1000) of the part on screen.
            const near = () => {
                const out = []
                for (let i = 0; i < view.blocks.count; ++i) {
                    const y = column().blockY(i), h = column().blockHeight(i)
                    if (y + h >= view.shownFrom - 1000 && y <= view.shownTo + 1000)
                        out.push(i)
                }
                return out
            }
            compare(madeBlocks(), near().concat([118, 119]), "only blocks near the top and the last ones have views")
            // A block far from the screen has no view, only its size; the last ones, which a
            // stream still changes, have theirs wherever they are.
            compare(block(100), null)
            verify(column().blockHeight(100) > 10)
            verify(block(119) && block(118))
            compare(column().madeCount, near().length + 2)

            // A block near the top grows: every block after it moves, with a view or not.
            const lastY = column().blockY(119)
            view.text = text.replace("Paragraph 1 of a long answer.", "Paragraph 1 of a long answer." + " It goes on and on.".repeat(20))
            waitForRendering(view)
            checkStacked("after a block grew")
            verify(column().blockY(119) > lastY)
            compare(madeBlocks(), near().concat([118, 119]), "the same part has views")

            // A block without a view whose text changes is measured again.
            const farHeight = column().blockHeight(100)
            view.text = view.text.replace("Paragraph 100 of a long answer.", "Paragraph 100 of a long answer." + " It goes on and on.".repeat(30))
            waitForRendering(view)
            compare(block(100), null)
            verify(column().blockHeight(100) > farHeight + 40, "grew from " + farHeight + " to " + column().blockHeight(100))
            checkStacked("after a far block grew")

            // The answer streams on far below the part on screen: new blocks are measured and
            // placed, and those that leave the tail let their views go.
            view.append("A new paragraph at the end.\n\nAnd another.")
            waitForRendering(view)
            compare(view.blocks.count, 122)
            checkStacked("after more came")
            compare(block(119), null, "left the tail")
            verify(block(121) && block(120))

            // Scrolled to the end: the blocks there get their views, those at the top let them go.
            view.shownFrom = view.height - 300
            view.shownTo = view.height
            waitForRendering(view)
            verify(block(121) && block(100))
            compare(block(0), null)
            compare(block(40), null)
            compare(madeBlocks(), near(), "only blocks near the end have views")
            verify(findChild(block(100), "answerText"), "a block near the screen again has its content")
            compare(findChild(block(100), "answerText").getText(0, 14), "Paragraph 100 ")
            checkStacked("scrolled to the end")

            // Not told what shows: everything is.
            view.shownFrom = -Infinity
            view.shownTo = Infinity
            waitForRendering(view)
            compare(madeBlocks().length, 122)
            checkStacked("all shown")
        }

        // A block whose text has the keyboard (clicked to select) keeps its view, selection
        // and all, when the part on screen moves far from it; once the keyboard leaves, it goes.
        function test_blockWithTheKeyboardKeepsItsView() {
            let text = ""
            for (let i = 0; i < 120; ++i)
                text += "Paragraph " + i + " of a long answer.\n\n"
            view.shownFrom = 0
            view.shownTo = 300
            show(text)
            const selected = findChild(block(2), "answerText")
            selected.forceActiveFocus()
            selected.select(0, 9)
            view.shownFrom = view.height - 300
            view.shownTo = view.height
            waitForRendering(view)
            verify(block(2) !== null, "kept while it has the keyboard")
            compare(block(2).y, column().blockY(2))
            compare(findChild(block(2), "answerText").selectedText, "Paragraph")
            compare(block(3), null)
            window.forceActiveFocus()
            tryVerify(() => block(2) === null, 2000, "let go once the keyboard left")
        }

        // A kept answer reopened: however its card was made (hidden, narrow, with only its top
        // on screen, widened later), once it is shown at its width it is exactly as tall as
        // its blocks: no blank band after the text.
        function test_cardAsTallAsItsAnswer_data() {
            return [
                { tag: "made hidden", hidden: true, width: 600, top: false },
                { tag: "made narrow", hidden: false, width: 220, top: false },
                { tag: "made narrow while hidden", hidden: true, width: 220, top: false },
                { tag: "made narrow, only its top on screen", hidden: false, width: 220, top: true },
                { tag: "made narrow and hidden, only its top on screen", hidden: true, width: 220, top: true },
            ]
        }
        function test_cardAsTallAsItsAnswer(data) {
            let text = "## " + (Lang.arabic ? "خطة" : "A plan") + "\n\n"
            for (let i = 0; i < 70; ++i) {
                text += (i % 7 === 3 ? "- " : "") + (Lang.arabic ? "فقرة رقم " + i + " من إجابة محفوظة طويلة تمتد على عدة أسطر حين يضيق العرض."
                                                                 : "Paragraph " + i + " of a kept answer that runs over several lines when the card is narrow.") + "\n\n"
            }
            text += "```\nlet done = true\n```\n"
            // The card as it should be: made at its width, shown, all of it on screen.
            cardPlace.visible = true
            const reference = createTemporaryObject(cardMaker, cardPlace, { width: 600 })
            findChild(reference, "markdown").text = text
            waitForRendering(cardPlace)
            const expected = reference.height
            verify(expected > 2000, "a long answer: " + expected)
            reference.visible = false

            cardPlace.visible = !data.hidden
            const card = createTemporaryObject(cardMaker, cardPlace, { width: data.width })
            if (data.top) {
                card.shownFrom = 0
                card.shownTo = 300
            }
            findChild(card, "markdown").text = text
            // Laid out at the width it was made with, before it is widened.
            waitForItemPolished(findChild(card, "blockColumn"))
            card.width = 600
            cardPlace.visible = true
            // Read to the end, as a reader scrolls.
            if (data.top) {
                card.shownFrom = card.height - 300
                card.shownTo = card.height
            }
            tryVerify(() => Math.abs(card.height - expected) < 1, 3000, "height " + card.height + ", should be " + expected)
            if (data.top) {
                card.shownFrom = card.height - 300
                card.shownTo = card.height
                tryVerify(() => Math.abs(card.height - expected) < 1, 3000, "at the end: " + card.height + ", should be " + expected)
            }
            cardPlace.visible = false
        }

        // The card's face is drawn in two bands: where they meet, the face (in its padding, clear
        // of text) and its shadow go on unbroken.
        function test_answerCardBandsMeetWithoutASeam() {
            page.visible = true
            let text = ""
            for (let i = 0; i < 28; ++i)
                text += "Paragraph " + i + " of a tall answer that goes on.\n\n"
            const md = findChild(tallCard, "markdown")
            md.text = text
            tryVerify(() => tallCard.height > 820, 2000)
            verify(tallCard.height < 1200, "height " + tallCard.height)
            const upper = findChild(tallCard, "upperFace"), lower = findChild(tallCard, "lowerFace")
            verify(upper.visible)
            // The cut lies below the part on screen (700), on a 400 boundary, inside the card.
            compare(lower.y, 800)
            waitForRendering(page)
            const image = grabImage(page)
            const cut = tallCard.y + 800
            for (const x of [tallCard.x - 12, tallCard.x - 4, tallCard.x + 8, tallCard.x + tallCard.width - 8, tallCard.x + tallCard.width + 4,
                             tallCard.x + tallCard.width + 12]) {
                const above = image.pixel(x, cut - 3), below = image.pixel(x, cut + 2)
                verify(Math.abs(above.r - below.r) < 0.02 && Math.abs(above.g - below.g) < 0.02
                       && Math.abs(above.b - below.b) < 0.02, "unbroken at x " + x + ": " + above + " / " + below)
            }
            if (shotsDir !== "")
                image.save(shotsDir + "/answer-card-bands-" + Lang.current + ".png")
            page.visible = false
        }

        // One pointer handler watches the whole answer: the pointing hand over a link, the
        // I-beam over text, the arrow between blocks.
        function test_onePointerHandlerForTheAnswer() {
            show("# Title\n\nRead [the docs](https://example.com/docs) first.\n\n| A | B |\n|---|---|\n| [cell link](https://example.org) | x |")
            const handlers = []
            const walk = item => {
                for (const c of items(item.children)) {
                    if (c instanceof HoverHandler)
                        handlers.push(c)
                    walk(c)
                }
                for (const r of items(item.resources || []))
                    if (r instanceof HoverHandler)
                        handlers.push(r)
            }
            walk(view)
            compare(handlers.length, 1)
            const t = textOf(1)
            let linkX = -1
            for (let x = 0; x < t.contentWidth; x += 2) {
                if (t.linkAt(x, t.height / 2) !== "") {
                    linkX = x
                    break
                }
            }
            verify(linkX >= 0)
            const p = t.mapToItem(view, linkX + 3, t.height / 2)
            mouseMove(view, p.x, p.y)
            tryCompare(view, "hoveredLink", "https://example.com/docs")
            const gap = block(1).mapToItem(view, 0, block(1).height + 5)
            mouseMove(view, view.width / 2, gap.y)
            tryCompare(view, "hoveredLink", "")
            // A table cell's link is found too.
            const cells = []
            const walkCells = item => {
                for (const c of items(item.children)) {
                    if (c.objectName === "cellText")
                        cells.push(c)
                    walkCells(c)
                }
            }
            walkCells(block(2))
            const cell = cells[2]
            let cellX = -1
            for (let x = 0; x < cell.contentWidth; x += 2) {
                if (cell.linkAt(x, cell.height / 2) !== "") {
                    cellX = x
                    break
                }
            }
            verify(cellX >= 0)
            const q = cell.mapToItem(view, cellX + 3, cell.height / 2)
            mouseMove(view, q.x, q.y)
            tryCompare(view, "hoveredLink", "https://example.org")
        }

        // Among many blocks the pointer finds the one under it (by halves), its link, and
        // nothing in the gaps between blocks.
        function test_pointerAmongManyBlocks() {
            const paragraphs = []
            for (let i = 0; i < 24; ++i)
                paragraphs.push(i === 17 ? "See [the map](https://example.com/map) here." : "Line " + i + " of the answer.")
            show(paragraphs.join("\n\n"))
            const t = textOf(17)
            let linkX = -1
            for (let x = 0; x < t.contentWidth; x += 2) {
                if (t.linkAt(x, t.height / 2) !== "") {
                    linkX = x
                    break
                }
            }
            verify(linkX >= 0)
            const p = t.mapToItem(view, linkX + 3, t.height / 2)
            mouseMove(view, p.x, p.y)
            tryCompare(view, "hoveredLink", "https://example.com/map")
            const gap = block(16).mapToItem(view, 0, block(16).height + 5)
            mouseMove(view, p.x, gap.y)
            tryCompare(view, "hoveredLink", "")
            const first = textOf(0).mapToItem(view, 4, textOf(0).height / 2)
            mouseMove(view, first.x, first.y)
            mouseMove(view, p.x, p.y)
            tryCompare(view, "hoveredLink", "https://example.com/map")
        }

        // A rich answer on screen, for a person to look at (shots/answer-<lang>.png).
        function test_screenshot() {
            view.streaming = true
            show("# Trip plan for **Lisbon**\n\nHere is a plan for your _week_ with `code`, ~~an old idea~~ and a "
                 + "[link](https://example.com). This second line joins the paragraph.\n\n"
                 + "## Budget\n| Item | Cost per night | Note |\n|---|:--:|---|\n"
                 + "| Hotel | 120 | breakfast included, and a longer note that wraps inside its cell |\n"
                 + "| Food | 40 |\n| Train | 25 | ~~maybe~~ |\n| Museum | 15 | [tickets](https://example.org) |\n\n"
                 + "- first point with *stress*\n- second point\n1. step one\n2) step two\n10. step ten\n\n---\n\n"
                 + "```python\ndef total(items):\n    # every cost | not a table\n    return sum(i.cost for i in items)  # تعليق\n```\n\n"
                 + "### خطة الرحلة\nهذه فقرة **عربية** فيها `code` ورابط [الموقع](https://example.com) وتستمر حتى تلتف على أكثر من سطر واحد في العرض.\n\n"
                 + "- نقطة أولى\n١. الخطوة الأولى\n٢) الخطوة الثانية\n\n"
                 + "| البند | التكلفة | ملاحظة |\n|---|---|---|\n| فندق | ١٢٠ | مع الفطور |\n| طعام | ٤٠ |\n\n"
                 + "```\nقيمة = 1  # Arabic first line stays left to right\nprint(قيمة)\n```\n> a quote stays text\n\n123 456\n\n**Still stream")
            wait(50)
            const image = grabImage(root)
            verify(image.width > 0)
            if (shotsDir !== "")
                image.save(shotsDir + "/answer-" + Lang.current + ".png")
        }
    }
}

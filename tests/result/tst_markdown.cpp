/*
 * Checks Markdown handling at three levels: splitting a text into blocks, turning inline marks
 * into rich text, and the row models that take a text piece by piece. Fixed cases spell out the
 * expected result of each rule. The streaming tests use a fresh parse of the same text as their
 * reference, so the way a text arrives must make no difference to what is shown. They also watch
 * the models' signals, because rows reported without need are failures too. Random input comes
 * from fixed seeds, so a failing round comes back on the next run.
 */
#include "Markdown.h"
#include "MarkdownModel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>

namespace {

using Block = Markdown::Block;

// One readable line per block, so a failing case shows where the parse went wrong.
QStringList describe(const QList<Block> &blocks)
{
    QStringList out;
    for (const Block &b : blocks) {
        switch (b.kind) {
        case Block::Kind::Heading:
            out << QStringLiteral("h%1:%2").arg(b.level).arg(b.text);
            break;
        case Block::Kind::Para:
            out << QStringLiteral("p:") + b.text;
            break;
        case Block::Kind::Bullet:
            out << QStringLiteral("li[%1]:%2").arg(b.marker, b.text);
            break;
        case Block::Kind::Code:
            out << QStringLiteral("code:") + b.text;
            break;
        // Cells are joined with bars and rows with slashes, so {{a, b}, {1, 2}} reads
        // "table:a|b/1|2" and a trailing empty cell shows as a final bar. A cell that itself holds
        // a bar looks like two cells here.
        case Block::Kind::Table: {
            QStringList rows;
            for (const QStringList &r : b.rows)
                rows << r.join(u'|');
            out << QStringLiteral("table:") + rows.join(u'/');
            break;
        }
        case Block::Kind::Rule:
            out << QStringLiteral("rule");
            break;
        }
    }
    return out;
}

// A long answer with every kind of block, Arabic and English, for the streaming cases.
QString richAnswer()
{
    // The text ends inside an open fence, so the last block is still growing when the text runs
    // out. Lines that only look like structure (a hash without a space, seven hashes, a table row
    // inside code) are mixed in on purpose.
    return QStringLiteral(
        "# Trip plan\n\nHere is a **plan** for your _week_ with `code` and a [link](https://example.com).\n"
        "It continues on a second line.\n\n"
        "## Budget\n"
        "| Item | Cost | Note |\n|---|:--:|---|\n| Hotel | 120 | per night |\n| Food | 40 |\n| Train | 25 | ~~maybe~~ |\n"
        "After the table.\n"
        "- first\n  - nested looking\n* star\n1. one\n2) two\n10. ten\n١. واحد\n"
        "---\n"
        "```python\ndef f(x):\n    # not a heading\n    | not a table\n    return x\n```\n"
        "### العنوان\nهذه فقرة **عربية** فيها `code` ورابط.\n\n"
        "***\n> quoted stays text\n#no heading\n####### seven\n"
        "```\nunclosed fence at the end\n");
}

// The table cells the model shows, all tables together.
qsizetype shownCells(const MarkdownModel &model)
{
    qsizetype cells = 0;
    for (int i = 0; i < model.rowCount(); ++i) {
        // Blocks other than tables have no rows object, so the cast gives null and the inner loop
        // does not start. Cells are counted row by row as they are kept, so a short row adds only
        // the cells it has.
        auto *rows = qobject_cast<TableRows *>(model.data(model.index(i), MarkdownModel::RowsRole).value<QObject *>());
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            cells += rows->at(r).size();
    }
    return cells;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which Qt Test
// then runs once for each row. The column names and types in the two must agree, so change them
// together.
class TestMarkdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The typed parameters turn literals and braced lists into the QString and QStringList the
        // columns hold; a value streamed in with another type would not fit its column.
        const auto row = [](const char *name, const QString &text, const QStringList &expected) {
            QTest::newRow(name) << text << expected;
        };
        row("empty text", "", {});
        row("only blank lines", "\n \n\t\n", {});

        row("heading 1", "# Title", {"h1:Title"});
        row("heading 6", "###### Six", {"h6:Six"});
        // Six hashes is the deepest heading. One more makes the whole line plain text, hashes
        // included, rather than a heading of level 6.
        row("seven hashes are text", "####### Seven", {"p:####### Seven"});
        row("hash without space is text", "#Tight", {"p:#Tight"});
        row("trailing hashes stay", "### Keep ##", {"h3:Keep ##"});
        // One space after the hashes is taken as the separator and a second belongs to the text,
        // hence the blank in "h1: Two".
        row("text after the first space as written", "#  Two", {"h1: Two"});
        row("indented heading", "   ## Sub", {"h2:Sub"});
        row("heading ends a paragraph", "para\n# Head\nmore", {"p:para", "h1:Head", "p:more"});

        // Each line loses its outer blanks before the lines are joined, so the indent of "three"
        // and the blanks after it leave no trace.
        row("paragraph lines join with one space", "one\ntwo\n  three  ", {"p:one two three"});
        row("blank line ends a paragraph", "a\n\nb", {"p:a", "p:b"});
        row("blank line of spaces and tabs", "a\n \t \nb", {"p:a", "p:b"});
        // A no-break space, an em space and an ideographic space count as blanks at the ends of a
        // line, as a tab does.
        row("unicode spaces are blanks", QString::fromUtf8("\u00A0\u2003text\u3000\t"), {"p:text"});
        row("quote marker stays text", "> quoted", {"p:> quoted"});
        // Rules are read more narrowly here than in CommonMark, where three underscores or four
        // hyphens would draw a line too.
        row("three underscores are text", "___", {"p:___"});
        row("four hyphens are text", "----", {"p:----"});

        // All three markers are shown as the same round bullet, so describe() gives one form for
        // them. Items are flat: an indented one is no different from the others.
        row("bullets of three markers", QString::fromUtf8("- a\n* b\n• c"), {"li[•]:a", "li[•]:b", "li[•]:c"});
        row("indented bullet does not nest", "  - a\n- a", {"li[•]:a", "li[•]:a"});
        row("marker without space is text", "-a", {"p:-a"});
        row("bullet ends a paragraph", "text\n- item\nafter", {"p:text", "li[•]:item", "p:after"});
        // The number is kept as written together with its dot or bracket, and items are not
        // counted again: 7 may follow 10.
        row("numbered items keep their numbers", "1. one\n2) two\n10. ten\n7. seven",
            {"li[1.]:one", "li[2)]:two", "li[10.]:ten", "li[7.]:seven"});
        // The digits need not be European. The first item has an Arabic-Indic one and the second
        // an Extended Arabic-Indic 3, and each marker keeps its own digit.
        row("Arabic-Indic digits", QString::fromUtf8("١. واحد\n۳) سه"),
            {QString::fromUtf8("li[١.]:واحد"), QString::fromUtf8("li[۳)]:سه")});
        row("number without space is text", "1.5 kg", {"p:1.5 kg"});
        row("number alone is text", "3.", {"p:3."});

        row("rules", "---\n***", {"rule", "rule"});
        // The spaces stop this from being a rule, so the first hyphen is read as a bullet and the
        // other two are its text.
        row("spaced hyphens are a bullet", "- - -", {"li[•]:- -"});
        row("rule ends a paragraph", "a\n---\nb", {"p:a", "rule", "p:b"});

        row("fence with language", "```swift\nlet x = 1\n  indented\n```", {"code:let x = 1\n  indented"});
        // Nothing inside a fence is read as structure. The blank line before the closing fence
        // belongs to the code, which therefore ends with a line end.
        row("fence keeps structure lines", "```\n# h\n| t |\n- b\n\n```", {"code:# h\n| t |\n- b\n"});
        // Whatever follows the backticks on the closing line is dropped: "end" shows up neither in
        // the code nor in the paragraph after it.
        row("closing fence with text closes", "```\nx\n```end\nafter", {"code:x", "p:after"});
        row("indented fence", "  ```\nx\n  ```", {"code:x"});
        row("empty fence", "```\n```", {"code:"});
        row("fence ends a paragraph", "para\n```\nx\n```", {"p:para", "code:x"});
        row("fence ends a table", "| a |\n```\nx", {"table:a", "code:x"});
        row("unclosed fence", "```\na\nb", {"code:a\nb"});
        // The line end after "a" has begun a new, still empty line, so it is part of the code,
        // unlike in the case above, where the text stops right after "b".
        row("unclosed fence after a line end", "```\na\n", {"code:a\n"});

        row("table with separator", "| a | b |\n|---|:-:|\n| 1 | 2 |", {"table:a|b/1|2"});
        row("table without separator", "| a | b |\n| 1 | 2 |", {"table:a|b/1|2"});
        // Of the five lines only two give rows. The blank row, the separator and the lone bar are
        // left out wherever they stand, not just under a header.
        row("separator and empty rows dropped anywhere", "| a |\n| |\n|---|\n| b |\n|", {"table:a/b"});
        row("ragged rows", "| a | b | c |\n| 1 |", {"table:a|b|c/1"});
        // The outer bars open and close the row and make no cells, but two bars side by side hold
        // an empty one, so this is three cells.
        row("empty inner cell", "|a||b|", {"table:a||b"});
        row("pipes only at the start", "| a | b", {"table:a|b"});
        row("text under a table ends it", "| a |\nplain", {"table:a", "p:plain"});
        row("table row under a paragraph ends it", "plain\n| a |", {"p:plain", "table:a"});
        row("blank line between tables", "| a |\n\n| b |", {"table:a", "table:b"});
        // Once the separator is left out no row remains, and a table without rows gives no block.
        row("separator alone is no table", "|---|---|", {});

        // A carriage return is not a blank to the parser. The third line holds nothing but one, so
        // it does not end the paragraph: "body\r", "\r" and "more" are joined with single spaces.
        row("carriage return stays in the line", "# Title\r\nbody\r\n\r\nmore",
            {"h1:Title\r", "p:body\r \r more"});
    }
    void blocks()
    {
        QFETCH(QString, text);
        QTEST(describe(Markdown::blocks(text)), "expected");
    }

    void closingTheFenceKeepsTheBlock()
    {
        // A fence that is still open already gives the finished block, so when the closing line
        // arrives in a stream the code block on screen has no reason to change.
        QCOMPARE(Markdown::blocks("```\na\nb"), Markdown::blocks("```\na\nb\n```"));
        QCOMPARE(Markdown::blocks("```js\na\nb"), Markdown::blocks("```js\na\nb\n```"));
    }

    void blockEquality()
    {
        QCOMPARE(Block::bullet("•", "x"), Block::bullet("•", "x"));
        QVERIFY(Block::bullet("•", "x") != Block::bullet("1.", "x"));
        QVERIFY(Block::heading("x", 1) != Block::heading("x", 2));
        QVERIFY(Block::para("x") != Block::code("x"));
        // Tables are equal only with the same cells: a trailing empty cell makes a different
        // table, although it shows no text.
        QVERIFY(Block::table({{"a"}}) != Block::table({{"a", ""}}));
        QCOMPARE(Block::rule(), Block::rule());
    }

    void inlineMarkdown_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("html");
        const auto row = [](const char *name, const QString &source, const QString &html) {
            QTest::newRow(name) << source << html;
        };
        row("plain", "plain text", "plain text");
        row("emphasis", "*em* and _em_", "<i>em</i> and <i>em</i>");
        row("strong", "**strong** __strong__", "<b>strong</b> <b>strong</b>");
        // The outer pair becomes the emphasis and the inner one the strong text. The order of the
        // tags is part of what is expected.
        row("strong inside emphasis", "***both***", "<i><b>both</b></i>");
        row("nested runs", "*foo**bar**baz*", "<i>foo<b>bar</b>baz</i>");
        // A star may open or close inside a word but an underscore may not, so a name such as
        // snake_case_name keeps its underscores.
        row("star inside a word", "a*b*c", "a<i>b</i>c");
        row("underscore inside a word", "snake_case_name", "snake_case_name");
        // The closer has a single star, so it takes one of the opener's two, the one nearer the
        // text. The other is left in front as plain text.
        row("unbalanced opener", "**a*", "*<i>a</i>");
        // The underscore closes first and takes the star inside it out of play, so the last star
        // finds nothing to pair with. Pairing both would give tags that cross.
        row("crossing runs", "_a *b_ c*", "<i>a *b</i> c*");
        // An opener without its closer is shown as typed. A stream passes through this state
        // before the closing stars arrive.
        row("unclosed strong while streaming", "**bold so far", "**bold so far");
        row("unclosed code while streaming", "see `code", "see `code");
        row("spaces around stars", "a * b * c", "a * b * c");
        // One tilde or two strike the text out, provided both sides have the same number. The next
        // two cases keep three tildes and unequal sides as text.
        row("strikethrough", "~~gone~~ ~one~", "<s>gone</s> <s>one</s>");
        row("three tildes stay", "~~~x~~~", "~~~x~~~");
        row("mismatched tildes stay", "~~x~", "~~x~");
        row("code span escapes", "`a <b> & c`", "<code style=\"font-family:monospace\">a &lt;b&gt; &amp; c</code>");
        // With two backticks as the fence a single one is part of the code. One space is taken off
        // at each end, which is what lets code begin or end with a backtick.
        row("code span with backtick", "`` a ` b ``", "<code style=\"font-family:monospace\">a ` b</code>");
        row("no emphasis inside code", "`*x*`", "<code style=\"font-family:monospace\">*x*</code>");
        row("backslash escapes", "\\*not em\\* \\[x\\]", "*not em* [x]");
        // Known entities are decoded first and the result is escaped again for the rich text, so
        // &amp; comes out as it went in. An unknown name is left as text and only its ampersand is
        // escaped.
        row("entities", "&amp; &copy; &#1575; &#x41; &bogus;", QString::fromUtf8("&amp; © ا A &amp;bogus;"));
        row("markup is escaped", "<script>alert(1)</script> <img src=x onerror=y>",
            "&lt;script&gt;alert(1)&lt;/script&gt; &lt;img src=x onerror=y&gt;");
        row("quotes are escaped", "say \"hi\"", "say &quot;hi&quot;");
        row("line end kept", "a\nb", "a<br/>b");
        row("link", "[site](https://example.com/a?b=1&c=2)", "<a href=\"https://example.com/a?b=1&amp;c=2\">site</a>");
        // Brackets inside an address are counted, so the first ")" closes the one in "a_(b)" and
        // not the link. The title is read over and does not reach the output.
        row("link with parentheses and title", "[t](https://e.com/a_(b) \"Title\")", "<a href=\"https://e.com/a_(b)\">t</a>");
        // Angle brackets allow a blank in the address, which is then written as %20 in the link.
        row("link in angle brackets", "[t](<https://e.com/a b>)", "<a href=\"https://e.com/a%20b\">t</a>");
        row("emphasis inside a link", "[**b** c](http://x.y)", "<a href=\"http://x.y\"><b>b</b> c</a>");
        row("link inside emphasis", "*[a](https://x.y)*", "<i><a href=\"https://x.y\">a</a></i>");
        row("mailto link", "[mail](mailto:a@b.co)", "<a href=\"mailto:a@b.co\">mail</a>");
        // An address that may not be opened is dropped and the label remains, without its
        // brackets. The cases below do the same for files, relative paths and data.
        row("javascript link is text", "[x](javascript:alert(1))", "x");
        row("file link is text", "[x](file:///etc/passwd)", "x");
        row("relative link is text", "[x](/a/b)", "x");
        row("data link is text", "[x](data:text/html,hi)", "x");
        // Links do not nest. The inner one is complete first, after which the outer opening
        // bracket can no longer start a link, so the outer brackets and address stay as text.
        row("no link inside a link", "[a [b](https://u.one) c](https://u.two)",
            "[a <a href=\"https://u.one\">b</a> c](https://u.two)");
        // The first link switches off the bracket before it, but "[c" opens afterwards and still
        // becomes a link. The outermost bracket stays off to the end.
        row("a link after it deactivates earlier brackets only",
            "[a [b](https://u.one) [c](https://u.two) d](https://u.three)",
            "[a <a href=\"https://u.one\">b</a> <a href=\"https://u.two\">c</a> d](https://u.three)");
        row("an image around a link keeps the link", "![a [b](https://u.one)](https://u.two)",
            "a <a href=\"https://u.one\">b</a>");
        // The stars inside the label pair among themselves before the two open ones outside are
        // looked at. The closing star after "e" then takes the nearer opener, before "b", and the
        // first star stays as text.
        row("emphasis inside a link after open stars", "*a *b [*c* d](https://u.one) e*",
            "*a <i>b <a href=\"https://u.one\"><i>c</i> d</a> e</i>");
        row("brackets without address", "[x] and [y]", "[x] and [y]");
        row("autolink", "<https://e.com/x>", "<a href=\"https://e.com/x\">https://e.com/x</a>");
        row("email autolink", "<a.b@c.co>", "<a href=\"mailto:a.b@c.co\">a.b@c.co</a>");
        // The angle brackets go even though no link is made, just as the brackets of a refused
        // link do.
        row("autolink with forbidden scheme is text", "<javascript:alert(1)>", "javascript:alert(1)");
        row("bare address stays text", "see https://e.com", "see https://e.com");
        row("picture shows its description only", "![a cat](https://e.com/cat.png)", "a cat");
        row("Arabic", QString::fromUtf8("**مرحبا** بك"), QString::fromUtf8("<b>مرحبا</b> بك"));
    }
    void inlineMarkdown()
    {
        QFETCH(QString, source);
        // The leading colons are needed: inside the class the plain name means this test method,
        // not the function being tested.
        QTEST(::inlineMarkdown(source), "html");
    }

    // Whatever the answer holds, the rich text has only our own tags, properly nested, and
    // shows exactly the plain text.
    void inlineOutputIsAlwaysSafe()
    {
        // Matches just the tags and attributes the renderer may write. Anything else that looks
        // like a tag stays in the text gathered below, where a leftover "<" makes the round fail.
        static const QRegularExpression tag(QStringLiteral("<(/?)(i|b|s|code|a|br/)(?: href=\"([^\"<>]*)\"| style=\"font-family:monospace\")?>"));
        const QString alphabet = QStringLiteral("*_~`[]()<>&!\\\"' \n#;:/.@ahjtpsx1\u0627");
        QRandomGenerator random(7);
        for (int round = 0; round < 3000; ++round) {
            QString source;
            const int length = int(random.bounded(40));
            for (int i = 0; i < length; ++i)
                source += alphabet[int(random.bounded(int(alphabet.size())))];
            // Random characters hardly ever form a complete link or autolink, so about a quarter
            // of the rounds get some whole ones added, after whatever marks the random part left
            // open.
            if (random.bounded(4) == 0)
                source += QStringLiteral("[x](javascript:y) <http://a.b> `c` **d**");
            const InlineText out = inlineMarkdownText(source);
            QString shown;
            QStringList open;
            qsizetype at = 0;
            for (auto it = tag.globalMatch(out.html); it.hasNext();) {
                const auto m = it.next();
                shown += out.html.sliced(at, m.capturedStart() - at);
                at = m.capturedEnd();
                const QString name = m.captured(2);
                // The line break has no closing tag, so it stands for a line end in the shown text
                // and does not go on the stack of open tags.
                if (name == u"br/") {
                    shown += u'\n';
                } else if (m.captured(1).isEmpty()) {
                    open << name;
                    if (name == u"a")
                        QVERIFY2(Markdown::mayOpen(m.captured(3)), qPrintable(source));
                } else {
                    // The last tag opened must be the first closed: for <i><b></i> the stack gives
                    // "b" where "i" is closing, and the check fails. The emptiness test comes
                    // first because nothing can be taken from an empty list.
                    QVERIFY2(!open.isEmpty() && open.takeLast() == name, qPrintable(source));
                }
            }
            shown += out.html.sliced(at);
            QVERIFY2(open.isEmpty(), qPrintable(source));
            QVERIFY2(!shown.contains(u'<') && !shown.contains(u'>') && !shown.contains(u'"'), qPrintable(source));
            // The ampersand has to be turned back last. Text that shows "&lt;" is written
            // "&amp;lt;"; doing the ampersand first would make "&lt;" of it and the next step a
            // "<" that was never in the text.
            shown.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            QCOMPARE(shown, out.plain);
        }
    }

    // Markers nested far deeper than any answer means them: the deepest pairs render, the rest
    // stay text, and nothing of the text is lost, in every kind of block that renders inline
    // Markdown (a long paragraph, in pieces, too).
    void deepNestingStaysText_data()
    {
        QTest::addColumn<QString>("text");
        // What the text shows, without its formatting; when empty, only that the middle shows.
        QTest::addColumn<QString>("shown");
        const auto times = [](const char *s, int n) { return QString::fromLatin1(s).repeated(n); };
        // Thirty-two pairs of "**" nest; the stars left over stay as they were written.
        QTest::newRow("one run of stars each side")
            << times("*", 100000) + "word" + times("*", 100000) << times("*", 99936) + "word" + times("*", 99936);
        // Thirty-two pairs use up 64 underscores on each side, so 59,936 of the 60,000 are left to
        // show.
        QTest::newRow("underscores") << times("_", 60000) + "word" + times("_", 60000)
                                     << times("_", 59936) + "word" + times("_", 59936);
        // What remains is not spelled out for the mixed cases. They check that the depth is
        // bounded and that the word in the middle survives.
        QTest::newRow("separate openers and closers") << times("*a ", 40000) + "word" + times(" a*", 40000) << QString();
        QTest::newRow("strikes inside emphasis") << times("*~~", 30000) + "word" + times("~~*", 30000) << QString();
        QTest::newRow("pictures inside pictures")
            << times("![", 40000) + "word" + times("](https://e.com)", 40000) << QString();
        QTest::newRow("links inside emphasis") << times("*[", 30000) + "word" + times("](https://e.com)*", 30000)
                                               << QString();
        // The limit must not touch ordinary nesting: every mark here is used up and the two
        // picture descriptions flow together as "c word".
        QTest::newRow("shallow nesting renders whole") << "***a** b* ![c ![word](u)](v)" << "a b c word";
    }
    void deepNestingStaysText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // How deep the tags of the rich text nest.
        const auto depth = [](const QString &html) {
            static const QRegularExpression tag(QStringLiteral("<(/?)(i|b|s|a)\\b[^>]*>"));
            // Counts one up for an opening tag and one down for a closing one and keeps the
            // highest value, so <b><i>x</i></b> gives 2. Code spans and line breaks are not
            // counted.
            int now = 0, most = 0;
            for (auto it = tag.globalMatch(html); it.hasNext();) {
                now += it.next().captured(1).isEmpty() ? 1 : -1;
                most = std::max(most, now);
            }
            return most;
        };
        const InlineText out = inlineMarkdownText(text);
        QVERIFY2(depth(out.html) <= 33, qPrintable(QString::number(depth(out.html))));
        if (!shown.isEmpty())
            QCOMPARE(out.plain, shown);
        QVERIFY(out.plain.contains(QStringLiteral("word")));
        // A cut in the middle of formatting closes the tags and opens them again in the next
        // piece, so the pieces carry nesting of their own and are held to the same bound.
        for (const InlineText &piece : inlineMarkdownPieces(text, MarkdownPieces::pieceLength))
            QVERIFY(depth(piece.html) <= 33);

        // Feeds the same text as a paragraph, a list item, a heading and a table cell. It has no
        // line end, so each has to come out as a single row.
        for (const QString &line : {text, "- " + text, "# " + text, "| " + text + " |"}) {
            MarkdownModel model;
            model.append(line);
            QCOMPARE(model.rowCount(), 1);
        }
    }

    void inlinePlainText()
    {
        // The plain form has the marks and addresses removed and entities decoded, so it holds "&"
        // where the rich text has to escape it.
        QCOMPARE(inlineMarkdownText("**a** [b](https://x.y) `c` &amp;").plain, QStringLiteral("a b c &"));
    }

    void direction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        const int ltr = int(Markdown::Direction::LeftToRight), rtl = int(Markdown::Direction::RightToLeft),
                  none = int(Markdown::Direction::Neutral);
        QTest::newRow("English") << "Hello" << ltr;
        QTest::newRow("Arabic") << QString::fromUtf8("مرحبا") << rtl;
        QTest::newRow("Hebrew") << QString::fromUtf8("שלום") << rtl;
        // The first letter with a direction decides. Digits, the hyphen and the quotation mark are
        // passed over, and the English word at the end comes too late to count.
        QTest::newRow("digits and marks first") << QString::fromUtf8("123 - «مرحبا» hello") << rtl;
        QTest::newRow("English before Arabic") << QString::fromUtf8("(ok) مرحبا") << ltr;
        QTest::newRow("no letters") << "123 + 4 = ?" << none;
        QTest::newRow("empty") << "" << none;
        // This letter takes two code units. Looked at one by one neither is a letter, so the
        // direction has to be found from whole code points.
        QTest::newRow("letter outside the basic plane") << QString::fromUtf8("𝐀") << ltr;
    }
    void direction()
    {
        QFETCH(QString, text);
        QTEST(int(Markdown::direction(text)), "expected");
    }

    void mayOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("https") << "https://example.com/x" << true;
        QTest::newRow("http upper case") << "HTTP://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@b.co" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,x" << false;
        QTest::newRow("relative") << "/etc/passwd" << false;
        // The scheme is not enough: a web address also needs a host. In these three cases what
        // follows the colon is read as a path.
        QTest::newRow("http without host") << "http:foo" << false;
        QTest::newRow("https without host") << "https:x" << false;
        QTest::newRow("https with a path only") << "https:/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void mayOpen()
    {
        QFETCH(QString, url);
        QTEST(Markdown::mayOpen(url), "expected");
    }

    // Appending in chunks of any size gives, after every chunk, the blocks of a full parse of the
    // text so far; rows of blocks that were closed are never reported changed or removed again.
    void streamingMatchesAFullParse_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("viaAppend");
        // Each seed cuts the text at different places and is used twice, once giving the model the
        // whole text so far and once only the new part. That makes ten cases.
        for (quint32 seed : {1u, 2u, 3u, 17u, 4242u}) {
            QTest::addRow("whole text, seed %u", seed) << seed << false;
            QTest::addRow("appended, seed %u", seed) << seed << true;
        }
    }
    void streamingMatchesAFullParse()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, viaAppend);
        QRandomGenerator random(seed);
        const QString full = richAnswer();

        MarkdownModel model;
        // Fails the test when the model breaks the item model contract, for instance when its row
        // count does not agree with the rows it announced.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        qsizetype closedBefore = 0;
        // INT_MAX stands for "no row touched", so a chunk that changes nothing passes the check
        // below without a special case. Inserted rows are not watched, since new blocks are
        // expected.
        int firstTouched = INT_MAX;
        const auto touched = [&](int row) { firstTouched = std::min(firstTouched, row); };
        connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) { touched(from.row()); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int from) { touched(from); });

        qsizetype at = 0;
        while (at < full.size()) {
            // Takes 1 to 12 more characters, never past the end, so chunks break inside marks,
            // markers and fences as well as between them.
            at = std::min(full.size(), at + 1 + qsizetype(random.bounded(12)));
            const QString text = full.first(at);
            firstTouched = INT_MAX;
            if (viaAppend)
                model.append(text.sliced(model.text().size()));
            else
                model.setText(text);
            QCOMPARE(model.text(), text);
            QCOMPARE(describe(model.blocks()), describe(Markdown::blocks(text)));
            // The check uses the closed count from after the previous chunk, because a block may
            // still change in the chunk that closes it. With three closed before, rows 0 to 2 must
            // be left alone: a first touched row of 3 passes and 2 fails.
            QVERIFY2(firstTouched >= closedBefore,
                     qPrintable(QStringLiteral("row %1 was closed but changed at %2").arg(firstTouched).arg(at)));
            // The count comes from a separate stream that reads the whole text afresh, so the
            // model is not judged by its own idea of what is closed.
            Markdown::Stream reference;
            reference.feed(text);
            closedBefore = reference.closed().size();
        }
    }

    void onlyRowsThatDifferAreReported()
    {
        MarkdownModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setText("# Head\n\nfirst para");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        model.setText("# Head\n\nfirst para "); // a trailing blank changes no block
        QCOMPARE(changed.size(), 0);
        model.setText("# Head\n\nfirst para grows");
        QCOMPARE(changed.size(), 1);
        // Row 0 is the heading, so the one change reported must be the paragraph's.
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 0);
        // The new line ends the paragraph without altering it. The count of changes therefore
        // stays at 1 and only the item's insertion is added.
        model.setText("# Head\n\nfirst para grows\n- item");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(inserted.size(), 1);
    }

    void wholeTextAfterAppendedText_data()
    {
        QTest::addColumn<QString>("appended");
        QTest::addColumn<QString>("then");
        // The cases part at where the new text first differs: after the old end, in the unfinished
        // last line, or in a line that was already complete. The last one leaves nothing at all.
        QTest::newRow("grows") << "# A\n\npara" << "# A\n\npara more\n- b";
        QTest::newRow("unfinished line changes") << "abc\nde" << "abc\ndX";
        QTest::newRow("unfinished line shrinks") << "abc\ndefg" << "abc\nd";
        QTest::newRow("closed line changes") << "abc\ndef" << "abX\ndef";
        QTest::newRow("emptied") << "abc\ndef" << "";
    }
    void wholeTextAfterAppendedText()
    {
        QFETCH(QString, appended);
        QFETCH(QString, then);
        MarkdownModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Three characters at a time: "abc\ndef" arrives as "abc", "\nde" and "f", so the last
        // line is still open when the whole text is replaced.
        for (qsizetype at = 0; at < appended.size(); at += 3)
            model.append(appended.sliced(at, std::min<qsizetype>(3, appended.size() - at)));
        QCOMPARE(describe(model.blocks()), describe(Markdown::blocks(appended)));
        model.setText(then);
        QCOMPARE(model.text(), then);
        QCOMPARE(describe(model.blocks()), describe(Markdown::blocks(then)));
        // Appending has to go on from the replaced text. Parser state left over from the old one
        // would show up here, even if the rows were right just before.
        model.append("\n# more");
        QCOMPARE(describe(model.blocks()), describe(Markdown::blocks(then + "\n# more")));
    }

    void aChangeBeforeTheEndParsesAgain()
    {
        MarkdownModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setText("# One\n\npara\n- a\n- b\n");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setText("# One\n\nPARA\n- a\n");
        QCOMPARE(describe(model.blocks()), describe(Markdown::blocks("# One\n\nPARA\n- a\n")));
        QCOMPARE(changed.size(), 1); // only the paragraph; the heading and first item are the same
        model.setText("");
        QCOMPARE(model.rowCount(), 0);
        // Begins again from an empty model with a fence that stays open, so anything remembered
        // from the earlier list or paragraph would give another block.
        model.setText("```\nx");
        QCOMPARE(describe(model.blocks()), QStringList{"code:x"});
    }

    // --- Long paragraphs in pieces ---

    // Every cut the inline parser offers splits the rendering exactly, now and whatever text
    // comes after: marks that might still pair with later text (an opener, backticks, a
    // bracket) allow no cut after them.
    void inlineCutsSplitTheRendering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cuts"); // how many cuts are offered, -1 for "at least one"
        QTest::addColumn<QString>("closing"); // later text that closes what the text left open
        // Without blanks to cut after, a run this long is cut between its characters. Otherwise
        // one endless word could never be split into pieces.
        const QString run = QString(300, u'x');
        QTest::newRow("a run without blanks") << run << 2 << QString();
        QTest::newRow("Chinese without spaces") << QString::fromUtf8("这是一段没有空格的中文").repeated(30) << -1 << QString();
        // Two of the four cuts come after the blanks and the other two inside the run of digits.
        QTest::newRow("a run of digits after words") << "one two " + QString(250, u'7') << 4 << QString();
        // The star may still pair with one that comes later, so the cuts that the bare run is
        // given above are held back here.
        QTest::newRow("a long run after an opener") << "*" + run << 0 << QStringLiteral("*");
        QTest::newRow("a long autolink still open") << "see <https://example.com/" + run << 1 << QStringLiteral("> x");
        QTest::newRow("a link address in angle brackets still open")
            << QStringLiteral("a [b](<https://x.example/a b c d") << 1 << QStringLiteral(">) e");
        QTest::newRow("a link title still open") << QStringLiteral("a [b](https://x.example \"the title goes on") << 1
                                                 << QStringLiteral("\") e");
        // Three words and three blanks give two cuts. The end of the text is not offered as a cut,
        // so the last blank counts for nothing.
        QTest::newRow("plain words") << QStringLiteral("one two three ") << 2 << QString();
        QTest::newRow("closed marks") << QStringLiteral("a **b c** d `e f` g [h i](https://x.example/a b) j ~~k l~~ m")
                                      << -1 << QString();
        // The one cut is after "an ", just before the star. Beyond it a later star could turn
        // everything so far into emphasis.
        QTest::newRow("opener left open") << QStringLiteral("an *opener then words and more words") << 1 << QString();
        QTest::newRow("backticks left open") << QStringLiteral("a `tick then words and more") << 1 << QString();
        QTest::newRow("bracket left open") << QStringLiteral("see [the text and more words") << 1 << QString();
        // A star directly after a digit can still open emphasis, so nothing after it may be cut.
        // The two cases below have marks that cannot open, an underscore inside a word and a star
        // between blanks, and there every blank allows a cut.
        QTest::newRow("intraword star") << QStringLiteral("2*3 is six and so on") << 0 << QString();
        QTest::newRow("underscore in a name") << QStringLiteral("snake_case names stay plain") << 3 << QString();
        QTest::newRow("star between blanks") << QStringLiteral("5 * 3 is fifteen") << 4 << QString();
        QTest::newRow("entities and escapes") << QStringLiteral("a &amp; b \\* c &#65; d") << -1 << QString();
        QTest::newRow("autolink") << QStringLiteral("mail <me@example.com> or <https://x.example> now") << -1 << QString();
        QTest::newRow("Arabic") << QString::fromUtf8("هذه **فقرة** عربية فيها `رمز` ورابط") << -1 << QString();
        QTest::newRow("link with a title") << QStringLiteral("a [b](https://x.example \"the title here\") c") << -1 << QString();
    }
    void inlineCutsSplitTheRendering()
    {
        QFETCH(QString, text);
        QFETCH(int, cuts);
        QFETCH(QString, closing);
        const QList<qsizetype> found = inlineCuts(text);
        if (cuts >= 0)
            QCOMPARE(found.size(), qsizetype(cuts));
        else
            QVERIFY(!found.isEmpty());
        // Each of these could close something the text left open. The column's own closing text
        // covers what the general ones do not reach, such as an address still open in angle
        // brackets.
        for (const QString &later : {QString(), QStringLiteral("*"), QStringLiteral(" x**"), QStringLiteral("`"),
                                     QStringLiteral("](https://y.example)"), QStringLiteral("~~"), QStringLiteral("_ end"),
                                     closing}) {
            const QString all = text + later;
            const QString whole = ::inlineMarkdown(all);
            for (const qsizetype at : found) {
                QVERIFY(at > 0 && at < text.size());
                // After a blank, or between two letters or digits of a long run without one.
                QVERIFY(text[at - 1].isSpace() ? !text[at].isSpace()
                                               : text[at - 1].isLetterOrNumber() && text[at].isLetterOrNumber());
                // The rule behind every cut: rendering both sides apart and joining them gives the
                // rendering of the whole. The later text is part of the right-hand side, so a cut
                // that it could make wrong fails here.
                QCOMPARE(::inlineMarkdown(all.first(at)) + ::inlineMarkdown(all.sliced(at)), whole);
            }
        }
    }

    void settledParagraph_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("settled");
        // The number is how many characters of the open paragraph's joined text can no longer turn
        // into something else. A last line that may still become an item, a rule, a heading or a
        // fence is left out.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("a word") << QStringLiteral("Hello") << 5;
        QTest::newRow("trailing blanks") << QStringLiteral("Hello  ") << 5;
        QTest::newRow("two lines") << QStringLiteral("one\ntwo") << 7;
        // Only "one" is certain: a space after the hyphen would make the second line a list item
        // and end the paragraph before it.
        QTest::newRow("may become an item") << QStringLiteral("one\n-") << 3;
        QTest::newRow("an item after it") << QStringLiteral("one\n- x") << 3;
        // With a letter right after the hyphen the line can no longer become an item, so all nine
        // characters count.
        QTest::newRow("dash word") << QStringLiteral("-x and on") << 9;
        QTest::newRow("may become a rule") << QStringLiteral("--") << 0;
        QTest::newRow("a rule for now") << QStringLiteral("para\n---") << 4;
        // "12" may go on as "12. " and become a numbered item, so nothing is certain yet. In the
        // next case the blank after the digits rules that out.
        QTest::newRow("may become a numbered item") << QStringLiteral("12") << 0;
        QTest::newRow("a number in a sentence") << QStringLiteral("12 apples") << 9;
        QTest::newRow("number and dot") << QStringLiteral("3.5 kilos") << 9;
        QTest::newRow("may become a heading") << QStringLiteral("para\n##") << 4;
        QTest::newRow("hash word") << QStringLiteral("#tag here") << 9;
        QTest::newRow("may become a fence") << QStringLiteral("``") << 0;
        QTest::newRow("code span first") << QStringLiteral("`x` is code") << 11;
        QTest::newRow("inside a fence") << QStringLiteral("```\ncode") << 0;
        // Earlier paragraphs are not counted: the 8 is the length of "new text" alone.
        QTest::newRow("after a blank line") << QStringLiteral("old\n\nnew text") << 8;
    }
    void settledParagraph()
    {
        QFETCH(QString, text);
        Markdown::Stream stream;
        stream.feed(text);
        QTEST(int(stream.settledParagraph()), "settled");
    }

    // A long paragraph streamed in small additions: at every step its pieces rendered one by one
    // make exactly the rendering of the whole (formatting closed at the end of a piece is opened
    // again at the start of the next), and no piece but the last is ever touched: an emphasis
    // left open does not stop the cuts, and once it closes the pieces are made again.
    void longParagraphStreamsInPieces_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<int>("least"); // fewest pieces expected at the end
        // Pieces once cut are never touched again (not so where something left open is given
        // up: the rows it had are cut again once).
        QTest::addColumn<bool>("steady");
        QString english, arabic, stuck;
        for (int i = 1; english.size() < 12000; ++i)
            english += QStringLiteral("Sentence %1 has **strong** and _light_ words, `code`, and a "
                                      "[link](https://example.com/%1). ").arg(i);
        for (int i = 1; arabic.size() < 8000; ++i)
            arabic += QString::fromUtf8("هذه جملة **عربية** رقم %1 فيها `رمز` ورابط. ").arg(i);
        // Each of the 4,000 letters becomes "w ", so the text after the opener is 8,000 characters
        // long and full of blanks to cut at.
        stuck = QStringLiteral("An opener *that never closes ") + QString(4000, u'x').replace(u'x', QStringLiteral("w "));
        // One strong run covers nearly the whole paragraph, so the cuts fall inside it. It closes
        // only near the end, with a little plain text after it.
        QString bold = QStringLiteral("**");
        for (int i = 1; bold.size() < 9000; ++i)
            bold += QStringLiteral("Sentence %1 tells of the *harbour* at dawn, where the **boats** come in. ").arg(i);
        bold += QStringLiteral("The end.** And after it, more words.");
        QTest::newRow("English") << english << 6 << true;
        QTest::newRow("Arabic") << arabic << 4 << true;
        QTest::newRow("an opener that never closes") << stuck << 4 << true;
        QTest::newRow("bold until the end") << bold << 6 << true;
        QTest::newRow("backticks never closed")
            << QStringLiteral("Code `starts here ") + QString(4000, u'x').replace(u'x', QStringLiteral("w ")) << 4 << false;
        QTest::newRow("a run without blanks") << QString(12000, u'x') << 6 << true;
        QTest::newRow("Chinese without spaces") << QString::fromUtf8("这是一段没有空格的中文句子。").repeated(700) << 4 << true;
        QTest::newRow("brackets never closed") << QString(9000, u'[') << 3 << false;
        QTest::newRow("a link address that never ends")
            << QStringLiteral("See [this](<") + QString(5000, u'x').replace(u'x', QStringLiteral("w ")) << 4 << false;
    }
    void longParagraphStreamsInPieces()
    {
        QFETCH(QString, paragraph);
        QFETCH(int, least);
        QFETCH(bool, steady);
        // Takes off the wrapper that each piece has around its rich text, so that the pieces can
        // be joined. The 7 is the length of "</span>".
        const auto bare = [](QString html) {
            const QString head = QStringLiteral("<span style=\"white-space:pre-wrap\">");
            if (html.startsWith(head) && html.endsWith(QStringLiteral("</span>")))
                html = html.sliced(head.size(), html.size() - head.size() - 7);
            return html;
        };
        // Formatting closed at a cut and opened again just after reads as if never cut.
        const auto seamless = [](QString html) {
            // Matches a closing tag followed at once by the same opening tag. Only the joined
            // pieces are cleaned this way, not the reference, so the sample paragraphs must not
            // set two links or two equal runs directly side by side.
            static const QRegularExpression seam(QStringLiteral("</(b|i|s)><\\1>|</a><a href=\"[^\"]*\">"));
            // One pass is not enough: in "</i></b><b><i>" removing the inner pair leaves
            // "</i><i>", which the next pass removes. The loop ends when the length no longer
            // changes, and starting from -1 makes sure of a first pass.
            for (qsizetype before = -1; before != html.size();) {
                before = html.size();
                html.remove(seam);
            }
            return html;
        };
        MarkdownModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(QStringLiteral("# Title\n\n"));
        // The model owns the pieces. This pointer turns null if they are deleted, so dropping and
        // remaking them along the way would not go unnoticed.
        QPointer<MarkdownPieces> pieces;
        std::unique_ptr<QAbstractItemModelTester> piecesTester;
        int lastTouched = -1, earlierTouched = 0;
        QRandomGenerator random(7);
        for (qsizetype at = 0; at < paragraph.size();) {
            // Adds 5 to 64 characters, or whatever is left of the paragraph.
            const qsizetype step = std::min<qsizetype>(paragraph.size() - at, 5 + random.bounded(60));
            model.append(paragraph.sliced(at, step));
            at += step;
            QCOMPARE(model.rowCount(), 2);
            const auto held = model.data(model.index(1), MarkdownModel::PiecesRole).value<QObject *>();
            // Up to pieceLength, outer blanks not counted, the paragraph stays an ordinary row
            // with its own rich text and must not have a pieces model.
            if (Markdown::trimmed(paragraph.first(at)).size() <= MarkdownPieces::pieceLength) {
                QVERIFY(!held);
                continue;
            }
            QVERIFY(held);
            if (!pieces) {
                pieces = qobject_cast<MarkdownPieces *>(held);
                QVERIFY(pieces);
                // Once there are pieces the row's own rich text is empty, so the paragraph is not
                // rendered a second time as a whole.
                QCOMPARE(model.data(model.index(1), MarkdownModel::HtmlRole).toString(), QString());
                piecesTester = std::make_unique<QAbstractItemModelTester>(
                    pieces, QAbstractItemModelTester::FailureReportingMode::QtTest);
                connect(pieces, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) {
                    // Only the last piece may grow. The row count is read while the signal is
                    // handled, so "last" means last at that moment, not at the end of the test.
                    if (from.row() != pieces->rowCount() - 1)
                        ++earlierTouched;
                    lastTouched = from.row();
                });
            }
            // The same object has to stay in place while the paragraph grows; a view showing it
            // would otherwise start again with each addition.
            QCOMPARE(held, pieces.data()); // the same pieces all along
            QString joined;
            for (int i = 0; i < pieces->rowCount(); ++i)
                joined += bare(pieces->data(pieces->index(i), MarkdownPieces::HtmlRole).toString());
            // Compared after every addition and not just at the end, so a wrong cut shows up at
            // the step that made it.
            QCOMPARE(seamless(joined), ::inlineMarkdown(Markdown::trimmed(paragraph.first(at)).toString()));
        }
        if (steady)
            QCOMPARE(earlierTouched, 0);
        QVERIFY2(pieces->rowCount() >= least, qPrintable(QString::number(pieces->rowCount())));
        // The paragraph ends; a later block leaves its pieces alone.
        QSignalSpy changed(pieces.data(), &QAbstractItemModel::dataChanged);
        model.append(QStringLiteral("\n\n- an item"));
        QCOMPARE(changed.size(), 0);
        // Another text starts over, without the pieces.
        model.setText(QStringLiteral("short"));
        // The new text is a short paragraph in row 0, so that row must not offer the pieces of the
        // long one.
        QVERIFY(!model.data(model.index(0), MarkdownModel::PiecesRole).value<QObject *>());
    }

    // A text longer than is shown: shown up to the ceiling whatever its shape, the same whether
    // it streams in or comes whole, and nothing after the ceiling is read.
    void longTextIsHeldBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mostCells"); // -1: not tables
        // The texts are far longer than what is shown and each has a shape of its own, so no case
        // can rely on blanks, line ends or closed blocks to find the place to stop. This one is
        // 500,000 characters.
        QTest::newRow("paragraph of words") << QStringLiteral("word ").repeated(100000) << -1;
        QTest::newRow("one line without blanks") << QString(500000, u'x') << -1;
        // 300 tables of 100 rows and 3 columns hold 90,000 cells, with a paragraph between each
        // two so that they stay separate tables.
        QTest::newRow("tables") << (QStringLiteral("| a | b | c |\n").repeated(100) + QStringLiteral("\nBetween.\n\n")).repeated(300)
                                << int(MarkdownModel::cellsMost);
        QTest::newRow("open fence") << "```\n" + QStringLiteral("let x = 1;\n").repeated(50000) << -1;
        QTest::newRow("many short items") << QStringLiteral("- item\n").repeated(80000) << -1;
        QTest::newRow("pairs of characters") << QString::fromUtf8("😀").repeated(300000) << -1;
    }
    void longTextIsHeldBack()
    {
        QFETCH(QString, text);
        QFETCH(int, mostCells);
        MarkdownModel streamed;
        QAbstractItemModelTester tester(&streamed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy held(&streamed, &MarkdownModel::heldBackChanged);
        for (qsizetype at = 0; at < text.size(); at += 4096) {
            streamed.append(text.sliced(at, std::min<qsizetype>(4096, text.size() - at)));
            // Until the ceiling is reached nothing may be missing: the model's text is as long as
            // all that was sent.
            if (!streamed.heldBack())
                QCOMPARE(streamed.text().size(), std::min<qsizetype>(at + 4096, text.size()));
        }
        QVERIFY(streamed.heldBack());
        // The change is announced once, although many more chunks arrive after it.
        QCOMPARE(held.size(), 1);
        const QString shown = streamed.text();
        // The text may stop a little early so as not to split a character, but by fewer than 64
        // code units. Without the lower bound a model that stopped much too soon would pass.
        QVERIFY(shown.size() <= MarkdownModel::shownMost && shown.size() > MarkdownModel::shownMost - 64);
        QVERIFY(text.startsWith(shown));
        // A high surrogate at the end would mean that the cut went through a character made of two
        // code units.
        QVERIFY(!shown.back().isHighSurrogate());
        QCOMPARE(describe(streamed.blocks()), describe(Markdown::blocks(shown)));
        if (mostCells >= 0) {
            const qsizetype cells = shownCells(streamed);
            // The lower bound of half the limit shows that the tables were really filled and not
            // just dropped once they grew large.
            QVERIFY2(cells <= mostCells && cells > mostCells / 2, qPrintable(QString::number(cells)));
        }

        // More text changes nothing; the same text given whole shows the same.
        const int rows = streamed.rowCount();
        streamed.append(QStringLiteral("\n\n# More"));
        QCOMPARE(streamed.rowCount(), rows);
        QCOMPARE(streamed.text(), shown);
        MarkdownModel whole;
        whole.setText(text);
        QVERIFY(whole.heldBack());
        QCOMPARE(whole.text(), shown);
        QCOMPARE(describe(whole.blocks()), describe(streamed.blocks()));
        // A shorter text is shown whole again.
        whole.setText(QStringLiteral("# Short"));
        QVERIFY(!whole.heldBack());
        QCOMPARE(whole.rowCount(), 1);
    }

    // Tables are bounded on their own: each shows whole rows up to its cells, all of them
    // together up to theirs, and what follows a table is shown as ever; separator rows and
    // fenced lines that begin with "|" cost nothing. Streamed or whole, the same.
    void tablesAreBoundedOnTheirOwn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("rows"); // rows shown by each table
        QTest::addColumn<bool>("heldBack");
        // Gives a header and a separator followed by `rows` numbered rows. The header is a shown
        // row and the separator is not, so 250 rows are expected to show as 251.
        const auto table = [](int rows, int columns) {
            QString out = QStringLiteral("|") + QStringLiteral(" h |").repeated(columns) + QStringLiteral("\n|")
                + QStringLiteral("---|").repeated(columns) + u'\n';
            for (int r = 0; r < rows; ++r)
                out += QStringLiteral("|") + QStringLiteral(" %1 |").arg(r).repeated(columns) + u'\n';
            return out;
        };
        QTest::newRow("a 250-row table in a short answer")
            << QStringLiteral("Here are the numbers.\n\n") + table(250, 3) + QStringLiteral("\nThat is all.\n")
            << QList<int>{251} << false;
        // With three columns a third of the cell limit is the number of whole rows that fit,
        // header included. The paragraph after the table must still be read.
        QTest::newRow("one table past its cells")
            << table(1000, 3) + QStringLiteral("\nAfter the table.\n")
            << QList<int>{int(MarkdownModel::tableCellsMost / 3)} << true;
        // With its header each table takes a ninth of the limit in rows of three cells. Were the
        // limit 6,000 cells, that would be 666 rows each, and the fourth table would get the 2
        // rows left of 2,000. A single table must be allowed a third of cellsMost, or its own
        // limit would cut it first.
        const int each = int(MarkdownModel::cellsMost / 9) - 1; // three such tables fit, not four
        QTest::newRow("tables past all cells")
            << (table(each, 3) + QStringLiteral("\nText.\n\n")).repeated(4)
            << QList<int>{each + 1, each + 1, each + 1, int(MarkdownModel::cellsMost / 3) - 3 * (each + 1)} << true;
        // These lines would make 15,000 cells if they were read as tables. Inside the fence they
        // are code, so no rows are expected and nothing is held back.
        QTest::newRow("code that begins lines with bars")
            << QStringLiteral("```\n") + QStringLiteral("| a | b | c |\n").repeated(5000) + QStringLiteral("```\nAfter.\n")
            << QList<int>{} << false;
    }
    void tablesAreBoundedOnTheirOwn()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, rows);
        QFETCH(bool, heldBack);
        MarkdownModel whole;
        QAbstractItemModelTester tester(&whole, QAbstractItemModelTester::FailureReportingMode::QtTest);
        whole.setText(text);
        MarkdownModel streamed;
        for (qsizetype at = 0; at < text.size(); at += 97)
            streamed.append(text.sliced(at, std::min<qsizetype>(97, text.size() - at)));
        for (MarkdownModel *model : {&whole, &streamed}) {
            // Only table blocks give a rows object, so the list has one entry for each table, in
            // the order of the text.
            QList<int> shown;
            for (int i = 0; i < model->rowCount(); ++i)
                if (auto *table = qobject_cast<TableRows *>(model->data(model->index(i), MarkdownModel::RowsRole).value<QObject *>()))
                    shown << table->rowCount();
            QCOMPARE(shown, rows);
            QCOMPARE(model->heldBack(), heldBack);
            // Every word of the text is read: what follows a table shows.
            QCOMPARE(model->text(), text);
            // The limits apply to the rows shown. The model's blocks still hold each table in
            // full, which is why they can equal an unbounded parse even where heldBack is true.
            QCOMPARE(describe(model->blocks()), describe(Markdown::blocks(text)));
        }
        // A shorter text shows all again.
        whole.setText(QStringLiteral("| a |\n| b |\n"));
        QVERIFY(!whole.heldBack());
    }

    // The ceiling never cuts a user-perceived character: a letter and its marks, a flag, an emoji
    // with its skin tone, also when the text came in pieces that part one.
    void ceilingKeepsCharactersWhole_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("shown");
        const qsizetype most = MarkdownModel::shownMost;
        const QString as = QString(most - 1, u'a');
        // The "e" would just fit as the last code unit but its mark would not, so both are left
        // out and the text ends one short of the ceiling.
        QTest::newRow("a letter and its mark") << QStringList{as + QStringLiteral("e\u0301 tail")} << int(most - 1);
        // Two code units are still free, but the flag needs four. Half of it would show as a lone
        // regional letter, so it is left out as a whole.
        QTest::newRow("a flag") << QStringList{as.chopped(1) + QString::fromUtf8("🇸🇦 tail")} << int(most - 2);
        QTest::newRow("a skin tone") << QStringList{as + QString::fromUtf8("👍🏽 tail")} << int(most - 1);
        // The first piece ends exactly at the ceiling and is shown in full. The mark that comes
        // next belongs to the "e" already shown, so it is let in and the text ends one past the
        // ceiling.
        QTest::newRow("pieces part a letter from its mark")
            << QStringList{as + QStringLiteral("e"), QStringLiteral("\u0301 tail")} << int(most + 1);
        // The same with an emoji: the thumb fills the last two places and its skin tone adds two
        // more.
        QTest::newRow("pieces part an emoji")
            << QStringList{as.chopped(1) + QString::fromUtf8("👍"), QString::fromUtf8("🏽 tail")} << int(most + 2);
    }
    void ceilingKeepsCharactersWhole()
    {
        QFETCH(QStringList, pieces);
        QFETCH(int, shown);
        MarkdownModel model;
        for (const QString &piece : std::as_const(pieces))
            model.append(piece);
        QVERIFY(model.heldBack());
        QCOMPARE(model.text().size(), shown);
        const QString whole = pieces.join(QString());
        // Looks for the boundary in the complete text, not in the model's: the end of a text is
        // always a boundary, so the model's own would prove nothing.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
        finder.setPosition(shown);
        QVERIFY(finder.isAtBoundary());
        // Only texts that came in one piece must agree with setText(). The letter and mark that
        // arrive apart end at one past the ceiling, while the same text given whole ends one
        // before it, as in the first case.
        if (pieces.size() == 1) {
            MarkdownModel at;
            at.setText(whole);
            QCOMPARE(at.text().size(), shown);
        }
    }

    // A table that streams: its rows come one by one into the table's own rows model, only the
    // last row is ever told changed, and the block itself is told again only when its reading
    // direction changes.
    void tableGrowsRowByRow()
    {
        MarkdownModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The header has digits and signs but no letters, so the table starts without a direction.
        // The check before the Arabic row depends on that.
        model.append(QStringLiteral("| # | 2 × 2 |\n|---|---|\n"));
        auto *rows = qobject_cast<TableRows *>(model.data(model.index(0), MarkdownModel::RowsRole).value<QObject *>());
        QVERIFY(rows);
        QAbstractItemModelTester rowsTester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy blockChanged(&model, &QAbstractItemModel::dataChanged);
        int earlierTouched = 0;
        connect(rows, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) {
            if (from.row() != rows->rowCount() - 1)
                ++earlierTouched;
        });
        for (int i = 1; i <= 60; ++i) {
            // A row arrives in two halves, first with one cell and then with both. It is announced
            // as a new row and afterwards as a change to the last one.
            model.append(QStringLiteral("| %1 |").arg(i));
            model.append(QStringLiteral(" **%1** |\n").arg(i * i));
            QCOMPARE(rows->rowCount(), i + 1);
        }
        QCOMPARE(earlierTouched, 0);
        // The rows report their own growth, so the table's row in the outer model has nothing to
        // announce. A view need not build the table again for each new line.
        QCOMPARE(blockChanged.size(), 0);
        QCOMPARE(rows->columns(), 2);
        // Row 0 is the header, so row 5 holds 5 and its square.
        QCOMPARE(rows->at(5), (QStringList{inlineMarkdownText("5").richText(), inlineMarkdownText("**25**").richText()}));
        QCOMPARE(model.data(model.index(0), MarkdownModel::DirectionRole).toString(), QString());

        // The first row with a strong letter gives the table its direction; a wider row widens it.
        model.append(QString::fromUtf8("| ٦١ | عربي | more |\n"));
        // The block is told once, for the new direction, which comes from the Arabic word: the
        // digits before it are no letters.
        QCOMPARE(blockChanged.size(), 1);
        QCOMPARE(model.data(model.index(0), MarkdownModel::DirectionRole).toString(), QStringLiteral("rtl"));
        QCOMPARE(rows->columns(), 3);
        // A text line ends the table; its rows stay as they are.
        model.append(QStringLiteral("After the table.\n"));
        QCOMPARE(model.rowCount(), 2);
        // The header, the 60 numbered rows and the wide one.
        QCOMPARE(rows->rowCount(), 62);
        QCOMPARE(describe(model.blocks()), describe(Markdown::blocks(model.text())));
    }

    void roles()
    {
        MarkdownModel model;
        // Gives seven rows: three paragraphs (English, Arabic, digits only), code, a table, a
        // numbered item and a heading. The indexes below follow that order.
        model.setText(QString::fromUtf8("Hello **you**\n\nمرحبا بك\n\n123\n\n```\nقيمة = 1\n```\n"
                                        "| الاسم | name |\n|---|---|\n| a | b |\n1. واحد\n## Title"));
        const auto value = [&](int row, MarkdownModel::Role role) { return model.data(model.index(row), role); };
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(value(0, MarkdownModel::KindRole).toString(), "para");
        QCOMPARE(value(0, MarkdownModel::HtmlRole).toString(), inlineMarkdownText("Hello **you**").richText());
        // The wrapper keeps blanks and line ends as they are, where rich text would otherwise run
        // them together.
        QVERIFY(value(0, MarkdownModel::HtmlRole).toString().contains("white-space:pre-wrap"));
        QCOMPARE(value(0, MarkdownModel::DirectionRole).toString(), "ltr");
        QCOMPARE(value(1, MarkdownModel::DirectionRole).toString(), "rtl");
        QCOMPARE(value(2, MarkdownModel::DirectionRole).toString(), "");
        QCOMPARE(value(3, MarkdownModel::KindRole).toString(), "code");
        QCOMPARE(value(3, MarkdownModel::CodeRole).toString(), QString::fromUtf8("قيمة = 1"));
        // Code reads from left to right whatever it holds: this one begins with an Arabic word.
        QCOMPARE(value(3, MarkdownModel::DirectionRole).toString(), "ltr");
        QCOMPARE(value(4, MarkdownModel::KindRole).toString(), "table");
        QCOMPARE(value(4, MarkdownModel::DirectionRole).toString(), "rtl");
        const QVariantList cells = value(4, MarkdownModel::CellsRole).toList();
        // The separator line is no row, so what remains is the header and one row.
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.at(1).toStringList(),
                 (QStringList{inlineMarkdownText("a").richText(), inlineMarkdownText("b").richText()}));
        QCOMPARE(value(5, MarkdownModel::MarkerRole).toString(), "1.");
        QCOMPARE(value(5, MarkdownModel::DirectionRole).toString(), "rtl");
        QCOMPARE(value(6, MarkdownModel::LevelRole).toInt(), 2);
    }
};

// Runs with a core application only, so nothing tested here may need a window or another part of a
// GUI application.
QTEST_GUILESS_MAIN(TestMarkdown)
#include "tst_markdown.moc"

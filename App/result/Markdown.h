#pragma once
// The answer renderer's Markdown: a small line-based block parser (headings, paragraphs, bullet
// and numbered items, fenced code, pipe tables, rules; nothing nests) and inline Markdown
// (emphasis, code spans, strikethrough, links) rendered as escaped rich text.
//
// The parser never fails: anything it does not recognise is paragraph text. It reads the whole
// text as if it had ended, so a half-received answer renders sensibly while it streams.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class Markdown
{
public:
    struct Block
    {
        enum class Kind { Heading, Para, Bullet, Code, Table, Rule };
        Kind kind = Kind::Para;
        // heading, paragraph and item text; code lines joined with "\n"
        QString text;
        // heading level 1 to 6
        int level = 0;
        // "•" for bullet items, the number with its "." or ")" for numbered items
        QString marker;
        // table cells, first row first; separator rows are not kept
        QList<QStringList> rows;

        bool operator==(const Block &) const = default;

        static Block heading(const QString &text, int level) { return {Kind::Heading, text, level, {}, {}}; }
        static Block para(const QString &text) { return {Kind::Para, text, 0, {}, {}}; }
        static Block bullet(const QString &marker, const QString &text) { return {Kind::Bullet, text, 0, marker, {}}; }
        static Block code(const QString &text) { return {Kind::Code, text, 0, {}, {}}; }
        static Block table(const QList<QStringList> &rows) { return {Kind::Table, {}, 0, {}, rows}; }
        static Block rule() { return {Kind::Rule, {}, 0, {}, {}}; }
    };

    // Every block of the text, in order. Pure; never fails.
    [[nodiscard]] static QList<Block> blocks(const QString &text);

    // The same parse, kept between calls for a text that grows. Lines that have ended (a "\n"
    // followed them) are read once; what they closed is final. The open block and the unfinished
    // last line are read again on every call of tail(), which is all a growing text can change.
    class Stream
    {
    public:
        // Reads more of the text: every line it ends, once. Keeps the unfinished last line.
        void feed(QStringView more);
        // Where the unfinished last line begins in all the text fed so far.
        [[nodiscard]] qsizetype consumed() const { return m_fed - m_line.size(); }
        // Forgets the unfinished last line, so the text may go on differently after consumed().
        void rewindLine();
        // Blocks that no later line can change.
        [[nodiscard]] const QList<Block> &closed() const { return m_closed; }
        // The blocks that follow closed() if the text ended here: the open block and the last line.
        [[nodiscard]] QList<Block> tail() const;
        // How much of the paragraph among tail() (there is at most one) no later text can
        // change: its lines that have ended, and the last line once it can only be paragraph text.
        [[nodiscard]] qsizetype settledParagraph() const;
        void reset();

    private:
        struct Pending
        {
            QStringList para;
            QList<QStringList> table;
            bool fence = false;
            QStringList code;
        };
        static void line(Pending &state, QList<Block> &out, QStringView raw);
        static void finish(Pending &state, QList<Block> &out);

        Pending m_pending;
        QList<Block> m_closed;
        QString m_line;
        qsizetype m_fed = 0;
    };

    // The first strong letter of the text decides its direction: true for right to left
    // (Arabic, Hebrew, …), false for left to right, and neutral when there is none.
    enum class Direction { LeftToRight, RightToLeft, Neutral };
    [[nodiscard]] static Direction direction(QStringView text);

    // Links in answers open only for these schemes; anything else stays text.
    [[nodiscard]] static bool mayOpen(const QString &url);

    // Blanks as the parser trims them: tab and the Unicode space separators, never line ends
    // (so a "\r" before a "\n" stays part of its line).
    [[nodiscard]] static QStringView trimmed(QStringView s);
};

// Inline Markdown (CommonMark emphasis and strong emphasis, code spans, links and autolinks, with
// strikethrough), rendered as rich text for a Text item. Every character of the source is escaped,
// so an answer cannot bring its own markup, images or styles; links keep only http, https and
// mailto addresses, any other link shows as its text. Line breaks and runs of spaces stay.
// A run of the shown text in one style, for a view that lays the text out itself.
struct InlineSpan
{
    enum Style : quint8 { Bold = 1, Italic = 2, Code = 4, Strike = 8, Link = 16 };
    qsizetype start = 0;
    qsizetype length = 0;
    quint8 style = 0;
    QString href; // a link's address (one that may open)
    bool operator==(const InlineSpan &) const = default;
};

struct InlineText
{
    QString html;  // rich text, one fragment
    QString plain; // what is shown, without markup (links show their text)
    QList<InlineSpan> spans; // the styled runs of `plain`, in order, none empty or unstyled

    // The fragment as a Text item's rich text, keeping runs of spaces as written.
    [[nodiscard]] QString richText() const
    {
        return QStringLiteral("<span style=\"white-space:pre-wrap\">") + html + QStringLiteral("</span>");
    }
};
[[nodiscard]] InlineText inlineMarkdownText(const QString &source);
// A run of text without blanks at least this long may also be cut inside (between two letters
// or digits for inlineCuts(), anywhere but inside a surrogate pair for inlineMarkdownPieces()).
inline constexpr qsizetype inlineLongWord = 100;
// Where a paragraph may be cut so that its pieces, rendered one by one, give exactly the
// rendering of the whole, whatever text is added later: places after a blank, at a word's first
// character, that nothing before them pairs across or leaves open for later text. Ascending.
[[nodiscard]] QList<qsizetype> inlineCuts(QStringView source);
// The same while a paragraph streams, betting that emphasis left open stays open: `carry` stands
// for what the text before `source` left open (inlineCarry()). Cuts are places in source where
// nothing pairs across and no bracket or backtick is left open before; the bet is lost once
// something of the carry pairs with text in source, and what was cut must be rendered again.
struct InlineCutPlan
{
    QList<qsizetype> cuts;
    bool carryPaired = false;
    // Where the source could still be cut if what is left open before is given up (it then
    // stays text): cuts, and places between any two marks of a long run, that nothing which
    // paired crosses. Ascending.
    QList<qsizetype> forced;
};
[[nodiscard]] InlineCutPlan inlineCutsPast(QStringView carry, QStringView source);
// What `carry + source` leaves open for later text, as a carry; none when it cannot be carried
// (a bracket or backticks left open, an emphasis run partly used).
[[nodiscard]] std::optional<QString> inlineCarry(QStringView carry, QStringView source);
// The rendering of source as pieces of about `length` shown characters, cut after blanks: the
// formatting open at a cut is closed and opened again, so together they read as the whole.
[[nodiscard]] QList<InlineText> inlineMarkdownPieces(const QString &source, qsizetype length);
[[nodiscard]] inline QString inlineMarkdown(const QString &source)
{
    return inlineMarkdownText(source).html;
}

#pragma once
// The layout of a text of any length for a view that shows a part of it, drawn exactly as one
// QTextLayout of each paragraph would draw it. The text is held whole in one string and laid
// out in pieces, only when asked for (the pieces near the view): an edit lays out again only
// the pieces it changed, so a paragraph of a million characters costs a key what a short one
// does.
//
// Pieces: short paragraphs are kept together, several to a piece, each laid out alone; a long
// paragraph is cut into parts of about `pieceLength` characters where nothing crosses the cut,
// as far as the text allows (TextCuts). A part shows whole lines only: the lines that start in
// it. It lays out from the start of the line in which the part before it ended (that line is
// its first), with the line before that read too, unseen, for what the rules of direction and
// shaping take from before; its own last line, which goes on into the next part, is left to
// that part. So every line is laid out whole by one layout, with its neighbours around it, and
// breaks, orders and shapes as in one layout of the paragraph. Until the part before is
// measured a part starts a line of its own; the view measures in the background, in order,
// until every part is (measureSome()).
//
// A piece never laid out at the current width has an estimated height until it is. Text may
// also be given in rows (an answer's paragraph rendered from Markdown, with formats): the rows
// are then one paragraph, cut like any other. Main thread only.
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

class TextFlow
{
public:
    // A long paragraph is cut into parts of about this many characters.
    static constexpr qsizetype pieceLength = 1000;

    TextFlow();
    ~TextFlow();
    TextFlow(const TextFlow &) = delete;
    TextFlow &operator=(const TextFlow &) = delete;

    // How it is laid out. A change lets every layout go (they are made again when asked for).
    void setFont(const QFont &font);
    [[nodiscard]] const QFont &font() const { return m_font; }
    void setWidth(qreal width);
    [[nodiscard]] qreal width() const { return m_width; }
    // Extra space between two lines.
    void setLineSpacing(qreal spacing);
    // The direction of a paragraph without a strong letter (an empty one, digits only).
    void setFallbackRightToLeft(bool rightToLeft);
    // Every paragraph in one direction (LeftToRight, RightToLeft), or each its own (Auto).
    void setDirection(Qt::LayoutDirection direction);

    // The whole text.
    [[nodiscard]] const QString &text() const { return m_text; }
    // Replaces the whole text (and lets every piece go).
    void setText(const QString &text);
    // Replaces the characters from `from` to `to` with `with`, cutting again only the pieces
    // it touched. Positions are clamped to the text.
    void replace(qsizetype from, qsizetype to, const QString &with);

    // Given rows: row `row` (an existing one or the next) of a paragraph given in rows, with its
    // formats (relative to its text). Rows from `keep` on are dropped by truncate(). A line
    // break inside a row breaks the line.
    void setPiece(int row, const QString &text, const QList<QTextLayout::FormatRange> &formats);
    void truncate(int keep);
    [[nodiscard]] bool given() const { return m_given; }
    [[nodiscard]] int rowCount() const { return int(m_rows.size()); }

    // Text shown at `position` while an input method composes, with its formats (relative to
    // it); an empty text shows none.
    void setPreedit(qsizetype position, const QString &text, const QList<QTextLayout::FormatRange> &formats);
    [[nodiscard]] const QString &preedit() const { return m_preedit; }
    [[nodiscard]] qsizetype preeditPosition() const { return m_preeditAt; }

    // Geometry, in the flow's coordinates (y 0 is the top of the first line).
    [[nodiscard]] qreal height();
    [[nodiscard]] int pieceCount() const;
    [[nodiscard]] qsizetype pieceStart(int piece) const;
    // How many pieces hold a layout now.
    [[nodiscard]] int laidOut() const;
    // How many pieces have an exact height at the current width.
    [[nodiscard]] int measured() const;
    // Whether a piece is left to measure in the background (not one inside a very long
    // grapheme: those are shaped only when they show).
    [[nodiscard]] bool unmeasured() const;
    [[nodiscard]] qreal lineHeight() const { return m_lineHeight; }
    // Counts the layouts made: a view repaints what it shows when it changed.
    [[nodiscard]] quint64 layoutsMade() const { return m_made; }
    // Counts the changes of the text.
    [[nodiscard]] quint64 revision() const { return m_revision; }
    // Parts whose lines, read from the line handed on, did not meet the line the part before
    // ended with (for checks: the text then reads as it would not in one layout).
    [[nodiscard]] quint64 misaligned() const { return m_misaligned; }

    // How tall the text's first `lines` lines are, each as it is laid out (a line in a script of
    // another font may be taller than the font's), lines it does not have a line of the font
    // each, with the spacing between them.
    [[nodiscard]] qreal firstLinesHeight(int lines);

    // Lays out every piece that shows between `top` and `bottom` and lets the layouts of pieces
    // far from there go, except the piece at `keep` (the cursor's). Returns how much the height
    // of what lies above `top` changed (pieces there measured for the first time), so a view
    // can keep its place.
    qreal layOut(qreal top, qreal bottom, qsizetype keep = -1);
    // Measures up to `count` pieces not yet measured as they stand, in order (their layouts go
    // at once unless they show); false once every piece is (but those inside a very long
    // grapheme, measured only when they show).
    bool measureSome(int count, qreal top, qreal bottom);

    // Draws what lies in `clip` (flow coordinates) with the flow's origin at `origin`;
    // `selection` (from, to) is drawn as one band in the given colours.
    struct Look
    {
        QColor text;
        QColor selection;
        QColor selectedText;
    };
    void draw(QPainter *painter, const QPointF &origin, const QRectF &clip, qsizetype selectFrom, qsizetype selectTo,
              const Look &look);

    // Where the cursor at `position` shows (the preedit's own cursor when `preeditCursor` ≥ 0
    // and the position is the preedit's).
    [[nodiscard]] QRectF cursorRect(qsizetype position, int preeditCursor = -1);
    // The position nearest to a point (between characters).
    [[nodiscard]] qsizetype positionAt(const QPointF &point);
    // The character under a point, or -1 when there is none.
    [[nodiscard]] qsizetype characterAt(const QPointF &point);
    // The format range (given rows) covering a character, if any.
    [[nodiscard]] const QTextLayout::FormatRange *formatAt(qsizetype position);
    // The start and end of the visual line holding `position`.
    [[nodiscard]] std::pair<qsizetype, qsizetype> lineBounds(qsizetype position);
    // The paragraph holding `position`: its start and end (before its separator).
    [[nodiscard]] std::pair<qsizetype, qsizetype> paragraphBounds(qsizetype position) const;
    // Whether the paragraph holding `position` reads right to left.
    [[nodiscard]] bool rightToLeftAt(qsizetype position);
    // The nearest cursor stop (not inside a character, nor between the two characters of a
    // "\r\n") at or before (`forward` false) or after `position`.
    [[nodiscard]] qsizetype cursorStop(qsizetype position, bool forward) const;
    // The next or previous cursor position, a character (grapheme) or a word away.
    [[nodiscard]] qsizetype nextCharacter(qsizetype position) const;
    [[nodiscard]] qsizetype previousCharacter(qsizetype position) const;
    [[nodiscard]] qsizetype nextWord(qsizetype position) const;
    [[nodiscard]] qsizetype previousWord(qsizetype position) const;
    // The word around a position (for a double click).
    [[nodiscard]] std::pair<qsizetype, qsizetype> wordAt(qsizetype position) const;

    // Lets every layout go (the text stays).
    void release();

private:
    struct Block;
    struct Piece;
    struct Row
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QList<QTextLayout::FormatRange> formats;
    };
    // Where a part's first shown line starts, and the unseen line(s) read before it (-1: none).
    struct Entry
    {
        qsizetype line = 0;
        qsizetype context = -1;
        bool operator==(const Entry &) const = default;
    };
    // A line a piece shows.
    struct Place
    {
        int piece = -1;
        int block = -1;
        int line = -1;
    };

    void invalidateAll();
    void change(qsizetype from, qsizetype to, const QString &with);
    void cut(qsizetype from, qsizetype to, qsizetype paragraphFrom, std::vector<Piece> &out) const;
    void estimate(Piece &piece) const;
    void refresh(Piece &piece) const;
    [[nodiscard]] int pieceOf(qsizetype position) const;
    [[nodiscard]] int shownPieceOf(qsizetype position);
    [[nodiscard]] int pieceAtY(qreal y);
    [[nodiscard]] Qt::LayoutDirection directionOf(int piece) const;
    void settleDirections(int from, int to);
    [[nodiscard]] Qt::LayoutDirection paragraphDirection(qsizetype from, qsizetype to) const;
    [[nodiscard]] Entry entryOf(int piece) const;
    [[nodiscard]] bool current(int piece) const;
    [[nodiscard]] bool fresh(int piece) const;
    [[nodiscard]] qsizetype preeditIn(qsizetype from, qsizetype to) const;
    [[nodiscard]] qsizetype partEnd(const Piece &piece) const;
    Piece &layOutPiece(int piece);
    Block makeBlock(qsizetype from, qsizetype to, Qt::LayoutDirection direction, qsizetype runFrom) const;
    Block emptyBlock(qsizetype at, Qt::LayoutDirection direction);
    [[nodiscard]] qsizetype runFromOf(int piece);
    [[nodiscard]] qsizetype runFromAt(int piece, qsizetype at);
    [[nodiscard]] qsizetype paragraphStartOf(int piece) const;
    void forgetRuns(int from, qsizetype changedTo);
    void forgetReadingBack(int from, qsizetype changedTo);
    // How far the ink of a block's shown lines stands beyond them, where marks are stacked.
    [[nodiscard]] qreal inkBeyond(const Block &block) const;
    void updateTops();
    void shift(int from, qsizetype by);
    static void move(Piece &piece, qsizetype by);
    [[nodiscard]] Place lineAt(const QPointF &point);
    [[nodiscard]] Place lineOf(qsizetype position, int preeditCursor = -1, int *index = nullptr);
    [[nodiscard]] QTextLine textLine(const Place &place) const;
    [[nodiscard]] qreal topOf(const Place &place) const;
    [[nodiscard]] qsizetype separatorLength(qsizetype at) const;
    [[nodiscard]] bool endsParagraph(qsizetype at) const;
    [[nodiscard]] bool startsLineCleanly(qsizetype at, qsizetype paragraphFrom) const;
    void drawSelection(QPainter *painter, const QPointF &origin, const Piece &piece, const Block &block,
                       qsizetype from, qsizetype to, const QColor &color) const;

    QString m_text;
    std::vector<Piece> m_pieces;
    std::vector<Row> m_rows;
    QFont m_font;
    qreal m_width = 0;
    qreal m_spacing = 0;
    bool m_fallbackRtl = false;
    Qt::LayoutDirection m_direction = Qt::LayoutDirectionAuto;
    bool m_given = false;
    qreal m_lineHeight = 0;
    qreal m_charWidth = 0;
    // Tops are right up to this piece.
    int m_topsFrom = 0;
    // Layouts made, for letting the oldest go.
    quint64 m_clock = 0;
    quint64 m_made = 0;
    quint64 m_revision = 0;
    quint64 m_misaligned = 0;
    // How far beyond its lines the ink of any line laid out so far stands (stacked marks).
    qreal m_inkReach = 0;
    // The layout every empty paragraph shows, one for each direction.
    std::shared_ptr<QTextLayout> m_emptyLtr, m_emptyRtl;
    QString m_preedit;
    qsizetype m_preeditAt = -1;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};

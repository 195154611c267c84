#pragma once
// The layout of a text of any length for a view that shows a part of it. The text is held whole
// in one string; its paragraphs, and a long paragraph in pieces of about `pieceLength`
// characters cut where a word starts, are laid out one piece at a time with QTextLayout, and
// only when asked for (the pieces near the view): an edit lays out again only the piece it
// changed, so a paragraph of a million characters costs a key what a short one does. A piece goes
// on on the line where the piece before it ended when its first word fits there, so the pieces
// read as one paragraph, and every piece takes its paragraph's direction (the paragraph's first
// strong letter, else the fallback), so a mixed line reads the right way whatever a piece starts
// with. A piece never laid out at the current width has an estimated height until it is.
// Pieces may also be given whole (an answer's paragraph cut by its Markdown, with formats): they
// are then one paragraph. Main thread only.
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
    // A paragraph is laid out in pieces of about this many characters (and never more than twice).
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

    // Given pieces: row `row` (an existing one or the next) of a paragraph given in pieces, with
    // `lead` characters that must fit where the row before ended for it to go on on that line (0:
    // it goes on inside a word and always does), and its formats (relative to its text). Rows
    // from `keep` on are dropped by truncate(). A line break inside a row breaks the line.
    void setPiece(int row, const QString &text, int lead, const QList<QTextLayout::FormatRange> &formats);
    void truncate(int keep);
    [[nodiscard]] bool given() const { return m_given; }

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
    [[nodiscard]] qreal lineHeight() const { return m_lineHeight; }
    // Counts the layouts made: a view repaints what it shows when it changed.
    [[nodiscard]] quint64 layoutsMade() const { return m_made; }
    // Counts the changes of the text.
    [[nodiscard]] quint64 revision() const { return m_revision; }

    // Lays out every piece that shows between `top` and `bottom` (in order, so each goes on
    // from the piece before it) and lets the layouts of pieces far from there go, except the
    // piece at `keep` (the cursor's). Returns how much the height of what lies above `top`
    // changed (pieces there measured for the first time), so a view can keep its place.
    qreal layOut(qreal top, qreal bottom, qsizetype keep = -1);
    // Measures up to `count` pieces not yet measured at this width, in order (their layouts go
    // at once unless they show); false once every piece is measured.
    bool measureSome(int count, qreal top, qreal bottom);

    // Draws what lies in `clip` (flow coordinates) with the flow's origin at `origin`;
    // `selection` (from, to) is drawn in the given colours.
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
    // The format range (given pieces) covering a character, if any.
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
    struct Piece;
    struct Line
    {
        int piece = -1;
        int line = -1;
    };

    void reset();
    void invalidateAll();
    void cut(qsizetype from, qsizetype to, bool paragraphStart, std::vector<Piece> &out) const;
    void cutParagraph(qsizetype from, qsizetype to, bool paragraphStart, std::vector<Piece> &out) const;
    qsizetype chooseCut(qsizetype from, qsizetype to, Qt::LayoutDirection direction) const;
    void refresh(Piece &piece) const;
    void estimate(Piece &piece) const;
    [[nodiscard]] int pieceOf(qsizetype position) const;
    [[nodiscard]] int pieceAtY(qreal y);
    [[nodiscard]] Qt::LayoutDirection directionOf(int piece) const;
    [[nodiscard]] Qt::LayoutDirection paragraphDirection(qsizetype from, qsizetype to) const;
    [[nodiscard]] qreal entryOf(int piece) const;
    [[nodiscard]] bool fresh(int piece) const;
    QTextLayout *layOutPiece(int piece);
    void updateTops();
    void shift(int from, qsizetype by);
    [[nodiscard]] Line lineAt(const QPointF &point);
    [[nodiscard]] qsizetype separatorLength(qsizetype at) const;
    [[nodiscard]] bool endsParagraph(qsizetype at) const;

    QString m_text;
    std::vector<Piece> m_pieces;
    QFont m_font;
    qreal m_width = 0;
    qreal m_spacing = 0;
    bool m_fallbackRtl = false;
    Qt::LayoutDirection m_direction = Qt::LayoutDirectionAuto;
    bool m_given = false;
    qreal m_lineHeight = 0;
    qreal m_ascent = 0;
    qreal m_charWidth = 0;
    // Tops are right up to this piece.
    int m_topsFrom = 0;
    // Layouts made, for letting the oldest go.
    quint64 m_clock = 0;
    quint64 m_made = 0;
    quint64 m_revision = 0;
    QString m_preedit;
    qsizetype m_preeditAt = -1;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};

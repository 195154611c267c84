#pragma once
// A text item for text of any length: every field that holds the user's text, and an answer's
// long paragraphs. Its text is laid out by a TextFlow (pieces of a paragraph laid out one at a
// time, only near the view), and only the part in view is drawn, as tiles painted on the CPU and
// shown as textures: an edit lays out again one piece and repaints what shows, so a line of a
// million characters costs a key what a short line does, and memory follows what shows.
// Two ways to sit in a window:
//  - `scrolls` (a field): the item is a view of its text, `contentY` says how far it is
//    scrolled; the wheel, the keys and a drag past its edge scroll it; the cursor stays in view.
//  - otherwise (an answer's paragraph) it is as tall as its text, and `shownFrom`/`shownTo` say
//    which part of it a scrolling view shows.
// Editing is a desktop editor's: keys (arrows, words, lines, pages, Home/End, Shift to select),
// mouse selection (double click a word, triple a paragraph, the middle button pastes the
// selection), the clipboard, undo and redo, an input method's composing text shown where it is
// typed. What is typed or pasted is kept exactly: the text given back is the text put in.
// A paragraph reads in the direction of its first strong letter (else `interfaceRightToLeft`'s)
// and is aligned to its reading start. Main thread only; the scene graph's side runs while the
// main thread waits, as every item's does.
#include <QAbstractItemModel>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "TextFlow.h"

// The formatting of a run of an answer's text.
struct TextSpan
{
    enum Style : quint8 { Bold = 1, Italic = 2, Code = 4, Strike = 8, Link = 16 };
    qsizetype start = 0;
    qsizetype length = 0;
    quint8 style = 0;
    QString href;
    bool operator==(const TextSpan &) const = default;
};
using TextSpans = QList<TextSpan>;
Q_DECLARE_METATYPE(TextSpans)

class TextBox : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // The text, exactly as typed, pasted or set.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Its length in UTF-16 units.
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    // What shows while the field is empty.
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(QColor placeholderTextColor READ placeholderTextColor WRITE setPlaceholderTextColor NOTIFY lookChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY lookChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor NOTIFY lookChanged)
    // The colour of links in given pieces.
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY lookChanged)
    // The text only reads (still selectable with the mouse and copied with the usual keys).
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool selectByMouse READ selectByMouse WRITE setSelectByMouse NOTIFY selectByMouseChanged)
    // The item is a view of its text that scrolls (else it is as tall as its text).
    Q_PROPERTY(bool scrolls READ scrolls WRITE setScrolls NOTIFY scrollsChanged)
    // How far the text is scrolled (when it scrolls).
    Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
    // The height of the text with its padding (estimated for the parts never laid out).
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // The height of one line of the font (without the spacing).
    Q_PROPERTY(qreal lineHeight READ lineHeight NOTIFY fontChanged)
    // About how many lines the text takes.
    Q_PROPERTY(int lineCount READ lineCount NOTIFY contentHeightChanged)
    // How many lines a field that grows shows at most, and how tall those are with the padding:
    // its text's first lines as they are laid out (in a script whose font stands taller than
    // the field's, taller than `lineHeight` each), lines it lacks `lineHeight` each.
    Q_PROPERTY(int maximumLines READ maximumLines WRITE setMaximumLines NOTIFY maximumLinesChanged)
    Q_PROPERTY(qreal maximumLinesHeight READ maximumLinesHeight NOTIFY maximumLinesChanged)
    // Extra space between two lines.
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(qreal topPadding READ topPadding WRITE setTopPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal bottomPadding READ bottomPadding WRITE setBottomPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal leftPadding READ leftPadding WRITE setLeftPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal rightPadding READ rightPadding WRITE setRightPadding NOTIFY paddingChanged)
    // Sets all four paddings.
    Q_PROPERTY(qreal padding READ padding WRITE setPadding NOTIFY paddingChanged)
    // The part of the item a scrolling view shows (when it does not scroll itself).
    Q_PROPERTY(qreal shownFrom READ shownFrom WRITE setShownFrom NOTIFY shownChanged)
    Q_PROPERTY(qreal shownTo READ shownTo WRITE setShownTo NOTIFY shownChanged)
    // Paragraphs without a strong letter (and the placeholder) read right to left.
    Q_PROPERTY(bool interfaceRightToLeft READ interfaceRightToLeft WRITE setInterfaceRightToLeft NOTIFY
                   interfaceRightToLeftChanged)
    // "rtl" or "ltr" for every paragraph, "" for each its own (its first strong letter).
    Q_PROPERTY(QString direction READ direction WRITE setDirection NOTIFY directionChanged)
    // A paragraph given in rows ("plain" text and its "spans"): the text is theirs and only
    // reads.
    Q_PROPERTY(QAbstractItemModel *pieces READ pieces WRITE setPieces NOTIFY piecesChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    // Where the cursor shows, in the item's coordinates.
    Q_PROPERTY(QRectF cursorRectangle READ cursorRectangle NOTIFY cursorRectangleChanged)
    // What an input method is composing.
    Q_PROPERTY(QString preeditText READ preeditText NOTIFY preeditTextChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoChanged)
    Q_PROPERTY(Qt::InputMethodHints inputMethodHints READ inputMethodHints WRITE setInputMethodHints NOTIFY
                   inputMethodHintsChanged)
    // How many pieces of the text hold a layout now, and how many there are (for checks).
    Q_PROPERTY(int laidOutPieces READ laidOutPieces NOTIFY contentHeightChanged)
    Q_PROPERTY(int pieceCount READ pieceCount NOTIFY contentHeightChanged)
    // How many piece layouts were made so far (for checks).
    Q_PROPERTY(double layoutsMade READ layoutsMade NOTIFY contentHeightChanged)
    // Pieces are left to measure in the background, or what measuring moved to draw (for checks).
    Q_PROPERTY(bool measuring READ measuring NOTIFY contentHeightChanged)

public:
    explicit TextBox(QQuickItem *parent = nullptr);
    ~TextBox() override;

    [[nodiscard]] QString text() const { return m_flow.text(); }
    void setText(const QString &text);
    [[nodiscard]] int length() const { return int(m_flow.text().size()); }
    [[nodiscard]] QString placeholderText() const { return m_placeholder; }
    void setPlaceholderText(const QString &text);
    [[nodiscard]] QColor placeholderTextColor() const { return m_placeholderColor; }
    void setPlaceholderTextColor(const QColor &color);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &color);
    [[nodiscard]] QColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const QColor &color);
    [[nodiscard]] QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    [[nodiscard]] bool selectByMouse() const { return m_selectByMouse; }
    void setSelectByMouse(bool on);
    [[nodiscard]] bool scrolls() const { return m_scrolls; }
    void setScrolls(bool on);
    [[nodiscard]] qreal contentY() const { return m_contentY; }
    void setContentY(qreal y);
    [[nodiscard]] qreal contentHeight() const { return m_contentHeight; }
    [[nodiscard]] qreal lineHeight() const { return m_flow.lineHeight(); }
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    [[nodiscard]] qreal maximumLinesHeight() const { return m_maximumLinesHeight; }
    [[nodiscard]] qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    [[nodiscard]] qreal topPadding() const { return m_top; }
    void setTopPadding(qreal p);
    [[nodiscard]] qreal bottomPadding() const { return m_bottom; }
    void setBottomPadding(qreal p);
    [[nodiscard]] qreal leftPadding() const { return m_left; }
    void setLeftPadding(qreal p);
    [[nodiscard]] qreal rightPadding() const { return m_right; }
    void setRightPadding(qreal p);
    [[nodiscard]] qreal padding() const { return m_top; }
    void setPadding(qreal p);
    [[nodiscard]] qreal shownFrom() const { return m_shownFrom; }
    void setShownFrom(qreal y);
    [[nodiscard]] qreal shownTo() const { return m_shownTo; }
    void setShownTo(qreal y);
    [[nodiscard]] bool interfaceRightToLeft() const { return m_interfaceRtl; }
    void setInterfaceRightToLeft(bool on);
    [[nodiscard]] QString direction() const { return m_direction; }
    void setDirection(const QString &direction);
    [[nodiscard]] QAbstractItemModel *pieces() const { return m_pieces; }
    void setPieces(QAbstractItemModel *model);
    [[nodiscard]] int cursorPosition() const { return int(m_cursor); }
    void setCursorPosition(int position);
    [[nodiscard]] int selectionStart() const { return int(std::min(m_cursor, m_anchor)); }
    [[nodiscard]] int selectionEnd() const { return int(std::max(m_cursor, m_anchor)); }
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] QRectF cursorRectangle() const { return m_cursorRect; }
    [[nodiscard]] QString preeditText() const { return m_flow.preedit(); }
    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
    [[nodiscard]] Qt::InputMethodHints inputMethodHints() const { return m_hints; }
    void setInputMethodHints(Qt::InputMethodHints hints);
    [[nodiscard]] int laidOutPieces() const { return m_flow.laidOut(); }
    [[nodiscard]] int pieceCount() const { return m_flow.pieceCount(); }
    [[nodiscard]] double layoutsMade() const { return double(m_flow.layoutsMade()); }
    [[nodiscard]] bool measuring() const
    {
        return m_measure.isActive() || m_quietRedraw.isActive() || m_tellHeight.isActive() || m_flow.unmeasured();
    }

    Q_INVOKABLE void insert(int position, const QString &text);
    Q_INVOKABLE void remove(int start, int end);
    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselect();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void clear();
    Q_INVOKABLE QString getText(int start, int end) const;
    // The cursor position nearest to a point of the item.
    Q_INVOKABLE int positionAt(qreal x, qreal y);
    // Where the cursor at a position shows, in the item's coordinates.
    Q_INVOKABLE QRectF positionToRectangle(int position);
    // The link under a point of the item ("" when none).
    Q_INVOKABLE QString linkAt(qreal x, qreal y);
    // Scrolls (when it scrolls) so that the cursor shows.
    Q_INVOKABLE void ensureCursorVisible();

    // The formats a row's styled runs are drawn with.
    [[nodiscard]] static QList<QTextLayout::FormatRange> formatsOf(const TextSpans &spans, const QColor &link);

    // Which boxes type a tab on Tab (the others let the key move the focus on): the app's key
    // rules say, once they are in place; until then none does.
    using TabRule = bool (*)(const QQuickItem *box);
    static void setTabRule(TabRule rule);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant &argument) const;

Q_SIGNALS:
    void textChanged();
    void placeholderTextChanged();
    void lookChanged();
    void fontChanged();
    void readOnlyChanged();
    void selectByMouseChanged();
    void scrollsChanged();
    void contentYChanged();
    void contentHeightChanged();
    void maximumLinesChanged();
    void lineSpacingChanged();
    void paddingChanged();
    void shownChanged();
    void interfaceRightToLeftChanged();
    void directionChanged();
    void piecesChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void cursorRectangleChanged();
    void preeditTextChanged();
    void undoChanged();
    void inputMethodHintsChanged();
    // A link of the given pieces was clicked.
    void linkActivated(const QString &link);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void geometryChange(const QRectF &now, const QRectF &old) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void componentComplete() override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void releaseResources() override;

private:
    // One edit of the text, for undo and redo.
    struct Step
    {
        enum Kind : quint8 { Typing, DeletingBack, DeletingForward, Other };
        qsizetype at = 0;
        QString removed;
        QString inserted;
        qsizetype cursorBefore = 0;
        qsizetype anchorBefore = 0;
        Kind kind = Other;
    };
    struct Tile
    {
        QImage image;        // painted and not yet handed to the scene graph
        quint64 stamp = 0;   // what it shows
        bool fresh = false;  // painted since the nodes were last made
    };

    // Editing (TextBoxEdit.cpp).
    void edit(qsizetype from, qsizetype to, const QString &with, Step::Kind kind);
    void replaceSelection(const QString &with, Step::Kind kind);
    void apply(qsizetype from, qsizetype to, const QString &with);
    void moveCursor(qsizetype position, bool select);
    void setSelection(qsizetype anchor, qsizetype cursor);
    bool keyMoves(QKeyEvent *event);
    bool keyEdits(QKeyEvent *event);
    [[nodiscard]] bool handlesShortcut(QKeyEvent *event) const;
    void offerSelection();
    void commitPreedit();
    void dropPreedit();
    void updateInputMethod(Qt::InputMethodQueries queries = Qt::ImQueryInput);
    void startBlinking();
    void scrollBy(qreal dy);
    void dragScroll();
    [[nodiscard]] qsizetype lineMove(qsizetype from, int lines);
    [[nodiscard]] qsizetype pageMove(qsizetype from, int pages);

    // Layout and drawing (TextBox.cpp).
    void changed(bool content);
    // Lays out what shows and keeps the caret in view; `quiet`: draws again only when that changed.
    void settle(bool quiet = false);
    void tellHeight();
    void readPieces();
    void pieceRows(int first, int last);
    [[nodiscard]] std::pair<qreal, qreal> shownRange() const;
    [[nodiscard]] QPointF toFlow(const QPointF &point) const;
    [[nodiscard]] QPointF fromFlow(const QPointF &point) const;
    void paintTile(int index, Tile &tile);
    void measureMore();
    [[nodiscard]] int roleOf(const QByteArray &name) const;

    TextFlow m_flow;
    QString m_placeholder;
    QFont m_font;
    QColor m_placeholderColor = QColor(128, 128, 128);
    QColor m_color = Qt::black;
    QColor m_selectionColor = QColor(0, 120, 215, 90);
    QColor m_selectedTextColor = Qt::black;
    QColor m_linkColor = QColor(0, 90, 200);
    bool m_readOnly = false;
    bool m_selectByMouse = true;
    bool m_scrolls = false;
    qreal m_contentY = 0;
    qreal m_contentHeight = 0;
    qreal m_lineSpacing = 0;
    int m_maximumLines = 0;
    qreal m_maximumLinesHeight = 0;
    // What the height of the first lines was worked out for: the text's revision, the width, the
    // line height, the spacing, the paddings.
    std::array<qreal, 6> m_maximumLinesFor{};
    qreal m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
    qreal m_shownFrom = -std::numeric_limits<qreal>::infinity();
    qreal m_shownTo = std::numeric_limits<qreal>::infinity();
    bool m_interfaceRtl = false;
    QString m_direction;
    QPointer<QAbstractItemModel> m_pieces;
    QList<QMetaObject::Connection> m_pieceConnections;
    Qt::InputMethodHints m_hints = Qt::ImhNone;

    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    QRectF m_cursorRect;
    int m_preeditCursor = -1;
    bool m_preeditCursorShown = true;
    qreal m_goalX = -1; // where up and down keep the cursor
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    bool m_mergeable = false; // the next typed character joins the last step

    // Mouse.
    enum class Grain { Character, Word, Paragraph };
    Grain m_grain = Grain::Character;
    qsizetype m_grainFrom = 0, m_grainTo = 0;
    QPointF m_pressAt;
    bool m_pressed = false;
    bool m_dragged = false;
    QElapsedTimer m_lastDoubleClick;
    QPointF m_doubleClickAt;
    QPointF m_dragPoint;
    QTimer m_dragScroll;

    // Cursor blink.
    QTimer m_blink;
    QElapsedTimer m_since;
    bool m_cursorShown = true;

    // Drawing.
    bool m_settling = false;
    bool m_settleAgain = false;
    bool m_keepCursorInView = false;
    bool m_complete = false;
    std::map<int, Tile> m_tiles;
    quint64 m_stamp = 1;
    bool m_nodesStale = true;
    QTimer m_measure;
    // Hands freed memory back to the system a while after a long text went.
    QTimer m_trim;
    // Tells the height measuring changed, and draws what it moved, a few times a second at most.
    QTimer m_tellHeight;
    QTimer m_quietRedraw;
    QElapsedTimer m_heightTold;
    qreal m_toldHeight = -1;
    // Model roles.
    int m_plainRole = -1;
    int m_spansRole = -1;
};

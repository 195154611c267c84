#include "TextBox.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTransformNode>
#include <QSGClipNode>
#include <QStyleHints>
#include <QTextLayout>
#include <cmath>
#include <malloc.h>

namespace {

// The text is drawn in bands this tall across the item; only the bands in view are kept.
constexpr qreal tileHeight = 256;
// Pieces not in view are measured this long (ms) at a go while nothing else waits.
constexpr qint64 measuringFor = 4;
// The height that measuring in the background changes is told at most this often (ms).
constexpr qint64 heightToldEvery = 250;

// The bands and the caret, scrolled, inside the part of the item the text may show in.
class TextBoxNode : public QSGClipNode
{
public:
    TextBoxNode()
        : geometry(QSGGeometry::defaultAttributes_Point2D(), 4)
    {
        geometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
        setGeometry(&geometry);
        setIsRectangular(true);
        scroll = new QSGTransformNode;
        appendChildNode(scroll);
    }
    void clipTo(const QRectF &rect)
    {
        if (rect == clipRect())
            return;
        setClipRect(rect);
        QSGGeometry::updateRectGeometry(&geometry, rect);
        markDirty(DirtyGeometry);
    }
    QSGGeometry geometry;
    QSGTransformNode *scroll = nullptr;
    std::map<int, QSGImageNode *> tiles;
    QSGRectangleNode *cursor = nullptr;
};

} // namespace

TextBox::TextBox(QQuickItem *parent)
    : QQuickItem(parent)
    , m_font()
{
    setFlag(ItemHasContents, true);
    setFlag(ItemAcceptsInputMethod, true);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
    setCursor(Qt::IBeamCursor);
    m_flow.setFont(m_font);
    // The blink follows the desktop's flash time as it is each time it starts (it is 0 while the
    // caret rests, CaretRest).
    m_blink.setParent(this);
    m_blink.setObjectName(QStringLiteral("caretBlink"));
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
        if (m_blink.isActive() || QGuiApplication::styleHints()->cursorFlashTime() <= 0)
            startBlinking();
    });
    connect(&m_blink, &QTimer::timeout, this, [this] {
        // The cursor stops blinking (and shows) once nothing has happened for a while, so a
        // window left alone draws nothing.
        if (m_since.isValid() && m_since.elapsed() > 10000) {
            m_blink.stop();
            m_cursorShown = true;
        } else {
            m_cursorShown = !m_cursorShown;
        }
        update();
    });
    m_dragScroll.setInterval(50);
    connect(&m_dragScroll, &QTimer::timeout, this, &TextBox::dragScroll);
    m_measure.setSingleShot(true);
    m_measure.setInterval(0);
    connect(&m_measure, &QTimer::timeout, this, &TextBox::measureMore);
    m_quietRedraw.setSingleShot(true);
    m_quietRedraw.setInterval(int(heightToldEvery));
    connect(&m_quietRedraw, &QTimer::timeout, this, [this] {
        polish();
        update();
    });
    m_tellHeight.setSingleShot(true);
    connect(&m_tellHeight, &QTimer::timeout, this, &TextBox::tellHeight);
    m_trim.setSingleShot(true);
    m_trim.setInterval(1000);
    connect(&m_trim, &QTimer::timeout, this, [] { malloc_trim(0); });
}

TextBox::~TextBox()
{
    for (const auto &c : std::as_const(m_pieceConnections))
        disconnect(c);
}

void TextBox::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    changed(true);
}

// --- properties ---

void TextBox::setText(const QString &text)
{
    if (m_flow.given() || text == m_flow.text())
        return;
    if (m_flow.text().size() - text.size() >= 64 * 1024 && !m_trim.isActive())
        m_trim.start();
    dropPreedit();
    m_flow.setText(text);
    m_undo.clear();
    m_redo.clear();
    m_mergeable = false;
    // Set from outside (a dictation, an improvement taken): the cursor goes to the end.
    m_cursor = m_anchor = m_flow.text().size();
    m_keepCursorInView = hasActiveFocus();
    Q_EMIT textChanged();
    Q_EMIT cursorPositionChanged();
    Q_EMIT selectionChanged();
    Q_EMIT undoChanged();
    changed(true);
    updateInputMethod();
}

void TextBox::setPlaceholderText(const QString &text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    Q_EMIT placeholderTextChanged();
    if (m_flow.text().isEmpty())
        changed(true);
}

void TextBox::setPlaceholderTextColor(const QColor &color)
{
    if (color == m_placeholderColor)
        return;
    m_placeholderColor = color;
    Q_EMIT lookChanged();
    changed(true);
}

void TextBox::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_flow.setFont(font);
    Q_EMIT fontChanged();
    changed(true);
}

void TextBox::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT lookChanged();
    changed(true);
}

void TextBox::setSelectionColor(const QColor &color)
{
    if (color == m_selectionColor)
        return;
    m_selectionColor = color;
    Q_EMIT lookChanged();
    changed(true);
}

void TextBox::setSelectedTextColor(const QColor &color)
{
    if (color == m_selectedTextColor)
        return;
    m_selectedTextColor = color;
    Q_EMIT lookChanged();
    changed(true);
}

void TextBox::setLinkColor(const QColor &color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    Q_EMIT lookChanged();
    if (m_pieces)
        readPieces();
}

void TextBox::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    setFlag(ItemAcceptsInputMethod, !on);
    if (on)
        dropPreedit();
    Q_EMIT readOnlyChanged();
    changed(false);
    updateInputMethod(Qt::ImEnabled | Qt::ImReadOnly);
}

void TextBox::setSelectByMouse(bool on)
{
    if (on == m_selectByMouse)
        return;
    m_selectByMouse = on;
    Q_EMIT selectByMouseChanged();
}

void TextBox::setScrolls(bool on)
{
    if (on == m_scrolls)
        return;
    m_scrolls = on;
    if (!on && m_contentY != 0) {
        m_contentY = 0;
        Q_EMIT contentYChanged();
    }
    Q_EMIT scrollsChanged();
    changed(true);
}

void TextBox::setContentY(qreal y)
{
    if (!m_scrolls)
        return;
    y = std::clamp<qreal>(y, 0, std::max<qreal>(0, m_contentHeight - height()));
    if (y == m_contentY)
        return;
    m_contentY = y;
    Q_EMIT contentYChanged();
    settle();
    update();
}

int TextBox::lineCount() const
{
    const qreal pitch = m_flow.lineHeight() + m_lineSpacing;
    const qreal text = m_contentHeight - m_top - m_bottom + m_lineSpacing;
    return std::max(1, int(std::lround(text / std::max<qreal>(1, pitch))));
}

void TextBox::setMaximumLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    m_maximumLinesFor = {};
    // Lines of the font until the text's own are laid out.
    m_maximumLinesHeight = lines * m_flow.lineHeight() + std::max(0, lines - 1) * m_lineSpacing + m_top + m_bottom;
    Q_EMIT maximumLinesChanged();
    changed(false);
}

void TextBox::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    m_flow.setLineSpacing(spacing);
    Q_EMIT lineSpacingChanged();
    changed(true);
}

void TextBox::setTopPadding(qreal p)
{
    if (p == m_top)
        return;
    m_top = p;
    Q_EMIT paddingChanged();
    changed(true);
}

void TextBox::setBottomPadding(qreal p)
{
    if (p == m_bottom)
        return;
    m_bottom = p;
    Q_EMIT paddingChanged();
    changed(true);
}

void TextBox::setLeftPadding(qreal p)
{
    if (p == m_left)
        return;
    m_left = p;
    Q_EMIT paddingChanged();
    changed(true);
}

void TextBox::setRightPadding(qreal p)
{
    if (p == m_right)
        return;
    m_right = p;
    Q_EMIT paddingChanged();
    changed(true);
}

void TextBox::setPadding(qreal p)
{
    if (p == m_top && p == m_bottom && p == m_left && p == m_right)
        return;
    m_top = m_bottom = m_left = m_right = p;
    Q_EMIT paddingChanged();
    changed(true);
}

void TextBox::setShownFrom(qreal y)
{
    if (y == m_shownFrom)
        return;
    m_shownFrom = y;
    Q_EMIT shownChanged();
    settle();
}

void TextBox::setShownTo(qreal y)
{
    if (y == m_shownTo)
        return;
    m_shownTo = y;
    Q_EMIT shownChanged();
    settle();
}

void TextBox::setInterfaceRightToLeft(bool on)
{
    if (on == m_interfaceRtl)
        return;
    m_interfaceRtl = on;
    m_flow.setFallbackRightToLeft(on);
    Q_EMIT interfaceRightToLeftChanged();
    changed(true);
}

void TextBox::setDirection(const QString &direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    m_flow.setDirection(direction == QLatin1String("rtl")   ? Qt::RightToLeft
                        : direction == QLatin1String("ltr") ? Qt::LeftToRight
                                                             : Qt::LayoutDirectionAuto);
    Q_EMIT directionChanged();
    changed(true);
}

void TextBox::setInputMethodHints(Qt::InputMethodHints hints)
{
    if (hints == m_hints)
        return;
    m_hints = hints;
    Q_EMIT inputMethodHintsChanged();
    updateInputMethod(Qt::ImHints);
}

void TextBox::setCursorPosition(int position)
{
    moveCursor(m_flow.cursorStop(std::clamp<qsizetype>(position, 0, m_flow.text().size()), false), false);
}

QString TextBox::selectedText() const
{
    const qsizetype from = std::min(m_cursor, m_anchor), to = std::max(m_cursor, m_anchor);
    return m_flow.text().mid(from, to - from);
}

QString TextBox::getText(int start, int end) const
{
    const qsizetype size = m_flow.text().size();
    const qsizetype from = std::clamp<qsizetype>(std::min(start, end), 0, size);
    const qsizetype to = std::clamp<qsizetype>(std::max(start, end), 0, size);
    return m_flow.text().mid(from, to - from);
}

// --- the pieces of a given paragraph ---

int TextBox::roleOf(const QByteArray &name) const
{
    if (!m_pieces)
        return -1;
    const auto roles = m_pieces->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        if (it.value() == name)
            return it.key();
    return -1;
}

void TextBox::setPieces(QAbstractItemModel *model)
{
    if (model == m_pieces)
        return;
    for (const auto &c : std::as_const(m_pieceConnections))
        disconnect(c);
    m_pieceConnections.clear();
    m_pieces = model;
    if (model) {
        m_plainRole = roleOf("plain");
        m_spansRole = roleOf("spans");
        m_pieceConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex &, int first, int last) {
                                          if (first == m_flow.rowCount())
                                              pieceRows(first, last);
                                          else
                                              readPieces();
                                      })
                           << connect(model, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex &from, const QModelIndex &to) { pieceRows(from.row(), to.row()); })
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { readPieces(); })
                           << connect(model, &QAbstractItemModel::modelReset, this, [this] { readPieces(); })
                           << connect(model, &QAbstractItemModel::layoutChanged, this, [this] { readPieces(); })
                           << connect(model, &QObject::destroyed, this, [this] { setPieces(nullptr); });
        readPieces();
    } else {
        m_flow.setText(QString());
        m_cursor = m_anchor = 0;
        Q_EMIT textChanged();
        changed(true);
    }
    Q_EMIT piecesChanged();
}

void TextBox::readPieces()
{
    if (!m_pieces)
        return;
    const int rows = m_pieces->rowCount();
    if (rows == 0) {
        m_flow.setText(QString());
        m_cursor = m_anchor = 0;
        Q_EMIT textChanged();
        changed(true);
        return;
    }
    pieceRows(0, rows - 1);
    const quint64 before = m_flow.revision();
    m_flow.truncate(rows);
    if (m_flow.revision() != before) {
        m_cursor = std::min(m_cursor, m_flow.text().size());
        m_anchor = std::min(m_anchor, m_flow.text().size());
        changed(true);
        Q_EMIT textChanged();
    }
}

QList<QTextLayout::FormatRange> TextBox::formatsOf(const TextSpans &spans, const QColor &link)
{
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(spans.size());
    for (const TextSpan &span : spans) {
        QTextCharFormat format;
        if (span.style & TextSpan::Bold)
            format.setFontWeight(QFont::Bold);
        if (span.style & TextSpan::Italic)
            format.setFontItalic(true);
        if (span.style & TextSpan::Code)
            format.setFontFamilies({QStringLiteral("monospace")});
        if (span.style & TextSpan::Strike)
            format.setFontStrikeOut(true);
        if (span.style & TextSpan::Link) {
            format.setForeground(link);
            format.setFontUnderline(true);
            format.setAnchorHref(span.href);
            format.setAnchor(true);
        }
        formats.append({int(span.start), int(span.length), format});
    }
    return formats;
}

void TextBox::pieceRows(int first, int last)
{
    if (!m_pieces)
        return;
    const quint64 before = m_flow.revision();
    for (int row = std::max(0, first); row <= last && row < m_pieces->rowCount(); ++row) {
        const QModelIndex at = m_pieces->index(row, 0);
        const QString plain = m_pieces->data(at, m_plainRole).toString();
        const auto formats = formatsOf(m_pieces->data(at, m_spansRole).value<TextSpans>(), m_linkColor);
        m_flow.setPiece(row, plain, formats);
    }
    if (m_flow.revision() == before)
        return;
    m_cursor = std::min(m_cursor, m_flow.text().size());
    m_anchor = std::min(m_anchor, m_flow.text().size());
    changed(true);
    Q_EMIT textChanged();
    if (!m_measure.isActive())
        m_measure.start();
}

void TextBox::measureMore()
{
    // A few milliseconds at a time, so keys and frames go first.
    const auto [from, to] = shownRange();
    QElapsedTimer spent;
    spent.start();
    bool more = true;
    while (more && spent.elapsed() < measuringFor)
        more = m_flow.measureSome(1, from, to);
    settle(true);
    if (more)
        m_measure.start();
}

// --- layout ---

std::pair<qreal, qreal> TextBox::shownRange() const
{
    // In the flow's coordinates.
    if (m_scrolls)
        return {m_contentY - m_top, m_contentY - m_top + height()};
    const qreal from = std::max<qreal>(0, m_shownFrom);
    const qreal to = std::min<qreal>(std::max(height(), m_contentHeight), m_shownTo);
    return {from - m_top, to - m_top};
}

QPointF TextBox::toFlow(const QPointF &point) const
{
    return QPointF(point.x() - m_left, point.y() - m_top + (m_scrolls ? m_contentY : 0));
}

QPointF TextBox::fromFlow(const QPointF &point) const
{
    return QPointF(point.x() + m_left, point.y() + m_top - (m_scrolls ? m_contentY : 0));
}

void TextBox::changed(bool content)
{
    if (content)
        ++m_stamp;
    settle();
}

void TextBox::tellHeight()
{
    m_tellHeight.stop();
    m_heightTold.start();
    if (implicitHeight() == m_contentHeight && m_toldHeight == m_contentHeight)
        return;
    m_toldHeight = m_contentHeight;
    setImplicitHeight(m_contentHeight);
    Q_EMIT contentHeightChanged();
}

void TextBox::settle(bool quiet)
{
    if (!m_complete)
        return;
    if (m_settling) {
        m_settleAgain = true;
        return;
    }
    m_settling = true;
    const quint64 stamp = m_stamp;
    const QRectF cursorWas = m_cursorRect;
    const quint64 made = m_flow.layoutsMade();
    const qreal oldY = m_contentY;
    for (int round = 0; round < 4; ++round) {
        m_settleAgain = false;
        m_flow.setWidth(std::max<qreal>(1, width() - m_left - m_right));
        auto [from, to] = shownRange();
        // Whole bands: what is drawn is laid out here, not while it is painted.
        from = std::floor((from + m_top) / tileHeight) * tileHeight - m_top;
        to = std::ceil((to + m_top) / tileHeight) * tileHeight - m_top;
        const bool editable = !m_readOnly && !m_flow.given();
        const qreal moved = to > from ? m_flow.layOut(from, to, hasActiveFocus() && editable ? m_cursor : -1)
                                      : m_flow.layOut(from, from - 1, -1);
        // Pieces above the view measured for the first time: the text in view stays put.
        if (m_scrolls && moved != 0 && m_contentY > 0)
            m_contentY += moved;
        const qreal content = m_flow.height() + m_top + m_bottom;
        if (content != m_contentHeight) {
            m_contentHeight = content;
            // Measured in the background, the height is told a few times a second at most
            // (each telling moves a scroll bar or the blocks below: a frame).
            if (quiet && m_heightTold.isValid() && m_heightTold.elapsed() < heightToldEvery) {
                if (!m_tellHeight.isActive())
                    m_tellHeight.start(int(heightToldEvery - m_heightTold.elapsed()));
            } else {
                tellHeight();
            }
        }
        QRectF cursor;
        if (editable) {
            const QRectF at = m_flow.cursorRect(m_cursor, m_flow.preedit().isEmpty() ? -1 : m_preeditCursor);
            cursor = QRectF(fromFlow(at.topLeft()), at.size());
        }
        if (m_scrolls) {
            qreal y = m_contentY;
            if (m_keepCursorInView && editable) {
                const QRectF at = cursor.translated(0, m_contentY);
                if (at.top() - m_top < y)
                    y = at.top() - m_top;
                else if (at.bottom() + m_bottom > y + height())
                    y = at.bottom() + m_bottom - height();
            }
            y = std::clamp<qreal>(y, 0, std::max<qreal>(0, m_contentHeight - height()));
            if (y != m_contentY) {
                cursor.translate(0, m_contentY - y);
                m_contentY = y;
                m_settleAgain = true;
            }
        }
        if (cursor != m_cursorRect) {
            m_cursorRect = cursor;
            Q_EMIT cursorRectangleChanged();
        }
        if (!m_settleAgain)
            break;
    }
    m_keepCursorInView = false;
    m_settling = false;
    if (m_contentY != oldY)
        Q_EMIT contentYChanged();
    if (m_flow.layoutsMade() != made)
        ++m_stamp;
    if (!m_measure.isActive() && m_flow.unmeasured())
        m_measure.start();
    // Worked out again when the text, its width or its look changed.
    const std::array<qreal, 6> linesFor{qreal(m_flow.revision()), m_flow.width(), m_flow.lineHeight(), m_lineSpacing, m_top,
                                        m_bottom};
    if (m_maximumLines > 0 && linesFor != m_maximumLinesFor) {
        m_maximumLinesFor = linesFor;
        const qreal lines = m_flow.firstLinesHeight(m_maximumLines) + m_top + m_bottom;
        if (lines != m_maximumLinesHeight) {
            m_maximumLinesHeight = lines;
            // Told after this turn: a height bound to it may be what is being set now.
            QMetaObject::invokeMethod(this, &TextBox::maximumLinesChanged, Qt::QueuedConnection);
        }
    }
    // Measuring in the background draws nothing unless it changed what shows, and then a few
    // times a second at most (pieces measured above the view move it a little each time).
    if (quiet) {
        if ((m_stamp != stamp || m_contentY != oldY || m_cursorRect != cursorWas) && !m_quietRedraw.isActive())
            m_quietRedraw.start();
        return;
    }
    m_quietRedraw.stop();
    polish();
    update();
}

void TextBox::geometryChange(const QRectF &now, const QRectF &old)
{
    QQuickItem::geometryChange(now, old);
    if (now.size() != old.size()) {
        // A field that grows or shrinks as its text does keeps the caret in view.
        m_keepCursorInView = m_keepCursorInView || (m_scrolls && hasActiveFocus());
        changed(now.width() != old.width());
    }
}

void TextBox::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || (change == ItemVisibleHasChanged && !data.boolValue)) {
        // Off screen nothing is kept to draw: the bands are painted again when it shows.
        m_tiles.clear();
        m_nodesStale = true;
    }
    if (change == ItemVisibleHasChanged && data.boolValue)
        changed(false);
    if (change == ItemDevicePixelRatioHasChanged)
        changed(true);
}

// --- drawing ---

void TextBox::paintTile(int index, Tile &tile)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal top = index * tileHeight;
    QImage image(int(std::ceil(width() * dpr)), int(std::ceil(tileHeight * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0, -top);
    const QPointF origin(m_left, m_top);
    const QRectF clip(-m_left, top - m_top, width(), tileHeight);
    if (m_flow.text().isEmpty() && m_flow.preedit().isEmpty() && !m_placeholder.isEmpty()) {
        QTextLayout layout(m_placeholder, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(m_interfaceRtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(m_interfaceRtl ? Qt::AlignRight : Qt::AlignLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_flow.width());
            line.setPosition(QPointF(0, y));
            y += line.height() + m_lineSpacing;
        }
        layout.endLayout();
        painter.setPen(m_placeholderColor);
        layout.draw(&painter, origin);
    } else {
        const bool showSelection = hasActiveFocus() || m_readOnly || m_flow.given();
        const qsizetype from = showSelection ? std::min(m_cursor, m_anchor) : 0;
        const qsizetype to = showSelection ? std::max(m_cursor, m_anchor) : 0;
        m_flow.draw(&painter, origin, clip, from, to, {m_color, m_selectionColor, m_selectedTextColor});
    }
    painter.end();
    tile.image = std::move(image);
}

void TextBox::updatePolish()
{
    const auto [shownFrom, shownTo] = shownRange();
    // The bands in view, in the item's content coordinates (before scrolling).
    const qreal from = shownFrom + m_top;
    const qreal to = std::min(shownTo + m_top, std::max(m_contentHeight, height()));
    std::map<int, Tile> kept;
    if (to > from && width() > 0 && isVisible()) {
        const int first = std::max(0, int(std::floor(from / tileHeight)));
        const int last = int(std::floor((to - 0.001) / tileHeight));
        for (int i = first; i <= last; ++i) {
            auto it = m_tiles.find(i);
            Tile tile;
            if (it != m_tiles.end())
                tile = std::move(it->second);
            if (tile.stamp != m_stamp) {
                paintTile(i, tile);
                tile.stamp = m_stamp;
                tile.fresh = true;
                m_nodesStale = true;
            }
            kept.emplace(i, std::move(tile));
        }
    }
    if (kept.size() != m_tiles.size())
        m_nodesStale = true;
    m_tiles = std::move(kept);
    update();
}

QSGNode *TextBox::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<TextBoxNode *>(old);
    if (!root || m_nodesStale) {
        // A new set of bands gets a new root rather than new nodes under the old one: the
        // software renderer places nodes added later under a kept parent at the window's corner.
        auto *fresh = new TextBoxNode;
        for (auto &[index, tile] : m_tiles) {
            QSGImageNode *node = nullptr;
            if (root && !tile.fresh) {
                if (auto it = root->tiles.find(index); it != root->tiles.end()) {
                    node = it->second;
                    root->scroll->removeChildNode(node);
                    root->tiles.erase(it);
                }
            }
            if (!node) {
                if (tile.image.isNull())
                    continue;
                node = window()->createImageNode();
                node->setTexture(window()->createTextureFromImage(tile.image));
                node->setOwnsTexture(true);
                node->setFiltering(QSGTexture::Linear);
            }
            node->setRect(QRectF(0, index * tileHeight, tile.image.isNull() ? node->rect().width() : width(), tileHeight));
            tile.image = QImage();
            tile.fresh = false;
            fresh->tiles.emplace(index, node);
            fresh->scroll->appendChildNode(node);
        }
        fresh->cursor = window()->createRectangleNode();
        fresh->scroll->appendChildNode(fresh->cursor);
        delete root;
        root = fresh;
        m_nodesStale = false;
    }
    QMatrix4x4 matrix;
    if (m_scrolls)
        matrix.translate(0, float(-m_contentY));
    root->scroll->setMatrix(matrix);
    // A box that scrolls shows its text inside its padding where there is more of it beyond
    // (no sliver of the line above or below in the padding), else up to its edges.
    QRectF shows = boundingRect();
    if (m_scrolls) {
        if (m_contentY > 0.5)
            shows.setTop(m_top);
        if (m_contentY < m_contentHeight - height() - 0.5)
            shows.setBottom(height() - m_bottom);
    } else {
        shows.adjust(-width(), -height() - 1000, width(), height() + 1000);
    }
    root->clipTo(shows);
    const bool showCursor = hasActiveFocus() && !m_readOnly && !m_flow.given() && m_cursorShown
        && (m_flow.preedit().isEmpty() || m_preeditCursorShown);
    const QRectF cursor = m_cursorRect.translated(0, m_scrolls ? m_contentY : 0);
    root->cursor->setRect(showCursor ? QRectF(std::round(cursor.x()), cursor.y(), 1, cursor.height()) : QRectF());
    root->cursor->setColor(showCursor ? m_color : QColor(Qt::transparent));
    return root;
}

void TextBox::releaseResources()
{
    // The nodes own their textures and go with the scene graph; the painted bands go here.
    m_tiles.clear();
    m_nodesStale = true;
}

// --- positions ---

int TextBox::positionAt(qreal x, qreal y)
{
    settle();
    return int(m_flow.positionAt(toFlow(QPointF(x, y))));
}

QRectF TextBox::positionToRectangle(int position)
{
    settle();
    const QRectF at = m_flow.cursorRect(position);
    return QRectF(fromFlow(at.topLeft()), at.size());
}

QString TextBox::linkAt(qreal x, qreal y)
{
    if (!m_flow.given())
        return {};
    const qsizetype c = m_flow.characterAt(toFlow(QPointF(x, y)));
    if (c < 0)
        return {};
    const QTextLayout::FormatRange *range = m_flow.formatAt(c);
    return range && range->format.isAnchor() ? range->format.anchorHref() : QString();
}

void TextBox::ensureCursorVisible()
{
    m_keepCursorInView = true;
    settle();
}

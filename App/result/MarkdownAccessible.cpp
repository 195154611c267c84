/*
 * Presents the rows of a MarkdownModel as a two-level tree of accessible nodes: the first number
 * of a path picks a group of rows, the second an item of a list or a cell of a table. Groups are
 * built when first asked for and cached in m_groups, valid while m_grouped is true. Model signals
 * end in changedFrom(), which drops the cache when nobody reads and otherwise queues one settle().
 * That call regroups from just before the change, compares old groups with new and announces only
 * where they differ.
 */
#include "MarkdownAccessible.h"
#include "BlockColumn.h"
#include "MarkdownPieces.h"
#include "TableRows.h"

#include "Lang.h"

#include <QTextDocumentFragment>

namespace {

const QString kBullet = QStringLiteral("bullet");
const QString kTable = QStringLiteral("table");

// A row outside the model gives an invalid index and so an empty QVariant, which the callers turn
// into an empty string or a null pointer.
QVariant at(const MarkdownModel &model, int row, int role)
{
    return model.data(model.index(row), role);
}

// The plain text a rich-text fragment of the model shows, runs of spaces kept as the block's
// text item keeps them.
QString plainOf(const QString &html)
{
    if (html.isEmpty())
        return {};
    return QTextDocumentFragment::fromHtml(QStringLiteral("<span style=\"white-space:pre-wrap\">") + html
                                           + QStringLiteral("</span>"))
        .toPlainText();
}

// Null for a row that is not a table, since the cast of a null QObject stays null. Callers must
// test for it.
TableRows *tableAt(const MarkdownModel &model, int row)
{
    return qobject_cast<TableRows *>(at(model, row, MarkdownModel::RowsRole).value<QObject *>());
}

} // namespace

MarkdownAccessible::MarkdownAccessible(QQuickItem *parent)
    : AccessibleItem(parent)
{
}

void MarkdownAccessible::setModel(MarkdownModel *model)
{
    if (m_model == model)
        return;
    // Without this the old model would go on calling changedFrom() with row numbers that mean
    // nothing in the new one.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
            changedFrom(first);
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) {
            changedFrom(first);
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
            changedFrom(topLeft.row());
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { changedFrom(0); });
        // A long paragraph or a table grows through its own rows, not the model's: the text
        // changed, so the last block may have.
        connect(model, &MarkdownModel::textChanged, this, [this] {
            changedFrom(m_model ? qMax(0, m_model->rowCount() - 1) : 0);
        });
        // The QPointer clears itself, but the cached groups would still describe rows of the model
        // that is gone.
        connect(model, &QObject::destroyed, this, [this] { changedFrom(0); });
    }
    changedFrom(0);
    Q_EMIT modelChanged();
}

void MarkdownAccessible::setColumn(QQuickItem *column)
{
    if (m_column == column)
        return;
    m_column = column;
    Q_EMIT columnChanged();
}

void MarkdownAccessible::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

QString MarkdownAccessible::blockText(const MarkdownModel &model, int row)
{
    const QString kind = at(model, row, MarkdownModel::KindRole).toString();
    if (kind == QLatin1String("code"))
        return at(model, row, MarkdownModel::CodeRole).toString();
    // A table is read cell by cell through cellText(), and a rule has nothing to read.
    if (kind == kTable || kind == QLatin1String("rule"))
        return {};
    // A long paragraph has no html of its own in the model, so its text is put together from the
    // plain text of its pieces, in order.
    if (auto *pieces = qobject_cast<MarkdownPieces *>(at(model, row, MarkdownModel::PiecesRole).value<QObject *>())) {
        QString whole;
        for (int i = 0, n = pieces->rowCount(); i < n; ++i)
            whole += pieces->data(pieces->index(i), MarkdownPieces::PlainRole).toString();
        return whole;
    }
    const QString text = plainOf(at(model, row, MarkdownModel::HtmlRole).toString());
    if (kind == kBullet) {
        const QString marker = at(model, row, MarkdownModel::MarkerRole).toString();
        // A bullet says nothing; a number is read as written.
        if (!marker.isEmpty() && marker != QStringLiteral("•"))
            return marker + QLatin1Char(' ') + text;
    }
    return text;
}

QString MarkdownAccessible::cellText(const MarkdownModel &model, int row, int tableRow, int tableColumn)
{
    TableRows *rows = tableAt(model, row);
    if (!rows || tableRow < 0 || tableRow >= rows->rowCount())
        return {};
    // value() gives an empty string past the end of the list, so a row with fewer cells than the
    // table has columns reads as blank there.
    return plainOf(rows->at(tableRow).value(tableColumn));
}

QString MarkdownAccessible::kindAt(int row) const
{
    return m_model ? at(*m_model, row, MarkdownModel::KindRole).toString() : QString();
}

// Walks the rows once and lets each bullet row join the group before it if that is a list too.
// Rows para, bullet, bullet, table become groups starting at 0, 1 and 3 with counts 1, 2 and 1.
// Starting inside a list would make a second list of its remainder, so the row given should begin
// a group.
QList<MarkdownAccessible::Group> MarkdownAccessible::groupsFrom(int row) const
{
    QList<Group> out;
    if (!m_model)
        return out;
    for (int i = row, n = m_model->rowCount(); i < n; ++i) {
        const QString kind = kindAt(i);
        if (kind == kBullet && !out.isEmpty() && out.constLast().kind == kBullet) {
            ++out.last().count;
            continue;
        }
        Group g{kind, i, 1};
        if (kind == kTable)
            if (TableRows *rows = tableAt(*m_model, i)) {
                g.columns = rows->columns();
                // Counted as a full grid, with short rows filled up, to match the count that
                // nodeCount() gives.
                g.cells = rows->rowCount() * g.columns;
            }
        out.append(g);
    }
    return out;
}

const QList<MarkdownAccessible::Group> &MarkdownAccessible::groups() const
{
    if (!m_grouped) {
        m_groups = groupsFrom(0);
        m_grouped = true;
    }
    return m_groups;
}

// With groups starting at rows 0, 1 and 3, row 2 finds the third group as the first one after it
// and so returns 1. A row past the end belongs to the last group; with no groups the result is 0,
// which callers must not take as a valid index.
int MarkdownAccessible::groupOf(int row) const
{
    const auto &all = groups();
    // The last group that begins at or before the row.
    auto it = std::upper_bound(all.begin(), all.end(), row, [](int r, const Group &g) { return r < g.first; });
    return it == all.begin() ? 0 : int(it - all.begin()) - 1;
}

QRectF MarkdownAccessible::areaOf(int first, int count) const
{
    // The column keeps every block's place and height, with or without a view.
    const auto *column = qobject_cast<const BlockColumn *>(m_column.data());
    // An empty area is the answer when the column is not a BlockColumn or the range does not lie
    // wholly inside the model, as a cached group may not after rows were removed.
    if (!column || !m_model || first < 0 || count <= 0 || first + count > m_model->rowCount())
        return {};
    QRectF area;
    for (int i = first; i < first + count; ++i)
        area |= column->mapRectToItem(this, QRectF(0, column->blockY(i), column->width(), column->blockHeight(i)));
    return area;
}

AccessibleItem::Node MarkdownAccessible::self() const
{
    Node n;
    n.role = QAccessible::Section;
    n.name = m_name;
    return n;
}

// An empty path asks for the groups, a path of one number for the children of that group. Items
// and cells have no children, so longer paths give 0.
int MarkdownAccessible::nodeCount(const Path &path) const
{
    if (!m_model)
        return 0;
    const auto &all = groups();
    if (path.isEmpty())
        return int(all.size());
    if (path.size() != 1 || path.first() < 0 || path.first() >= all.size())
        return 0;
    const Group &g = all.at(path.first());
    if (g.kind == kBullet)
        return g.count;
    if (g.kind == kTable)
        if (TableRows *rows = tableAt(*m_model, g.first))
            return rows->rowCount() * rows->columns();
    return 0;
}

AccessibleItem::Node MarkdownAccessible::node(const Path &path) const
{
    Node n;
    const auto &all = groups();
    if (!m_model || path.isEmpty() || path.first() < 0 || path.first() >= all.size())
        return n;
    const Group &g = all.at(path.first());
    if (path.size() == 1) {
        n.area = areaOf(g.first, g.count);
        if (g.kind == kBullet) {
            n.role = QAccessible::List;
        } else if (g.kind == kTable) {
            n.role = QAccessible::Table;
            // The first row heads the columns, as it is drawn.
            if (TableRows *rows = tableAt(*m_model, g.first); rows && rows->rowCount() > 0) {
                // The header row is left out of this count, yet its cells are still children. A
                // table of 3 rows and 2 columns has rows 2 but six children: 0 and 1 are headers,
                // 2 to 5 are cells.
                n.rows = rows->rowCount() - 1;
                n.columns = rows->columns();
                n.headed = true;
            }
        } else if (g.kind == QLatin1String("rule")) {
            n.role = QAccessible::Separator;
        } else {
            n.role = g.kind == QLatin1String("heading") ? QAccessible::Heading
                   : g.kind == QLatin1String("code")    ? QAccessible::Section
                                                        : QAccessible::Paragraph;
            if (g.kind == QLatin1String("code"))
                n.name = tr2(QStringLiteral("Code"), QString::fromUtf8("شيفرة"));
            n.hasText = true;
            n.text = blockText(*m_model, g.first);
        }
        return n;
    }
    const int i = path.at(1);
    if (path.size() != 2 || i < 0)
        return n;
    if (g.kind == kBullet && i < g.count) {
        n.role = QAccessible::ListItem;
        n.hasText = true;
        n.text = blockText(*m_model, g.first + i);
        n.area = areaOf(g.first + i, 1);
    } else if (g.kind == kTable) {
        TableRows *rows = tableAt(*m_model, g.first);
        const int columns = rows ? rows->columns() : 0;
        // Guards the divisions below. Cells are numbered row by row: with 2 columns, child 3 is
        // table row 3 / 2 = 1, column 3 % 2 = 1.
        if (columns > 0) {
            n.role = i < columns ? QAccessible::ColumnHeader : QAccessible::Cell;
            n.hasText = true;
            n.text = cellText(*m_model, g.first, i / columns, i % columns);
            n.name = n.text;
        }
    }
    return n;
}

void MarkdownAccessible::changedFrom(int row)
{
    // Several changes may arrive before settle() runs; the lowest row covers them all, and -1
    // means none is waiting.
    m_changedFrom = m_changedFrom < 0 ? row : qMin(m_changedFrom, row);
    if (!isRead()) {
        // Nobody reads: grouped again when someone asks.
        m_grouped = false;
        m_changedFrom = -1;
        return;
    }
    if (m_settling)
        return;
    m_settling = true;
    // Queued because one update of the model can emit several signals, and its rows should be read
    // only after the last of them.
    QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
}

void MarkdownAccessible::settle()
{
    m_settling = false;
    const int from = std::exchange(m_changedFrom, -1);
    if (from < 0)
        return;
    // With no cached groups there is nothing to compare with, so the whole tree is announced as
    // new.
    if (!m_grouped || !m_model) {
        m_grouped = false;
        nodesReset();
        return;
    }
    // m_grouped is still true here, so groupOf() below searches the old groups.
    const QList<Group> old = m_groups;
    // The group before the change too: an item added after a list joins it.
    const int g = qMax(0, groupOf(from) - 1);
    // If rows 0 and 1 are a list and the paragraph in row 2 becomes an item, groupOf(2) is 1 and g
    // is 0, so the list is built again with count 3. Groups before g are taken over as they are.
    QList<Group> fresh = old.first(qMin<qsizetype>(g, old.size()));
    fresh += groupsFrom(g < old.size() ? old.at(g).first : from);
    // Stored before anything is announced, so a reader that asks during a notification gets the
    // new groups.
    m_groups = fresh;
    for (int d = g;; ++d) {
        if (d >= old.size() || d >= fresh.size()) {
            if (old.size() != fresh.size())
                nodesReplaced({}, d);
            break;
        }
        const Group &was = old.at(d);
        const Group &now = fresh.at(d);
        // Once a group differs in kind or first row, the ones after it no longer line up, so all
        // from here on are replaced together.
        if (was.kind != now.kind || was.first != now.first) {
            nodesReplaced({}, d);
            break;
        }
        nodeChanged({d});
        // A list that grows from 2 to 3 items replaces its children from 2 on; the first two keep
        // their nodes.
        if (now.kind == kBullet && was.count != now.count)
            nodesReplaced({d}, qMin(was.count, now.count));
        else if (now.kind == kTable && (was.columns != now.columns || was.cells != now.cells))
            // Rows come at the end; with other columns every cell is another.
            nodesReplaced({d}, was.columns == now.columns ? qMin(was.cells, now.cells) : 0);
    }
}

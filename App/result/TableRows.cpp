#include "TableRows.h"

TableRows::TableRows(QObject *parent) : QAbstractListModel(parent) {}

void TableRows::put(int row, const QStringList &cells)
{
    qsizetype before = 0;
    if (row >= m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows.append(cells);
        endInsertRows();
    } else if (m_rows.at(row) != cells) {
        before = m_rows.at(row).size();
        m_rows[row] = cells;
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at);
    } else {
        return;
    }
    if (cells.size() > m_columns) {
        m_columns = int(cells.size());
        Q_EMIT columnsChanged();
    } else if (before == m_columns && cells.size() < before) {
        // The row may have been the only one that wide.
        countColumns();
    }
}

void TableRows::keep(int count)
{
    if (count >= m_rows.size())
        return;
    beginRemoveRows({}, count, int(m_rows.size()) - 1);
    m_rows.resize(count);
    endRemoveRows();
    countColumns();
}

void TableRows::countColumns()
{
    int columns = 0;
    for (const QStringList &row : std::as_const(m_rows))
        columns = std::max(columns, int(row.size()));
    if (columns != m_columns) {
        m_columns = columns;
        Q_EMIT columnsChanged();
    }
}

int TableRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TableRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != CellsRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> TableRows::roleNames() const
{
    return {{CellsRole, "cells"}};
}

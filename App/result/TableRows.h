#pragma once
// The rows of a pipe table of an answer as a list model, each row its cells as rich text, for
// the table's view. While a table streams, rows are only added at its end and only its last row
// changes: a row is told changed only when its cells differ, so the view lays out only what is
// new however long the table has grown. Main thread only.
#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>

class TableRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Markdown model for its tables")
    // The most cells any row has.
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)

public:
    enum Role {
        CellsRole = Qt::UserRole + 1, // "cells": the row's cells as rich text
    };
    Q_ENUM(Role)

    explicit TableRows(QObject *parent = nullptr);

    // Sets row `row` (an existing one or the next), telling the view only what changed.
    void put(int row, const QStringList &cells);
    // Keeps the first `count` rows.
    void keep(int count);
    [[nodiscard]] const QStringList &at(int row) const { return m_rows.at(row); }

    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void columnsChanged();

private:
    void countColumns();

    QList<QStringList> m_rows;
    int m_columns = 0;
};

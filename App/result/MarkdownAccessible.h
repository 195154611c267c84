#pragma once
// A Markdown answer as a screen reader reads it: under the item, one node per block of the
// answer's model, in reading order — a heading, a paragraph, a list of items (a run of bullet
// or numbered items), a table of cells by row and column (the first row its column headers),
// code, a rule — each with the whole plain text it shows. The nodes are read from the model
// (the rows the block views read) when a reader asks, never from the block views, which a long
// answer does not keep: the column lets the content of blocks far from the view go. Nothing is
// done while no reader asks; with one, a change of the answer is looked at once the change is
// over, new blocks are announced as they come and their text is never pushed, so a streaming
// answer does not flood the reader. Main thread only.
#include "AccessibleItem.h"
#include "MarkdownModel.h"

#include <QPointer>
#include <QQmlEngine>

class MarkdownAccessible : public AccessibleItem
{
    Q_OBJECT
    QML_ELEMENT
    // The blocks read.
    Q_PROPERTY(MarkdownModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The item whose children other than repeaters are the blocks' views, in row order: where
    // each block is on screen (none: the whole item).
    Q_PROPERTY(QQuickItem *column READ column WRITE setColumn NOTIFY columnChanged)
    // What the reader calls the whole ("Answer"); empty for none.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit MarkdownAccessible(QQuickItem *parent = nullptr);

    [[nodiscard]] MarkdownModel *model() const { return m_model; }
    void setModel(MarkdownModel *model);
    [[nodiscard]] QQuickItem *column() const { return m_column; }
    void setColumn(QQuickItem *column);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);

    // What the reader finds (AccessibleItem).
    [[nodiscard]] Node self() const override;
    [[nodiscard]] int nodeCount(const Path &path) const override;
    [[nodiscard]] Node node(const Path &path) const override;

    // The plain text a block shows, as the reader reads it (rows of the model).
    [[nodiscard]] static QString blockText(const MarkdownModel &model, int row);
    // The plain text of a table's cell (row, column of the table), "" past its end.
    [[nodiscard]] static QString cellText(const MarkdownModel &model, int row, int tableRow, int tableColumn);

Q_SIGNALS:
    void modelChanged();
    void columnChanged();
    void nameChanged();

private:
    // Consecutive rows read as one node: a run of items is one list, anything else one row.
    struct Group
    {
        QString kind; // the model's kind of its rows ("bullet" for a list)
        int first = 0;
        int count = 1;
        // A table's columns and cells.
        int columns = 0;
        int cells = 0;
    };
    [[nodiscard]] const QList<Group> &groups() const;
    [[nodiscard]] QList<Group> groupsFrom(int row) const;
    [[nodiscard]] int groupOf(int row) const;
    [[nodiscard]] QRectF areaOf(int first, int count) const;
    [[nodiscard]] QString kindAt(int row) const;
    // The model changed from `row` on (at least its last row may have, through its pieces).
    void changedFrom(int row);
    void settle();

    QPointer<MarkdownModel> m_model;
    QPointer<QQuickItem> m_column;
    QString m_name;
    mutable QList<Group> m_groups;
    mutable bool m_grouped = false;
    int m_changedFrom = -1;
    bool m_settling = false;
};

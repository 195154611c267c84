#pragma once
// The blocks of a Markdown text as a list model, one row per block, for the answer view.
//
// A streamed answer only grows, and only its last block can change: when text is appended (or a
// new text begins with the old one), the lines read before are not read again, rows of closed
// blocks are never touched, and a row is reported changed only when its block really differs.
// Any other change of the text is parsed in full, and still only rows that differ are reported.
// A paragraph longer than MarkdownPieces::pieceLength is shown in pieces, and a table as a
// model of its rows (TableRows), so that the open block of a streamed answer costs the same at
// every flush however long it has grown.
//
// What is shown has a ceiling (shownMost characters): a text that passes it is shown up to there
// and the text beyond is not read at all. Tables are bounded apart: each shows at most
// tableCellsMost cells and all of an answer's tables together cellsMost, whole rows only, and
// what follows a table is shown as ever. Either way heldBack tells the view, which says where the
// rest is.
#include "Markdown.h"
#include "MarkdownPieces.h"
#include "TableRows.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <deque>

class MarkdownModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The whole Markdown source so far.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Number of blocks.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Not all of the text is shown: it went past shownMost, or a table past its cells.
    Q_PROPERTY(bool heldBack READ heldBack NOTIFY heldBackChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading", "para", "bullet", "code", "table", "rule"
        HtmlRole,                    // heading, paragraph or item text as rich text
        CodeRole,                    // code lines as plain text
        LevelRole,                   // heading level
        MarkerRole,                  // "•", "1.", "2)" …
        CellsRole,                   // table cells as rich text: a list of rows of strings (the view reads rows)
        DirectionRole,               // "ltr" or "rtl" from the block's first strong letter, "" without one
        PiecesRole,                  // a long paragraph's MarkdownPieces (its html is then empty), else null
        RowsRole,                    // a table's TableRows, else null
    };
    Q_ENUM(Role)

    // How much of a text is shown at most, in characters (never a user-perceived character in
    // part). Every cell of a table is a view of its own: one table shows at most tableCellsMost
    // cells and all tables of the text together at most cellsMost; rows past that are not shown.
    static constexpr qsizetype shownMost = 400'000;
    static constexpr qsizetype tableCellsMost = 1'000;
    static constexpr qsizetype cellsMost = 2'000;

    explicit MarkdownModel(QObject *parent = nullptr);
    ~MarkdownModel() override;

    // The text shown: all of it, unless it went past the ceiling (heldBack).
    [[nodiscard]] QString text() const;
    // Takes a whole new text. Checking that it still begins with the lines already read costs
    // one comparison of that much text; use append() where the caller knows the text only grew.
    void setText(const QString &text);
    // Adds to the end of the text: work in proportion to the addition and the open block only.
    Q_INVOKABLE void append(const QString &more);
    [[nodiscard]] bool heldBack() const { return m_heldBack; }

    // The parsed blocks, in row order.
    [[nodiscard]] QList<Markdown::Block> blocks() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void textChanged();
    void countChanged();
    void heldBackChanged();

private:
    // How much of a text fits under the ceiling, read once as the text grows.
    class Ceiling
    {
    public:
        // How many characters of `more`, which follows what was measured so far, are shown;
        // `before` is the end of that text (a character there may go on in `more`).
        qsizetype fit(QStringView before, QStringView more);
        // Nothing more fits.
        [[nodiscard]] bool full() const { return m_full; }

    private:
        qsizetype m_used = 0;
        bool m_full = false;
    };

    struct Row
    {
        Markdown::Block block;
        QString html;
        Markdown::Direction direction = Markdown::Direction::Neutral;
        MarkdownPieces *pieces = nullptr; // owned by the model
        TableRows *table = nullptr;       // owned by the model
        // A table's rows shown, each by its first strong letter.
        QList<Markdown::Direction> rowDirections;
        // Table cells shown by the rows before this one, and by this one.
        qsizetype cellsBefore = 0;
        qsizetype cells = 0;
        // A table some of whose rows are not shown.
        bool cut = false;
    };
    Row render(const Markdown::Block &block, qsizetype cellsBefore);
    // Brings a table's rows to the block's, as many as its share of cells allows, rendering only
    // the rows that differ.
    void showRows(Row &row, const QList<QStringList> &before, const Markdown::Block &block);
    // Brings row i to the block; false when nothing the view reads changed.
    bool update(qsizetype i, const Markdown::Block &block, qsizetype settled, qsizetype cellsBefore);
    Row make(const Markdown::Block &block, qsizetype settled, qsizetype cellsBefore);
    void drop(Row &row);
    // Makes rows from `from` on equal to the given blocks, reporting only what differs. `settled`
    // is how much of a paragraph among `tail` is final.
    void apply(qsizetype from, const QList<Markdown::Block> &closed, const QList<Markdown::Block> &tail,
               qsizetype settled);

    // Takes the part of the text that fits under the ceiling; the rest is held back.
    QStringView shown(QStringView more);
    // The last characters of the text taken so far (at most n).
    [[nodiscard]] QString lastOfText(qsizetype n) const;
    // heldBack from the ceiling and the tables.
    void tellHeldBack();

    // The text is m_text followed by the additions in m_more: appending never moves the text
    // read so far, so no flush pays for copying a long answer into a larger buffer.
    mutable QString m_text;
    mutable std::deque<QString> m_more;
    Markdown::Stream m_stream;
    QList<Row> m_rows;
    Ceiling m_ceiling;
    qsizetype m_cutTables = 0; // rows that are tables cut short
    bool m_heldBack = false;
};

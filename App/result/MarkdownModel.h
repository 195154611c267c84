#pragma once
// The blocks of a Markdown text as a list model, one row per block, for the answer view.
//
// A streamed answer only grows, and only its last block can change: when text is appended (or a
// new text begins with the old one), the lines read before are not read again, rows of closed
// blocks are never touched, and a row is reported changed only when its block really differs.
// Any other change of the text is parsed in full, and still only rows that differ are reported.
// A paragraph longer than MarkdownPieces::pieceLength is shown in pieces, so that the open
// paragraph of a streamed answer costs the same at every flush however long it has grown.
#include "Markdown.h"
#include "MarkdownPieces.h"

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

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading", "para", "bullet", "code", "table", "rule"
        HtmlRole,                    // heading, paragraph or item text as rich text
        CodeRole,                    // code lines as plain text
        LevelRole,                   // heading level
        MarkerRole,                  // "•", "1.", "2)" …
        CellsRole,                   // table cells as rich text: a list of rows of strings
        DirectionRole,               // "ltr" or "rtl" from the block's first strong letter, "" without one
        PiecesRole,                  // a long paragraph's MarkdownPieces (its html is then empty), else null
    };
    Q_ENUM(Role)

    explicit MarkdownModel(QObject *parent = nullptr);
    ~MarkdownModel() override;

    [[nodiscard]] QString text() const;
    // Takes a whole new text. Checking that it still begins with the lines already read costs
    // one comparison of that much text; use append() where the caller knows the text only grew.
    void setText(const QString &text);
    // Adds to the end of the text: work in proportion to the addition and the open block only.
    Q_INVOKABLE void append(const QString &more);

    // The parsed blocks, in row order.
    [[nodiscard]] QList<Markdown::Block> blocks() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void textChanged();
    void countChanged();

private:
    struct Row
    {
        Markdown::Block block;
        QString html;
        QList<QStringList> cells;
        Markdown::Direction direction = Markdown::Direction::Neutral;
        MarkdownPieces *pieces = nullptr; // owned by the model
    };
    static Row render(const Markdown::Block &block);
    // Brings row i to the block; false when nothing the view reads changed.
    bool update(qsizetype i, const Markdown::Block &block, qsizetype settled);
    Row make(const Markdown::Block &block, qsizetype settled);
    void drop(Row &row);
    // Makes rows from `from` on equal to the given blocks, reporting only what differs. `settled`
    // is how much of a paragraph among `tail` is final.
    void apply(qsizetype from, const QList<Markdown::Block> &closed, const QList<Markdown::Block> &tail,
               qsizetype settled);

    // The text is m_text followed by the additions in m_more: appending never moves the text
    // read so far, so no flush pays for copying a long answer into a larger buffer.
    mutable QString m_text;
    mutable std::deque<QString> m_more;
    Markdown::Stream m_stream;
    QList<Row> m_rows;
};

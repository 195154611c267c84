#pragma once
// A long paragraph of an answer as a list of rows, each rendered on its own, for a view that lays
// them out as one text (TextBox: it cuts the text for its layout itself, where nothing crosses;
// the rows only say what changed). While the paragraph streams only its last row changes: a row
// is cut off once it is long enough, at a place where the inline Markdown before it can no
// longer change (inlineCutsPast()), so each added piece of text costs the same however long the
// paragraph has grown (a run without blanks is cut inside now and then, and something left open
// for thousands of characters is given up and stays text). Emphasis left open (an opening "**"
// whose closer has not come) does not hold the cuts back: the rows bet that it stays open, as it
// shows while it streams, and are made again once it closes. The part after the last cut is shown
// in rows of about a piece too (its formatting carried across), so a view lays out again only
// what changed. Main thread only.
#include "Markdown.h"

#include <QAbstractListModel>
#include <QQmlEngine>

class MarkdownPieces : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Markdown model for its long paragraphs")

public:
    enum Role {
        HtmlRole = Qt::UserRole + 1, // "rich": the row as rich text
        PlainRole,                   // "plain": what the row shows, as plain text
        SpansRole,                   // "spans": its styled runs (TextSpans)
    };
    Q_ENUM(Role)

    // A paragraph is shown in pieces once it is longer than this; and pieces are about as long.
    static constexpr qsizetype pieceLength = 1500;

    explicit MarkdownPieces(QObject *parent = nullptr);

    // Shows the paragraph's text, of which the first `settled` characters are final (no later
    // text changes them). A text that does not begin with the pieces already cut starts over.
    void show(const QString &text, qsizetype settled);
    // The paragraph's direction, from the first strong letter of what it shows.
    [[nodiscard]] Markdown::Direction direction() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    struct Piece
    {
        QString html;
        QString plain;
        QList<InlineSpan> spans;
        Markdown::Direction direction = Markdown::Direction::Neutral;
        bool operator==(const Piece &) const = default;
    };
    // The row showing `shown`.
    static Piece piece(const InlineText &shown);
    // Sets row `row` (an existing one or the next), telling the view only what changed.
    void put(int row, Piece piece);
    // The same for a piece after the rows before it.
    void put(int row, const InlineText &shown);
    // Starts over: no row, nothing cut.
    void clear();

    // The text of the pieces that are cut off: every text shown since begins with it.
    QString m_cut;
    // What the cut text leaves open for later text (see inlineCarry()).
    QString m_carry;
    int m_cutRows = 0;     // rows of the cut pieces
    QList<Piece> m_pieces; // the cut pieces, then the rows of the open part
};

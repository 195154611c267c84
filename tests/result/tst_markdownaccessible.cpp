// What a screen reader reads of an answer: the nodes MarkdownAccessible gives for the blocks of
// its model (roles, whole plain texts, lists of items, tables by row and column), read from the
// model with no block views at all, and how they follow a streamed answer (a node that grows is
// read again and stays the same node; new blocks come as new nodes; a replaced text starts over).
#include "MarkdownAccessible.h"
#include "MarkdownModel.h"
#include "MarkdownPieces.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPointer>
#include <QTest>

namespace {

QAccessibleInterface *readerOf(MarkdownAccessible &item)
{
    return QAccessible::queryAccessibleInterface(&item);
}

// One line per node under the item, depth first: "role: text" (a table says its size).
QStringList describe(QAccessibleInterface *iface, int depth = 0)
{
    QStringList out;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *c = iface->child(i);
        QString line = QString(depth * 2, QLatin1Char(' '))
                     + QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(c->role()));
        if (auto *table = c->tableInterface())
            line += QStringLiteral(" %1x%2").arg(table->rowCount()).arg(table->columnCount());
        if (!c->text(QAccessible::Name).isEmpty())
            line += QStringLiteral(" [") + c->text(QAccessible::Name) + QLatin1Char(']');
        if (auto *text = c->textInterface())
            line += QStringLiteral(": ") + text->text(0, text->characterCount());
        out << line;
        out << describe(c, depth + 1);
    }
    return out;
}

QString wholeText(QAccessibleInterface *iface)
{
    auto *text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
}

// Lets the queued look at a change run.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestMarkdownAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("read");

        QTest::newRow("heading and paragraph, inline marks read as they show")
            << QStringLiteral("## Three days\n\nWalk **Alfama** early and take [tram 28](https://example.com).")
            << QStringList{QStringLiteral("Heading: Three days"),
                           QStringLiteral("Paragraph: Walk Alfama early and take tram 28.")};
        QTest::newRow("a run of items is one list; a number is read as written")
            << QStringLiteral("- one\n- two\n3) three\n\nAfter.")
            << QStringList{QStringLiteral("List"), QStringLiteral("  ListItem: one"), QStringLiteral("  ListItem: two"),
                           QStringLiteral("  ListItem: 3) three"), QStringLiteral("Paragraph: After.")};
        QTest::newRow("two lists apart are two lists")
            << QStringLiteral("- a\n\nBetween.\n\n- b")
            << QStringList{QStringLiteral("List"), QStringLiteral("  ListItem: a"), QStringLiteral("Paragraph: Between."),
                           QStringLiteral("List"), QStringLiteral("  ListItem: b")};
        QTest::newRow("a table: headers first, then the rows; a short row's cell is empty")
            << QStringLiteral("| Day | Where |\n|---|---|\n| 1 | **Alfama** |\n| 2 |")
            << QStringList{QStringLiteral("Table 2x2"),
                           QStringLiteral("  ColumnHeader [Day]: Day"), QStringLiteral("  ColumnHeader [Where]: Where"),
                           QStringLiteral("  Cell [1]: 1"), QStringLiteral("  Cell [Alfama]: Alfama"),
                           QStringLiteral("  Cell [2]: 2"), QStringLiteral("  Cell: ")};
        QTest::newRow("code keeps its lines and indentation; a rule is a separator")
            << QStringLiteral("```js\nif (a)\n    b();\n```\n\n---\n\nEnd **here")
            << QStringList{QStringLiteral("Section [Code]: if (a)\n    b();"), QStringLiteral("Separator"),
                           QStringLiteral("Paragraph: End **here")};
        QTest::newRow("Arabic reads as written")
            << QString::fromUtf8("## أسبوع على البحر\n\n- احمل القليل\n\nرحلة **سعيدة**.")
            << QStringList{QString::fromUtf8("Heading: أسبوع على البحر"), QStringLiteral("List"),
                           QString::fromUtf8("  ListItem: احمل القليل"), QString::fromUtf8("Paragraph: رحلة سعيدة.")};
    }

    void blocks()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, read);
        MarkdownModel model;
        model.setText(markdown);
        MarkdownAccessible item;
        item.setModel(&model);
        item.setName(QStringLiteral("Answer"));
        QAccessibleInterface *reader = readerOf(item);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::Section);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Answer"));
        QCOMPARE(describe(reader), read);
    }

    // A paragraph far longer than a piece, shown in pieces, is read whole.
    void longParagraphWhole()
    {
        QString paragraph;
        for (int k = 1; paragraph.size() < 20'000; ++k)
            paragraph += QStringLiteral("Sentence %1 about the tides, *calm* and long. ").arg(k);
        paragraph = paragraph.trimmed();
        MarkdownModel model;
        model.setText(QStringLiteral("Before.\n\n") + paragraph + QStringLiteral("\n\nAfter."));
        QVERIFY(model.data(model.index(1), MarkdownModel::PiecesRole).value<QObject *>());
        MarkdownAccessible item;
        item.setModel(&model);
        QAccessibleInterface *node = readerOf(item)->child(1);
        QString shown = paragraph;
        shown.remove(QLatin1Char('*'));
        QCOMPARE(node->role(), QAccessible::Paragraph);
        QCOMPARE(wholeText(node), shown);
        auto *text = node->textInterface();
        QCOMPARE(text->characterCount(), int(shown.size()));
        QCOMPARE(text->text(shown.size() - 9, shown.size()), shown.right(9));
        // A word where the pieces meet reads as one word.
        const int middle = int(shown.indexOf(QStringLiteral("Sentence 200 ")));
        QVERIFY(middle > 0);
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(middle + 2, QAccessible::WordBoundary, &start, &end).trimmed(), QStringLiteral("Sentence"));
    }

    // While an answer streams, the node of the block that grows stays and reads its new text;
    // new blocks are new nodes after it.
    void followsAStream()
    {
        MarkdownModel model;
        MarkdownAccessible item;
        item.setModel(&model);
        model.append(QStringLiteral("## Plan\n\nDay one is "));
        QAccessibleInterface *reader = readerOf(item);
        QCOMPARE(reader->childCount(), 2);
        QAccessibleInterface *para = reader->child(1);
        QCOMPARE(wholeText(para), QStringLiteral("Day one is"));
        model.append(QStringLiteral("for the old town"));
        settle();
        QCOMPARE(reader->child(1), para);
        QCOMPARE(wholeText(para), QStringLiteral("Day one is for the old town"));
        model.append(QStringLiteral(".\n\n- walk\n"));
        settle();
        QCOMPARE(reader->childCount(), 3);
        QCOMPARE(reader->child(1), para);
        QCOMPARE(wholeText(para), QStringLiteral("Day one is for the old town."));
        QAccessibleInterface *list = reader->child(2);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface *first = list->child(0);
        model.append(QStringLiteral("- eat\n- sleep\n"));
        settle();
        QCOMPARE(reader->child(2), list);
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->child(0), first);
        QCOMPARE(wholeText(list->child(2)), QStringLiteral("sleep"));
        // A table that grows row by row.
        model.append(QStringLiteral("\n| A | B |\n|---|---|\n| 1 | 2 |\n"));
        settle();
        QAccessibleInterface *table = reader->child(3);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->tableInterface()->rowCount(), 1);
        model.append(QStringLiteral("| 3 | 4 |\n"));
        settle();
        QCOMPARE(reader->child(3), table);
        QCOMPARE(table->tableInterface()->rowCount(), 2);
        QCOMPARE(wholeText(table->tableInterface()->cellAt(1, 1)), QStringLiteral("4"));
    }

    // A block that turns into another kind is another node; a text that starts over is read anew.
    void replacedBlocks()
    {
        MarkdownModel model;
        MarkdownAccessible item;
        item.setModel(&model);
        model.setText(QStringLiteral("Intro.\n\nNot a list yet"));
        QAccessibleInterface *reader = readerOf(item);
        QCOMPARE(reader->childCount(), 2);
        QCOMPARE(reader->child(1)->role(), QAccessible::Paragraph);
        model.setText(QStringLiteral("Intro.\n\n- now a list"));
        settle();
        QCOMPARE(reader->childCount(), 2);
        QCOMPARE(reader->child(1)->role(), QAccessible::List);
        QCOMPARE(wholeText(reader->child(1)->child(0)), QStringLiteral("now a list"));
        model.setText(QStringLiteral("Another answer altogether."));
        settle();
        QCOMPARE(describe(reader), QStringList{QStringLiteral("Paragraph: Another answer altogether.")});
        model.setText(QString());
        settle();
        QCOMPARE(reader->childCount(), 0);
    }

    // Cells know their place, and a cell under the header row knows its column's header.
    void cellsByRowAndColumn()
    {
        MarkdownModel model;
        model.setText(QStringLiteral("| Day | Where |\n|---|---|\n| 1 | Bay |\n| 2 | Cliffs |"));
        MarkdownAccessible item;
        item.setModel(&model);
        QAccessibleInterface *table = readerOf(item)->child(0);
        auto *grid = table->tableInterface();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->columnDescription(1), QStringLiteral("Where"));
        QAccessibleInterface *cliffs = grid->cellAt(1, 1);
        QCOMPARE(wholeText(cliffs), QStringLiteral("Cliffs"));
        auto *cell = cliffs->tableCellInterface();
        QVERIFY(cell);
        QCOMPARE(cell->rowIndex(), 1);
        QCOMPARE(cell->columnIndex(), 1);
        QCOMPARE(cell->table(), table);
        const auto heads = cell->columnHeaderCells();
        QCOMPARE(heads.size(), 1);
        QCOMPARE(wholeText(heads.first()), QStringLiteral("Where"));
        QAccessibleInterface *head = table->child(0);
        QCOMPARE(head->role(), QAccessible::ColumnHeader);
        QCOMPARE(head->tableCellInterface()->rowIndex(), -1);
        QCOMPARE(table->indexOfChild(cliffs), 5);
        QCOMPARE(cliffs->parent(), table);
    }

    // Nothing is read, and nothing kept, before a reader asks.
    void quietWithoutAReader()
    {
        MarkdownModel model;
        QPointer<MarkdownAccessible> item = new MarkdownAccessible;
        item->setModel(&model);
        for (int i = 0; i < 50; ++i)
            model.append(QStringLiteral("Line %1 of a long answer.\n\n").arg(i));
        settle();
        // Asked afterwards, the reader finds every block as it is now.
        QCOMPARE(readerOf(*item)->childCount(), 50);
        QCOMPARE(wholeText(readerOf(*item)->child(49)), QStringLiteral("Line 49 of a long answer."));
        delete item;
    }
};

QTEST_MAIN(TestMarkdownAccessible)
#include "tst_markdownaccessible.moc"

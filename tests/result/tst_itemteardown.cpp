// Items that lay out on their children's signals, destroyed while those children still signal:
// QQuickItem's destructor takes the children off one by one after the item's own destructor
// has run, and a child that changes as it leaves (shown again, resized by a binding on its
// parent) signals then. Nothing of the item may be reached by that point. A plain build shows
// little; the sanitizer build (tools/testing/asan.sh) and Qt's checks in a debug build stop on
// any such call.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>
#include <vector>

class TestItemTeardown : public QObject
{
    Q_OBJECT

    QQmlEngine engine;

private Q_SLOTS:
    void initTestCase() { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void childrenSignalAsTheItemGoes_data()
    {
        QTest::addColumn<QString>("qml");
        // The signal the children give on leaving (the fixture's proof that it tests something).
        QTest::addColumn<QByteArray>("leaving");
        // Hidden: the children count as shown again once they have no parent. Children sized by
        // a binding come from a Repeater: their bindings live on while the item goes (those of
        // children declared in the item's own file go with its context first).
        QTest::newRow("flow, hidden") << QStringLiteral("FlowBox { visible: false; width: 200\n"
                                                        "  Rectangle { width: 80; height: 20 }\n"
                                                        "  Rectangle { width: 80; height: 20 }\n"
                                                        "  Rectangle { width: 80; height: 20 } }")
                                      << QByteArray(SIGNAL(visibleChanged()));
        QTest::newRow("flow layout, sized by it")
            << QStringLiteral("FlowBox { style: FlowBox.FlowLayout; width: 200\n"
                              "  Repeater { model: 6; Rectangle { width: 60; height: parent ? 20 : 0 } } }")
            << QByteArray(SIGNAL(heightChanged()));
        QTest::newRow("block column, sized by it")
            << QStringLiteral("BlockColumn { spacing: 4; tail: 1; shownFrom: 0; shownTo: 100; reach: 10\n"
                              "  model: ListModel { %1 }\n"
                              "  delegate: Rectangle { width: 50; height: parent ? 30 : 0 } }")
                   .arg(QStringLiteral("ListElement { n: 0 } ").repeated(40))
            // The column makes its views and ends them itself, as it goes.
            << QByteArray(SIGNAL(destroyed()));
    }
    void childrenSignalAsTheItemGoes()
    {
        QFETCH(QString, qml);
        QFETCH(QByteArray, leaving);
        QQmlComponent component(&engine);
        component.setData(("import QtQuick\nimport Tamsor.Shell\nimport Tamsor.Result\n" + qml).toUtf8(), QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> made(component.create());
        auto *item = qobject_cast<QQuickItem *>(made.get());
        QVERIFY(item);
        QVERIFY(!item->childItems().isEmpty());

        // A spy outlives the child it watches, with its count.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (auto *child : item->childItems())
            spies.push_back(std::make_unique<QSignalSpy>(child, leaving.constData()));
        made.reset();
        qsizetype signalled = 0;
        for (const auto &spy : spies)
            signalled += spy->count();
        QVERIFY2(signalled > 0, "the children did not signal as the item went: the case tests nothing");
    }

    // The clock asks for frames when it is shown again; it is shown again as it leaves a hidden
    // parent, by then no longer a clock.
    void clockLeavingAHiddenParent()
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tamsor.Shell\n"
                          "Item { visible: false; property Item clock: c; AnimationClock { id: c } }",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY(root);
        auto *clock = root->property("clock").value<QQuickItem *>();
        QVERIFY(clock);
        QVERIFY(!clock->isVisible());
        bool shownAgain = false;
        connect(clock, &QQuickItem::visibleChanged, this, [&shownAgain] { shownAgain = true; });
        delete clock;
        QVERIFY2(shownAgain, "the clock did not signal as it went: the case tests nothing");
    }
};

QTEST_MAIN(TestItemTeardown)

#include "tst_itemteardown.moc"

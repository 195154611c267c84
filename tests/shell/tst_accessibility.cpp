// Every text of a window as a screen reader finds it once accessibility is on: plain and rich
// text by what it shows, read-only and editable text through the text interface, and nothing
// read twice (a text its parent's name already says, a text kept from the reader with its
// parent, an empty one). Texts that come later, change or are shown again are followed.
#include "Accessibility.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

const QByteArray scene = R"(
import QtQuick
Window {
    width: 400; height: 700; visible: true
    Column {
        Text { objectName: "plain"; text: "Hello" }
        Text { textFormat: Text.RichText; text: "<b>Bold</b> words" }
        Text { text: "<i>Marked</i> up" }
        Item {
            objectName: "row"; width: 100; height: 20
            Accessible.role: Accessible.Button
            Accessible.name: "Title, subtitle"
            Text { text: "Title" }
            Text { text: "subtitle" }
            Text { text: "Extra" }
        }
        Item {
            objectName: "kept"; width: 100; height: 20
            Accessible.ignored: true
            Text { text: "Decoration" }
        }
        Text { text: "2/2"; Accessible.name: "2 of 2 passed" }
        Text { text: "Mine"; Accessible.role: Accessible.Heading }
        Text { objectName: "empty"; text: "" }
        TextEdit { readOnly: true; text: "Read me whole" }
        TextInput { objectName: "typing"; width: 100; height: 20 }
        Loader { objectName: "later"; active: false; sourceComponent: Text { text: "Loaded later" } }
    }
}
)";

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// The tree under an interface, one line per node: "Role name" (and "= text" for a node read
// through the text interface), children indented.
void walk(QAccessibleInterface *iface, QStringList &out, int depth = 0)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *c = iface->child(i);
        if (!c)
            continue;
        QString line = QString(depth * 2, QLatin1Char(' ')) + roleName(c->role());
        if (!c->text(QAccessible::Name).isEmpty())
            line += QLatin1Char(' ') + c->text(QAccessible::Name);
        // Qt gives a static text an empty text interface: its name is what is read.
        if (c->role() == QAccessible::EditableText) {
            auto *text = c->textInterface();
            line += QStringLiteral(" = ") + (text ? text->text(0, text->characterCount()) : QStringLiteral("<none>"));
            if (c->state().readOnly)
                line += QStringLiteral(" (read only)");
        }
        out << line;
        walk(c, out, depth + 1);
    }
}

// What the watch does after a change is done once the event loop has turned.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QStringList tree()
    {
        QStringList out;
        walk(QAccessible::queryAccessibleInterface(window.get()), out);
        return out;
    }
    QQuickItem *named(const QString &name)
    {
        return window->findChild<QQuickItem *>(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQmlComponent component(&engine);
        component.setData(scene, QUrl(QStringLiteral("scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A screen reader asks for the tree.
        QAccessible::setActive(true);
        settle();
    }

    void textsAsShown()
    {
        const QStringList expected{
            QStringLiteral("StaticText Hello"),
            QStringLiteral("StaticText Bold words"),
            QStringLiteral("StaticText Marked up"),
            // The row says its title and subtitle; only what it does not say is read on its own.
            QStringLiteral("Button Title, subtitle"),
            QStringLiteral("  StaticText Extra"),
            QStringLiteral("StaticText 2 of 2 passed"),
            QStringLiteral("Heading Mine"),
            QStringLiteral("EditableText = Read me whole (read only)"),
            QStringLiteral("EditableText = "),
        };
        QCOMPARE(tree(), expected);
    }

    void followsChanges()
    {
        named(QStringLiteral("plain"))->setProperty("text", QStringLiteral("Hello again"));
        named(QStringLiteral("empty"))->setProperty("text", QStringLiteral("Now it says something"));
        named(QStringLiteral("later"))->setProperty("active", true);
        settle();
        const auto now = tree();
        QVERIFY2(now.contains(QStringLiteral("StaticText Hello again")), qPrintable(now.join(u'\n')));
        QVERIFY2(now.contains(QStringLiteral("StaticText Now it says something")), qPrintable(now.join(u'\n')));
        QVERIFY2(now.contains(QStringLiteral("StaticText Loaded later")), qPrintable(now.join(u'\n')));
        QVERIFY(!now.contains(QStringLiteral("StaticText Hello")));

        // Shown to the reader again, what was kept from it is read.
        QVERIFY(!now.join(u'\n').contains(QStringLiteral("Decoration")));
        QObject *kept = Accessibility::attachment(named(QStringLiteral("kept")), false);
        QVERIFY(kept);
        kept->setProperty("ignored", false);
        settle();
        QVERIFY2(tree().join(u'\n').contains(QStringLiteral("StaticText Decoration")), qPrintable(tree().join(u'\n')));

        // A text that empties is no longer read.
        named(QStringLiteral("empty"))->setProperty("text", QString());
        settle();
        QVERIFY(!tree().join(u'\n').contains(QStringLiteral("Now it says something")));
    }

    void cleanupTestCase()
    {
        window.reset();
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

// Keys reach only the top layer, in the home screen's real window (an application window, as
// the app's) against the demo service: a Library card's "Use it" opens its studio, and the keys
// a user presses next act on the studio, never on the tab left under it (Space there reopened
// the card's sheet, and Return in it asked for a second studio that replaced the first).
// Screenshots go to TAMSOR_SHOTS. Runs once per interface language.
#include "Home.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QQuickItem *anyNamed(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::Any);
}

using LiveDrive::inside;

} // namespace

class TestTopLayerLive : public QObject
{
    Q_OBJECT

    StandIn s{true};

    int studioRequests() const
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.path == "api/ai?action=studio"_L1 ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s, {.byCode = true});
    }

    void keysAfterUseItActOnTheStudio()
    {
        QQmlApplicationEngine engine;
        auto *window = LiveRoad::openHome(engine);
        QVERIFY(window);
        auto *home = window->property("home").value<Home *>();
        QVERIFY(home);
        // The window's own shortcuts (Escape's way back) act only in the active window.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        LiveDrive::Presser presser(window);

        // The Library tab, a card, its sheet, "Use it": the studio.
        QVERIFY(presser.press(u"tab-books.vertical.fill"_s));
        QTRY_COMPARE(home->tab(), Home::Tab::Library);
        QVERIFY(presser.press(u"row"_s));
        QQuickItem *library = anyNamed(window->contentItem(), u"Library46Screen"_s);
        QVERIFY(library);
        auto *sheet = library->property("sheet").value<QQuickItem *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("shown").toBool());
        QVERIFY(presser.press(u"useIt"_s));
        QTRY_COMPARE(home->screen(), Home::Screen::Studio);
        const QPointer<QObject> studio = home->studio();
        QVERIFY(studio);
        QTRY_COMPARE(studioRequests(), 1);
        QQuickItem *layer = anyNamed(window->contentItem(), u"studioLayer"_s);
        QVERIFY(layer);
        // The keyboard went with the user onto the studio.
        QTRY_VERIFY(inside(window->activeFocusItem(), layer));
        QVERIFY(LiveDrive::shoot(window, u"toplayer-studio-%1"_s.arg(Lang::current())));

        // Space and Return: nothing of the Library acts (its sheet stays shut, no second studio).
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY2(!sheet->property("open").toBool(), "Space reopened the card's sheet over the studio");
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(home->screen(), Home::Screen::Studio);
        QCOMPARE(home->studio(), studio.data());
        QVERIFY(!sheet->property("open").toBool());

        // Tab walks the studio's own controls.
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *reached = window->activeFocusItem();
        QVERIFY(reached);
        QVERIFY2(inside(reached, layer), qPrintable(u"Tab reached "_s + reached->objectName()));

        // Back on the Library, the keyboard is on the card that was used.
        QTest::keyClick(window, Qt::Key_Escape);

        QTRY_COMPARE(home->screen(), Home::Screen::Tabs);
        QQuickItem *tabs = anyNamed(window->contentItem(), u"tabsLayer"_s);
        QTRY_VERIFY(inside(window->activeFocusItem(), tabs));
        QCOMPARE(studioRequests(), 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(u"lang"_s, qEnvironmentVariable("TAMSOR_TEST_LANG", u"en"_s));
    Store::shared().setLang(Lang::current());
    TestTopLayerLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toplayerlive.moc"

// A page made from the home screen, exported and left behind, in a real window against the demo
// stand-in: a page studio opened, a request typed and "Make it" pressed, the page streamed, "PDF"
// pressed and the share menu shown with the file, then a second page made the same way and the
// home screen again. Each make screen goes away (with its flows and block columns) while the
// next one comes, the road on which the app once corrupted its heap. Screenshots of each page
// and of the share menu go to TAMSOR_SHOTS. Runs once per interface language (TAMSOR_TEST_LANG).
// Each step is logged, so a run that stops shows where; a button is pressed only once a click
// at its centre reaches it (on screen, scrolled into view, no longer moving).
#include "DemoSignIn.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "MakeRoad.h"

#include "API.h"
#include "Catalogue.h"
#include "Home.h"
#include "Lang.h"
#include "Page.h"
#include "Pages.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <optional>

namespace {

QQuickItem *find(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::VisibleBranch);
}

} // namespace

class TestPageRoad : public QObject
{
    Q_OBJECT

    StandIn s{true};
    QQuickWindow *window = nullptr;
    Home *home = nullptr;

    std::optional<LiveDrive::Presser> presser;

    QQuickItem *visible(const QString &name) const { return find(window->contentItem(), name); }

    [[nodiscard]] bool press(const QString &name) { return presser->press(name); }

    int requests(const QString &action)
    {
        return int(s.requestsTo(QStringLiteral("api/ai?action=") + action).size());
    }

    void makePage(const QString &request, int nth)
    {
        MakeRoad::makePage(window, home, *presser, s, request, nth);
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s, {.byCode = true});
        Pages::reopenForTesting();
    }

    void pagePdfAnotherPageHome()
    {
        QQmlApplicationEngine engine;
        MakeRoad::openHome(engine, window, home, presser);
        if (QTest::currentTestFailed())
            return;
        // The studios come from the service.
        QTRY_VERIFY_WITH_TIMEOUT(Catalogue::shared().info(QStringLiteral("trip")).has_value(), 30'000);
        const bool ar = Lang::arabic();

        makePage(ar ? QString::fromUtf8("رحلة إلى لشبونة") : QStringLiteral("A trip to Lisbon"), 1);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("page-road-1-page-%1").arg(Lang::current())));

        // "PDF": the page laid out by the service, printed, and handed to the share menu.
        QVERIFY2(press(QStringLiteral("pdf")), "pdf");
        QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("page_html")), 1, 30'000);
        QQuickItem *share = nullptr;
        QTRY_VERIFY((share = find(window->contentItem(), QStringLiteral("fileShare"))));
        QObject *menu = share->property("menu").value<QObject *>();
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("shown").toBool(), 120'000);
        qInfo() << "share menu shown";
        const QUrl url = share->property("url").toUrl();
        QFile pdf(url.toLocalFile());
        QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(url.toString()));
        QVERIFY(pdf.read(5).startsWith("%PDF"));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("page-road-2-share-%1").arg(Lang::current())));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("shown").toBool());

        // Back home, then another page: the first make screen goes as the second one comes.
        QVERIFY2(press(QStringLiteral("back")), "back");
        QTRY_COMPARE(home->screen(), Home::Screen::Tabs);
        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("makeLayer")), 30'000);
        qInfo() << "home after the PDF";
        makePage(ar ? QString::fromUtf8("رحلة إلى بورتو") : QStringLiteral("A trip to Porto"), 2);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("page-road-3-second-%1").arg(Lang::current())));

        // And home again, where the tabs take the window.
        QVERIFY2(press(QStringLiteral("back")), "back");
        QTRY_COMPARE(home->screen(), Home::Screen::Tabs);
        QTRY_VERIFY_WITH_TIMEOUT(!visible(QStringLiteral("makeLayer")), 30'000);
        qInfo() << "home after the second page";
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("page-road-4-home-%1").arg(Lang::current())));
    }
};

int main(int argc, char **argv)
{
    return MakeRoad::run<TestPageRoad>(argc, argv);
}

#include "tst_pageroad.moc"

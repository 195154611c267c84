// A page made live in a real window: a page studio and a request, the blocks streaming in from
// the stand-in service, the "Shorter" chip clicked to make version 2, then version 1 chosen again
// in the header's switcher. Screenshots while it streams, after steering and back on version 1
// go to TAMSOR_SHOTS. Runs once per interface language (TAMSOR_TEST_LANG).
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "PageFixture.h"

#include "API.h"
#include "Lang.h"
#include "Page.h"
#include "Pages.h"
#include "Pressed.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

QJsonObject ev(const QString &name, const QJsonObject &data, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

// A `block` event carrying just a type and a text, the two fields the headings and paragraphs of
// this test need.
QJsonObject block(const QString &type, const QString &text, double pause = 0)
{
    return ev(QStringLiteral("block"), {{"type", type}, {"text", text}}, pause);
}

// Both scripts match the same path and query, so `times` of 1 is what leaves the second make
// request to the second script. The order of the rules in the array is therefore the order of the
// versions.
QJsonObject makeRule(const QJsonArray &events)
{
    return {{"path", "api/ai"}, {"query", QJsonObject{{"action", "make"}}}, {"events", events}, {"times", 1}};
}

// Looks with `Seen::Any`, so an item can be found without being visible. Where being on screen
// matters, as for `done` and `version0`, the caller checks `isVisible()` as well.
QQuickItem *find(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::Any);
}

} // namespace

class TestMakeLive : public QObject
{
    Q_OBJECT

    StandIn s;

    // A failed `QVERIFY` returns from this helper only: the test is marked as failed, but the
    // calling slot carries on with its next step.
    void shoot(QQuickWindow *window, const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("make-live-%1-%2").arg(moment, Lang::current())));
    }

    QList<StandIn::Request> makes()
    {
        return s.requestsTo(QStringLiteral("api/ai?action=make"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s, {.setupDone = std::nullopt});
        Pages::reopenForTesting();
    }

    void makesStreamsSteersAndSwitches()
    {
        const bool ar = Lang::arabic();
        // Picks the wording for the run's language. The scripts and the expected values both go
        // through it, so the same comparisons hold in English and Arabic.
        auto t = [ar](const char *en, const char *arabic) { return ar ? QString::fromUtf8(arabic) : QString::fromUtf8(en); };
        s.script(QJsonArray{
            makeRule({ev("route", {{"name", "Claude"}, {"why", t("Good at plans", "جيد في الخطط")}}, 0.1),
                      ev("head", {{"title", t("A week of study", "أسبوع من الدراسة")}, {"summary", t("Two hours a day.", "ساعتان في اليوم.")}}, 0.2),
                      block("heading", t("Monday", "الاثنين"), 0.4),
                      block("text", t("Algebra in the morning, a walk after lunch.", "الجبر صباحًا، ونزهة بعد الغداء."), 0.6),
                      block("heading", t("Tuesday", "الثلاثاء"), 1.2),
                      block("text", t("Geometry, then past papers.", "الهندسة، ثم أوراق الامتحانات السابقة."), 0.4),
                      ev("done", {{"points", 3}}, 0.2)}),
            makeRule({ev("head", {{"title", t("A short week", "أسبوع قصير")}, {"summary", ""}}, 0.2),
                      block("text", t("Algebra Monday, geometry Tuesday.", "الجبر الاثنين، والهندسة الثلاثاء."), 0.4),
                      ev("done", {{"points", 2}}, 0.2)}),
        });

        QQmlApplicationEngine engine;
        auto *window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/MakeWindow.qml"));
        QVERIFY(window);
        auto click = [window](QQuickItem *item) { LiveDrive::click(window, item); };

        // A page studio asked with words, as the home hands it over.
        const QString request = t("A study plan for my exams", "خطة دراسة لامتحاناتي");
        auto *page = new Page(PageFixture::studio(), request, QUuid::createUuid(), window);
        // The page is put in the window before it is requested, so the window is already showing
        // it when the first events arrive.
        window->setProperty("page", QVariant::fromValue<QObject *>(page));
        pressed([&] { page->request(); });
        QTRY_VERIFY(page->running());
        QTRY_COMPARE(makes().size(), 1);
        QCOMPARE(makes()[0].json().value("text").toString(), request);

        // Blocks stream in: some on screen while the rest still comes.
        QTRY_VERIFY_WITH_TIMEOUT(find(window->contentItem(), QStringLiteral("title")) != nullptr
                                     && find(window->contentItem(), QStringLiteral("title"))->property("text").toString()
                                            == t("A week of study", "أسبوع من الدراسة"),
                                 10000);
        QQuickItem *blocks = find(window->contentItem(), QStringLiteral("blocks"));
        QVERIFY(blocks);
        QTRY_VERIFY_WITH_TIMEOUT(page->property("plain").toString().contains(t("Monday", "الاثنين")), 10000);
        // Checked once, without waiting. It holds because the events after the Monday heading
        // still carry pauses of 0.6, 1.2, 0.4 and 0.2; shortening them narrows the time left for
        // this check and the screenshot.
        QVERIFY(page->running());
        shoot(window, QStringLiteral("1-streaming"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 15000);
        // The last block of the script, so finding it shows the stream was taken in to its end.
        QVERIFY(page->property("plain").toString().contains(t("Geometry, then past papers.", "الهندسة، ثم أوراق الامتحانات السابقة.")));
        QQuickItem *done = nullptr;
        QTRY_VERIFY((done = find(window->contentItem(), QStringLiteral("done"))) && done->isVisible());

        // "Shorter": a second version, made from the one on screen.
        QQuickItem *shorter = find(window->contentItem(), QStringLiteral("chip0"));
        QVERIFY(shorter);
        QCOMPARE(shorter->property("text").toString(), t("Shorter", "أقصر"));
        click(shorter);
        QTRY_COMPARE(makes().size(), 2);
        QCOMPARE(makes()[1].json().value("steer").toString(), t("Shorter", "أقصر"));
        // The steered request carries the version it starts from, recognised here by the first
        // version's title.
        QCOMPARE(makes()[1].json().value("previous").toObject().value("title").toString(), t("A week of study", "أسبوع من الدراسة"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 15000);
        // `current` counts from zero: 1 is the second version, and 0 below is the first.
        QCOMPARE(page->property("current").toInt(), 1);
        QTRY_COMPARE(find(window->contentItem(), QStringLiteral("title"))->property("text").toString(), t("A short week", "أسبوع قصير"));
        QQuickItem *first = nullptr;
        QTRY_VERIFY((first = find(window->contentItem(), QStringLiteral("version0"))) && first->isVisible());
        QTest::qWait(500);
        shoot(window, QStringLiteral("2-version-2"));

        // Back to version 1 in the switcher: its title and blocks again.
        click(first);
        QTRY_COMPARE(page->property("current").toInt(), 0);
        QTRY_COMPARE(find(window->contentItem(), QStringLiteral("title"))->property("text").toString(), t("A week of study", "أسبوع من الدراسة"));
        QVERIFY(page->property("plain").toString().contains(t("Tuesday", "الثلاثاء")));
        // Still two requests: switching versions shows what the page already holds and asks the
        // service for nothing.
        QCOMPARE(makes().size(), 2);
        QTest::qWait(500);
        shoot(window, QStringLiteral("3-version-1"));
    }
};

int main(int argc, char **argv)
{
    // Default-constructed `QSettings` and the `QStandardPaths` application folders depend on these
    // names, so they are set before the first `Settings` write below.
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Store::shared().setLang(Lang::current());
    TestMakeLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_makelive.moc"

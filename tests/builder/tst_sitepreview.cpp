// The Preview tab with the real web engine (offscreen) and the site served by the stand-in:
// the globe without a site, the page loaded in a profile of its own, one reload per new site
// version and none for anything else, the view gone with the tab, a stalled page stopped.
#include "API.h"
#include "BuildSession.h"
#include "Keychain.h"
#include "Settings.h"
#include "StandIn.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject page(const QString &slug, const QString &title, double delay = 0)
{
    QJsonObject rule{{"method", "GET"}, {"path", "s/" + slug + "/"},
                     {"body", "<!doctype html><html><head><title>" + title + "</title></head><body>" + title + "</body></html>"},
                     {"headers", QJsonObject{{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "max-age=3600"}}}};
    if (delay > 0)
        rule.insert("delay", delay);
    return rule;
}

QQuickItem *child(QObject *root, const QString &name)
{
    return root ? root->findChild<QQuickItem *>(name) : nullptr;
}

} // namespace

class TestSitePreview : public QObject
{
    Q_OBJECT

    StandIn s;
    QQmlEngine *engine = nullptr;
    std::unique_ptr<QObject> window;

    // A window holding `qml` (with `session` handed in), made afresh.
    QObject *show(const QString &qml, BuildSession *session)
    {
        window.reset();
        QQmlComponent component(engine);
        const auto text = u"import QtQuick\nimport QtQuick.Window\nimport Tamsor.Builder\n"
                          u"Window { id: w; width: 800; height: 700; visible: true; property var session\n"_s
                          + qml + u"\n}"_s;
        component.setData(text.toUtf8(), QUrl(u"preview.qml"_s));
        if (!component.isReady())
            qWarning() << component.errorString();
        window.reset(component.createWithInitialProperties({{u"session"_s, QVariant::fromValue(session)}}));
        return window.get();
    }
    int loadsOf(const QString &slug) const
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.path == u"s/"_s + slug + u"/"_s;
        return n;
    }
    static QObject *siteView(QObject *root)
    {
        auto *loader = child(root, u"site"_s);
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    }
    static QString title(QObject *view)
    {
        auto *web = view ? view->property("view").value<QObject *>() : nullptr;
        return web ? web->property("title").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        API::reopenForTesting();
        Keychain::write(std::nullopt, u"token"_s);
        engine = new QQmlEngine(this);
        engine->addImportPath(u"qrc:/qt/qml"_s);
    }

    void init() { s.reset(); }
    void cleanup() { window.reset(); }

    void globeWithoutASite()
    {
        BuildSession session(u"p1"_s, u"Café"_s, std::nullopt);
        auto *root = show(u"BuildPreview { anchors.fill: parent; session: w.session }"_s, &session);
        QVERIFY(root);
        QVERIFY(child(root, u"placeholder"_s)->isVisible());
        QTest::qWait(300);
        QVERIFY(!siteView(root));
    }

    // A site opened before its first version is counted, and one already published (the
    // preview is made with both its address and its version: one load, not two).
    void theSiteLoadsAndReloadsOncePerVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("no version yet") << 0;
        QTest::newRow("published before the tab opens") << 3;
    }

    void theSiteLoadsAndReloadsOncePerVersion()
    {
        QFETCH(int, version);
        auto first = page(u"cafe"_s, u"Cafe v1"_s);
        first.insert(u"times"_s, 1);
        s.script(first);
        BuildSession session(u"p1"_s, u"Café"_s, u"cafe"_s);
        session.setSiteVersion(version);
        auto *root = show(u"BuildPreview { anchors.fill: parent; session: w.session }"_s, &session);
        QVERIFY(root);
        QObject *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = siteView(root)), 20000);
        QVERIFY(!child(root, u"placeholder"_s)->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(title(view), u"Cafe v1"_s, 30000);
        QCOMPARE(loadsOf(u"cafe"_s), 1);
        QCOMPARE(view->property("loads").toInt(), 1);
        // Its own profile, off the record.
        auto *web = view->property("view").value<QObject *>();
        auto *profile = web->property("profile").value<QObject *>();
        QVERIFY(profile->property("offTheRecord").toBool());

        // A new publish: loaded once more, past the cache.
        s.script(page(u"cafe"_s, u"Cafe v2"_s));
        session.setSiteVersion(version + 1);
        QTRY_COMPARE_WITH_TIMEOUT(title(view), u"Cafe v2"_s, 20000);
        QCOMPARE(loadsOf(u"cafe"_s), 2);
        QCOMPARE(view->property("loads").toInt(), 2);
        QCOMPARE(view->property("shownVersion").toInt(), version + 1);

        // Nothing new: a redraw, the same version again, a new address alone.
        session.setSiteVersion(version + 1);
        QMetaObject::invokeMethod(root, "requestUpdate");
        session.setSlug(u"cafe2"_s);
        QTest::qWait(1000);
        QCOMPARE(loadsOf(u"cafe"_s), 2);
        QCOMPARE(loadsOf(u"cafe2"_s), 0);
        QCOMPARE(view->property("loads").toInt(), 2);
    }

    void theViewGoesWithItsTab()
    {
        s.script(page(u"cafe"_s, u"Cafe"_s));
        BuildSession session(u"p1"_s, u"Café"_s, u"cafe"_s);
        auto *root = show(u"property alias screen: screen\n"
                          u"BuildScreen { id: screen; anchors.fill: parent; session: w.session }"_s,
                          &session);
        QVERIFY(root);
        auto *screen = root->property("screen").value<QObject *>();
        QVERIFY(screen);
        screen->setProperty("tab", 1);
        QPointer<QObject> view;
        QTRY_VERIFY_WITH_TIMEOUT((view = siteView(screen)), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(title(view), u"Cafe"_s, 30000);
        screen->setProperty("tab", 0);
        QTRY_VERIFY(!view);
        // Back again: a new view loads the site afresh.
        screen->setProperty("tab", 1);
        QTRY_VERIFY_WITH_TIMEOUT((view = siteView(screen)), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(loadsOf(u"cafe"_s), 2, 30000);
    }

    void aStalledPageIsStopped()
    {
        s.script(page(u"slow"_s, u"Slow"_s, 6));
        auto *root = show(u"property alias site: site\n"
                          u"SiteView { id: site; anchors.fill: parent; limit: 500; url: \""_s
                              + s.base().toString() + u"s/slow/\" }"_s,
                          nullptr);
        QVERIFY(root);
        auto *site = root->property("site").value<QObject *>();
        auto *web = site->property("view").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(web->property("loading").toBool(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool(), 4000);
        QVERIFY(title(site) != u"Slow"_s);
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    // What the app's loaders do before a web view's file is made.
    TamsorAIApp::readyForWebViewNow();
    TestSitePreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sitepreview.moc"

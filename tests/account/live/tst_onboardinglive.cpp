// Onboarding as a new user meets it, in the home screen's real window against the demo service:
// the first launch opens the set-up cover; two uses, a country and a city are chosen with the
// mouse and the keyboard; Start sends the facts, sets the profile and closes the cover. Then the
// menu's "Set up again" opens onboarding once more with the place read back from the service.
// Screenshots of each moment go to TAMSOR_SHOTS. Runs once per interface language.
#include "API.h"
#include "Countries.h"
#include "DemoSignIn.h"
#include "Home.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A visible item by name anywhere under `item`, the overlay's covers and sheets included.
QQuickItem *find(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::VisibleBranch);
}

using LiveDrive::reveal;
} // namespace

class TestOnboardingLive : public QObject
{
    Q_OBJECT

    StandIn s{true};
    QString m_shots = qEnvironmentVariable("TAMSOR_SHOTS");
    QString m_lang = qEnvironmentVariable("TAMSOR_TEST_LANG", u"en"_s);
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *item = nullptr;
        // The caller checks what it gets: null when the item never came.
        (void)QTest::qWaitFor([&] { return (item = find(m_window->contentItem(), name)) != nullptr; }, 10000);
        return item;
    }
    void shoot(const QString &moment)
    {
        QTest::qWait(500); // the covers and sheets settle
        if (m_shots.isEmpty())
            return;
        QDir().mkpath(m_shots);
        QVERIFY(m_window->grabWindow().save(m_shots + u"/onboarding-live-%1-%2.png"_s.arg(moment, m_lang)));
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        reveal(item);
        QVERIFY2(m_window->contentItem()->contains(LiveDrive::centre(item)), qPrintable(item->objectName()));
        LiveDrive::click(m_window, item);
    }
    void type(const QString &text)
    {
        LiveDrive::type(m_window, text);
    }
    QList<QJsonObject> contextSaves() const
    {
        QList<QJsonObject> out;
        for (const auto &r : s.requests())
            if (r.method == u"POST"_s && r.path == u"api/ai?action=context"_s)
                out << r.json();
        return out;
    }
    Home *home() const { return m_window->property("home").value<Home *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        Settings::set(u"lang"_s, m_lang);
        API::reopenForTesting();
        DemoSignIn::as(s);
        // A desktop whose own locale matches the run's language: the regions are named in it.
        Countries::setSystemLocaleForTesting(m_lang.toLatin1());
        Store::shared().setLang(m_lang);
        Store::shared().setSignedIn(true);
        TamsorAIApp::applyLanguage();
        QVERIFY(!Settings::contains(u"setupDone"_s)); // a first launch
        m_engine = new QQmlApplicationEngine(this);
        m_window = LiveRoad::openHome(*m_engine, "Window");
        QVERIFY(m_window);
    }

    void firstLaunchThenSetUpAgain()
    {
        QVERIFY(home());
        QVERIFY(home()->settingUp());
        auto *view = waitFor(u"SetupView"_s);
        QVERIFY(view);
        QObject *setup = view->property("model").value<QObject *>();
        QVERIFY(setup);
        QCOMPARE(setup->property("city").toString(), QString()); // nothing stored yet
        QTRY_COMPARE(waitFor(u"setupCover"_s)->opacity(), 1.0);
        shoot(u"0-first"_s);

        // Two uses, in the order the user picks them.
        click(waitFor(u"use-learn"_s));
        click(waitFor(u"use-food"_s));
        QCOMPARE(setup->property("uses").toStringList(), (QStringList{u"learn"_s, u"food"_s}));
        // The country from the keyboard (the Gulf comes first), the city typed.
        auto *country = waitFor(u"countryMenu"_s);
        QVERIFY(country);
        country->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(setup->property("country").toString(), u"BH"_s);
        // And with the mouse: the list opens above the cover and a click on a row picks it.
        click(country);
        auto *popup = country->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *list = popup->property("contentItem").value<QQuickItem *>();
        QVERIFY(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 2)) && row);
        shoot(u"0-countries"_s);
        click(row);
        QTRY_VERIFY(!popup->property("opened").toBool());
        QTRY_VERIFY(setup->property("country").toString() != u"BH"_s);
        QVERIFY(!setup->property("country").toString().isEmpty());
        // Back to the first of the Gulf from the keyboard, as the rest of the drive expects.
        country->forceActiveFocus();
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_COMPARE(setup->property("country").toString(), u"BH"_s);
        auto *city = waitFor(u"cityField"_s);
        QVERIFY(city);
        auto *cityInput = city->property("field").value<QQuickItem *>();
        click(cityInput);
        QTRY_VERIFY(cityInput->hasActiveFocus());
        type(u"Manama"_s);
        QTRY_COMPARE(setup->property("city").toString(), u"Manama"_s);
        shoot(u"1-chosen"_s);

        // Start, from the keyboard: the facts reach the service and the cover closes.
        auto *start = waitFor(u"start"_s);
        QVERIFY(start);
        start->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!home()->settingUp(), 10000);
        const bool arabic = m_lang == u"ar"_s;
        const QJsonObject expected{
            {u"facts"_s, QJsonArray{arabic ? u"Lives in Manama, البحرين"_s : u"Lives in Manama, Bahrain"_s,
                                    arabic ? u"Mostly uses Tamsor for: التعلّم, الأكل والصحة"_s
                                           : u"Mostly uses Tamsor for: Learning, Food and health"_s}},
            {u"sources"_s, QJsonObject{}},
            {u"mask"_s, true}};
        QCOMPARE(contextSaves(), QList<QJsonObject>{expected});
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(true));
        QCOMPARE(Settings::string(u"profile"_s), std::optional<QString>(u"student"_s));
        QTRY_VERIFY(!find(m_window->contentItem(), u"SetupView"_s));
        shoot(u"2-closed"_s);

        // The menu's "Set up again": the menu closes and onboarding comes back, filled from the
        // facts the service now holds.
        home()->openMenu();
        auto *again = waitFor(u"setUpAgain"_s);
        QVERIFY(waitFor(u"MenuSheet"_s));
        shoot(u"3-menu"_s);
        click(again);
        QTRY_COMPARE(home()->property("sheet").toString(), QString());
        QTRY_VERIFY(home()->settingUp());
        view = waitFor(u"SetupView"_s);
        QVERIFY(view);
        setup = view->property("model").value<QObject *>();
        QTRY_COMPARE(setup->property("city").toString(), u"Manama"_s);
        QCOMPARE(setup->property("country").toString(), u"BH"_s);
        cityInput = waitFor(u"cityField"_s)->property("field").value<QQuickItem *>();
        QCOMPARE(cityInput->property("text").toString(), u"Manama"_s);
        shoot(u"4-again"_s);
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    TestOnboardingLive test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_onboardinglive.moc"

// Onboarding, the menu, the wallet and the personal-context sheet in a real window against
// the stand-in, driven as a user would (clicks and typing), with screenshots of each in
// TAMSOR_SHOTS. Runs once per interface language (TAMSOR_TEST_LANG).
#include "API.h"
#include "Countries.h"
#include "ContextModel.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using LiveDrive::find;

using LiveDrive::reveal;

// The alias makes the Loader a property of the window, so show() can swap screens in one window.
// Mirroring follows the stored language and is inherited by whatever is loaded; the wallet's
// right-edge checks in Arabic rest on it.
const char *kWindow = "\n"
    "import QtQuick\n"
    "import QtQuick.Window\n"
    "import Tamsor.Service\n"
    "import Tamsor.Shell\n"
    "Window {\n"
    "    width: 600\n"
    "    height: 820\n"
    "    visible: true\n"
    "    color: Ink.paper\n"
    "    property alias loader: view\n"
    "    Loader {\n"
    "        id: view\n"
    "        anchors.fill: parent\n"
    "        LayoutMirroring.enabled: Store.lang === \"ar\"\n"
    "        LayoutMirroring.childrenInherit: true\n"
    "    }\n"
    "}\n";
} // namespace

class TestAccountLive : public QObject
{
    Q_OBJECT

    StandIn s;
    QString m_shots = qEnvironmentVariable("TAMSOR_SHOTS");
    // "ar" switches the expected texts and edges. The value is also part of each picture's name,
    // so runs in different languages don't overwrite each other.
    QString m_lang = qEnvironmentVariable("TAMSOR_TEST_LANG", u"en"_s);
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    QQuickItem *show(const QString &file)
    {
        auto *loader = m_window->property("loader").value<QObject *>();
        // A Loader ignores a source equal to its current one. Clearing it first gives a fresh item
        // even when the same sheet is shown twice running, as in menu()'s two rows.
        loader->setProperty("source", QString());
        loader->setProperty("source", u"qrc:/qt/qml/Tamsor/Account/"_s + file);
        // The Loader is synchronous by default, so the item can be read at once; it is null if the
        // file failed to load.
        auto *item = loader->property("item").value<QQuickItem *>();
        return item;
    }
    void shoot(const QString &name)
    {
        // The wait comes before the folder check, so a run without pictures keeps the same pace.
        QTest::qWait(300);
        if (m_shots.isEmpty())
            return;
        QDir().mkpath(m_shots);
        QVERIFY(m_window->grabWindow().save(m_shots + u"/account-%1-%2.png"_s.arg(name, m_lang)));
    }
    // Waits up to 5 seconds for the item. A failed QVERIFY here marks the test as failed but
    // leaves only this helper; the calling case goes on.
    void click(const QString &name)
    {
        QQuickItem *item = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (item = find(m_window->contentItem(), name)) != nullptr; }, 5000));
        reveal(item);
        LiveDrive::click(m_window, item);
    }
    // Recorded paths carry their query string, unlike the scripted answers in context(), which
    // give path and query apart.
    QList<StandIn::Request> saves() const
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.method == u"POST"_s && r.path == u"api/ai?action=context"_s)
                out << r;
        return out;
    }
    // Scripts the reads, the saves and an empty studio list. Text that isn't a valid JSON object
    // turns into an empty object, so a typo shows up as missing facts.
    void context(const QByteArray &json)
    {
        s.script(QJsonArray{QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, u"api/ai"_s},
                                        {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}},
                                        {u"json"_s, QJsonDocument::fromJson(json).object()}},
                            QJsonObject{{u"method"_s, u"POST"_s}, {u"path"_s, u"api/ai"_s},
                                        {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}},
                            StandIn::answer(u"studios"_s, 200, QJsonObject{{u"studios"_s, QJsonArray{}}})},
                 true);
    }

private Q_SLOTS:
    // The service address and the language are set before the window opens, so no screen starts
    // with other values. If a check fails here, Qt Test skips the cases.
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        API::reopenForTesting();
        // A desktop whose own locale matches the run's language: the regions are named in it.
        Countries::setSystemLocaleForTesting(m_lang.toLatin1());
        Store::shared().setLang(m_lang);
        TamsorAIApp::applyLanguage();
        m_engine = new QQmlApplicationEngine(this);
        m_window = LiveRoad::openData(*m_engine, kWindow);
        QVERIFY(m_window);
    }

    void init()
    {
        s.reset(); // each case counts only its own requests
    }

    void onboarding()
    {
        // The country is written in the run's language because region names follow the locale set
        // in initTestCase().
        context("{\"facts\":[\"Likes tea\",\"Lives in Manama, "
                + (m_lang == u"ar"_s ? u"البحرين"_s : u"Bahrain"_s).toUtf8()
                + "\",\"Has a business: Dar Café (darcafe.bh)\"]}");
        auto *view = show(u"SetupView.qml"_s);
        QVERIFY(view);
        QSignalSpy done(view, SIGNAL(done()));
        // The place and the business come back from the stored facts.
        QTRY_COMPARE(view->property("model").value<QObject *>()->property("city").toString(), u"Manama"_s);
        click(u"use-learn"_s);
        click(u"use-food"_s);
        shoot(u"onboarding"_s);
        click(u"start"_s);
        // wait() counts only signals that arrive after it starts, so done() has to come after the
        // click has returned.
        QVERIFY(done.wait(10000));
        QCOMPARE(saves().size(), 1);
        const auto facts = saves().first().json()[u"facts"_s].toArray();
        // The order changes on the way: "Likes tea" was stored first and must be sent last, after
        // the business (index 1) and the uses (index 2).
        QCOMPARE(facts.at(1).toString(), u"Has a business: Dar Café (darcafe.bh)"_s);
        QVERIFY(facts.at(2).toString().startsWith(u"Mostly uses Tamsor for: "_s));
        QCOMPARE(facts.last().toString(), u"Likes tea"_s);
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(true));
        QCOMPARE(Settings::string(u"profile"_s), std::optional<QString>(u"student"_s));
    }

    // menu() runs once per row; the column name must match its QFETCH.
    void menu_data()
    {
        QTest::addColumn<bool>("email");
        QTest::newRow("with an e-mail") << true;
        QTest::newRow("without one") << false;
    }
    void menu()
    {
        QFETCH(bool, email);
        Store::shared().setEmail(email ? std::optional<QString>(u"mariam@example.com"_s) : std::nullopt);
        auto *view = show(u"MenuSheet.qml"_s);
        QVERIFY(view);
        QSignalSpy dismissed(view, SIGNAL(dismiss()));
        QSignalSpy opened(view, SIGNAL(open(QString)));
        // Waiting for this button shows that the sheet is built. Without it, the check that the
        // e-mail is absent could pass on a sheet still loading.
        QTRY_VERIFY(find(m_window->contentItem(), u"signOut"_s));
        QCOMPARE(find(m_window->contentItem(), u"email"_s) != nullptr, email);
        if (email)
            shoot(u"menu"_s);
        click(u"walletRow"_s);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), u"wallet"_s);
        // Starts from true, so the false read below can only come from the click.
        Settings::set(u"setupDone"_s, true);
        click(u"setUpAgain"_s);
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(false));
        // The spy has counted since the sheet opened, so this also proves that the wallet row sent
        // no dismiss. Nothing here acts on the signal, so the sheet stays loaded for the next
        // click.
        QCOMPARE(dismissed.size(), 1);
        // "Connect apps and AI" pushes the Connect screen inside the sheet; back returns.
        click(u"connectRow"_s);
        QTRY_VERIFY(find(m_window->contentItem(), u"connectPage"_s));
        shoot(u"menu-connect"_s);
    }

    void wallet()
    {
        Points p;
        p.kind = u"plan"_s;
        p.left = 12345;
        p.of = 20000;
        Store::shared().setPoints(p);
        show(u"WalletSheet.qml"_s);
        QQuickItem *bar = nullptr;
        QTRY_VERIFY((bar = find(m_window->contentItem(), u"pointsBar"_s)));
        // The fill is the share left (12345 of 20000), from the reading edge: the left in
        // English, the right in Arabic.
        auto *fill = find(bar, u"pointsFill"_s);
        QVERIFY(fill);
        // Multiplying by the width first keeps the sum in floating point; 12345 / 20000 alone is
        // integer division and gives 0. A bar 500 wide expects 308.625, rounded to 309.
        QTRY_COMPARE(qRound(fill->width()), qRound(bar->width() * 12345 / 20000));
        const bool rightToLeft = m_lang == u"ar"_s;
        if (rightToLeft)
            QCOMPARE(qRound(fill->x() + fill->width()), qRound(bar->width()));
        else
            QCOMPARE(fill->x(), 0.0);
        // The header (orb and "Your points") stands at the reading edge too.
        auto *header = find(m_window->contentItem(), u"header"_s);
        QVERIFY(header);
        // Relies on the orb being the header's first child. Both rectangles are then mapped to the
        // scene so their edges can be compared, with 2 pixels of slack.
        auto *orb = header->childItems().first();
        const QRectF mark = orb->mapRectToScene(orb->boundingRect());
        const QRectF whole = header->mapRectToScene(header->boundingRect());
        if (rightToLeft)
            QVERIFY2(mark.right() > whole.right() - 2, "the header stays on the left in Arabic");
        else
            QVERIFY(mark.left() < whole.left() + 2);
        // And so does the number: as wide as the column, drawn from its reading edge.
        auto *number = find(m_window->contentItem(), u"pointsLeft"_s);
        QVERIFY(number);
        QCOMPARE(number->width(), header->width());
        // The effective alignment is the one after mirroring; the plain property would not show
        // the flip.
        QCOMPARE(number->property("effectiveHorizontalAlignment").toInt(), int(rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        shoot(u"wallet"_s);
        // A total of 0 leaves no share to draw. The sheet is still open, so the bar must go in
        // response to the change itself.
        p.of = 0;
        Store::shared().setPoints(p);
        QTRY_VERIFY(!find(m_window->contentItem(), u"pointsBar"_s));
    }

    void contextSheet()
    {
        context("{\"facts\":[\"Lives in Manama, Bahrain\",\"Likes tea\"],\"mask\":true}");
        auto *view = show(u"ContextSheet.qml"_s);
        QVERIFY(view);
        auto *model = view->property("model").value<ContextModel *>();
        // Typing waits for the stored facts, since the counts below build on those two.
        QTRY_VERIFY(model->loaded());
        auto *field = find(m_window->contentItem(), u"newFact"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        // Sent key by key to the focused field. toLatin1() limits the text to Latin-1, and the
        // outer spaces are there to be trimmed.
        for (const QChar c : u"  I run a cafe  "_s)
            QTest::keyClick(m_window, c.toLatin1());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(saves().size(), 1);
        QCOMPARE(saves().first().json()[u"facts"_s].toArray().last().toString(), u"I run a cafe"_s);
        shoot(u"context"_s);
        click(u"deleteFact"_s);
        QTRY_COMPARE(saves().size(), 2);
        // Two stored, one typed and one deleted leaves two.
        QCOMPARE(model->facts().size(), 2);
    }
};

// prepare() runs before the application object exists. The test is declared after app and so
// destroyed before it, taking its engine along.
int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    TestAccountLive test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accountlive.moc"

// The account sheets' models against the stand-in: the personal context (read first, nothing
// sent before, one save in flight and the latest state after it) and the wallet's words.
#include "API.h"
#include "ContextModel.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "Wallet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSheets : public QObject
{
    Q_OBJECT

    StandIn s;

    QList<StandIn::Request> saves() const
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.method == u"POST"_s && r.path == u"api/ai?action=context"_s)
                out << r;
        return out;
    }
    void stored(const QByteArray &json, int status = 200, double saveDelay = 0)
    {
        s.script(QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, u"api/ai"_s},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"status"_s, status},
                             {u"json"_s, QJsonDocument::fromJson(json).object()}});
        s.script(QJsonObject{{u"method"_s, u"POST"_s}, {u"path"_s, u"api/ai"_s}, {u"delay"_s, saveDelay},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}});
    }
    static bool load(ContextModel &model)
    {
        auto task = model.load();
        return QTest::qWaitFor([&] { return task.isReady(); }, 5000);
    }
    static void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!ContextSaves::shared().busy(), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        API::reopenForTesting();
        Store::shared().setLang(u"en"_s);
    }

    void init() { s.reset(); }
    void cleanup() { settle(); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("facts");
        QTest::addColumn<bool>("mask");
        QTest::newRow("facts and mask") << R"({"facts":["A","B"],"mask":false,"sources":{"x":true}})"_ba
                                        << QStringList{u"A"_s, u"B"_s} << false;
        QTest::newRow("no mask: on") << R"({"facts":["A"]})"_ba << QStringList{u"A"_s} << true;
        QTest::newRow("mistyped members") << R"({"facts":[1,"A"],"mask":"no"})"_ba << QStringList{} << true;
    }
    void read()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, facts);
        QFETCH(bool, mask);
        stored(answer);
        ContextModel model;
        QVERIFY(load(model));
        QVERIFY(model.loaded());
        QCOMPARE(model.facts(), facts);
        QCOMPARE(model.mask(), mask);
        QTest::qWait(100);
        QVERIFY(saves().isEmpty()); // the switch set by the read is not a change
    }

    // A failed read sends nothing, whatever the user does after.
    void failedReadSendsNothing()
    {
        stored("{}", 500);
        ContextModel model;
        QVERIFY(load(model));
        QVERIFY(!model.loaded());
        QVERIFY(model.facts().isEmpty());
        QVERIFY(model.mask());
        QVERIFY(model.add(u"I run a café"_s));
        model.remove(0);
        model.setMask(false);
        QTest::qWait(200);
        QVERIFY(saves().isEmpty());
    }

    void changes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("add, trimmed") << u"add"_s
                                      << R"({"facts":["A","I run a café"],"sources":{},"mask":true})"_ba;
        QTest::newRow("delete the last fact") << u"delete"_s << R"({"facts":[],"sources":{},"mask":true})"_ba;
        QTest::newRow("the switch") << u"switch"_s << R"({"facts":["A"],"sources":{},"mask":false})"_ba;
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, sent);
        stored(R"({"facts":["A"],"sources":{"x":true}})");
        ContextModel model;
        QVERIFY(load(model));
        QVERIFY(!model.add(u" \t "_s)); // blanks only: nothing
        if (change == u"add"_s)
            QVERIFY(model.add(u"  I run a café  "_s));
        else if (change == u"delete"_s)
            model.remove(0);
        else
            model.setMask(false);
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 5000);
        QCOMPARE(saves().first().json(), QJsonDocument::fromJson(sent).object());
    }

    // Two quick changes: the second save goes only once the first has returned, with both.
    void oneSaveInFlight()
    {
        stored(R"({"facts":[]})", 200, 0.5);
        ContextModel model;
        QVERIFY(load(model));
        QVERIFY(model.add(u"First"_s));
        QVERIFY(model.add(u"Second"_s));
        model.setMask(false);
        settle();
        const auto sent = saves();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].json()[u"facts"_s].toArray(), QJsonArray{u"First"_s});
        QCOMPARE(sent[1].json()[u"facts"_s].toArray(), (QJsonArray{u"First"_s, u"Second"_s}));
        QCOMPARE(sent[1].json()[u"mask"_s].toBool(), false);
        QVERIFY(sent[1].at - sent[0].at >= 0.45); // after the first one's answer
    }

    // A change made just before the sheet closes is still sent.
    void savesOutliveTheSheet()
    {
        stored(R"({"facts":[]})", 200, 0.3);
        auto *model = new ContextModel;
        QVERIFY(load(*model));
        model->add(u"One"_s);
        model->add(u"Two"_s);
        delete model;
        settle();
        QCOMPARE(saves().size(), 2);
        QCOMPARE(saves().last().json()[u"facts"_s].toArray(), (QJsonArray{u"One"_s, u"Two"_s}));
    }

    void walletSummary_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("keepGoing");
        QTest::addColumn<QString>("summary");
        QTest::newRow("paused with starter") << u"en"_s << u"starter"_s << true << false
                                             << u"AI is paused on this account for now."_s;
        QTest::newRow("starter with keep going")
            << u"en"_s << u"starter"_s << false << true
            << u"Free starter points. About 4 points for a written answer, more for video and music."_s;
        QTest::newRow("plan with keep going") << u"en"_s << u"plan"_s << false << true
                                              << u"From your plan, with Keep going on: you won't be stopped."_s;
        QTest::newRow("other kinds") << u"en"_s << u"plan"_s << false << false
                                     << u"Left this month from your plan and packs."_s;
        QTest::newRow("other kinds, Arabic") << u"ar"_s << u"team"_s << false << false
                                             << u"المتبقي هذا الشهر من خطتك وباقاتك."_s;
    }
    void walletSummary()
    {
        QFETCH(QString, lang);
        QFETCH(QString, kind);
        QFETCH(bool, paused);
        QFETCH(bool, keepGoing);
        QFETCH(QString, summary);
        Store::shared().setLang(lang);
        Points p;
        p.kind = kind;
        p.paused = paused;
        p.keepGoing = keepGoing;
        QCOMPARE(Wallet::summary(p), summary);
        Store::shared().setLang(u"en"_s);
    }

    void walletBar_data()
    {
        QTest::addColumn<QVariant>("of");
        QTest::addColumn<bool>("bar");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("a total") << QVariant(500) << true;
    }
    void walletBar()
    {
        QFETCH(QVariant, of);
        QFETCH(bool, bar);
        Points p;
        p.left = 120;
        if (of.isValid())
            p.of = of.toInt();
        Wallet wallet;
        QCOMPARE(wallet.hasBar(QVariant::fromValue(p)), bar);
        QVERIFY(!wallet.hasBar(QVariant()));
    }
};

QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"

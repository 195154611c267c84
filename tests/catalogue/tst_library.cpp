// The prompt library against the stand-in: what each load asks for, the pause after typing (on
// a clock of the test's own), paging, overlapping loads, the audience, failures; and the rules
// of its answers, its rows and the prompt sheet's record as tables.
#include "API.h"
#include "Catalogue.h"
#include "Lang.h"
#include "Library.h"
#include "Library46.h"
#include "PromptRecord.h"
#include "Settings.h"
#include "StandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The pause's clock, moved by the test.
class FakeClock : public Library46::Clock
{
public:
    int restarts = 0;
    int now = 0;
    int due = -1;
    std::function<void()> fire;
    void restart(int ms, std::function<void()> f) override
    {
        ++restarts;
        due = now + ms;
        fire = std::move(f);
    }
    void advance(int ms)
    {
        now += ms;
        if (fire && now >= due) {
            auto f = std::move(fire);
            fire = {};
            f();
        }
    }
};

QJsonArray cards(int n, const QString &prefix = u"c"_s)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{u"id"_s, prefix + QString::number(i)}, {u"title"_s, u"Card %1"_s.arg(i)}});
    return out;
}

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandIn> s;

    QStringList libPaths() const
    {
        QStringList out;
        for (const auto &r : s->requests())
            if (r.path.startsWith("api/ai?action=lib&q="_L1))
                out << r.path;
        return out;
    }
    // A rule for list requests whose query holds these items.
    QJsonObject page(const QJsonArray &items, QJsonObject query = {}, double delay = 0, int status = 200,
                     QJsonObject extra = {})
    {
        query.insert(u"action"_s, u"lib"_s);
        extra.insert(u"items"_s, items);
        QJsonObject rule{{u"path"_s, u"api/ai"_s}, {u"query"_s, query}, {u"status"_s, status}, {u"json"_s, extra},
                         {u"times"_s, 1}};
        if (delay > 0)
            rule.insert(u"delay"_s, delay);
        return rule;
    }
    std::unique_ptr<Library46> library(FakeClock **clock = nullptr)
    {
        auto lib = std::make_unique<Library46>();
        auto fake = std::make_unique<FakeClock>();
        if (clock)
            *clock = fake.get();
        lib->setClockForTesting(std::move(fake));
        return lib;
    }
    static QStringList ids(Library46 &lib)
    {
        QStringList out;
        for (const auto &c : lib.items()->cards())
            out << c.id;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        s = std::make_unique<StandIn>();
        QVERIFY(s->running());
        Settings::set(u"apiBase"_s, s->base().toString());
        API::reopenForTesting();
    }

    void init()
    {
        s->reset();
        Settings::remove(u"forWhom"_s);
        Settings::set(u"lang"_s, u"en"_s);
    }

    void freshScreenAsksOnce()
    {
        s->script(page(cards(3)));
        auto lib = library();
        QCOMPARE(lib->total(), Catalogue::shared().total());
        QVERIFY(lib->more());
        lib->start();
        QVERIFY(lib->loading());
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(libPaths(), QStringList{u"api/ai?action=lib&q=&src=all&cat=&type=&g=&offset=0"_s});
        QCOMPARE(lib->items()->count(), 3);
        QVERIFY(!lib->more());
        // Shown again with cards: no new load.
        lib->start();
        QTest::qWait(50);
        QCOMPARE(libPaths().size(), 1);
    }

    void valuesArriveIntact_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("ampersand and plus") << u"c++ & co"_s << u"q=c%2B%2B%20%26%20co&"_s;
        QTest::newRow("equals and hash") << u"a=b#c"_s << u"q=a%3Db%23c&"_s;
        QTest::newRow("Arabic") << u"قهوة"_s << u"q=%D9%82%D9%87%D9%88%D8%A9&"_s;
    }
    void valuesArriveIntact()
    {
        QFETCH(QString, q);
        QFETCH(QString, encoded);
        const auto path = Library::listPath(q, u"all"_s, u"Food & drink"_s, QString(), u"m"_s, 80);
        QVERIFY2(path.contains(encoded), qPrintable(path));
        s->script(page(cards(1)));
        auto lib = library();
        lib->setQ(q);
        Q_UNUSED(lib->load(true));
        QTRY_VERIFY(!lib->loading());
        const auto sent = libPaths();
        QCOMPARE(sent.size(), 1);
        const QUrlQuery query(QUrl(u"http://x/"_s + sent.first()).query());
        QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), q);
        QCOMPARE(query.queryItems().size(), 7);
    }

    void typingSendsOneRequestPerPause()
    {
        s->script(page(cards(2)));
        FakeClock *clock = nullptr;
        auto lib = library(&clock);
        for (const auto &typed : {u"a"_s, u"ab"_s, u"abc"_s}) {
            lib->setQ(typed);
            clock->advance(100);
        }
        QCOMPARE(clock->restarts, 3);
        clock->advance(Library46::pauseMs - 101);
        QTest::qWait(30);
        QVERIFY(libPaths().isEmpty());
        clock->advance(1);
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(libPaths(), QStringList{u"api/ai?action=lib&q=abc&src=all&cat=&type=&g=&offset=0"_s});
        // Clearing the field is a change too.
        s->script(page(cards(1)));
        lib->setQ(QString());
        clock->advance(Library46::pauseMs);
        QTRY_COMPARE(libPaths().size(), 2);
        QVERIFY(libPaths().last().contains("&q=&"_L1));
    }

    void pages()
    {
        s->script(QJsonArray{page(cards(40)), page(cards(39, u"d"_s), {{u"offset"_s, u"40"_s}})});
        auto lib = library();
        lib->start();
        QTRY_VERIFY(!lib->loading());
        QVERIFY(lib->more());
        lib->rowShown(38); // not the last row
        QTest::qWait(30);
        QCOMPARE(libPaths().size(), 1);
        QSignalSpy inserted(lib->items(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(lib->items(), &QAbstractItemModel::modelReset);
        lib->rowShown(39);
        QVERIFY(lib->loading());
        lib->rowShown(39); // while loading: nothing more
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(libPaths().size(), 2);
        QVERIFY(libPaths().last().endsWith("&offset=40"_L1));
        QCOMPARE(lib->items()->count(), 79);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QVERIFY(!lib->more());
        lib->rowShown(78);
        QTest::qWait(30);
        QCOMPARE(libPaths().size(), 2);
    }

    void aFullPageThenAnEmptyOne()
    {
        s->script(QJsonArray{page(cards(40)), page(QJsonArray(), {{u"offset"_s, u"40"_s}})});
        auto lib = library();
        lib->start();
        QTRY_VERIFY(!lib->loading());
        lib->rowShown(39);
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(lib->items()->count(), 40);
        QVERIFY(!lib->more());
    }

    void filtersChangedInFlightDropTheAnswer()
    {
        // The first answer is slow; the source changes meanwhile and its answer comes first.
        s->script(QJsonArray{page(cards(3, u"all"_s), {{u"src"_s, u"all"_s}}, 0.4),
                             page(cards(2, u"trend"_s), {{u"src"_s, u"trends"_s}})});
        auto lib = library();
        lib->start();
        QTest::qWait(50);
        lib->setSrc(u"trends"_s);
        QTRY_COMPARE(ids(*lib), (QStringList{u"trend0"_s, u"trend1"_s}));
        QVERIFY(lib->loading()); // the slow one is still out
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(ids(*lib), (QStringList{u"trend0"_s, u"trend1"_s}));
    }

    void aPageAfterAResetIsDropped()
    {
        s->script(page(cards(40)));
        auto lib = library();
        lib->start();
        QTRY_VERIFY(!lib->loading());
        // The next page is slow; a reset with the same filters lands first.
        s->script(QJsonArray{page(cards(40, u"late"_s), {{u"offset"_s, u"40"_s}}, 0.4),
                             page(cards(3, u"new"_s), {{u"offset"_s, u"0"_s}})});
        lib->rowShown(39);
        QTest::qWait(50);
        Q_UNUSED(lib->load(true));
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(ids(*lib), (QStringList{u"new0"_s, u"new1"_s, u"new2"_s}));
    }

    void audienceReloadsListThenCatalogue()
    {
        s->script(QJsonArray{page(cards(1)), page(cards(2), {{u"g"_s, u"f"_s}}, 0.2),
                             StandIn::answer(u"studios"_s, 200, QJsonObject{})});
        auto lib = library();
        lib->start();
        QTRY_VERIFY(!lib->loading());
        QSignalSpy audience(lib.get(), &Library46::forWhomChanged);
        lib->setForWhom(u"f"_s);
        QCOMPARE(Settings::string(u"forWhom"_s), u"f"_s);
        lib->setForWhom(u"f"_s); // the same choice starts nothing
        QCOMPARE(audience.size(), 1);
        QTRY_VERIFY(!lib->loading());
        QTRY_VERIFY(s->requests().size() == 3);
        const auto sent = s->requests();
        QVERIFY(sent.at(1).path.contains("&g=f&offset=0"_L1));
        QVERIFY(sent.at(2).path.startsWith("api/ai?action=studios"_L1));
        QCOMPARE(lib->items()->count(), 2);
    }

    void aFailureEndsOnlyTheLoadingLine()
    {
        s->script(page(cards(40), {}, 0, 200, {{u"matches"_s, 900}, {u"cats"_s, QJsonArray{QJsonObject{{u"name"_s, u"Food"_s}}}}}));
        auto lib = library();
        lib->start();
        QTRY_VERIFY(!lib->loading());
        s->script(QJsonArray{page(QJsonArray(), {}, 0, 500), page(QJsonArray(), {{u"offset"_s, u"40"_s}}, 0, 503)});
        QSignalSpy loading(lib.get(), &Library46::loadingChanged);
        lib->setType(u"video"_s);
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(loading.size(), 2);
        QCOMPARE(lib->items()->count(), 40);
        QCOMPARE(lib->matches(), 900);
        QCOMPARE(lib->cats().size(), 1);
        QCOMPARE(lib->type(), u"video"_s);
        QVERIFY(lib->more()); // set by the reset
    }

    void categoriesFollowOnlyWithoutACategory()
    {
        const QJsonArray some{QJsonObject{{u"name"_s, u"Food"_s}, {u"ar"_s, u"طعام"_s}, {u"count"_s, 12}}};
        const QJsonArray other{QJsonObject{{u"name"_s, u"Travel"_s}, {u"count"_s, 3}}};
        s->script(QJsonArray{page(cards(1), {{u"cat"_s, u""_s}}, 0, 200, {{u"cats"_s, some}}),
                             page(cards(1), {{u"cat"_s, u"Food"_s}}, 0, 200, {{u"cats"_s, other}}),
                             page(cards(1), {{u"cat"_s, u""_s}}, 0, 200, {{u"cats"_s, other}})});
        auto lib = library();
        lib->start();
        QTRY_VERIFY(!lib->loading());
        const QVariantList food{QVariantMap{{u"name"_s, u"Food"_s}, {u"shown"_s, u"Food"_s}, {u"count"_s, 12}}};
        QCOMPARE(lib->cats(), food);
        lib->setCat(u"Food"_s);
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(lib->cats(), food);
        // A source change empties the category: the next answer's list is taken.
        lib->setSrc(u"sit"_s);
        QCOMPARE(lib->cat(), QString());
        QTRY_VERIFY(!lib->loading());
        QCOMPARE(lib->cats().size(), 1);
    }

    void mergeTable_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("cards");
        QTest::addColumn<qint64>("matches");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("trends");
        QTest::addColumn<QVariant>("situations");
        QTest::addColumn<QVariantList>("cats");
        const QVariant none;
        QTest::newRow("empty") << "en" << QByteArray("{}") << 0 << qint64(0) << none << none << none << QVariantList();
        QTest::newRow("numbers cut toward zero")
            << "en" << QByteArray(R"({"matches": 12.9, "total": 46149.5, "trends": -3.7, "situations": 0})")
            << 0 << qint64(12) << QVariant(qint64(46149)) << QVariant(qint64(-3)) << QVariant(qint64(0)) << QVariantList();
        QTest::newRow("\"12\" and true are absent")
            << "en" << QByteArray(R"({"matches": "12", "total": true, "trends": "1", "situations": null})")
            << 0 << qint64(0) << none << none << none << QVariantList();
        QTest::newRow("cards and categories")
            << "en" << QByteArray(R"({"items": [{"id": "a"}, {"id": "b"}], "cats": [{"name": "Food", "ar": "طعام", "count": 4.5}, {"count": "3"}]})")
            << 2 << qint64(0) << none << none << none
            << QVariantList{QVariantMap{{"name", "Food"}, {"shown", "Food"}, {"count", 4}},
                            QVariantMap{{"name", ""}, {"shown", ""}, {"count", 0}}};
        QTest::newRow("Arabic shown name")
            << "ar" << QByteArray(R"({"cats": [{"name": "Food", "ar": "طعام"}, {"name": "Travel"}, {"name": "X", "ar": 5}]})")
            << 0 << qint64(0) << none << none << none
            << QVariantList{QVariantMap{{"name", "Food"}, {"shown", "طعام"}, {"count", 0}},
                            QVariantMap{{"name", "Travel"}, {"shown", "Travel"}, {"count", 0}},
                            QVariantMap{{"name", "X"}, {"shown", "X"}, {"count", 0}}};
        QTest::newRow("a string among the items: no cards")
            << "en" << QByteArray(R"({"items": [{"id": "a"}, "b"], "matches": 2})") << 0 << qint64(2) << none << none
            << none << QVariantList();
    }
    void mergeTable()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, json);
        const auto page = Library::Page::read(QJsonDocument::fromJson(json).object(), lang == "ar"_L1);
        QTEST(int(page.cards.size()), "cards");
        QTEST(page.matches, "matches");
        const auto opt = [](const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); };
        QTEST(opt(page.total), "total");
        QTEST(opt(page.trends), "trends");
        QTEST(opt(page.situations), "situations");
        QVariantList cats;
        for (const auto &c : page.cats)
            cats << c.toMap();
        QTEST(cats, "cats");
    }

    void badge_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("badge");
        // The date is one left-to-right run, whatever the line around it.
        QTest::newRow("dated trend") << QByteArray(R"({"src": "trend", "date": "2026-W48"})") << false
                                     << u"· \u20662026-W48\u2069"_s;
        QTest::newRow("trend without a date") << QByteArray(R"({"src": "trend"})") << false << u"· Situation"_s;
        QTest::newRow("situation with a date") << QByteArray(R"({"src": "sit", "date": "x"})") << false << u"· Situation"_s;
        QTest::newRow("Arabic situation") << QByteArray(R"({"src": "sit"})") << true << u"· موقف"_s;
        // Read right to left: the dot beside the category name, then the date.
        QTest::newRow("Arabic dated trend") << QByteArray(R"({"date": "2026-W48"})") << true
                                            << u"\u200F· \u20662026-W48\u2069"_s;
    }
    void badge()
    {
        QFETCH(QByteArray, card);
        QFETCH(bool, arabic);
        QTEST(Library::badge(Lib46Card(QJsonDocument::fromJson(card).object()), arabic), "badge");
    }

    void questions_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("questions");
        const QByteArray fields = R"({"fields": [
            {"question": {"en": "Who?", "ar": "من؟"}},
            {"question": {"en": "When?"}},
            {"question": {"en": "Where?", "ar": 5}},
            {"question": "How?"},
            {"question": {"ar": "لماذا؟"}},
            {"other": 1}]})";
        QTest::newRow("English") << "en" << fields << QStringList{"Who?", "When?", "Where?"};
        QTest::newRow("Arabic, no fallback past a wrong type") << "ar" << fields << QStringList{"من؟", "When?", "لماذا؟"};
        QTest::newRow("another language reads English") << "fr" << fields << QStringList{"Who?", "When?", "Where?"};
        QTest::newRow("fields not all objects") << "en" << QByteArray(R"({"fields": [{"question": {"en": "A"}}, 3]})")
                                                << QStringList();
        QTest::newRow("no fields") << "en" << QByteArray("{}") << QStringList();
    }
    void questions()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, record);
        QTEST(Library::questions(QJsonDocument::fromJson(record).object(), lang), "questions");
    }

    void whyAndPromptDoNotFallBack()
    {
        const auto english = parse(R"({"why": "W", "prompt": "P"})");
        QCOMPARE(Library::why(english, false), u"W"_s);
        QCOMPARE(Library::why(english, true), QString());
        QCOMPARE(Library::promptText(english, true), QString());
        const auto both = parse(R"({"why": "W", "whyAr": "ل", "prompt": "P", "promptAr": "ط"})");
        QCOMPARE(Library::why(both, true), u"ل"_s);
        QCOMPARE(Library::promptText(both, true), u"ط"_s);
        QCOMPARE(Library::promptText(both, false), u"P"_s);
    }

    void promptRecord()
    {
        s->script(StandIn::answer(u"lib"_s, 200, parse(R"({"prompt": {"why": "Because", "prompt": "Do it",
                                                           "fields": [{"question": {"en": "Who?"}}]}})")));
        PromptRecord record;
        QSignalSpy changed(&record, &PromptRecord::changed);
        record.setCardId(u"L 1/2"_s);
        record.setCardId(u"other"_s); // one request per showing
        QTRY_VERIFY(record.ready());
        QCOMPARE(record.why(), u"Because"_s);
        QCOMPARE(record.prompt(), u"Do it"_s);
        QCOMPARE(record.questions(), QStringList{u"Who?"_s});
        QVERIFY(!record.error().isValid());
        const auto sent = s->requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, u"api/ai?action=lib&id=L%201%2F2"_s);
    }

    void promptRecordFailureAndNoRecord()
    {
        s->script(QJsonArray{StandIn::answer(u"lib"_s, 500, parse(R"({"error": "The library is resting."})")),
                             StandIn::answer(u"lib"_s, 200, parse(R"({"prompt": "not an object"})"))});
        {
            PromptRecord failed;
            failed.setCardId(u"a"_s);
            QTRY_VERIFY(failed.error().isValid());
            QCOMPARE(failed.error().toString(), u"The library is resting."_s);
            QVERIFY(!failed.ready());
        }
        s->reset();
        s->script(StandIn::answer(u"lib"_s, 200, parse(R"({"prompt": "not an object"})")));
        PromptRecord none;
        none.setCardId(u"b"_s);
        QTRY_COMPARE(s->requests().size(), 1);
        QTest::qWait(100);
        QVERIFY(!none.ready());
        QVERIFY(!none.error().isValid());
    }

    void aClosedSheetTakesNoLateAnswer()
    {
        auto slow = StandIn::answer(u"lib"_s, 200, parse(R"({"prompt": {"why": "late"}})"));
        slow.insert(u"delay"_s, 0.3);
        s->script(slow);
        auto record = std::make_unique<PromptRecord>();
        record->setCardId(u"a"_s);
        QTRY_COMPARE(s->requests().size(), 1);
        record.reset(); // the sheet closed
        QTest::qWait(500); // the answer would have come by now; nothing is touched
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"

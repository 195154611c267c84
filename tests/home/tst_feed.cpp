// The home feed without a view: the home answer as the home screen keeps it, the greeting by
// hour and name, the library card's line, the studios the grid shows, and loadHome() against
// the stand-in (catalogue first, the home request once while it brings trending cards).
#include "Catalogue.h"
#include "Feed.h"
#include "Home.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Text goes through UTF-8 so that Arabic titles survive. Anything that is not a valid JSON object
// becomes an empty object, without an error.
QJsonObject parse(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Key and name are the same, and the other fields keep their defaults, as the tests look only at
// keys and groups.
StudioInfo studio(const QString &key, const QString &group)
{
    StudioInfo s;
    s.key = key;
    s.group = group;
    s.name = key;
    return s;
}

// Groups alternate from "write": s0 write, s1 make, s2 write and so on. Five studios therefore
// hold two of group "make", s1 and s3.
QList<StudioInfo> studios(int n)
{
    QList<StudioInfo> list;
    for (int i = 0; i < n; ++i)
        list << studio(QStringLiteral("s%1").arg(i), i % 2 ? QStringLiteral("make") : QStringLiteral("write"));
    return list;
}

// The order is kept, so comparing two key lists checks the sequence as well as the members.
QStringList keys(const QList<StudioInfo> &list)
{
    QStringList out;
    for (const auto &s : list)
        out << s.key;
    return out;
}

} // namespace

class TestFeed : public QObject
{
    Q_OBJECT

    StandIn s;

    // The answer lists one studio but states a total of 500, so a test can tell the stated total
    // from a count of the list.
    void scriptCatalogue()
    {
        s.script(StandIn::answer(QStringLiteral("studios"), 200,
                                 parse(R"({"studios": [{"key": "logo", "group": "make", "icon": "photo", "name": "Logo"}],
                                           "total": 500})")));
    }
    // The recorded path includes the query and is compared whole. Requests for the catalogue are
    // not counted, so the result does not depend on how often that is fetched.
    int homeRequests() const
    {
        int n = 0;
        for (const auto &r : s.requests())
            n += r.path == QLatin1String("api/ai?action=home");
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Store::shared().setLang(QStringLiteral("en"));
    }

    // Runs before each test and each data row, so that a test counts only its own requests.
    void init() { s.reset(); }

    void answer_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariantList>("trending");
        QTest::addColumn<QVariantList>("cats");
        QTest::addColumn<qint64>("total");

        // What a card becomes when none of its fields can be used. `why` and `score` are missing
        // on purpose: they appear in the map only when the answer supplies them, with no default.
        const QVariantMap plain{{"id", 0}, {"title", ""}, {"summary", ""}, {"cat", ""}, {"kind", "writing"}, {"picture", "sunset"}};
        // Starts from the default card and replaces or adds the given fields, so card({{"score",
        // 9}}) is the default card plus a score.
        auto card = [&](QVariantMap changes) {
            auto c = plain;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                c.insert(it.key(), it.value());
            return c;
        };
        QTest::newRow("empty object") << "en" << "{}" << QVariantList() << QVariantList() << qint64(0);
        // Fractions are cut toward zero, so -3.7 gives -3 and not -4, and 12.9 gives 12. A
        // category's count also accepts true as 1.
        QTest::newRow("numbers cut, booleans as 1 and 0")
            << "en" << R"({"total": 12.9, "categories": [{"name": "Video", "count": true}, {"count": -3.7}],
                           "trending": [{"id": false, "score": 9.99}]})"
            << QVariantList{card({{"score", 9}})}
            << QVariantList{QVariantMap{{"name", "Video"}, {"count", 1}, {"picture", "sunset"}},
                            QVariantMap{{"name", ""}, {"count", -3}, {"picture", "sunset"}}}
            << qint64(12);
        // A card's own numbers are JSON numbers only: true is neither an id nor a score.
        QTest::newRow("a card's true and false are absent")
            << "en" << R"({"trending": [{"id": true, "score": true}, {"id": 12.9, "score": false}]})"
            << QVariantList{plain, card({{"id", 12}})} << QVariantList() << qint64(0);
        // `titleAr` never shows up as a field of its own: it only decides what `title` holds, and
        // here the language is English.
        QTest::newRow("every field of a card")
            << "en" << R"({"trending": [{"id": 7, "title": "T", "titleAr": "ع", "summary": "S", "cat": "C",
                                         "kind": "video", "picture": "city", "why": "W", "score": 3}]})"
            << QVariantList{QVariantMap{{"id", 7}, {"title", "T"}, {"summary", "S"}, {"cat", "C"}, {"kind", "video"},
                                        {"picture", "city"}, {"why", "W"}, {"score", 3}}}
            << QVariantList() << qint64(0);
        // The second card has no Arabic title and falls back to the plain one instead of showing
        // nothing.
        QTest::newRow("Arabic title") << "ar" << R"({"trending": [{"title": "Dusk", "titleAr": "الغروب"}, {"title": "Only"}]})"
                                      << QVariantList{card({{"title", "الغروب"}}), card({{"title", "Only"}})}
                                      << QVariantList() << qint64(0);
        // One wrong item discards every card, even the good ones around it, but the damage stays
        // in that list: the categories and the total of the same answer are still read.
        QTest::newRow("a string among the cards empties the list")
            << "en" << R"({"trending": [{"title": "A"}, "B", {"title": "C"}], "categories": [{"name": "X"}], "total": 3})"
            << QVariantList() << QVariantList{QVariantMap{{"name", "X"}, {"count", 0}, {"picture", "sunset"}}} << qint64(3);
        // Strings are not converted to numbers: the id "7" and the total "46149" both end as 0,
        // and the score "9" is dropped. A null kind takes the default just as a missing one does.
        QTest::newRow("mistyped values take the defaults")
            << "en" << R"({"trending": [{"id": "7", "title": 1, "kind": null, "picture": 2, "score": "9"}],
                           "categories": 5, "total": "46149"})"
            << QVariantList{plain} << QVariantList() << qint64(0);
    }
    void answer()
    {
        QFETCH(QString, lang);
        QFETCH(QString, json);
        QFETCH(QVariantList, trending);
        QFETCH(QVariantList, cats);
        QFETCH(qint64, total);
        const auto read = Feed::Answer::read(parse(json), lang == QLatin1String("ar"));
        QVariantList gotTrending;
        for (const auto &c : read.trending)
            gotTrending << c.toMap();
        QVariantList gotCats;
        for (const auto &c : read.cats)
            gotCats << c.toMap();
        // Both sides are turned into JSON text, so it does not matter which integer type a variant
        // holds, while a missing or extra field still shows as a difference.
        QCOMPARE(QJsonDocument(QJsonArray::fromVariantList(gotTrending)).toJson(),
                 QJsonDocument(QJsonArray::fromVariantList(trending)).toJson());
        QCOMPARE(QJsonDocument(QJsonArray::fromVariantList(gotCats)).toJson(),
                 QJsonDocument(QJsonArray::fromVariantList(cats)).toJson());
        QCOMPARE(read.total, total);
    }

    void hello_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("arabic");
        // A QVariant lets a row tell "no name" (invalid) from an empty name. The first gives the
        // bare greeting, the second still adds the comma.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << 0 << false << QVariant() << "Good morning";
        // Only the hour is passed, so 11 stands for everything up to 11:59. The greeting changes
        // at 12 and again at 18.
        QTest::newRow("11:59") << 11 << false << QVariant() << "Good morning";
        QTest::newRow("12:00") << 12 << false << QVariant() << "Good afternoon";
        QTest::newRow("17:59") << 17 << false << QVariant() << "Good afternoon";
        QTest::newRow("18:00") << 18 << false << QVariant() << "Good evening";
        QTest::newRow("23:00") << 23 << false << QVariant() << "Good evening";
        QTest::newRow("Arabic morning") << 9 << true << QVariant() << "صباح الخير";
        // Arabic uses one greeting for both afternoon and evening, so 12 and 18 give the same
        // words.
        QTest::newRow("Arabic afternoon") << 12 << true << QVariant() << "مساء الخير";
        QTest::newRow("Arabic evening") << 18 << true << QVariant() << "مساء الخير";
        // Only the first word of the name is used, and spaces before it are skipped.
        QTest::newRow("two words") << 8 << false << QVariant("  Layla  Haddad") << "Good morning, Layla";
        QTest::newRow("spaces only") << 8 << false << QVariant("   ") << "Good morning, ";
        QTest::newRow("empty name") << 8 << false << QVariant("") << "Good morning, ";
        // Arabic takes its own comma.
        QTest::newRow("Arabic name") << 20 << true << QVariant("ليلى حداد") << "مساء الخير، ليلى";
        // The comma follows the language of the greeting, not the script of the name.
        QTest::newRow("Arabic, Latin name") << 9 << true << QVariant("Layla") << "صباح الخير، Layla";
    }
    void hello()
    {
        QFETCH(int, hour);
        QFETCH(bool, arabic);
        QFETCH(QVariant, name);
        QFETCH(QString, expected);
        const auto given = name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
        QCOMPARE(Feed::hello(hour, arabic, given), expected);
    }

    void libraryLine_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << false << "en_US" << "46,149 prompts that work";
        // The words follow the app's language, but the digits and their grouping follow the
        // device's locale, hence Western digits inside an Arabic line.
        QTest::newRow("Arabic, the device's digits") << true << "en_US" << "46,149 طلبًا ينجح";
        QTest::newRow("German device") << false << "de_DE" << "46.149 prompts that work";
    }
    void libraryLine()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, device);
        QFETCH(QString, expected);
        QCOMPARE(Feed::libraryLine(46149, arabic, QLocale(device)), expected);
    }

    void shownStudios()
    {
        // Eight is the most the folded grid shows: eight studios all appear, nine are cut to the
        // first eight, and the nine come back once all are asked for.
        QCOMPARE(keys(Feed::shownStudios(studios(8), false, {})).size(), 8);
        QCOMPARE(keys(Feed::shownStudios(studios(9), false, {})), keys(studios(8)));
        QCOMPARE(keys(Feed::shownStudios(studios(9), true, {})), keys(studios(9)));
        QCOMPARE(keys(Feed::shownStudios(studios(5), true, QStringLiteral("make"))), (QStringList{"s1", "s3"}));
        // A group that no studio belongs to gives an empty grid and does not fall back to showing
        // everything.
        QVERIFY(Feed::shownStudios(studios(5), true, QStringLiteral("none")).isEmpty());
        // The group filter holds only while all studios show.
        QCOMPARE(keys(Feed::shownStudios(studios(5), false, QStringLiteral("make"))), keys(studios(5)));
    }

    // The catalogue first, then the home request; a second load with trending held asks nothing.
    void loadHomeOnceWithTrending()
    {
        scriptCatalogue();
        s.script(StandIn::answer(QStringLiteral("home"), 200,
                                 parse(R"({"trending": [{"id": 1, "title": "A"}], "categories": [{"name": "V", "count": 2}],
                                           "total": 46149.5})")));
        Home home;
        bool done = false;
        // The lambda captures nothing and takes pointers, because its parameters are copied into
        // the coroutine's frame while captures would die with the temporary. Both variables have
        // to outlive the load, which the wait on `done` sees to.
        [](Home *h, bool *d) -> QCoro::Task<> { co_await h->loadHome(); *d = true; }(&home, &done);
        QTRY_VERIFY(done);
        const auto requests = s.requests();
        QCOMPARE(requests.size(), 2);
        // Only the start is compared, so further parameters after the action are allowed here,
        // whereas the home request has to match exactly.
        QVERIFY(requests[0].path.startsWith(QLatin1String("api/ai?action=studios")));
        QCOMPARE(requests[1].method, QStringLiteral("GET"));
        QCOMPARE(requests[1].path, QStringLiteral("api/ai?action=home"));
        QVERIFY(requests[1].body.isEmpty());
        QCOMPARE(home.trending().size(), 1);
        QCOMPARE(home.trending()[0].toMap().value("title").toString(), QStringLiteral("A"));
        QCOMPARE(home.cats().size(), 1);
        // The fractional total 46149.5 is cut to a whole number.
        QCOMPARE(home.total(), 46149);
        QCOMPARE(Catalogue::shared().total(), 500);

        // The flag has to be lowered first, or the next wait would pass at once on the first
        // load's result.
        done = false;
        [](Home *h, bool *d) -> QCoro::Task<> { co_await h->loadHome(); *d = true; }(&home, &done);
        QTRY_VERIFY(done);
        QCOMPARE(homeRequests(), 1);
    }

    // No trending card: asked again at the next load. A failure changes nothing.
    void loadHomeAgainWithoutTrending()
    {
        scriptCatalogue();
        s.script(StandIn::answer(QStringLiteral("home"), 200, parse(R"({"trending": [], "total": 9})")));
        Home home;
        bool done = false;
        [](Home *h, bool *d) -> QCoro::Task<> { co_await h->loadHome(); *d = true; }(&home, &done);
        QTRY_VERIFY(done);
        // The total is taken over even though the answer brought no cards.
        QCOMPARE(home.total(), 9);

        s.script(QJsonArray{StandIn::answer(QStringLiteral("home"), 500, parse(R"({"error": "down"})"))}, true);
        done = false;
        [](Home *h, bool *d) -> QCoro::Task<> { co_await h->loadHome(); *d = true; }(&home, &done);
        QTRY_VERIFY(done);
        // The count covers both loads: the first brought no trending card, so the second had to
        // ask again.
        QCOMPARE(homeRequests(), 2);
        // The 9 comes from the first answer, as the failed request must not reset what is already
        // held.
        QCOMPARE(home.total(), 9);
    }

    // A 2xx body that is not an object counts as an empty object.
    void loadHomeWithAnArray()
    {
        // The rule is written out with its body as a string because parse() would turn the array
        // into an empty object, and the case would not be tested.
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "home"}}}, {"body", "[1, 2]"},
                             {"headers", QJsonObject{{"Content-Type", "application/json"}}}});
        Home home;
        // A starting value other than zero tells the two outcomes apart: an answer taken as empty
        // sets 0, while one treated as a failure would leave 5.
        home.setTotal(5);
        bool done = false;
        [](Home *h, bool *d) -> QCoro::Task<> { co_await h->loadHome(); *d = true; }(&home, &done);
        QTRY_VERIFY(done);
        QCOMPARE(home.total(), 0);
        QVERIFY(home.trending().isEmpty());
    }
};

// The names are set before qExec, as initTestCase writes the service address to Settings.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    TestFeed test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_feed.moc"

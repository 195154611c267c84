// The food lookup against the stand-in: the line built from each kind of reply, the fallbacks
// (no product, unreadable reply, server down or silent, a code that is not a number), the
// request as sent (path, query, headers) and which bases are accepted.
#include "Product.h"
#include "Settings.h"
#include "StandIn.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The expected lines below spell these digits out again, so a change here must be made in them as
// well.
const QString kCode = u"1234567890123"_s;
// Compared as plain text, so the order of the fields counts as much as their names.
const QString kQuery = u"fields=product_name,brands,serving_size,nutriments,quantity"_s;

// Malformed text gives an empty object rather than a failure, so a typo in the JSON shows up only
// in the test that uses it.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestProduct : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandIn> m_service;

    // Runs an event loop until the coroutine finishes, so tests can treat the lookup as an
    // ordinary blocking call.
    QString lookUp(const QString &code)
    {
        return QCoro::waitFor(Product::describe(code));
    }

    // The code goes into the path as given, so a caller must percent-encode it first where needed.
    // The rule leaves out the query, although recorded requests include it.
    void answer(const QString &code, int status, const QByteArray &body)
    {
        const QJsonObject rule{{u"method"_s, u"GET"_s},
                               {u"path"_s, u"api/v2/product/"_s + code + u".json"_s},
                               {u"status"_s, status},
                               {u"body"_s, QString::fromUtf8(body)}};
        m_service->script(QJsonArray{rule}, true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<StandIn>();
        QVERIFY(m_service->running());
    }

    // Runs before each test and each data row. Base and language are set again because serverDown,
    // arabic and aBaseThatIsNotSafeSendsNothing change them, and the reset lets request counts
    // start from zero.
    void init()
    {
        m_service->reset();
        Settings::set(u"foodBase"_s, m_service->base().toString());
        Settings::set(u"lang"_s, u"en"_s);
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        const QString prefix = u"Scanned barcode 1234567890123: "_s;
        const QString missing = u"Scanned barcode 1234567890123 (not in the food database: tell me what it is)."_s;
        QTest::newRow("name, brand, pack, two values")
            << 200
            << QByteArray(R"({"product":{"product_name":"Apple juice","brands":"Acme","quantity":"1 l",)"
                          R"("nutriments":{"energy-kcal_100g":46,"sugars_100g":4.1}}})")
            << prefix + u"Apple juice (Acme); pack 1 l; per 100 g: 46.0 kcal, 4.1 sugar g"_s;
        QTest::newRow("name and brand only") << 200
                                             << QByteArray(R"({"product":{"product_name":"Tea","brands":"Leaf Co"}})")
                                             << prefix + u"Tea (Leaf Co)"_s;
        QTest::newRow("brand only: no leading space") << 200 << QByteArray(R"({"product":{"brands":"Acme"}})")
                                                      << prefix + u"(Acme)"_s;
        QTest::newRow("an empty product keeps its empty part") << 200 << QByteArray(R"({"product":{}})") << prefix;
        // The reply lists the values in another order than the line does. Rounding is to one
        // decimal: 13.449 gives 13.4, and 7.05, stored slightly below that in binary, gives 7.0. A
        // tiny amount stays as 0.0 instead of vanishing.
        QTest::newRow("every value, in the fixed order, one decimal")
            << 200
            << QByteArray(R"({"product":{"product_name":"Oats","serving_size":"40 g","nutriments":{)"
                          R"("salt_100g":0.01,"fiber_100g":10,"fat_100g":7.05,"sugars_100g":1,)"
                          R"("carbohydrates_100g":60.25,"proteins_100g":13.449,"energy-kcal_100g":379}}})")
            << prefix
                   + u"Oats; serving 40 g; per 100 g: 379.0 kcal, 13.4 protein g, 60.2 carbs g, 1.0 sugar g, "
                     "7.0 fat g, 10.0 fibre g, 0.0 salt g"_s;
        // The text "10.6" is not converted to a number, while a real 0 counts as a value and is
        // shown.
        QTest::newRow("a value sent as text is left out")
            << 200 << QByteArray(R"({"product":{"product_name":"Cola","nutriments":{"sugars_100g":"10.6","fat_100g":0}}})")
            << prefix + u"Cola; per 100 g: 0.0 fat g"_s;
        // The product object exists, so this is still a hit: the line shrinks to the bare prefix
        // instead of the "not in the food database" text.
        QTest::newRow("mistyped fields drop their part")
            << 200 << QByteArray(R"({"product":{"product_name":7,"brands":["a"],"quantity":2,"nutriments":[1]}})")
            << prefix;
        // The doubled backslash sends the JSON escape for a tab; a raw tab inside a string would
        // make the reply invalid JSON.
        QTest::newRow("blanks and tabs trimmed") << 200 << QByteArray("{\"product\":{\"product_name\":\"\\t Milk \"}}")
                                                 << prefix + u"Milk"_s;
        // Together with the next row this shows that the product object decides, not the 404.
        QTest::newRow("the status is not looked at") << 404 << QByteArray(R"({"product":{"product_name":"Rice"}})")
                                                     << prefix + u"Rice"_s;
        QTest::newRow("no product") << 404 << QByteArray(R"({"status":0,"status_verbose":"product not found"})")
                                    << missing;
        QTest::newRow("product is not an object") << 200 << QByteArray(R"({"product":"Rice"})") << missing;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << missing;
        QTest::newRow("an array") << 200 << QByteArray("[]") << missing;
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        answer(kCode, status, body);
        // Compares with the "line" column of the current row.
        QTEST(lookUp(kCode), "line");
    }

    void theRequest()
    {
        answer(kCode, 200, R"({"product":{"product_name":"Apple juice"}})");
        lookUp(kCode);
        const auto requests = m_service->requests();
        // Stops the test here if nothing was sent, before requests[0] is read.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, u"GET"_s);
        QCOMPARE(requests[0].path, u"api/v2/product/1234567890123.json?"_s + kQuery);
        QCOMPARE(requests[0].headers.value(u"user-agent"_s), u"TamsorAI/1.0 (iOS)"_s);
        QVERIFY(!requests[0].headers.contains(u"authorization"_s));
        QVERIFY(!requests[0].headers.contains(u"cookie"_s));
    }

    void arabic()
    {
        Settings::set(u"lang"_s, u"ar"_s);
        // Only the lead-in is translated; "pack" and "per 100 g" stay English.
        answer(kCode, 200, R"({"product":{"product_name":"Apple juice","quantity":"1 l","nutriments":{"fat_100g":0}}})");
        QCOMPARE(lookUp(kCode), u"باركود 1234567890123: Apple juice; pack 1 l; per 100 g: 0.0 fat g"_s);
        // Drops the scripted product, so the same code now takes the not-found path. The language
        // setting stays Arabic.
        m_service->reset();
        QCOMPARE(lookUp(kCode), u"باركود 1234567890123 (غير موجود في قاعدة الأغذية: قل لي ما هو)."_s);
        QCOMPARE(lookUp(u"AB-1"_s), u"الرمز الممسوح: AB-1"_s);
    }

    void codesThatAreNotNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("letters and a hyphen") << u"AB-1"_s;
        // Placed raw in the path, the dots would make the address point at 34 instead.
        QTest::newRow("a slash would leave the segment") << u"12/../34"_s;
        QTest::newRow("a query mark") << u"12?x=1"_s;
        QTest::newRow("a space") << u"123 456"_s;
        QTest::newRow("empty") << QString();
    }

    void codesThatAreNotNumbers()
    {
        QFETCH(QString, code);
        QCOMPARE(lookUp(code), u"Scanned code: "_s + code);
        // The wording alone would not prove that the network was left alone.
        QCOMPARE(m_service->requests().size(), 0);
    }

    void digitsOfAnyScript()
    {
        // Arabic-Indic digits are numbers too; they travel as one percent-encoded segment.
        const QString code = u"١٢٣"_s;
        // Each of these digits is two bytes in UTF-8, so the first becomes %D9%A1 and the segment
        // has six escapes.
        const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(code));
        answer(segment, 200, R"({"product":{"product_name":"Dates"}})");
        QCOMPARE(lookUp(code), u"Scanned barcode ١٢٣: Dates"_s);
        QCOMPARE(m_service->requests().size(), 1);
        // Upper case on both sides, because the hex digits of an escape may be written in either
        // case.
        QCOMPARE(m_service->requests()[0].path.toUpper(), (u"api/v2/product/"_s + segment + u".json?"_s + kQuery).toUpper());
    }

    void serverDown()
    {
        // Listening without a port lets the system pick a free one. It has to be read before
        // close(), after which nothing answers there and the connection fails.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        Settings::set(u"foodBase"_s, u"http://127.0.0.1:%1"_s.arg(port));
        QCOMPARE(lookUp(kCode), u"Scanned barcode 1234567890123 (not in the food database: tell me what it is)."_s);
    }

    void serverSilent()
    {
        // The late reply holds a valid product, so a lookup that waited for it would return "Late"
        // and fail the comparison.
        m_service->script(QJsonObject{{u"path"_s, u"api/v2/product/1234567890123.json"_s},
                                      {u"delay"_s, 11},
                                      {u"json"_s, parse(R"({"product":{"product_name":"Late"}})")}});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(lookUp(kCode), u"Scanned barcode 1234567890123 (not in the food database: tell me what it is)."_s);
        QVERIFY(clock.elapsed() < 10'500); // given up after the time-out, not when the answer came
    }

    void bases_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address"); // empty: no request is made
        QTest::newRow("the public database")
            << u"https://world.openfoodfacts.org"_s
            << u"https://world.openfoodfacts.org/api/v2/product/42.json?"_s + kQuery;
        QTest::newRow("a trailing slash") << u"https://food.example/"_s
                                          << u"https://food.example/api/v2/product/42.json?"_s + kQuery;
        QTest::newRow("plain http elsewhere") << u"http://food.example"_s << QString();
        // Plain http passes for the loopback address, which serverDown relies on; the port is
        // kept.
        QTest::newRow("plain http on this machine") << u"http://127.0.0.1:9"_s
                                                    << u"http://127.0.0.1:9/api/v2/product/42.json?"_s + kQuery;
        QTest::newRow("another scheme") << u"ftp://food.example"_s << QString();
        QTest::newRow("no host") << u"https://"_s << QString();
        QTest::newRow("not an address") << u"food database"_s << QString();
    }

    // Only builds the address, so the public database is never contacted. A refused base gives an
    // empty URL, which equals the empty column.
    void bases()
    {
        QFETCH(QString, base);
        QFETCH(QString, address);
        QCOMPARE(Product::address(u"42"_s, base).toString(), address);
    }

    // A numeric code gets the "Scanned code" wording here, which tells a refused base apart from a
    // failed lookup.
    void aBaseThatIsNotSafeSendsNothing()
    {
        Settings::set(u"foodBase"_s, u"http://food.example"_s);
        QCOMPARE(lookUp(kCode), u"Scanned code: 1234567890123"_s);
    }
};

// Needs an event loop for the network but no display.
QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"

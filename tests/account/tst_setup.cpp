// Onboarding without a view, against the stand-in: the facts Start writes (composed before any
// request, ours replaced, the rest kept, the first 50), the profile and the catalogue, what a
// failed read leaves, Skip, the filling back, the maps address and the country list in the
// system's locale.
#include "API.h"
#include "Countries.h"
#include "SetupFacts.h"
#include "SetupModel.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

    StandIn s;

    QList<StandIn::Request> requests(const QString &path) const
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.path.startsWith(path))
                out << r;
        return out;
    }
    QList<StandIn::Request> saves() const
    {
        QList<StandIn::Request> out;
        for (const auto &r : requests(u"api/ai?action=context"_s))
            if (r.method == u"POST"_s)
                out << r;
        return out;
    }
    void storedContext(const QJsonObject &context, int status = 200)
    {
        s.script(QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, u"api/ai"_s},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"status"_s, status},
                             {u"json"_s, context}});
        s.script(QJsonObject{{u"method"_s, u"POST"_s}, {u"path"_s, u"api/ai"_s},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}});
        s.script(StandIn::answer(u"studios"_s, 200, parse(R"({"studios": []})")));
    }
    void finish(SetupModel &model)
    {
        QSignalSpy done(&model, &SetupModel::done);
        model.startFinish();
        QVERIFY(model.saving());
        QVERIFY(done.wait(10000));
        QVERIFY(!model.saving());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        API::reopenForTesting();
        Countries::setSystemLocaleForTesting("en");
    }

    void init()
    {
        s.reset();
        Store::shared().setLang(u"en"_s);
        Settings::remove(u"setupDone"_s);
        Settings::remove(u"profile"_s);
        Settings::remove(u"forWhom"_s);
    }

    // The case the service relies on, byte for byte in meaning.
    void finishWritesTheFacts()
    {
        storedContext(parse(R"({"facts":["Lives in X","Likes tea"],"sources":{"a":true}})"));
        SetupModel model;
        model.toggleUse(u"learn"_s);
        model.toggleUse(u"food"_s);
        model.setCity(u"Manama"_s);
        model.setCountry(u"BH"_s);
        finish(model);
        const auto sent = saves();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json(),
                 parse(R"({"facts":["Lives in Manama, Bahrain","Mostly uses Tamsor for: Learning, Food and health","Likes tea"],"sources":{"a":true},"mask":true})"));
        QCOMPARE(Settings::string(u"profile"_s), std::optional<QString>(u"student"_s));
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(true));
        const auto catalogue = requests(u"api/ai?action=studios"_s);
        QCOMPARE(catalogue.size(), 1);
        QVERIFY(catalogue.first().path.contains(u"profile=student"_s));
        QVERIFY(catalogue.first().at > sent.first().at);
    }

    void finishCases_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("business"); // name, site pairs
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("profile"); // empty: untouched
        QTest::newRow("nothing chosen removes our kinds")
            << u"en"_s << QStringList{} << QString() << QString() << QStringList{}
            << R"({"facts":["Lives in X","Has a business: Y","Likes tea","Mostly uses Tamsor for: Food"],"mask":false})"_ba
            << R"({"facts":["Likes tea"],"sources":{},"mask":false})"_ba << QString();
        QTest::newRow("Arabic names after the English prefix")
            << u"ar"_s << QStringList{u"learn"_s, u"food"_s} << QString() << QString() << QStringList{}
            << R"({"facts":[]})"_ba << R"({"facts":["Mostly uses Tamsor for: التعلّم, الأكل والصحة"],"sources":{},"mask":true})"_ba
            << u"student"_s;
        QTest::newRow("a business name of spaces")
            << u"en"_s << QStringList{} << QString() << QString() << QStringList{u"   "_s, u"x.com"_s, u" Café Y\t"_s, u""_s}
            << R"({"facts":["Likes tea"]})"_ba << R"({"facts":["Has a business: Café Y","Likes tea"],"sources":{},"mask":true})"_ba
            << QString();
        QTest::newRow("business with a site, a city without a country")
            << u"en"_s << QStringList{u"work"_s} << u"  Muharraq "_s << QString()
            << QStringList{u"Dar"_s, u" dar.bh "_s} << R"({"facts":"not a list","sources":{"a":1}})"_ba
            << "{\"facts\":[\"Lives in Muharraq\",\"Has a business: Dar (dar.bh)\",\"Mostly uses Tamsor for: Work and business\"],\"sources\":{},\"mask\":true}"_ba
            << u"cafe"_s;
        QTest::newRow("a country without a city")
            << u"en"_s << QStringList{} << QString() << u"SA"_s << QStringList{} << R"({})"_ba
            << R"({"facts":["Lives in Saudi Arabia"],"sources":{},"mask":true})"_ba << QString();
    }
    void finishCases()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, uses);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QStringList, business);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        QFETCH(QString, profile);
        Store::shared().setLang(lang);
        Settings::set(u"profile"_s, u"me"_s);
        storedContext(parse(stored));
        SetupModel model;
        for (const auto &u : uses)
            model.toggleUse(u);
        model.setCity(city);
        model.setCountry(country);
        for (int i = 0; i + 1 < business.size(); i += 2) {
            if (i > 0)
                model.businesses()->add();
            const QString id = model.businesses()->data(model.businesses()->index(i / 2), SetupBusinesses::IdRole).toString();
            model.businesses()->setName(id, business[i]);
            model.businesses()->setSite(id, business[i + 1]);
        }
        finish(model);
        QCOMPARE(saves().size(), 1);
        QCOMPARE(saves().first().json(), parse(expected));
        QCOMPARE(Settings::string(u"profile"_s), std::optional<QString>(profile.isEmpty() ? u"me"_s : profile));
        QCOMPARE(requests(u"api/ai?action=studios"_s).size(), profile.isEmpty() ? 0 : 1);
    }

    // 45 older facts and 7 new ones: the 7 and the first 43 older ones.
    void firstFifty()
    {
        QStringList older;
        for (int i = 0; i < 45; ++i)
            older << u"Fact %1"_s.arg(i);
        QStringList fresh;
        for (int i = 0; i < 7; ++i)
            fresh << u"Has a business: B%1"_s.arg(i);
        const auto merged = SetupFacts::merged(fresh, older);
        QCOMPARE(merged.size(), 50);
        QCOMPARE(merged.mid(0, 7), fresh);
        QCOMPARE(merged.mid(7), older.mid(0, 43));
    }

    // A failed read writes nothing; the profile, "setupDone" and done() follow as usual.
    void failedReadWritesNothing()
    {
        storedContext({}, 500);
        SetupModel model;
        model.toggleUse(u"content"_s);
        finish(model);
        QVERIFY(saves().isEmpty());
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(true));
        QCOMPARE(Settings::string(u"profile"_s), std::optional<QString>(u"creator"_s));
    }

    // Start's work goes on after the screen has gone (Skip closed the cover): facts written,
    // profile stored, "setupDone" true. Uses changed while it waits decide the profile.
    void finishOutlivesTheScreen()
    {
        storedContext(parse(R"({"facts":[]})"));
        s.script(QJsonArray{QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, u"api/ai"_s}, {u"delay"_s, 0.4},
                                        {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}}},
                 true);
        s.script(QJsonObject{{u"method"_s, u"POST"_s}, {u"path"_s, u"api/ai"_s},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}});
        s.script(StandIn::answer(u"studios"_s, 200, parse(R"({"studios": []})")));
        auto *model = new SetupModel;
        model->toggleUse(u"build"_s);
        model->startFinish();
        model->toggleUse(u"build"_s);
        model->toggleUse(u"learn"_s); // after the facts were composed
        model->skip();
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(true));
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 5000);
        QCOMPARE(saves().first().json()[u"facts"_s].toArray(),
                 QJsonArray{u"Mostly uses Tamsor for: Building apps and sites"_s});
        QTRY_COMPARE_WITH_TIMEOUT(Settings::string(u"profile"_s), std::optional<QString>(u"student"_s), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!model->saving(), 5000);
        // And once the screen is gone before the answers.
        s.reset();
        Settings::remove(u"profile"_s);
        s.script(QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, u"api/ai"_s}, {u"delay"_s, 0.4},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}});
        s.script(QJsonObject{{u"method"_s, u"POST"_s}, {u"path"_s, u"api/ai"_s},
                             {u"query"_s, QJsonObject{{u"action"_s, u"context"_s}}}, {u"json"_s, QJsonObject{}}});
        s.script(StandIn::answer(u"studios"_s, 200, parse(R"({"studios": []})")));
        model->startFinish();
        delete model;
        QTRY_COMPARE_WITH_TIMEOUT(Settings::string(u"profile"_s), std::optional<QString>(u"student"_s), 5000);
        QCOMPARE(saves().size(), 1);
    }

    void skipWritesOnlySetupDone()
    {
        SetupModel model;
        model.setForWhom(u"f"_s);
        model.toggleUse(u"food"_s);
        QSignalSpy done(&model, &SetupModel::done);
        model.skip();
        QCOMPARE(done.size(), 1);
        QCOMPARE(Settings::boolean(u"setupDone"_s), std::optional<bool>(true));
        QCOMPARE(Settings::string(u"forWhom"_s), std::optional<QString>(u"f"_s));
        QVERIFY(!Settings::contains(u"profile"_s));
        QTest::qWait(100);
        QVERIFY(s.requests().isEmpty());
    }

    void chipsKeepPickOrder()
    {
        SetupModel model;
        model.toggleUse(u"learn"_s);
        model.toggleUse(u"food"_s);
        model.toggleUse(u"learn"_s);
        QCOMPARE(model.uses(), QStringList{u"food"_s});
        model.toggleUse(u"learn"_s);
        model.toggleUse(u"nonsense"_s);
        QCOMPARE(model.uses(), (QStringList{u"food"_s, u"learn"_s}));
    }

    void prefill_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("businesses"); // name, site pairs; empty: the one empty row stays
        QTest::newRow("a city with a region") << R"({"facts":["Likes tea","Lives in Manama, Bahrain"]})"_ba << u"Manama"_s
                                              << u"BH"_s << QStringList{};
        QTest::newRow("a region alone") << R"({"facts":["Lives in Oman"]})"_ba << QString() << u"OM"_s << QStringList{};
        QTest::newRow("an unknown last piece") << R"({"facts":["Lives in Seef, Manama, Atlantis"]})"_ba
                                               << u"Seef, Manama, Atlantis"_s << u"QA"_s << QStringList{};
        QTest::newRow("two places: the first") << R"({"facts":["Lives in Riffa","Lives in Doha, Qatar"]})"_ba << u"Riffa"_s
                                               << u"QA"_s << QStringList{};
        QTest::newRow(" ( twice") << "{\"facts\":[\"Has a business: Dar (old) (dar.bh)\",\"Has a business: Plain\"]}"_ba
                                  << QString() << u"QA"_s
                                  << QStringList{u"Dar (old)"_s, u"dar.bh"_s, u"Plain"_s, QString()};
        QTest::newRow(" ( without )") << "{\"facts\":[\"Has a business: Dar (dar.bh\"]}"_ba << QString() << u"QA"_s
                                      << QStringList{u"Dar (dar.bh"_s, QString()};
        QTest::newRow("facts not a list") << R"({"facts":"Lives in Oman"})"_ba << QString() << u"QA"_s << QStringList{};
    }
    void prefill()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QStringList, businesses);
        storedContext(parse(stored));
        SetupModel model;
        model.setCountry(u"QA"_s);
        QTest::qWait(0);
        auto task = model.prefill();
        QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
        QCOMPARE(model.city(), city);
        QCOMPARE(model.country(), country);
        auto *list = model.businesses();
        if (businesses.isEmpty()) {
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->data(list->index(0), SetupBusinesses::NameRole).toString(), QString());
        } else {
            QCOMPARE(list->count(), businesses.size() / 2);
            for (int i = 0; i < list->count(); ++i) {
                QCOMPARE(list->data(list->index(i), SetupBusinesses::NameRole).toString(), businesses[2 * i]);
                QCOMPARE(list->data(list->index(i), SetupBusinesses::SiteRole).toString(), businesses[2 * i + 1]);
            }
        }
        QVERIFY(saves().isEmpty());
    }

    void prefillFailureChangesNothing()
    {
        storedContext({}, 503);
        SetupModel model;
        model.setCity(u"Typed"_s);
        auto task = model.prefill();
        QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
        QCOMPARE(model.city(), u"Typed"_s);
    }

    void businessRows()
    {
        SetupModel model;
        auto *list = model.businesses();
        QCOMPARE(list->count(), 1);
        QVERIFY(list->data(list->index(0), SetupBusinesses::LastRole).toBool());
        list->add();
        QCOMPARE(list->count(), 2);
        QVERIFY(!list->data(list->index(0), SetupBusinesses::LastRole).toBool());
        QVERIFY(list->data(list->index(1), SetupBusinesses::LastRole).toBool());
        list->remove(list->data(list->index(1), SetupBusinesses::IdRole).toString());
        QCOMPARE(list->count(), 1);
        QVERIFY(list->data(list->index(0), SetupBusinesses::LastRole).toBool());
    }

    void mapsAddress_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("url");
        QTest::newRow("name, city and country") << u"Manama"_s << u"BH"_s
                                                << u"https://www.google.com/maps/search/Caf%C3%A9%20Dar%20Manama%20Bahrain"_s;
        QTest::newRow("name alone") << QString() << QString() << u"https://www.google.com/maps/search/Caf%C3%A9%20Dar"_s;
        QTest::newRow("a slash stays in the text") << u"A/B"_s << QString()
                                                   << u"https://www.google.com/maps/search/Caf%C3%A9%20Dar%20A/B"_s;
    }
    void mapsAddress()
    {
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QString, url);
        SetupModel model;
        model.setCity(city);
        model.setCountry(country);
        QCOMPARE(model.mapsUrl(u"Café Dar"_s).toString(QUrl::FullyEncoded), url);
        Settings::set(u"mapsSearch"_s, u"https://maps.example/search/"_s);
        QVERIFY(model.mapsUrl(u"X"_s).toString().startsWith(u"https://maps.example/search/X"_s));
        Settings::remove(u"mapsSearch"_s);
    }

    // Regions are named in the system's locale whatever the interface language, the Gulf first,
    // the rest by Unicode scalar value (after NFC: a name that begins with "Å" comes after every
    // plain "Z"); the initial country is the system's region. The place fact Start sends uses
    // that name, and is read back in the other interface language as the same region.
    void placeFollowsTheSystemLocale_data()
    {
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("germany");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("fact");
        const QStringList english{u"Bahrain"_s, u"Saudi Arabia"_s, u"United Arab Emirates"_s, u"Kuwait"_s, u"Qatar"_s, u"Oman"_s};
        const QStringList arabic{u"البحرين"_s, u"المملكة العربية السعودية"_s, u"الإمارات العربية المتحدة"_s,
                                 u"الكويت"_s, u"قطر"_s, u"عُمان"_s};
        const QStringList german{u"Bahrain"_s, u"Saudi-Arabien"_s, u"Vereinigte Arabische Emirate"_s, u"Kuwait"_s,
                                 u"Katar"_s, u"Oman"_s};
        QTest::newRow("English system, English interface") << "en_US"_ba << u"en"_s << english << u"Germany"_s << u"US"_s
                                                           << u"Lives in Manama, Bahrain"_s;
        QTest::newRow("English system, Arabic interface") << "en_US"_ba << u"ar"_s << english << u"Germany"_s << u"US"_s
                                                          << u"Lives in Manama, Bahrain"_s;
        QTest::newRow("Arabic system, English interface") << "ar_BH"_ba << u"en"_s << arabic << u"ألمانيا"_s << u"BH"_s
                                                          << u"Lives in Manama, البحرين"_s;
        QTest::newRow("Arabic system, Arabic interface") << "ar_BH"_ba << u"ar"_s << arabic << u"ألمانيا"_s << u"BH"_s
                                                         << u"Lives in Manama, البحرين"_s;
        QTest::newRow("German system, Arabic interface") << "de_DE"_ba << u"ar"_s << german << u"Deutschland"_s << u"DE"_s
                                                         << u"Lives in Manama, Bahrain"_s;
        QTest::newRow("no system locale (C)") << "en_US_POSIX"_ba << u"ar"_s << english << u"Germany"_s << QString()
                                              << u"Lives in Manama, Bahrain"_s;
    }
    void placeFollowsTheSystemLocale()
    {
        QFETCH(QByteArray, system);
        QFETCH(QString, lang);
        QFETCH(QStringList, first);
        QFETCH(QString, germany);
        QFETCH(QString, region);
        QFETCH(QString, fact);
        Countries::setSystemLocaleForTesting(system);
        Store::shared().setLang(lang);

        // The names and their order.
        const auto &list = Countries::system();
        QStringList codes;
        QStringList names;
        for (const auto &c : list) {
            codes << c.code;
            names << c.name;
            QCOMPARE(c.code.size(), 2);
            QVERIFY2(c.code[0].isLetter() && c.code[1].isLetter(), qPrintable(c.code));
            QVERIFY(c.name != c.code);
            QCOMPARE(c.name, c.name.normalized(QString::NormalizationForm_C));
        }
        QCOMPARE(codes.mid(0, 6), (QStringList{u"BH"_s, u"SA"_s, u"AE"_s, u"KW"_s, u"QA"_s, u"OM"_s}));
        QCOMPARE(names.mid(0, 6), first);
        QVERIFY(list.size() > 200);
        QCOMPARE(QSet<QString>(codes.cbegin(), codes.cend()).size(), codes.size());
        for (int i = 7; i < names.size(); ++i)
            QVERIFY2(names[i - 1].toUcs4() <= names[i].toUcs4(), qPrintable(names[i - 1] + u" > "_s + names[i]));
        QCOMPARE(Countries::name(u"DE"_s), germany);
        const auto aland = std::find_if(list.cbegin(), list.cend(), [](const auto &c) { return c.code == u"AX"_s; });
        QVERIFY(aland != list.cend());
        if (aland->name.startsWith(u"Å"_s)) {
            for (int i = 6; i < names.size(); ++i)
                if (names[i].startsWith(u'Z'))
                    QVERIFY2(i < names.indexOf(aland->name), qPrintable(names[i]));
        }

        // The screen's list, its first country and the fact Start sends.
        storedContext(parse(R"({"facts":["Likes tea"]})"));
        {
            SetupModel model;
            QCOMPARE(model.country(), region);
            QCOMPARE(model.countries().size(), list.size());
            QCOMPARE(model.countries().first().toMap().value(u"name"_s).toString(), first.first());
            model.setCity(u"Manama"_s);
            model.setCountry(u"BH"_s);
            QCOMPARE(model.countryName(), first.first());
            finish(model);
        }
        const auto sent = saves();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value(u"facts"_s).toArray().first().toString(), fact);

        // Read back in the other interface language: the same region and city.
        Store::shared().setLang(lang == u"ar"_s ? u"en"_s : u"ar"_s);
        s.reset();
        storedContext(QJsonObject{{u"facts"_s, QJsonArray{u"Likes tea"_s, fact}}});
        {
            SetupModel model;
            model.setCountry(u"QA"_s);
            auto task = model.prefill();
            QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 10000));
            QCOMPARE(model.city(), u"Manama"_s);
            QCOMPARE(model.country(), u"BH"_s);
            QCOMPARE(model.countryName(), first.first());
        }
        Store::shared().setLang(u"en"_s);
        Countries::setSystemLocaleForTesting("en");
    }
};

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"

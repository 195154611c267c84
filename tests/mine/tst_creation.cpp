/*
 * Checks how a creation record is read from JSON and written back, and how records compare. The
 * cases start from two fixtures, one with every field and one with only the required ones, and
 * change a copy, so that a refusal can be put down to that one change. Reading is strict: a
 * required field that is missing or null, or a field of the wrong type, refuses the record, and
 * one bad record refuses a whole list. Writing has to give back the same keys and values, with ids
 * in upper case.
 */
#include "Creation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QTimeZone>

namespace {
// JSON written with single quotes, so cases read without escapes.
QJsonObject obj(const char *json)
{
    // Every single quote is turned into a double one, so the texts in the cases can't hold an
    // apostrophe. A mistake in a case would give an empty object rather than an error.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// Every field present.
QJsonObject full()
{
    // The ids are in upper case because the round trip compares the written object with this one
    // exactly. The fraction .125 has an exact binary form, so the date can be compared without a
    // tolerance.
    return obj("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','thread':'0F8FAD5B-D9CB-469F-A165-70867728950E',"
               "'title':'A poem','brief':'Write a poem','kind':'writing','prompt':'You are a poet.','text':'The sea',"
               "'file':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F.png','mediaKind':'image','model':'Claude Sonnet',"
               "'provider':'anthropic','score':88,'date':780000000.125,'why':'Good with words',"
               "'checks':[{'ok':true,'text':'Rhymes'},{'ok':false,'text':'Short'}],'points':6,'joined':true}");
}

// Only the required fields.
QJsonObject bare()
{
    // The empty title and text are deliberate: a required field may be empty but has to be there.
    return obj("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','thread':'0F8FAD5B-D9CB-469F-A165-70867728950E',"
               "'title':'','brief':'b','kind':'general','text':'','model':'Tamsor AI','provider':'anthropic','date':0}");
}
} // namespace

class TestCreation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullRecordRoundTrips()
    {
        const auto c = Creation::fromJson(full());
        QVERIFY(c);
        QCOMPARE(c->id, QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")));
        QCOMPARE(c->score, std::optional<int>(88));
        QCOMPARE(c->date, 780000000.125);
        QCOMPARE(c->checks->size(), 2);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(c->checks->at(1), (Creation::Check{false, QStringLiteral("Short")}));
        QCOMPARE(c->joined, std::optional<bool>(true));
        // Written back: the same keys and values, ids in upper case.
        QCOMPARE(c->toJson(), full());
        // Dates count seconds from the start of 2001 in UTC: 780,000,000 is 9,027 days, which
        // reach 19 September 2025, and 67,200 seconds, which are 18:40. The fraction becomes 125
        // milliseconds.
        QCOMPARE(c->dateTime(), QDateTime(QDate(2025, 9, 19), QTime(18, 40, 0, 125), QTimeZone::utc()));
    }

    void absentFieldsAreLeftOut()
    {
        const auto c = Creation::fromJson(bare());
        QVERIFY(c);
        QVERIFY(!c->prompt && !c->file && !c->mediaKind && !c->score && !c->why && !c->checks && !c->points && !c->joined);
        QCOMPARE(c->toJson(), bare());

        // An empty list differs from no list: it is written as [], while an absent one leaves the
        // key out.
        auto withEmptyChecks = *c;
        withEmptyChecks.checks = QList<Creation::Check>{};
        QCOMPARE(withEmptyChecks.toJson().value("checks"), QJsonValue(QJsonArray{}));
    }

    // Null counts as absent for an optional field only; the refused cases show it failing for each
    // required one. A key the record doesn't know is no error, but it is lost on writing.
    void lowerCaseIdsAndNullOptionalsAreRead()
    {
        auto o = bare();
        o.insert("id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        o.insert("prompt", QJsonValue::Null);
        o.insert("joined", QJsonValue::Null);
        o.insert("somethingNew", 5);
        const auto c = Creation::fromJson(o);
        QVERIFY(c);
        QCOMPARE(c->toJson().value("id").toString(), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        QVERIFY(!c->prompt && !c->joined);
        QVERIFY(!c->toJson().contains("somethingNew"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
        const QJsonValue removed(QJsonValue::Undefined);
        // Nine required keys, each once removed and once null, make 18 rows.
        for (const char *key : {"id", "thread", "title", "brief", "kind", "text", "model", "provider", "date"}) {
            QTest::addRow("without %s", key) << QString::fromLatin1(key) << removed;
            QTest::addRow("%s null", key) << QString::fromLatin1(key) << QJsonValue(QJsonValue::Null);
        }
        QTest::newRow("id not a UUID") << "id" << QJsonValue("not-a-uuid");
        // QUuid::fromString() takes braces itself, so the reader needs a stricter check of its own
        // to refuse this form.
        QTest::newRow("id in braces") << "id" << QJsonValue("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}");
        QTest::newRow("thread a number") << "thread" << QJsonValue(5);
        QTest::newRow("title a number") << "title" << QJsonValue(5);
        QTest::newRow("date as text") << "date" << QJsonValue("780000000");
        // The rows from here on include optional fields: one that is present with the wrong type
        // refuses the record and isn't treated as absent. Numbers aren't rounded, and texts and
        // flags aren't converted.
        QTest::newRow("score with a fraction") << "score" << QJsonValue(3.5);
        QTest::newRow("score as text") << "score" << QJsonValue("3");
        QTest::newRow("points as a flag") << "points" << QJsonValue(true);
        QTest::newRow("prompt a number") << "prompt" << QJsonValue(1);
        QTest::newRow("file an object") << "file" << QJsonValue(QJsonObject{});
        QTest::newRow("joined as text") << "joined" << QJsonValue("true");
        QTest::newRow("checks an object") << "checks" << QJsonValue(QJsonObject{});
        QTest::newRow("check without ok") << "checks" << QJsonValue(QJsonArray{QJsonObject{{"text", "t"}}});
        QTest::newRow("check without text") << "checks" << QJsonValue(QJsonArray{QJsonObject{{"ok", true}}});
        QTest::newRow("check ok as text") << "checks" << QJsonValue(QJsonArray{QJsonObject{{"ok", "yes"}, {"text", "t"}}});
        QTest::newRow("check not an object") << "checks" << QJsonValue(QJsonArray{"Rhymes"});
    }
    void refused()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        auto o = full();
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        QVERIFY(!Creation::fromJson(o));
    }

    // A list is read whole or not at all. An empty list is a valid result with no entries, unlike
    // empty bytes, a lone object or text that isn't JSON, which give no result.
    void listFailsWhole()
    {
        QVERIFY(Creation::decodeList("[]")->isEmpty());
        const auto two = QJsonDocument(QJsonArray{full(), bare()}).toJson();
        QCOMPARE(Creation::decodeList(two)->size(), 2);
        auto noModel = bare();
        noModel.remove("model");
        QVERIFY(!Creation::decodeList(QJsonDocument(QJsonArray{full(), noModel}).toJson()));
        QVERIFY(!Creation::decodeList(QJsonDocument(QJsonArray{full(), 3}).toJson()));
        QVERIFY(!Creation::decodeList(QJsonDocument(full()).toJson()));
        QVERIFY(!Creation::decodeList("not json"));
        QVERIFY(!Creation::decodeList(""));

        const QList<Creation> list{*Creation::fromJson(full()), *Creation::fromJson(bare())};
        const auto bytes = Creation::encodeList(list);
        QVERIFY(!bytes.contains('\n')); // compact
        QCOMPARE(*Creation::decodeList(bytes), list);
    }

    // Each of the ten variants starts again from the same record and differs from it in one field,
    // so both the comparison and the set must tell them apart.
    void equalityAndHashCoverEveryField()
    {
        const auto a = *Creation::fromJson(full());
        QCOMPARE(qHash(a), qHash(*Creation::fromJson(full())));
        QList<Creation> variants;
        auto v = a; v.title += "x"; variants << v;
        v = a; v.prompt.reset(); variants << v;
        v = a; v.file = QStringLiteral("other.png"); variants << v;
        v = a; v.score = 87; variants << v;
        // A millisecond is still distinct at this size, where neighbouring doubles lie about
        // 0.0000001 apart.
        v = a; v.date += 0.001; variants << v;
        // The second check was false. Changing it detaches the variant's list, so the original
        // record keeps its own.
        v = a; v.checks->last().ok = true; variants << v;
        v = a; v.checks.reset(); variants << v;
        v = a; v.joined.reset(); variants << v;
        v = a; v.points = 7; variants << v;
        v = a; v.thread = QUuid::createUuid(); variants << v;
        QSet<Creation> set{a};
        for (const auto &other : variants) {
            QVERIFY(!(other == a));
            set.insert(other);
        }
        // Ten variants and the original make 11 entries. Inserting an equal record read afresh
        // must leave it at 11, which also needs its hash to match.
        QCOMPARE(set.size(), variants.size() + 1);
        set.insert(*Creation::fromJson(full()));
        QCOMPARE(set.size(), variants.size() + 1);
    }
};

// No case needs a window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCreation)
#include "tst_creation.moc"

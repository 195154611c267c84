// Photo ideas: the event table, the photos as they are sent, the request body, failures, and a
// retry pressed while a run still streams (the run before is called off: no idea twice).
#include "API.h"
#include "PhotoIdeas.h"
#include "Settings.h"
#include "StandIn.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Width and height are in points, so photo(500, 300, 2) holds 1000×600 pixels. The "data" entry is
// a plain word, not picture bytes, so a request that carries a real JPEG must have got it from
// "preview".
QVariantMap photo(int w, int h, qreal dpr = 1)
{
    QImage image(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDevicePixelRatio(dpr);
    return {{u"mime"_s, u"image/jpeg"_s}, {u"data"_s, u"stored"_s}, {u"preview"_s, QVariant::fromValue(image)}};
}

// Text that doesn't parse gives an empty object and no failure, so a typo in a literal shows up
// only as a missing field later on.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QStringList titles(PhotoIdeas &ideas)
{
    QStringList out;
    for (const auto &i : ideas.ideas()->ideas())
        out << i.title;
    return out;
}

// One streamed answer to the ideas call. The retry test scripts two of these with the same path
// and query, and expects the first load to get the first and the second load the second.
QJsonObject ideasRule(const QJsonArray &events, int status = 200)
{
    return {{u"path"_s, u"api/ai"_s}, {u"query"_s, QJsonObject{{u"action"_s, u"ideas"_s}}},
            {u"status"_s, status}, {u"events"_s, events}, {u"times"_s, 1}};
}

} // namespace

// The tests share one local service, made once in initTestCase() and reset before each test. Tests
// that call load() must script their answers first; those that use only take(), sendable() or
// pictureTitle() need no script.
class TestPhotoIdeas : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandIn> s;

private Q_SLOTS:
    void initTestCase()
    {
        s = std::make_unique<StandIn>();
        // A failure here ends initTestCase(), and Qt Test then runs none of the test functions.
        QVERIFY(s->running());
        // The address is stored before the API is reopened, so that reopening happens with the
        // local service already in the settings.
        Settings::set(u"apiBase"_s, s->base().toString());
        API::reopenForTesting();
    }
    void init() { s->reset(); }

    // load() is not called here: a new object counts as loading from construction. That lets the
    // later tests wait for loading() to turn false without first waiting for it to turn true.
    void startsLoading()
    {
        PhotoIdeas ideas(u"  a dog  "_s, {photo(10, 10)});
        QVERIFY(ideas.loading());
        QCOMPARE(ideas.text(), u"a dog"_s);
        QVERIFY(!ideas.error().isValid());
        QCOMPARE(ideas.ideas()->count(), 0);
    }

    void events_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("data");
        QTest::addColumn<QStringList>("ideas"); // title|text|kind
        QTest::addColumn<QString>("sees");
        QTest::addColumn<QVariant>("error");
        QTest::newRow("sees, and sees without a string")
            << QStringList{"sees", "sees"} << QList<QByteArray>{R"({"sees": "A dog"})", R"({"sees": 3})"}
            << QStringList() << QString() << QVariant();
        // A missing kind becomes "image".
        QTest::newRow("an idea, with and without kind")
            << QStringList{"idea", "idea"}
            << QList<QByteArray>{R"({"title": "Poster", "text": "Make a poster", "kind": "video"})",
                                 R"({"title": "Story", "text": "Write it"})"}
            << QStringList{"Poster|Make a poster|video", "Story|Write it|image"} << QString() << QVariant();
        // Title and text must both be strings or the idea is dropped, but a kind of the wrong type
        // only falls back to "image". Of the three events here, just the last gives an idea.
        QTest::newRow("ideas without text or with a numeric title add nothing")
            << QStringList{"idea", "idea", "idea"}
            << QList<QByteArray>{R"({"title": "T"})", R"({"title": 4, "text": "x"})", R"({"title": "A", "text": "B", "kind": 1})"}
            << QStringList{"A|B|image"} << QString() << QVariant();
        QTest::newRow("an error after ideas is kept, the ideas stay")
            << QStringList{"idea", "idea", "error"}
            << QList<QByteArray>{R"({"title": "A", "text": "a"})", R"({"title": "B", "text": "b"})", R"({"error": "Busy"})"}
            << QStringList{"A|a|image", "B|b|image"} << QString() << QVariant(u"Busy"_s);
        // The number 5 is not turned into text: it replaces "Busy" with an invalid variant, which
        // is how no error is expressed.
        QTest::newRow("an error without a string clears it")
            << QStringList{"error", "error"} << QList<QByteArray>{R"({"error": "Busy"})", R"({"error": 5})"}
            << QStringList() << QString() << QVariant();
        // The payloads would be valid under "sees" and "idea", so this row shows that the event's
        // name decides, not the fields it carries.
        QTest::newRow("other events are ignored")
            << QStringList{"done", "route"} << QList<QByteArray>{R"({"sees": "x"})", R"({"title": "A", "text": "a"})"}
            << QStringList() << QString() << QVariant();
    }
    void events()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, data);
        PhotoIdeas ideas(QString(), {});
        // The two lists run in parallel: each name needs a payload at the same index, even where
        // the payload is of no interest.
        for (qsizetype i = 0; i < names.size(); ++i)
            ideas.take(names.at(i), QJsonDocument::fromJson(data.at(i)).object());
        if (QTest::currentDataTag() == QByteArray("sees, and sees without a string"))
            QCOMPARE(ideas.sees(), QString()); // the second event emptied it
        QStringList got;
        for (const auto &i : ideas.ideas()->ideas()) {
            got << i.title + u'|' + i.text + u'|' + i.kind;
            // The id is not part of the compared text; it only has to be present.
            QVERIFY(!i.id.isNull());
        }
        QTEST(got, "ideas");
        QTEST(ideas.error(), "error");
    }

    // The longest side is capped at 768 and the other follows in proportion: 3000×2000 is scaled
    // by 768/3000 = 0.256, which gives 768×512. Smaller pictures are not enlarged.
    void sendableSize_data()
    {
        QTest::addColumn<QVariantMap>("photo");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("3000×2000 shrinks") << photo(3000, 2000) << QSize(768, 512);
        QTest::newRow("500×300 kept") << photo(500, 300) << QSize(500, 300);
        QTest::newRow("portrait") << photo(1000, 4000) << QSize(192, 768);
        // This picture has 1000×600 pixels. Judged by pixels it would exceed 768 and be shrunk;
        // judged by points it is 500×300 and fits, so it is sent at that size.
        QTest::newRow("points, not pixels") << photo(500, 300, 2) << QSize(500, 300);
        QTest::newRow("1×1") << photo(1, 1) << QSize(1, 1);
    }
    void sendableSize()
    {
        QFETCH(QVariantMap, photo);
        const auto sent = PhotoIdeas::sendable(photo.value(u"preview"_s).value<QImage>());
        QTEST(sent.size(), "sent");
        // With a ratio of 1 the size checked above is the true pixel count of what is sent.
        QCOMPARE(sent.devicePixelRatio(), 1.0);
    }

    void theRequest()
    {
        s->script(ideasRule(QJsonArray{StandIn::event(u"sees"_s, obj(R"({"sees": "Two photos"})")),
                                      StandIn::event(u"idea"_s, obj(R"({"title": "A", "text": "a", "kind": "social"})")),
                                      StandIn::event(u"done"_s, {})}));
        PhotoIdeas ideas(u"for my shop"_s, {photo(3000, 2000), photo(500, 300)});
        QSignalSpy ended(&ideas, &PhotoIdeas::loadingChanged);
        ideas.load(u"ar"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!ideas.loading(), 10000);
        QCOMPARE(ideas.sees(), u"Two photos"_s);
        QCOMPARE(titles(ideas), QStringList{u"A"_s});
        QVERIFY(!ideas.error().isValid());

        const auto sent = s->requests();
        // One load makes exactly one request.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, u"POST"_s);
        QCOMPARE(sent.first().path, u"api/ai?action=ideas"_s);
        auto body = sent.first().json();
        // The job id can't be known beforehand, so it is checked for being a UUID and then
        // removed, which lets the remaining keys be compared exactly.
        QVERIFY(!QUuid::fromString(body.value(u"job"_s).toString()).isNull());
        body.remove(u"job"_s);
        // QJsonObject returns its keys sorted, so the expected list must be alphabetical. An added
        // field in the body makes this fail.
        QCOMPARE(QStringList(body.keys()), (QStringList{u"images"_s, u"lang"_s, u"live"_s, u"text"_s}));
        QCOMPARE(body.value(u"text"_s).toString(), u"for my shop"_s);
        QCOMPARE(body.value(u"lang"_s).toString(), u"ar"_s);
        QCOMPARE(body.value(u"live"_s), QJsonValue(true));
        const auto images = body.value(u"images"_s).toArray();
        QCOMPARE(images.size(), 2);
        const QList<QSize> sizes{QSize(768, 512), QSize(500, 300)};
        for (int i = 0; i < 2; ++i) {
            const auto image = images.at(i).toObject();
            QCOMPARE(QStringList(image.keys()), (QStringList{u"data"_s, u"mime"_s}));
            QCOMPARE(image.value(u"mime"_s).toString(), u"image/jpeg"_s);
            const auto data = image.value(u"data"_s).toString();
            QVERIFY(!data.contains(u'\n'));
            // With this option a stray character gives an empty array instead of being skipped,
            // and the next check then fails.
            const auto bytes = QByteArray::fromBase64(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // FF D8 are the two bytes every JPEG starts with.
            QVERIFY(bytes.startsWith("\xFF\xD8"));
            // The sizes differ between the two photos, so this also proves that they are sent in
            // the order given.
            QCOMPARE(QImage::fromData(bytes, "JPEG").size(), sizes.at(i));
        }
    }

    void aFailureKeepsTheIdeas()
    {
        PhotoIdeas ideas(QString(), {photo(20, 20)});
        // The status is a plain 500 with a JSON body instead of a stream; the text shown to the
        // user is taken from the body's "error" field.
        s->script(QJsonObject{{u"path"_s, u"api/ai"_s}, {u"query"_s, QJsonObject{{u"action"_s, u"ideas"_s}}},
                              {u"status"_s, 500}, {u"json"_s, obj(R"({"error": "Ideas are resting."})")}});
        ideas.load(u"en"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!ideas.loading(), 10000);
        QCOMPARE(ideas.error().toString(), u"Ideas are resting."_s);
        // A retry starts from a clean slate: the error goes at once.
        s->reset();
        // The 0.3 second delay keeps the run going while the checks right after load() look at it.
        s->script(ideasRule(QJsonArray{StandIn::event(u"idea"_s, obj(R"({"title": "B", "text": "b"})"), 0.3),
                                      StandIn::event(u"done"_s, {})}));
        ideas.load(u"en"_s);
        QVERIFY(ideas.loading());
        QVERIFY(!ideas.error().isValid());
        QTRY_VERIFY_WITH_TIMEOUT(!ideas.loading(), 10000);
        QCOMPARE(titles(ideas), QStringList{u"B"_s});
    }

    // The first stream lasts about 0.6 + 0.1 = 0.7 seconds. If the retry didn't call it off,
    // "Second" and then the error "late" would land in the retry's results.
    void retryMidStreamGivesNoDuplicates()
    {
        // The first run streams slowly and ends with an error; the retry is quick.
        s->script(QJsonArray{
            ideasRule(QJsonArray{StandIn::event(u"idea"_s, obj(R"({"title": "First", "text": "a"})")),
                                 StandIn::event(u"idea"_s, obj(R"({"title": "Second", "text": "b"})"), 0.6),
                                 StandIn::event(u"error"_s, obj(R"({"error": "late"})"), 0.1)}),
            ideasRule(QJsonArray{StandIn::event(u"idea"_s, obj(R"({"title": "First", "text": "a"})"), 0.1),
                                 StandIn::event(u"done"_s, {})})});
        PhotoIdeas ideas(QString(), {photo(20, 20)});
        QSignalSpy loading(&ideas, &PhotoIdeas::loadingChanged);
        ideas.load(u"en"_s);
        // Seeing "First" proves that the first run is under way, with its second idea still 0.6
        // seconds off, when load() is called again.
        QTRY_COMPARE_WITH_TIMEOUT(titles(ideas), QStringList{u"First"_s}, 10000);
        ideas.load(u"en"_s);
        // The list is emptied inside load() itself, before any event of the new run can arrive.
        QCOMPARE(ideas.ideas()->count(), 0);
        QVERIFY(ideas.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!ideas.loading(), 10000);
        QTest::qWait(900); // past the end of the first run's stream
        QCOMPARE(titles(ideas), QStringList{u"First"_s});
        QVERIFY(!ideas.error().isValid());
        QVERIFY(!ideas.loading());
        // Neither load() changes the flag, since it is already true from construction, so the spy
        // sees only the final change to false.
        QCOMPARE(loading.size(), 1); // loading ended once, with the retry
    }

    // The service refuses the first connection: the screen's line says the app is still trying
    // until the service answers; then the ideas come.
    void stillTryingWhileTheServiceIsDown()
    {
        API::Pace pace;
        pace.quick = std::chrono::milliseconds(40);
        pace.slow = std::chrono::milliseconds(200);
        API::setPaceForTesting(pace);
        // The service must be down before load(), or the first attempt would succeed and
        // stillTrying() might not turn true.
        s->stop();
        PhotoIdeas ideas(QString(), {photo(20, 20)});
        ideas.load(u"en"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ideas.stillTrying(), 20000);
        QVERIFY(ideas.loading());
        // The answer is handed over together with the start, so it is in place when the waiting
        // request gets through.
        QVERIFY(s->start({ideasRule(QJsonArray{StandIn::event(u"idea"_s, obj(R"({"title": "Back", "text": "b"})")),
                                               StandIn::event(u"done"_s, {})})}));
        QTRY_VERIFY_WITH_TIMEOUT(!ideas.loading(), 20000);
        QVERIFY(!ideas.stillTrying());
        QCOMPARE(titles(ideas), QStringList{u"Back"_s});
        QVERIFY(!ideas.error().isValid());
        // The pace is set on the API class, not on this object, so the default is put back for
        // whatever runs next.
        API::setPaceForTesting(API::Pace{});
    }

    void pictureTitleCutsGraphemes()
    {
        // Each thumb with its skin tone is one grapheme but four UTF-16 units. The limit is 60
        // graphemes: 58 letters and two thumbs stay. A cut at 60 units would instead split the
        // first thumb from its skin tone.
        const QString words = QString(58, u'a') + u"👍🏽👍🏽👍🏽"_s;
        PhotoIdeas ideas(words, {});
        QCOMPARE(ideas.pictureTitle(), QString(58, u'a') + u"👍🏽👍🏽"_s);
    }
};

// No window is opened here and QImage works without a GUI application, so the guiless main is
// enough.
QTEST_GUILESS_MAIN(TestPhotoIdeas)
#include "tst_photoideas.moc"

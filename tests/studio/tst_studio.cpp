// The studio model: the studio request's body, the answer applied field by field, the
// re-analysis that keeps answers, the request numbering, photos, and the derived values.
#include "PickFixture.h"
#include "RecentPhotos.h"
#include "Route.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "Studio.h"
#include "StudioLines.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject parse(const QByteArray &json)
{
    const auto doc = QJsonDocument::fromJson(json);
    Q_ASSERT(doc.isObject());
    return doc.object();
}

// Builds a photo in the shape the studio holds: the type, the JPEG as Base64 text, and the picture
// itself as preview. Ready-made maps can be passed to add() directly, without the background
// drawing that usePicture() needs.
QVariantMap photo(QColor colour, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 82);
    return {{u"mime"_s, u"image/jpeg"_s}, {u"data"_s, QString::fromLatin1(bytes.toBase64())}, {u"preview"_s, image}};
}

// The hue moves 40 degrees per photo, so the pictures differ. It must stay below 360, which allows
// for nine photos at most. Equal calls give equal photos, and body_data() relies on that when it
// compares the data sent with that of a second list.
QVariantList photos(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << photo(QColor::fromHsv(i * 40, 200, 200));
    return list;
}

// Every call makes a new id. Leaving out the answer means the line has not been answered, while
// passing an empty string means it was answered with nothing; the tests treat these as two states.
StudioLine line(const QString &label, const QString &type, const QString &value, const QString &key = {},
                const QStringList &options = {}, std::optional<QString> answer = std::nullopt)
{
    StudioLine l;
    l.id = QUuid::createUuid();
    l.label = label;
    l.type = type;
    l.value = value;
    l.key = key;
    l.options = options;
    l.answer = std::move(answer);
    return l;
}

QStringList labels(const QList<StudioLine> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << l.label;
    return out;
}

// A rule that answers a single studio request and is then used up. Scripting two of them in a row
// therefore gives the first request the first answer and the second request the second. The delay
// is in seconds and is left out when zero.
QJsonObject rule(const QJsonObject &json, int status = 200, double delay = 0)
{
    auto r = StandIn::answer(u"studio"_s, status, json);
    r.insert(u"times"_s, 1);
    if (delay > 0)
        r.insert(u"delay"_s, delay);
    return r;
}

} // namespace

class TestStudio : public QObject
{
    Q_OBJECT

    StandIn s;

    QList<QJsonObject> studioBodies() const
    {
        QList<QJsonObject> out;
        for (const auto &r : s.requests())
            if (r.path == "api/ai?action=studio"_L1)
                out << r.json();
        return out;
    }

private Q_SLOTS:
    // The address has to be stored before a Studio sends its first request.
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        Settings::set(u"lang"_s, u"en"_s);
    }

    // Clears the scripted rules and the recorded requests. Tests that expect exactly one body
    // would otherwise count those of earlier tests.
    void init() { s.reset(); }

    // --- The request ---

    void body_data()
    {
        // Each row carries a function that prepares the studio, because the rows use different
        // setters. The whole body is compared, so an extra key fails a row just as a missing one
        // does.
        QTest::addColumn<std::function<void(Studio &)>>("setUp");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("library card: empty text and pid, no id")
            << std::function<void(Studio &)>([](Studio &st) { st.setPid(u"4711"_s); })
            << QJsonObject{{"text", ""}, {"lang", "en"}, {"pid", "4711"}};
        // A hint that is set but empty differs from no hint: this body has "kind" with an empty
        // text, while the other rows have no such key.
        QTest::newRow("an empty kind hint is still sent")
            << std::function<void(Studio &)>([](Studio &st) {
                   st.setWords(u"a fox"_s);
                   st.setKindHint(QString());
               })
            << QJsonObject{{"text", "a fox"}, {"lang", "en"}, {"kind", ""}};
        // The id must arrive as a JSON number; sent as "12" the comparison would fail.
        QTest::newRow("a library id as a number")
            << std::function<void(Studio &)>([](Studio &st) { st.setLibraryId(12); })
            << QJsonObject{{"text", ""}, {"lang", "en"}, {"id", 12}};
        // Made in the same way as the list the row below adds, so that its data can be expected in
        // the body.
        const auto first = photos(2).first().toMap();
        QTest::newRow("only the first photo as image")
            << std::function<void(Studio &)>([](Studio &st) { st.add(photos(2)); })
            << QJsonObject{{"text", ""}, {"lang", "en"},
                           {"image", QJsonObject{{"mime", "image/jpeg"}, {"data", first.value("data").toString()}}}};
    }

    void body()
    {
        QFETCH(std::function<void(Studio &)>, setUp);
        // The title and the picture given here appear in no expected body, which shows that they
        // are not sent.
        Studio studio(QString(), std::nullopt, u"Card"_s, u"sunset"_s);
        setUp(studio);
        s.script(rule(QJsonObject{}));
        // Runs the event loop until the load is finished, so the body is recorded and the answer
        // applied when the call returns.
        QCoro::waitFor(studio.load(u"en"_s));
        const auto bodies = studioBodies();
        QCOMPARE(bodies.size(), 1);
        QTEST(bodies.first(), "body");
        QVERIFY(!studio.loading());
    }

    void failure()
    {
        Studio studio(u"a fox"_s, std::nullopt, u"Fox"_s, std::nullopt);
        // Fills the studio without a request, so there is a title, a line and a score that the
        // failed load could wrongly wipe.
        studio.apply(parse(R"({"title": "Laid out", "lines": [{"label": "Subject", "value": "a fox"}], "before": 40})"));
        const auto lines = studio.lines();
        // The message in the failed answer's "error" field is what error() must hold afterwards.
        s.script(rule(QJsonObject{{"error", "The studio is busy."}}, 503));
        QSignalSpy loading(&studio, &Studio::loadingChanged);
        QCoro::waitFor(studio.load(u"en"_s));
        QCOMPARE(studio.error(), std::optional<QString>(u"The studio is busy."_s));
        QVERIFY(!studio.loading());
        QCOMPARE(loading.size(), 2); // true, then false
        QCOMPARE(studio.lines(), lines);
        QCOMPARE(studio.title(), u"Laid out"_s);
        QCOMPARE(studio.before(), std::optional<int>(40));

        // Loading again clears the message first.
        s.script(rule(QJsonObject{{"title", "Fine"}}));
        QCoro::waitFor(studio.load(u"en"_s));
        QVERIFY(!studio.error());
        QCOMPARE(studio.title(), u"Fine"_s);
        // A successful answer without lines empties the list. look() behaves differently and
        // brings the old lines back, as the last row of look_data() shows.
        QVERIFY(studio.lines().isEmpty());
    }

    // --- Applying the answer ---

    void apply_data()
    {
        // One row is one rule for a single field: prepare the studio, apply the answer, check the
        // outcome. The answers are raw JSON because many rows depend on a field having the wrong
        // type.
        QTest::addColumn<std::function<void(Studio &)>>("setUp");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::function<void(Studio &)>>("check");
        using F = std::function<void(Studio &)>;
        const F none = [](Studio &) {};

        QTest::newRow("the kind hint wins") << F([](Studio &st) { st.setKindHint(u"video"_s); })
                                            << QByteArray(R"({"kind": "image"})")
                                            << F([](Studio &st) { QCOMPARE(st.kind(), u"video"_s); });
        // A number is not a kind, so it is treated like a missing one.
        QTest::newRow("no kind: general") << none << QByteArray(R"({"kind": 3})")
                                          << F([](Studio &st) { QCOMPARE(st.kind(), u"general"_s); });
        QTest::newRow("the answer's picture") << none << QByteArray(R"({"picture": "city"})")
                                              << F([](Studio &st) { QCOMPARE(st.picture(), u"city"_s); });
        // Music has a picture of its own, "aurora", but the picture already held comes before it.
        // The two rows that follow start without a picture and show the next steps: the kind's own
        // picture, then "sunset".
        QTest::newRow("the picture held stays") << F([](Studio &st) { st.setPicture(u"sunset"_s); })
                                                << QByteArray(R"({"kind": "music"})")
                                                << F([](Studio &st) { QCOMPARE(st.picture(), u"sunset"_s); });
        QTest::newRow("the kind's picture") << none << QByteArray(R"({"kind": "music"})")
                                            << F([](Studio &st) { QCOMPARE(st.picture(), u"aurora"_s); });
        QTest::newRow("a kind without a picture of its own") << none << QByteArray(R"({"kind": "poem"})")
                                                             << F([](Studio &st) { QCOMPARE(st.picture(), u"sunset"_s); });
        // The hint and the answer both name "photo", which the answer even repeats, yet it is kept
        // once. The result is sorted first because the order is not part of the rule.
        QTest::newRow("needs merged once")
            << F([](Studio &st) { st.setNeedsHint({u"photo"_s}); }) << QByteArray(R"({"needs": ["photo", "photo", "voice"]})")
            << F([](Studio &st) {
                   auto needs = st.needs();
                   needs.sort();
                   QCOMPARE(needs, (QStringList{u"photo"_s, u"voice"_s}));
               });
        // One wrong element rejects the whole list, so "voice" is lost too and just the hint is
        // left.
        QTest::newRow("needs holding a number: only the hint")
            << F([](Studio &st) { st.setNeedsHint({u"photo"_s}); }) << QByteArray(R"({"needs": ["voice", 2]})")
            << F([](Studio &st) { QCOMPARE(st.needs(), QStringList{u"photo"_s}); });
        // Scores are cut, not rounded: 47.9 gives 47.
        QTest::newRow("scores cut to whole numbers") << none << QByteArray(R"({"before": 47.9, "after": 93})")
                                                     << F([](Studio &st) {
                                                            QCOMPARE(st.before(), std::optional<int>(47));
                                                            QCOMPARE(st.after(), std::optional<int>(93));
                                                        });
        QTest::newRow("a score as text is none") << none << QByteArray(R"({"before": "47"})")
                                                 << F([](Studio &st) { QCOMPARE(st.before(), std::nullopt); });
        // An idea needs both texts. "C" has no text and the second has an empty title, so A and D
        // remain, in their order.
        QTest::newRow("better ideas without a title or a text dropped")
            << none
            << QByteArray(R"({"photo": {"sees": "a cat", "advice": "Not for words", "better": [
                   {"title": "A", "text": "a"}, {"title": "", "text": "b"}, {"title": "C"}, {"title": "D", "text": "d"}]}})")
            << F([](Studio &st) {
                   QCOMPARE(st.photoSees(), u"a cat"_s);
                   QCOMPARE(st.photoAdvice(), u"Not for words"_s);
                   QCOMPARE(st.photoBetter(), (QList<Studio::Better>{{u"A"_s, u"a"_s}, {u"D"_s, u"d"_s}}));
               });
        // The studio is filled by a first apply() so that there is something to empty. A "photo"
        // that isn't an object is handled like a missing one.
        QTest::newRow("no photo object empties what was seen")
            << F([](Studio &st) { st.apply(parse(R"({"photo": {"sees": "x", "advice": "y", "better": [{"title": "t", "text": "u"}]}})")); })
            << QByteArray(R"({"photo": "yes"})") << F([](Studio &st) {
                   QCOMPARE(st.photoSees(), QString());
                   QCOMPARE(st.photoAdvice(), QString());
                   QVERIFY(st.photoBetter().isEmpty());
               });
        // A line with missing fields is kept and filled with defaults: type "text", an empty label
        // and an id of its own. Options are stricter, since one element that isn't text empties
        // the list.
        QTest::newRow("lines with defaults")
            << none << QByteArray(R"({"lines": [{"value": "v"}, {"label": "L", "type": "dial", "options": ["a", 1]}]})")
            << F([](Studio &st) {
                   QCOMPARE(st.lines().size(), 2);
                   QCOMPARE(st.lines()[0].type, u"text"_s);
                   QCOMPARE(st.lines()[0].label, QString());
                   QCOMPARE(st.lines()[1].options, QStringList()); // one option of another type: none
                   QVERIFY(st.lines()[0].id != st.lines()[1].id);
               });
        // The text "B" among the objects spoils the whole list, and the old line doesn't come back
        // either: the studio ends up with no lines.
        QTest::newRow("lines with one non-object: no lines")
            << F([](Studio &st) { st.setLines({line(u"Old"_s, u"text"_s, u"x"_s)}); })
            << QByteArray(R"({"lines": [{"label": "A"}, "B"]})") << F([](Studio &st) { QVERIFY(st.lines().isEmpty()); });
        QTest::newRow("an empty title replaces; no title keeps")
            << none << QByteArray(R"({"title": ""})") << F([](Studio &st) { QCOMPARE(st.title(), QString()); });
        // Together with the row above, this separates an empty title, which is taken, from a title
        // that isn't text, which is ignored.
        QTest::newRow("a title of another type keeps the title")
            << none << QByteArray(R"({"title": 5})") << F([](Studio &st) { QCOMPARE(st.title(), u"Start"_s); });
        // Points are cut like the scores, 6.7 to 6. An empty object among the questions still
        // counts and becomes a question with default values.
        QTest::newRow("route and questions")
            << none
            << QByteArray(R"({"route": {"name": "GPT Image", "provider": "openai", "points": 6.7},
                             "questions": [{"key": "k", "text": "Which?", "options": ["a", "b"]}, {}]})")
            << F([](Studio &st) {
                   QVERIFY(st.route());
                   QCOMPARE(st.route()->name, u"GPT Image"_s);
                   QCOMPARE(st.route()->points, 6);
                   QCOMPARE(st.questions().size(), 2);
                   QCOMPARE(st.questions()[0], (StudioQuestion{u"k"_s, u"Which?"_s, {u"a"_s, u"b"_s}}));
                   QCOMPARE(st.questions()[1], StudioQuestion{});
               });
    }

    void apply()
    {
        QFETCH(std::function<void(Studio &)>, setUp);
        QFETCH(QByteArray, answer);
        QFETCH(std::function<void(Studio &)>, check);
        Studio studio(u"words"_s, std::nullopt, u"Start"_s, std::nullopt);
        setUp(studio);
        studio.apply(parse(answer));
        QVERIFY(!studio.loading());
        // A failing comparison inside a row's function returns from that function alone, so
        // nothing that depends on it may follow here.
        check(studio);
    }

    // --- Re-analysis ---

    void look_data()
    {
        // The last column is what the lines show after the look: the answer, where there is one,
        // or else the value. The rows cover when an old answer or dial value passes to a new line,
        // which is matched by its key or its label.
        QTest::addColumn<QList<StudioLine>>("old");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("shown");

        // The keys "s1" and "other" differ, so the label alone makes the match, with "Style" and
        // "style" counting as equal.
        QTest::newRow("labels match whatever their case")
            << QList<StudioLine>{line(u"Style"_s, u"blank"_s, u"which?"_s, u"s1"_s, {}, u"watercolour"_s)}
            << QByteArray(R"({"lines": [{"label": "style", "type": "blank", "value": "pick", "key": "other"}]})")
            << QStringList{u"watercolour"_s};
        // The match by key succeeds, but a text line has no blank to fill, so its own value
        // stands.
        QTest::newRow("same key, but a text line takes nothing")
            << QList<StudioLine>{line(u"Style"_s, u"blank"_s, u"which?"_s, u"k"_s, {}, u"watercolour"_s)}
            << QByteArray(R"({"lines": [{"label": "Look", "type": "text", "value": "fixed", "key": "k"}]})")
            << QStringList{u"fixed"_s};
        // The old line was answered with an empty string. Carrying that over would hide the new
        // question, so "new?" is shown.
        QTest::newRow("an empty answer is not carried")
            << QList<StudioLine>{line(u"Style"_s, u"blank"_s, u"which?"_s, u"k"_s, {}, QString())}
            << QByteArray(R"({"lines": [{"label": "Style", "type": "blank", "value": "new?", "key": "k"}]})")
            << QStringList{u"new?"_s};
        QTest::newRow("a dial value from the new options is carried")
            << QList<StudioLine>{line(u"Mood"_s, u"dial"_s, u"calm"_s, {}, {u"calm"_s})}
            << QByteArray(R"({"lines": [{"label": "Mood", "type": "dial", "value": "warm", "options": ["warm", "calm"]}]})")
            << QStringList{u"calm"_s};
        // "calm" is missing from the new options but was among the old ones, and that is enough.
        // The next row has a value from neither list, and there the new value "warm" wins.
        QTest::newRow("a dial value from the old options is carried")
            << QList<StudioLine>{line(u"Mood"_s, u"dial"_s, u"calm"_s, {}, {u"calm"_s, u"warm"_s})}
            << QByteArray(R"({"lines": [{"label": "Mood", "type": "dial", "value": "warm", "options": ["warm"]}]})")
            << QStringList{u"calm"_s};
        QTest::newRow("a typed dial value in neither list is not carried")
            << QList<StudioLine>{line(u"Mood"_s, u"dial"_s, u"my own"_s, {}, {u"calm"_s})}
            << QByteArray(R"({"lines": [{"label": "Mood", "type": "dial", "value": "warm", "options": ["warm"]}]})")
            << QStringList{u"warm"_s};
        // Both old lines fit the single new one, the first by its label and the second by its key.
        // They are taken in order, so "second" replaces "first".
        QTest::newRow("a later old line overwrites an earlier one")
            << QList<StudioLine>{line(u"Style"_s, u"blank"_s, u"?"_s, u"a"_s, {}, u"first"_s),
                                 line(u"Look"_s, u"blank"_s, u"?"_s, u"b"_s, {}, u"second"_s)}
            << QByteArray(R"({"lines": [{"label": "style", "type": "blank", "value": "?", "key": "b"}]})")
            << QStringList{u"second"_s};
        QTest::newRow("no lines: the old lines come back")
            << QList<StudioLine>{line(u"Style"_s, u"blank"_s, u"?"_s, u"a"_s, {}, u"kept"_s)}
            << QByteArray(R"({"title": "x"})") << QStringList{u"kept"_s};
    }

    void look()
    {
        QFETCH(QList<StudioLine>, old);
        QFETCH(QByteArray, answer);
        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        studio.setLines(old);
        // look() sends nothing without a photo, so one has to be there. It is added directly,
        // which itself starts no request.
        studio.add(photos(1));
        s.script(rule(parse(answer)));
        QSignalSpy seeing(&studio, &Studio::seeingChanged);
        QCoro::waitFor(studio.look(u"en"_s));
        // Once on and once off; a further signal would make the views flicker.
        QCOMPARE(seeing.size(), 2);
        QVERIFY(!studio.seeing());
        QStringList shown;
        for (const auto &l : studio.lines())
            shown << l.shown();
        QTEST(shown, "shown");
        QCOMPARE(studioBodies().size(), 1);
        QVERIFY(studioBodies().first().contains("image"_L1));
    }

    // --- Photos from the file chooser ---

    // A chosen file is drawn through the photo recipe: at most 1600 points on its longer side,
    // upright by its orientation tag, and kept among the recent photos.
    void loadPhoto_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QSize>("drawn");
        // The longer side, 4000, comes down to 1600, a factor of 0.4, which turns 3000 into 1200.
        QTest::newRow("portrait 3000x4000") << QSize(3000, 4000) << false << QSize(1200, 1600);
        QTest::newRow("small stays") << QSize(800, 600) << false << QSize(800, 600);
        // The file holds 400 by 200 pixels and a tag asking for a quarter turn, so the sides
        // change places.
        QTest::newRow("lying down, tagged to turn") << QSize(400, 200) << true << QSize(200, 400);
    }
    void loadPhoto()
    {
        QFETCH(QSize, stored);
        QFETCH(bool, turned);
        QFETCH(QSize, drawn);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"chosen.jpg"_s);
        // Left half red, right half blue.
        QImage image(stored, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        QImageWriter writer(path, "jpeg");
        // For a JPEG this writes an orientation tag and leaves the pixels as they are, so the
        // reader has to do the turning.
        if (turned)
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(image));
        // The list of recent photos is shared by the whole program and may already hold entries,
        // so the later check compares against this count.
        const int recent = RecentPhotos::shared().items().size();
        s.script(rule({{u"title"_s, u"T"_s}}));

        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        QCoro::waitFor(studio.loadPhoto(QUrl::fromLocalFile(path), 1, u"en"_s));
        QCOMPARE(studio.photos().size(), 1);
        const auto map = studio.photo().toMap();
        QCOMPARE(map.value(u"mime"_s).toString(), u"image/jpeg"_s);
        // The preview and the data to be sent are checked apart, because the second has gone
        // through JPEG and Base64 and could have a different size or turn.
        const QImage preview = map.value(u"preview"_s).value<QImage>();
        QCOMPARE(preview.size(), drawn);
        const QImage sent = QImage::fromData(QByteArray::fromBase64(map.value(u"data"_s).toString().toLatin1()), "JPEG");
        QCOMPARE(sent.size(), drawn);
        if (turned) {
            // Turned a quarter clockwise: the red half is on top.
            QVERIFY(sent.pixelColor(drawn.width() / 2, drawn.height() / 8).red() > 200);
            // Near the bottom the picture should be blue, with hardly any red. The limits of 200
            // and 60 leave room for what JPEG does to colours.
            QVERIFY(sent.pixelColor(drawn.width() / 2, drawn.height() * 7 / 8).red() < 60);
        }
        // The first photo is looked at, and it is kept for the attach sheet.
        QCOMPARE(studioBodies().size(), 1);
        QVERIFY(studioBodies().first().contains("image"_L1));
        // The list holds no more than kMost entries, so when it is full the count can't grow, and
        // the smaller of the two numbers is expected.
        QVERIFY(RecentPhotos::shared().items().size() >= qMin(recent + 1, RecentPhotos::kMost));
        // The file's name is worked out from the JPEG bytes, so finding it proves that the photo
        // kept is the one that is sent.
        QVERIFY(RecentPhotos::shared().items().contains(
            QUrl::fromLocalFile(RecentPhotos::shared().dir() + u"/"_s + RecentPhotos::nameFor(QByteArray::fromBase64(map.value(u"data"_s).toString().toLatin1())))));
    }

    // Only a studio without a photo looks at the new one: a second photo is added without a
    // look; with every photo removed, the next one is looked at again. A file that is no
    // picture adds nothing.
    void loadPhotoLooksOnlyAtTheFirst()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a.png"_s), b = dir.filePath(u"b.png"_s), junk = dir.filePath(u"junk.jpg"_s);
        QImage one(40, 30, QImage::Format_RGB32);
        one.fill(Qt::green);
        QVERIFY(one.save(a));
        one.fill(Qt::yellow);
        QVERIFY(one.save(b));
        QFile bad(junk);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        // This rule has no limit on its uses, unlike those made by rule(), because the test leads
        // to two looks.
        s.script(StandIn::answer(u"studio"_s, 200, {{u"title"_s, u"T"_s}}));

        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        QCoro::waitFor(studio.loadPhoto(QUrl::fromLocalFile(a), 1, u"en"_s));
        QCOMPARE(studioBodies().size(), 1);
        QCoro::waitFor(studio.loadPhoto(QUrl::fromLocalFile(b), 1, u"en"_s));
        QCOMPARE(studio.photos().size(), 2);
        QCOMPARE(studioBodies().size(), 1);
        // The file has the name of a picture but not the content. Its failure must leave both
        // earlier photos in place.
        QCoro::waitFor(studio.loadPhoto(QUrl::fromLocalFile(junk), 1, u"en"_s));
        QCOMPARE(studio.photos().size(), 2);
        // The later photo goes first, so that index 0 still exists for the second call.
        studio.removePhoto(1);
        studio.removePhoto(0);
        QVERIFY(!studio.hasPhoto());
        QCoro::waitFor(studio.loadPhoto(QUrl::fromLocalFile(b), 1, u"en"_s));
        QCOMPARE(studio.photos().size(), 1);
        // One look for the first photo and one for the first after the list was emptied; the photo
        // added in between caused none.
        QCOMPARE(studioBodies().size(), 2);
    }

    // A chosen file that gives no photo adds nothing, looks at nothing, and says why (the studio
    // takes only pictures), in the interface language; a photo says nothing.
    void chosenFileThatIsNoPhoto_data()
    {
        // What matters is the content, not the ending of the name: the PDF called "scan.jpg" is
        // refused as an unsupported picture. A file that can't be opened gets a different message.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // jpeg, pdf, heic, gone
        QTest::addColumn<QString>("note"); // empty: a photo came in
        QTest::newRow("an ordinary JPEG") << "en" << "shop.jpg" << "jpeg" << "";
        QTest::newRow("a PDF saved as .jpg") << "en" << "scan.jpg" << "pdf"
                                             << "scan.jpg can't be attached: its picture format isn't supported.";
        QTest::newRow("a phone's HEIC photo") << "en" << "IMG_0042.heic" << "heic"
                                              << "IMG_0042.heic can't be attached: its picture format isn't supported.";
        QTest::newRow("a PDF saved as .jpg, in Arabic") << "ar" << "scan.jpg" << "pdf"
                                                        << u"تعذّر إرفاق scan.jpg: صيغة هذه الصورة غير مدعومة."_s;
        QTest::newRow("a file gone before it was read") << "en" << "gone.jpg" << "gone" << "Couldn't open gone.jpg.";
        QTest::newRow("a file gone, in Arabic") << "ar" << "gone.jpg" << "gone" << u"تعذّر فتح gone.jpg."_s;
    }
    void chosenFileThatIsNoPhoto()
    {
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, note);
        QTemporaryDir dir;
        // "gone" takes the last branch and gets HEIC bytes, which doesn't matter because the file
        // is removed before it is read.
        const QByteArray bytes = kind == "jpeg"_L1  ? PickFixture::jpeg()
                                 : kind == "pdf"_L1 ? PickFixture::pdf(u"Opening hours: nine to five"_s)
                                                    : PickFixture::heic();
        QUrl file = PickFixture::write(QDir(dir.path()), name, bytes);
        if (kind == "gone"_L1)
            QVERIFY(QFile::remove(file.toLocalFile()));
        s.script(StandIn::answer(u"studio"_s, 200, {{u"title"_s, u"T"_s}}));
        Settings::set(u"lang"_s, lang);
        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        QSignalSpy said(&studio, &Studio::photoNotTaken);
        QCoro::waitFor(studio.loadPhoto(file, 1, lang));
        // Set back before the comparisons, since a failing one leaves the function at once and
        // init() doesn't restore the language.
        Settings::set(u"lang"_s, u"en"_s);
        // The next three counts follow from the note: a photo gives one photo, one look and no
        // message, a refused file gives none, none and one.
        QCOMPARE(studio.photos().size(), note.isEmpty() ? 1 : 0);
        QCOMPARE(studioBodies().size(), note.isEmpty() ? 1 : 0);
        QCOMPARE(said.size(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty()) {
            // The signal carries the file as well as the message, so a listener can tell which of
            // several files it is about.
            QCOMPARE(said[0][0].toUrl(), file);
            QCOMPARE(said[0][1].toString(), note);
        }
    }

    // Without a photo the call ends at once: no request goes out, and seeing is not left on.
    void lookWithoutPhotoDoesNothing()
    {
        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        QCoro::waitFor(studio.look(u"en"_s));
        QVERIFY(studioBodies().isEmpty());
        QVERIFY(!studio.seeing());
    }

    void failedLookKeepsAnswers()
    {
        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        const QList<StudioLine> old{line(u"Style"_s, u"blank"_s, u"?"_s, u"a"_s, {}, u"kept"_s)};
        studio.setLines(old);
        studio.add(photos(1));
        s.script(rule(QJsonObject{{"error", "No"}}, 500));
        QCoro::waitFor(studio.look(u"en"_s));
        // The lines are compared whole, answer included, so a failed look must leave them exactly
        // as they were.
        QCOMPARE(studio.lines(), old);
        QCOMPARE(studio.error(), std::optional<QString>(u"No"_s));
        QVERIFY(!studio.seeing());
        QVERIFY(!studio.loading());
    }

    // Two better ideas tapped one after the other, answered in reverse order: the second's
    // lines stay, and loading and seeing end once, with the latest request.
    void overlappingSwitches()
    {
        // Every switch sets the words and the kind hint and starts a look. Requests are numbered,
        // and an answer is applied only if its request is still the latest.
        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        studio.apply(parse(R"({"lines": [{"label": "Style", "type": "blank", "key": "s"}]})"));
        // The answer has to survive the switch, although the second request starts while the first
        // is still open.
        studio.answer(u"s"_s, u"ink"_s);
        studio.add(photos(1));
        // This answer takes 0.8 seconds and the next one 0.05, so A comes back well after B
        // although it was asked for first.
        s.script(rule(parse(R"({"title": "A", "lines": [{"label": "A line"}, {"label": "Style", "type": "blank", "key": "s"}]})"), 200, 0.8));
        s.script(rule(parse(R"({"title": "B", "lines": [{"label": "B line"}, {"label": "Style", "type": "blank", "key": "s"}]})"), 200, 0.05));
        QSignalSpy loading(&studio, &Studio::loadingChanged);
        QSignalSpy seeing(&studio, &Studio::seeingChanged);
        // Kept in a variable and not waited for, so that the second switch starts while this one
        // is running.
        auto first = studio.switchTo({u"Idea A"_s, u"a"_s}, u"en"_s);
        QTest::qWait(100); // the first request is on its way before the second
        auto second = studio.switchTo({u"Idea B"_s, u"b"_s}, u"en"_s);
        QCoro::waitFor(std::move(second));
        QCOMPARE(studio.title(), u"B"_s);
        QCOMPARE(labels(studio.lines()), (QStringList{u"B line"_s, u"Style"_s}));
        // "ink" was carried to the new Style line by its key, even though B's answer says nothing
        // about it.
        QCOMPARE(studio.lines()[1].answer, std::optional<QString>(u"ink"_s));
        QCOMPARE(loading.size(), 2); // on for the first, off for the latest
        QVERIFY(!studio.seeing());
        QCOMPARE(seeing.size(), 2);
        // Now A's late answer arrives. Title, lines and both signal counts must stay as they were,
        // which shows that it was dropped without switching loading or seeing again.
        QCoro::waitFor(std::move(first));
        QCOMPARE(studio.title(), u"B"_s);
        QCOMPARE(labels(studio.lines()), (QStringList{u"B line"_s, u"Style"_s}));
        QCOMPARE(loading.size(), 2);
        QCOMPARE(seeing.size(), 2);
        // Both hold the second idea's values, and the request bodies checked below show that the
        // same values were sent.
        QCOMPARE(studio.kindHint(), std::optional<QString>(u"image"_s));
        QCOMPARE(studio.words(), u"b"_s);
        const auto bodies = studioBodies();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies[1].value("kind"_L1).toString(), u"image"_s);
        QCOMPARE(bodies[1].value("text"_L1).toString(), u"b"_s);
    }

    // A "Try again" while a look runs: the look's older answer is dropped and carries nothing.
    void reloadDuringLook()
    {
        // A plain load and a look share the same numbering, so the load started later makes the
        // look's answer out of date.
        Studio studio(u"words"_s, std::nullopt, u"T"_s, std::nullopt);
        studio.add(photos(1));
        s.script(rule(parse(R"({"title": "Look", "lines": [{"label": "From the look"}]})"), 200, 0.8));
        s.script(rule(parse(R"({"title": "Again", "lines": [{"label": "From again"}]})"), 200, 0.05));
        auto looking = studio.look(u"en"_s);
        QTest::qWait(100);
        // Loads with the short delay and so finishes while the look is still waiting for its
        // answer.
        QCoro::waitFor(studio.load(u"en"_s));
        QCOMPARE(studio.title(), u"Again"_s);
        QVERIFY(studio.seeing()); // the look has not ended yet
        QCoro::waitFor(std::move(looking));
        QCOMPARE(studio.title(), u"Again"_s);
        // The look must not restore lines from before it began either, so "From again" stands
        // alone.
        QCOMPARE(labels(studio.lines()), QStringList{u"From again"_s});
        QVERIFY(!studio.seeing());
        QVERIFY(!studio.loading());
    }

    // --- Photos ---

    void addPhotos()
    {
        // Three photos plus four would be seven, but the list stops at six and the rest are left
        // out. Adding one more to a full list changes nothing.
        Studio studio;
        studio.add(photos(3));
        QSignalSpy photoSpy(&studio, &Studio::photoChanged);
        studio.add(photos(4));
        QCOMPARE(studio.photos().size(), 6);
        QCOMPARE(studio.photo(), studio.photos().first());
        QCOMPARE(photoSpy.size(), 1); // told on every set, even of the same photo
        studio.add(photos(1));
        QCOMPARE(studio.photos().size(), 6);
    }

    void singlePhotoGoesFirst()
    {
        // A picture set by usePicture() is held as the single photo, outside the list. When others
        // are added it moves into the list ahead of them, so one plus two gives three and the
        // photo shown stays the same.
        Studio studio;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        studio.usePicture(picture);
        QTRY_VERIFY(studio.hasPhoto());
        QVERIFY(studio.photos().isEmpty());
        const auto single = studio.photo();
        studio.add(photos(2));
        QCOMPARE(studio.photos().size(), 3);
        QCOMPARE(studio.photos().first(), single);
        QCOMPARE(studio.photo(), single);
    }

    void removePhotos()
    {
        Studio studio;
        studio.usePicture(QImage(10, 10, QImage::Format_RGB32));
        QTRY_VERIFY(studio.hasPhoto());
        // Even an index that doesn't exist first moves the single photo into the list, hence the
        // size of 1, and then removes nothing.
        studio.removePhoto(3); // out of range: only the single-photo rule
        QCOMPARE(studio.photos().size(), 1);
        QVERIFY(studio.hasPhoto());
        studio.removePhoto(0);
        QVERIFY(!studio.hasPhoto());
        QVERIFY(studio.photos().isEmpty());

        studio.add(photos(3));
        // Remembered before the removal, because the photo in second place must become the one
        // shown when the first goes.
        const auto second = studio.photos()[1];
        studio.removePhoto(0);
        QCOMPARE(studio.photo(), second);
        QCOMPARE(studio.photos().size(), 2);
    }

    void usePicture()
    {
        // Follows one picture through the background drawing. takingPicture() goes on as soon as
        // the call is made and off when the result is in place, so the test waits for it before
        // reading the photo.
        Studio studio;
        QImage tall(3000, 4000, QImage::Format_ARGB32);
        tall.fill(Qt::red);
        QVERIFY(!studio.takingPicture());
        studio.usePicture(tall);
        QVERIFY(studio.takingPicture()); // drawn on a worker, not here
        QTRY_VERIFY(!studio.takingPicture());
        const auto map = studio.photo().toMap();
        QCOMPARE(map.value("mime").toString(), u"image/jpeg"_s);
        const auto jpeg = QImage::fromData(QByteArray::fromBase64(map.value("data").toString().toLatin1()), "JPEG");
        QCOMPARE(jpeg.size(), QSize(1200, 1600)); // one pixel per point offscreen
        QCOMPARE(map.value("preview").value<QImage>().size(), QSize(1200, 1600));
        // The Base64 text has to be a single run of characters, without line breaks.
        QVERIFY(!map.value("data").toString().contains(u'\n'));

        // A small picture is not enlarged; a null one changes nothing.
        studio.usePicture(QImage(80, 60, QImage::Format_RGB32));
        QTRY_VERIFY(!studio.takingPicture());
        QCOMPARE(studio.photo().toMap().value("preview").value<QImage>().size(), QSize(80, 60));
        const auto before = studio.photo();
        // There is nothing to draw, so no work is started and the flag stays off.
        studio.usePicture(QImage());
        QVERIFY(!studio.takingPicture());
        QCOMPARE(studio.photo().toMap().value("data"), before.toMap().value("data"));
        // Nor does a file that is not a picture.
        QTemporaryDir dir;
        QFile junk(dir.filePath(u"junk.jpg"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
        junk.close();
        // Here the drawing does start, since the file has to be read before it turns out to hold
        // no picture. The old photo must still be there afterwards.
        studio.usePictureFile(junk.fileName());
        QTRY_VERIFY(!studio.takingPicture());
        QCOMPARE(studio.photo().toMap().value("data"), before.toMap().value("data"));
    }

    // Pictures taken one after another while a large one is still being drawn: the last one
    // taken stays, and a load started meanwhile waits for it and sends it.
    void lastPictureWins()
    {
        Studio studio;
        // Twelve million pixels take far longer to draw than the 30 by 20 picture that follows, so
        // the older result would come last if order were not kept.
        QImage large(4000, 3000, QImage::Format_RGB32);
        large.fill(Qt::red);
        QTemporaryDir dir;
        const QString small = dir.filePath(u"small.png"_s);
        QImage blue(30, 20, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(small));

        studio.usePicture(large);
        studio.usePictureFile(small);
        s.script(rule(QJsonObject{}));
        // No wait comes before this load: it must itself hold back until the pictures are done.
        QCoro::waitFor(studio.load(u"en"_s));
        QVERIFY(!studio.takingPicture());
        const auto sent = studioBodies().first().value("image"_L1).toObject().value("data"_L1).toString();
        QCOMPARE(sent, studio.photo().toMap().value("data").toString());
        const auto jpeg = QImage::fromData(QByteArray::fromBase64(sent.toLatin1()), "JPEG");
        // The size tells the two apart: the large picture would have come out as 1600 by 1200.
        QCOMPARE(jpeg.size(), QSize(30, 20));
    }

    // --- Derived values ---

    void score_data()
    {
        // The rows fit a climb from "before" to "after" by the share of things done, with 48 and
        // 94 when no scores are given. One of three gives 48 + 46/3 = 63.3, cut to 63. A needed
        // photo counts as one more thing, so two answers without it give two of three, 78. A photo
        // that isn't needed adds 2 instead, up to 99: 100 + 2 is held there.
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("needsPhoto");
        QTest::addColumn<bool>("hasPhoto");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("ready");
        const QVariant none;
        QTest::newRow("no blanks, no photo need") << 0 << 0 << false << false << none << none << 94 << true;
        QTest::newRow("the same with an unneeded photo") << 0 << 0 << false << true << none << none << 96 << true;
        QTest::newRow("three blanks, one answered") << 3 << 1 << false << false << none << none << 63 << false;
        QTest::newRow("three blanks, none answered") << 3 << 0 << false << false << none << none << 48 << false;
        QTest::newRow("two answered, a needed photo missing") << 2 << 2 << true << false << none << none << 78 << false;
        QTest::newRow("one open blank, a needed photo present") << 1 << 0 << true << true << none << none << 71 << false;
        QTest::newRow("capped at 99") << 1 << 1 << false << true << QVariant(50) << QVariant(100) << 99 << true;
        QTest::newRow("only a needed photo, present") << 0 << 0 << true << true << QVariant(40) << QVariant(90) << 90 << true;
    }

    void score()
    {
        QFETCH(int, blanks);
        QFETCH(int, answered);
        QFETCH(bool, needsPhoto);
        QFETCH(bool, hasPhoto);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        Studio studio;
        QList<StudioLine> lines{line(u"Subject"_s, u"text"_s, u"a fox"_s)};
        // The first "answered" blanks get an answer and the rest stay open. The text line made
        // above is not a blank and doesn't count.
        for (int i = 0; i < blanks; ++i)
            lines << line(u"B%1"_s.arg(i), u"blank"_s, u"?"_s, u"k%1"_s.arg(i), {},
                          i < answered ? std::optional<QString>(u"yes"_s) : std::nullopt);
        studio.setLines(lines);
        if (needsPhoto)
            studio.setNeeds({u"photo"_s});
        if (hasPhoto)
            studio.add(photos(1));
        studio.setScores(before.isValid() ? std::optional<int>(before.toInt()) : std::nullopt,
                         after.isValid() ? std::optional<int>(after.toInt()) : std::nullopt);
        QTEST(studio.score(), "score");
        QTEST(studio.ready(), "ready");
        // A missing photo is not counted here. The row with two answers and no photo has nothing
        // missing by this count, yet it is not ready.
        QCOMPARE(studio.missingCount(), blanks - answered);
    }

    void brief()
    {
        // The brief has one "label: text" line for each studio line, followed by a sentence about
        // the photo if there is one. With a photo alone, that sentence is the whole brief.
        Studio studio;
        studio.add(photos(1));
        QCOMPARE(studio.brief(), u"Use the attached photo."_s);
        // A switch of language while shown tells the views to read the brief again.
        Store::shared().setLang(u"en"_s);
        // Watches from here, after English has been set, so the count covers just the change to
        // Arabic.
        QSignalSpy told(&studio, &Studio::derivedChanged);
        Store::shared().setLang(u"ar"_s);
        QCOMPARE(told.size(), 1);
        QCOMPARE(studio.brief(), u"استخدم الصورة المرفقة."_s);
        Store::shared().setLang(u"en"_s);

        // The three lines show three cases: a fixed value, an answer in place of the question, and
        // an open blank that shows its question.
        studio.setLines({line(u"Subject"_s, u"text"_s, u"a red bicycle"_s),
                         line(u"Style"_s, u"blank"_s, u"which style?"_s, u"s"_s, {}, u"watercolour"_s),
                         line(u"Light"_s, u"blank"_s, u"what light?"_s, u"l"_s)});
        QCOMPARE(studio.brief(), u"Subject: a red bicycle\nStyle: watercolour\nLight: what light?\nUse the attached photo."_s);
        studio.removePhoto(0);
        QCOMPARE(studio.brief(), u"Subject: a red bicycle\nStyle: watercolour\nLight: what light?"_s);
        // A studio with neither lines nor a photo gives an empty brief.
        QCOMPARE(Studio().brief(), QString());
    }

    void openQuestion()
    {
        // The open question belongs to the first blank without an answer, in the order of the
        // lines. A question from the service with the same key is preferred, because it brings
        // options.
        Studio studio;
        QCOMPARE(studio.openQuestion(), std::nullopt);
        studio.setLines({line(u"A"_s, u"blank"_s, u"first?"_s, u"a"_s, {}, u"done"_s),
                         line(u"B"_s, u"blank"_s, u"second?"_s, u"b"_s),
                         line(u"C"_s, u"blank"_s, u"third?"_s, u"c"_s)});
        studio.setQuestions({{u"c"_s, u"Third?"_s, {u"x"_s}}});
        // No question for "b": the line asks itself, without options.
        QCOMPARE(studio.openQuestion(), (StudioQuestion{u"b"_s, u"second?"_s, {}}));
        studio.answer(u"b"_s, u"yes"_s);
        QCOMPARE(studio.openQuestion(), (StudioQuestion{u"c"_s, u"Third?"_s, {u"x"_s}}));
        // blanks() keeps the answered ones too, so the count stays 3.
        QCOMPARE(studio.blanks().size(), 3);
    }

    void answerAndChoose()
    {
        Studio studio;
        const auto dial = line(u"Mood"_s, u"dial"_s, u"calm"_s, {}, {u"calm"_s, u"warm"_s});
        // The text line and the blank share the key "k" on purpose, to show that an answer skips
        // the text line although it comes first.
        studio.setLines({line(u"Key"_s, u"text"_s, u"fixed"_s, u"k"_s), line(u"Style"_s, u"blank"_s, u"?"_s, u"k"_s), dial});
        // Watches the model during the whole test and reports signals or rows that don't fit
        // together as failures.
        QAbstractItemModelTester tester(studio.lineModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(studio.lineModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(studio.lineModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy derived(&studio, &Studio::derivedChanged);

        // An empty answer is stored and marks the line, which stays missing.
        studio.answer(u"k"_s, QString());
        // The answer is there but empty, so the line flashes like any other answered one while
        // missingCount() stays at 1.
        QCOMPARE(studio.lines()[1].answer, std::optional<QString>(QString()));
        QCOMPARE(studio.flash(), std::optional<QUuid>(studio.lines()[1].id));
        QCOMPARE(studio.missingCount(), 1);
        // The first blank with the key is filled, never the text line.
        studio.answer(u"k"_s, u"ink"_s);
        QCOMPARE(studio.lines()[0].answer, std::nullopt);
        QCOMPARE(studio.lines()[1].shown(), u"ink"_s);
        // One change for each of the two answers. The row reported is 1, so views redraw that line
        // and not the list.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QVERIFY(derived.size() >= 2);
        // A key no blank has: nothing.
        studio.answer(u"none"_s, u"x"_s);
        QCOMPARE(changed.size(), 2);

        // The line is passed as a copy and found again in the studio's list. A value outside its
        // options is accepted here, because the user may type one.
        studio.choose(QVariant::fromValue(dial), u"my own"_s);
        QCOMPARE(studio.lines()[2].value, u"my own"_s);
        QCOMPARE(studio.flash(), std::optional<QUuid>(dial.id));
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 2);
        studio.choose(QVariant(QUuid::createUuid().toString()), u"x"_s);
        // Three changes in all: two answers and one choice. The id that no line has added none.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(reset.size(), 0);

        // A new answer from the service replaces every row.
        studio.apply(parse(R"({"lines": [{"label": "New"}]})"));
        // Applying an answer changes the number of rows, so the model resets once instead of
        // reporting single changes.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(studio.lineModel()->rowCount(), 1);
        QVERIFY(studio.flash() != std::optional<QUuid>(studio.lines()[0].id));
    }

    void notifiesOnlyOnChange()
    {
        // Most setters compare first and stay silent when the value is equal: the same title gives
        // no signal and the same lines give one for two calls.
        Studio studio(u"w"_s, std::nullopt, u"T"_s, std::nullopt);
        QSignalSpy title(&studio, &Studio::titleChanged);
        QSignalSpy lines(&studio, &Studio::linesChanged);
        QSignalSpy better(&studio, &Studio::photoBetterChanged);
        studio.setTitle(u"T"_s);
        QCOMPARE(title.size(), 0);
        const QList<StudioLine> same{line(u"A"_s, u"text"_s, u"x"_s)};
        studio.setLines(same);
        studio.setLines(same);
        QCOMPARE(lines.size(), 1);
        studio.setPhotoBetter({});
        studio.setPhotoBetter({});
        // The better ideas are the exception: two calls with an equal, empty list give two
        // signals.
        QCOMPARE(better.size(), 2);
        StudioLine a = same.first();
        StudioLine b = a;
        // The sole difference between the two lines. If they compared equal, setLines() would
        // ignore an answer that was just emptied.
        b.answer = QString();
        QVERIFY(!(a == b)); // an empty answer is not no answer
    }

    void pictureFor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("picture");
        // Each kind maps to a fixed picture, with marketing and social sharing one, as do business
        // and research. Anything else, a capital letter included, gets "sunset".
        QTest::newRow("video") << "video" << "cinema";
        QTest::newRow("image") << "image" << "style";
        QTest::newRow("music") << "music" << "aurora";
        QTest::newRow("marketing") << "marketing" << "food";
        QTest::newRow("social") << "social" << "food";
        QTest::newRow("business") << "business" << "sales";
        QTest::newRow("research") << "research" << "sales";
        QTest::newRow("other") << "general" << "sunset";
        QTest::newRow("exact") << "Video" << "sunset";
    }

    void pictureFor()
    {
        QFETCH(QString, kind);
        // The function is static, so the table can be checked without building a studio.
        QTEST(Studio::pictureFor(kind), "picture");
    }
};

QTEST_MAIN(TestStudio)
#include "tst_studio.moc"

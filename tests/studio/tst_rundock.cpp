// The run dock's rules (offered and unavailable AIs, the chosen model, the Run button's name,
// provider and subtitle), the full prompt's draft, and the rewriter's targets and answers.
#include "FullPrompt.h"
#include "Pressed.h"
#include "Rewriter.h"
#include "Route.h"
#include "RunDock.h"
#include "Settings.h"
#include "StandIn.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Keeps the order of the notes, so comparing the result with a list also checks which note comes
// first.
QStringList names(const QList<Dock::Off> &off)
{
    QStringList out;
    for (const auto &o : off)
        out << o.name;
    return out;
}

// Fills in just the name, provider and points, the parts of a route that these tests look at; the
// other fields keep their defaults.
Route routeNamed(const QString &name, const QString &provider, int points)
{
    Route r;
    r.name = name;
    r.provider = provider;
    r.points = points;
    return r;
}

} // namespace

class TestRunDock : public QObject
{
    Q_OBJECT
    StandIn s;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(u"apiBase"_s, s.base().toString());
        Settings::set(u"lang"_s, u"en"_s);
    }
    // Runs before every test and every data row. Restoring English matters because some tests
    // below end with Arabic still set.
    void init()
    {
        s.reset();
        Settings::set(u"lang"_s, u"en"_s);
    }

    // Availability is keyed by model, not by the AI's display name: pausing "gemini-image" takes
    // Gemini away for pictures. A key that is missing counts as available, which is why the rows
    // with an empty map still offer the AIs their kind allows.
    void targets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("available");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("off");
        QTest::newRow("music: only Best AI, and the Claude note") << "music" << QVariantMap() << QStringList{"here"}
                                                                 << QStringList{"Claude"};
        QTest::newRow("general, all available") << "general" << QVariantMap{{"openai", true}, {"gemini", true}}
                                                << QStringList{"here", "ChatGPT", "Claude", "Gemini"} << QStringList();
        QTest::newRow("general, Claude paused") << "general" << QVariantMap{{"claude-sonnet-5-5", false}}
                                                << QStringList{"here", "ChatGPT", "Gemini"} << QStringList{"Claude"};
        // Two reasons meet in this row: Gemini is paused, and Claude doesn't make pictures. The
        // paused one is listed first, and notes() relies on that order when it reads the entries
        // by index.
        QTest::newRow("image, Gemini paused") << "image" << QVariantMap{{"gemini-image", false}}
                                              << QStringList{"here", "ChatGPT"} << QStringList{"Gemini", "Claude"};
        QTest::newRow("video") << "video" << QVariantMap() << QStringList{"here", "Gemini"} << QStringList{"Claude"};
        QTest::newRow("availability not a boolean counts as available")
            << "general" << QVariantMap{{"openai", "no"}} << QStringList{"here", "ChatGPT", "Claude", "Gemini"} << QStringList();
        // With a capital letter the kind is not recognised as a picture, so it gets the full list
        // of a general request and Claude is offered.
        QTest::newRow("kinds compare exactly") << "Image" << QVariantMap() << QStringList{"here", "ChatGPT", "Claude", "Gemini"}
                                               << QStringList();
    }

    // Offered and unavailable AIs come from two separate functions, so both are called with the
    // same input to show that they agree.
    void targets()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, available);
        QTEST(Dock::targets(kind, available), "targets");
        QTEST(names(Dock::offTargets(kind, available)), "off");
    }

    // The text of a note depends on its reason: a paused AI asks for the user's own key and names
    // the company that issues it, while an AI that can't make the kind explains its part in the
    // work.
    void notes()
    {
        const auto image = Dock::offTargets(u"image"_s, {{u"gemini-image"_s, false}});
        QCOMPARE(image[0].why, u"Gemini is paused right now (its account is out of credit or at its limit). Add your own "
                               u"Google key in Menu → Connect to use it."_s);
        QCOMPARE(image[1].why, u"Claude writes and thinks, but doesn't make pictures, video or music. Tamsor uses Claude "
                               u"to write the prompt, then the picture AI makes it."_s);
        QVERIFY(Dock::offTargets(u"general"_s, {{u"claude-sonnet-5-5"_s, false}})[0].why.contains(u"Anthropic"_s));
        QVERIFY(Dock::pausedNote(u"ChatGPT"_s).contains(u"OpenAI"_s));
        Settings::set(u"lang"_s, u"ar"_s);
        QCOMPARE(Dock::pausedNote(u"Gemini"_s),
                 u"Gemini متوقف الآن (انتهى رصيده أو وصل حدّه). أضف مفتاحك من القائمة ← الاتصال لاستخدامه."_s);
    }

    // Subtitle, provider and model are worked out separately, and a row lists what each should
    // give for one target. Without a route the subtitle shows about 4 points; with one it takes
    // the route's points, 7 in these rows.
    void runButton_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("routed");
        QTest::addColumn<QVariantMap>("available");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QVariant>("model");
        const QVariant none;
        QTest::newRow("ChatGPT on image") << "ChatGPT" << "image" << false << QVariantMap() << "GPT Image · ~4 points"
                                          << "openai" << QVariant("gpt-image");
        QTest::newRow("ChatGPT on general") << "ChatGPT" << "general" << false << QVariantMap() << "GPT · ~4 points"
                                            << "openai" << QVariant("openai");
        // "here" leaves the choice of model to the service, so the model is an invalid QVariant
        // and the provider falls back to "anthropic" when there is no route.
        QTest::newRow("here without a route") << "here" << "general" << false << QVariantMap()
                                              << "Tamsor AI · ~4 points" << "anthropic" << none;
        QTest::newRow("here with a route") << "here" << "image" << true << QVariantMap() << "Routed AI · ~7 points"
                                           << "openai" << none;
        // The chosen AI gives the name, provider and model, and the route gives just the points:
        // "Claude" from the target and 7 from the route.
        QTest::newRow("a chosen AI keeps the route's points") << "Claude" << "general" << true << QVariantMap()
                                                              << "Claude · ~7 points" << "anthropic"
                                                              << QVariant("claude-sonnet-5-5");
        QTest::newRow("video: Gemini Omni whatever the target") << "Gemini" << "video" << false << QVariantMap()
                                                                << "Gemini Omni · ~4 points" << "gemini"
                                                                << QVariant("gemini-video");
        QTest::newRow("Gemini on image") << "Gemini" << "image" << false << QVariantMap() << "Gemini Image · ~4 points"
                                         << "gemini" << QVariant("gemini-image");
        QTest::newRow("a name the kind lacks: no model") << "Claude" << "image" << false << QVariantMap()
                                                         << "Gemini Image · ~4 points" << "anthropic" << none;
        // Pausing affects the model alone. Neither subtitle() nor runProvider() is given the
        // availability, so both still describe ChatGPT.
        QTest::newRow("a paused AI: no model") << "ChatGPT" << "general" << false << QVariantMap{{"openai", false}}
                                               << "GPT · ~4 points" << "openai" << none;
    }

    void runButton()
    {
        QFETCH(QString, target);
        QFETCH(QString, kind);
        QFETCH(bool, routed);
        QFETCH(QVariantMap, available);
        QFETCH(QVariant, model);
        const auto route = routed ? std::optional<Route>(routeNamed(u"Routed AI"_s, u"openai"_s, 7)) : std::nullopt;
        QTEST(Dock::subtitle(target, kind, route), "subtitle");
        QTEST(Dock::runProvider(target, route), "provider");
        const auto chosen = Dock::chosenModel(target, kind, available);
        // No model is turned into an invalid QVariant, which is not equal to an empty string, so a
        // row expecting none would fail on an empty model name.
        QCOMPARE(chosen ? QVariant(*chosen) : QVariant(), model);
    }

    // A route of one point reads in the singular, in both languages.
    void subtitleOfOnePoint()
    {
        const std::optional<Route> route = routeNamed(u"Routed AI"_s, u"openai"_s, 1);
        QCOMPARE(Dock::subtitle(u"here"_s, u"general"_s, route), u"Routed AI · ~1 point"_s);
        Settings::set(u"lang"_s, u"ar"_s);
        QCOMPARE(Dock::subtitle(u"here"_s, u"general"_s, route), u"Routed AI · ~1 نقطة"_s);
        Settings::set(u"lang"_s, u"en"_s);
    }

    // Three things can show the strip, each sufficient alone: a "photo" need, a photo already
    // attached, or one of four kinds. The music row shows that a kind outside those four doesn't.
    void strip_data()
    {
        QTest::addColumn<QStringList>("needs");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("general, nothing") << QStringList() << false << "general" << false;
        QTest::newRow("a photo need") << QStringList{"photo"} << false << "general" << true;
        QTest::newRow("a photo") << QStringList() << true << "general" << true;
        for (const char *kind : {"image", "video", "social", "marketing"})
            QTest::newRow(kind) << QStringList() << false << kind << true;
        QTest::newRow("music") << QStringList() << false << "music" << false;
    }

    void strip()
    {
        QFETCH(QStringList, needs);
        QFETCH(bool, photo);
        QFETCH(QString, kind);
        QTEST(Dock::stripShown(needs, photo, kind), "shown");
    }

    void arabicSubtitle()
    {
        Settings::set(u"lang"_s, u"ar"_s);
        QCOMPARE(Dock::subtitle(u"here"_s, u"general"_s, std::nullopt), u"Tamsor AI · ~4 نقطة"_s);
    }

    // --- The full prompt ---

    void draft_data()
    {
        // Answers are kept as raw JSON so that a row can hold a field of the wrong type. The score
        // column is a QVariant because an absent score must stay distinct from 0.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QVariant>("score");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("every field") << QByteArray(R"({"prompt": "Full", "score": 87, "added": ["a goal"]})") << "Full"
                                     << QVariant(87) << QStringList{"a goal"};
        // A missing prompt falls back to the brief, and 87.6 is cut to 87, not rounded to 88.
        QTest::newRow("no prompt: the brief") << QByteArray(R"({"score": 87.6})") << "the brief" << QVariant(87) << QStringList();
        // An empty prompt is still a prompt and stays empty. A score sent as text counts as none,
        // and a single number among the added texts drops the whole list, "a" included.
        QTest::newRow("score as text, added mixed") << QByteArray(R"({"prompt": "", "score": "87", "added": ["a", 1]})") << ""
                                                    << QVariant() << QStringList();
    }

    void draft()
    {
        QFETCH(QByteArray, answer);
        const auto route = QVariant::fromValue(routeNamed(u"Claude Sonnet 5.5"_s, u"anthropic"_s, 4));
        const auto d = FullPrompt::draftFrom(parse(answer), u"the brief"_s, u"image"_s, route);
        QTEST(d.value("prompt").toString(), "prompt");
        QTEST(d.value("score"), "score");
        QTEST(d.value("added").toStringList(), "added");
        QCOMPARE(d.value("brief").toString(), u"the brief"_s);
        QCOMPARE(d.value("kind").toString(), u"image"_s);
        // The route travels inside a QVariant in the draft map and must come out as the same type.
        QCOMPARE(d.value("route").value<Route>().name, u"Claude Sonnet 5.5"_s);
        // These two keys are not filled from the answer, so they must be absent here, not merely
        // empty.
        QVERIFY(!d.value("before").isValid());
        QVERIFY(!d.value("target").isValid());
        QVERIFY(!QUuid::fromString(d.value("id").toString()).isNull());
    }

    void seeFullAgainstTheStandIn()
    {
        auto once = StandIn::answer(u"write"_s, 200, QJsonObject{{"prompt", "Written"}, {"score", 91}});
        // Limits the rule to one answer, so that the failure scripted further down is what the
        // second write receives.
        once.insert(u"times"_s, 1);
        s.script(once);
        FullPrompt full;
        QSignalSpy written(&full, &FullPrompt::written);
        QSignalSpy failed(&full, &FullPrompt::failed);
        pressed([&] { full.write(u"Subject: fox"_s, u"image"_s, u"en"_s, QVariant()); });
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(written[0][0].toMap().value("prompt").toString(), u"Written"_s);
        // An invalid route passed in stays invalid in the draft, and the body compared below has
        // no route key either.
        QVERIFY(!written[0][0].toMap().value("route").isValid());
        QCOMPARE(s.requests().last().path, u"api/ai?action=write"_s);
        QCOMPARE(s.requests().last().json(), (QJsonObject{{"brief", "Subject: fox"}, {"lang", "en"}, {"kind", "image"}}));

        s.script(StandIn::answer(u"write"_s, 500, QJsonObject{{"error", "Too busy."}}));
        pressed([&] { full.write(u"b"_s, u"general"_s, u"en"_s, QVariant()); });
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), u"Too busy."_s);
        // The failed write must not emit written as well, so the count stays at the one from
        // before.
        QCOMPARE(written.size(), 1);
    }

    // --- The rewriter ---

    void rewriterTables_data()
    {
        // The kind is empty for the AIs that write text, because they don't settle what is being
        // made; the picture and video names do. An unknown name gives neither kind nor model.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QVariant>("model");
        QTest::newRow("ChatGPT") << "ChatGPT" << QVariant() << QVariant("openai");
        QTest::newRow("Claude") << "Claude" << QVariant() << QVariant("claude-sonnet-5-5");
        QTest::newRow("Gemini") << "Gemini" << QVariant() << QVariant("gemini");
        QTest::newRow("GPT Image") << "GPT Image" << QVariant("image") << QVariant("gpt-image");
        QTest::newRow("Gemini Image") << "Gemini Image" << QVariant("image") << QVariant("gemini-image");
        QTest::newRow("Gemini Omni") << "Gemini Omni" << QVariant("video") << QVariant("gemini-video");
        QTest::newRow("exact names only") << "chatgpt" << QVariant() << QVariant();
    }

    void rewriterTables()
    {
        QFETCH(QString, name);
        Rewriter r;
        QTEST(r.kindFor(name), "kind");
        QTEST(r.modelFor(name), "model");
        // Lists compare in order, so this also fixes the order of the targets.
        QCOMPARE(r.property("targets").toStringList(),
                 (QStringList{"ChatGPT", "Claude", "Gemini", "GPT Image", "Gemini Image", "Gemini Omni"}));
    }

    void rewriterRun()
    {
        Rewriter r;
        // The target's kind wins over the answer's; without one the answer's kind goes.
        const QVariantMap answer{{"kind", "image"}};
        QCOMPARE(r.runFor(u"Gemini Omni"_s, answer), (QVariantMap{{"kind", "video"}, {"model", "gemini-video"}}));
        QCOMPARE(r.runFor(u"Claude"_s, answer), (QVariantMap{{"kind", "image"}, {"model", "claude-sonnet-5-5"}}));
        // With no kind on either side the key is still there, holding an invalid value.
        QCOMPARE(r.runFor(u"Claude"_s, {}), (QVariantMap{{"kind", QVariant()}, {"model", "claude-sonnet-5-5"}}));

        const auto read = r.readAnswer({{"before", 41.8}, {"added", QStringList{"a"}}}, u"mine"_s);
        QCOMPARE(read.value("prompt").toString(), u"mine"_s);
        QCOMPARE(read.value("before"), QVariant(41));
        // A missing "after" reads as 0, whereas the last check shows that a missing "before" stays
        // invalid.
        QCOMPARE(read.value("after"), QVariant(0));
        QCOMPARE(read.value("added").toStringList(), QStringList{"a"});
        QVERIFY(!r.readAnswer({}, u"x"_s).value("before").isValid());
    }

    void rewriteAgainstTheStandIn()
    {
        s.script(StandIn::answer(u"rewrite"_s, 200, QJsonObject{{"prompt", "Better"}, {"after", 90}}));
        Rewriter r;
        QSignalSpy answered(&r, &Rewriter::answered);
        QSignalSpy settled(&r, &Rewriter::settled);
        pressed([&] { r.go(u"draw a fox"_s, u"GPT Image"_s, u"en"_s); });
        // Waits for settled and then looks at answered, so the count taken next covers the
        // finished request.
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered[0][0].toMap().value("prompt").toString(), u"Better"_s);
        QCOMPARE(s.requests().last().json(), (QJsonObject{{"prompt", "draw a fox"}, {"target", "GPT Image"}, {"lang", "en"}}));
    }
};

QTEST_MAIN(TestRunDock)
#include "tst_rundock.moc"

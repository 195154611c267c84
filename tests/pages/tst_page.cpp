// The page model: the event table, the "make" body, the end rules of a fill (driven by scripted
// senders and by the stand-in service), picking up a leftover make, and the plain text.
#include "PageFixture.h"

#include "API.h"
#include "Await.h"
#include "Ids.h"
#include "Lang.h"
#include "Pages.h"
#include "PendingJobs.h"
#include "Pressed.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace PageFixture;
using namespace std::chrono_literals;

// Lets a list of events travel through the QVariant behind addColumn() and QFETCH. The macro has
// to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(QList<PageFixture::Event>)

namespace {

// Takes nested values in one expression. QJsonObject sorts its keys, so the order in a call has no
// effect on the JSON text, and a key given twice keeps the last value.
QJsonObject o(std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    QJsonObject out;
    for (const auto &[k, v] : fields)
        out.insert(k, v);
    return out;
}

QJsonObject ev(const QString &name, const QJsonObject &data = {}, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

// The extra keys shape how the answer behaves, such as "cut_after", "log" or "hang". The four keys
// set here are inserted last, so they win over the same ones in the extra object.
QJsonObject makeRule(const QJsonArray &events, QJsonObject extra = {})
{
    extra.insert("path", "api/ai");
    extra.insert("query", o({{"action", "make"}}));
    extra.insert("events", events);
    extra.insert("times", 1);
    return extra;
}

QJsonObject blockEvent(const QString &type, const QString &text, double pause = 0)
{
    return ev("block", o({{"type", type}, {"text", text}}), pause);
}

// Polls far enough apart that the 150 failed polls a follow allows outlast a restart of the
// stand-in, the service heard as out of reach after `unreachable`; the test's own pace again
// when the scope ends, however it ends.
struct SlowPolls
{
    explicit SlowPolls(std::chrono::milliseconds unreachable)
    {
        API::Pace pace;
        pace.quick = 40ms;
        pace.slow = 200ms;
        pace.unreachable = unreachable;
        API::setPaceForTesting(pace);
    }
    // A destructor puts the pace back even when a failed check returns from the test early. The
    // values repeat those in initTestCase(), so change both together.
    ~SlowPolls()
    {
        API::Pace pace;
        pace.quick = 20ms;
        pace.slow = 20ms;
        API::setPaceForTesting(pace);
    }
    // A copy would put the quick pace back when it went, while the first object is still in scope.
    SlowPolls(const SlowPolls &) = delete;
    SlowPolls &operator=(const SlowPolls &) = delete;
};

// Looks for the id instead of counting, so other work on the list doesn't disturb the answer.
bool pendingHas(const QUuid &id)
{
    for (const auto &w : PendingJobs::shared().items())
        if (w.id == id)
            return true;
    return false;
}

} // namespace

class TestPage : public QObject
{
    Q_OBJECT

    StandIn s;
    // Optional so that its life can follow a test: init() makes it and cleanup() ends it, which
    // happens after a failed test as well.
    std::optional<OnBehalfOfAPress> pressedNow;

    // The query is part of the match because polls for a job's events go to the same path. With
    // the path alone they would be counted as makes.
    QList<StandIn::Request> makes()
    {
        return s.requestsTo(QStringLiteral("api/ai?action=make"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Store::shared().setLang(QStringLiteral("en"));
        API::Pace pace;
        pace.quick = 20ms;
        pace.slow = 20ms;
        API::setPaceForTesting(pace);
    }
    void cleanup() { pressedNow.reset(); }
    void init()
    {
        // The pages made here stand for those a control's press makes in the app.
        pressedNow.emplace();
        s.reset();
        // makeAgainstService() sets a profile of its own, while the rows of body() expect "me",
        // which is sent when none is set.
        Settings::remove(QStringLiteral("profile"));
        // The 401 row of makeFailures() signs the user out, so signing in has to be repeated
        // before each test, not once for the run.
        Store::shared().setSignedIn(true);
    }

    // Each event on its own, with mistyped and missing values.
    void events_data()
    {
        // Each row gives the events of one fill and the whole state the page should end in. An
        // invalid QVariant for points or error means that there is none.
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<QVariant>("points");
        QTest::addColumn<QVariant>("error");

        // Every row includes this block because a version without blocks is dropped at the end of
        // a fill, and with it the title and types to compare.
        const auto text = block("text", o({{"text", "x"}}));
        QTest::newRow("route") << QList<Event>{{"route", o({{"name", "Model A"}, {"why", "fast"}})}, text}
                               << "Model A" << "fast" << "" << QStringList{"text"} << QStringList{} << QVariant()
                               << QVariant();
        // A value of the wrong type reads as empty text: the number 3 isn't turned into "3".
        QTest::newRow("route mistyped") << QList<Event>{{"route", o({{"name", 3}, {"why", true}})}, text} << ""
                                        << "" << "" << QStringList{"text"} << QStringList{} << QVariant()
                                        << QVariant();
        QTest::newRow("head") << QList<Event>{{"head", o({{"title", "T"}, {"summary", 4}})}, text} << "" << ""
                              << "T" << QStringList{"text"} << QStringList{} << QVariant() << QVariant();
        // A block needs a text as its type, so the number and the missing one are dropped. A block
        // with a type but no content is kept, as "heading" shows.
        QTest::newRow("block without a string type")
            << QList<Event>{{"block", o({{"type", 5}})}, {"block", o({{"text", "a"}})}, block("heading"), text}
            << "" << "" << "" << QStringList{"heading", "text"} << QStringList{} << QVariant() << QVariant();
        // The expected texts are label and studio run together, then a bar and the text, so "Ls|t"
        // is L, s and t. "Mask|" is M with the studio "ask", which is filled in when none is
        // given, and no text.
        QTest::newRow("next") << QList<Event>{{"next", o({{"next", QJsonArray{o({{"label", "L"}, {"studio", "s"},
                                                                                {"text", "t"}}),
                                                                             o({{"label", "M"}})}}})},
                                              text}
                              << "" << "" << "" << QStringList{"text"} << QStringList{"Ls|t", "Mask|"} << QVariant()
                              << QVariant();
        // The first event does bring a list with one suggestion. The second has a text in its
        // place and empties the list again, so nothing of the first is left.
        QTest::newRow("next without a list")
            << QList<Event>{{"next", o({{"next", QJsonArray{o({{"label", "L"}})}}})}, {"next", o({{"next", "x"}})}, text}
            << "" << "" << "" << QStringList{"text"} << QStringList{} << QVariant() << QVariant();
        // Points lose their fraction instead of being rounded: 12.7 becomes 12, not 13.
        QTest::newRow("done 12.7") << QList<Event>{text, {"done", o({{"points", 12.7}})}} << "" << "" << ""
                                   << QStringList{"text"} << QStringList{} << QVariant(qint64(12)) << QVariant();
        QTest::newRow("done as text") << QList<Event>{text, {"done", o({{"points", "12"}})}} << "" << "" << ""
                                      << QStringList{"text"} << QStringList{} << QVariant() << QVariant();
        // An error event doesn't end the fill: the block after it is still taken, and the error
        // stays beside it.
        QTest::newRow("error goes on") << QList<Event>{{"error", o({{"error", "Bad"}})}, text} << "" << "" << ""
                                       << QStringList{"text"} << QStringList{} << QVariant() << QVariant("Bad");
        // An error event without a text clears the error that came before it.
        QTest::newRow("error without text") << QList<Event>{{"error", o({{"error", "Bad"}})}, text, {"error", {}}}
                                            << "" << "" << "" << QStringList{"text"} << QStringList{} << QVariant()
                                            << QVariant();
        QTest::newRow("unknown event") << QList<Event>{{"sparkle", o({{"type", "text"}})}, text} << "" << "" << ""
                                       << QStringList{"text"} << QStringList{} << QVariant() << QVariant();
    }
    void events()
    {
        QFETCH(QList<Event>, events);
        QFETCH(QString, model);
        QFETCH(QString, why);
        QFETCH(QString, title);
        QFETCH(QStringList, types);
        QFETCH(QStringList, next);
        QFETCH(QVariant, points);
        QFETCH(QVariant, error);
        Pages::reopenForTesting();
        Page page(studio(), "t", Ids::fresh());
        // The scripted sender stands in for the service, so this runs the event table and the end
        // rules without a request.
        Await::result(page.fill(std::nullopt, scripted(events)));
        QCOMPARE(page.model(), model);
        QCOMPARE(page.why(), why);
        QCOMPARE(page.versions().size(), 1);
        QCOMPARE(page.versions()[0].title, title);
        QStringList got;
        for (const auto &b : page.versions()[0].blocks)
            got << b.type;
        QCOMPARE(got, types);
        QStringList nexts;
        for (const auto &n : page.next())
            nexts << n.label + n.studio + QLatin1Char('|') + n.text;
        QCOMPARE(nexts, next);
        QCOMPARE(page.pointsValue(), points);
        QCOMPARE(page.errorValue(), error);
        QVERIFY(!page.running());
    }

    // A block keeps the service's whole object, type included, and a fresh identity.
    void blockKeepsItsObject()
    {
        Pages::reopenForTesting();
        Page page(studio(), "t", Ids::fresh());
        const auto data = o({{"type", "table"}, {"columns", QJsonArray{"a"}}, {"extra", o({{"k", 1}})}});
        // The same object is sent twice on purpose: the content can't tell the two blocks apart,
        // so their ids have to.
        Await::result(page.fill(std::nullopt, scripted({{"block", data}, {"block", data}})));
        const auto blocks = page.versions()[0].blocks;
        // Compares the whole object, so a key the page has no use for, "extra" here, must come
        // through as well.
        QCOMPARE(blocks[0].j, data);
        QCOMPARE(blocks[0].type, QStringLiteral("table"));
        QVERIFY(blocks[0].id != blocks[1].id);
        QVERIFY(!blocks[0].id.isNull());
    }

    // The end rules: kept or dropped, which error, where current lands.
    void endRules()
    {
        // One page goes through all the fills in turn, so each step starts from what the last one
        // left. Moving or dropping a step changes the counts after it.
        Pages::reopenForTesting();
        Page page(studio(), "t", Ids::fresh());
        // A first fill that fails before any block: nothing left, nothing kept.
        Await::result(page.fill(std::nullopt, scripted({{"head", o({{"title", "T"}})}}, API::Failure("Boom", 500))));
        // The head had already given the version a title, but without a block that isn't enough to
        // keep it.
        QCOMPARE(page.versions().size(), 0);
        QCOMPARE(page.current(), 0);
        QVERIFY(!page.page());
        QCOMPARE(page.errorValue(), QVariant("Boom"));
        QVERIFY(!Pages::shared().find(page.id()));

        // No blocks and no error.
        Await::result(page.fill(std::nullopt, scripted({{"head", o({{"title", "T"}})}})));
        QCOMPARE(page.versions().size(), 0);
        // A sender that ends without a failure still leaves an error when no block came, so the
        // page doesn't end up empty and silent.
        QCOMPARE(page.errorValue(), QVariant(Page::unfinishedSentence()));

        // Three blocks, then a failure: kept, with the error.
        Await::result(page.fill(std::nullopt, scripted({block("text"), block("text"), block("text")},
                                                       API::Failure("Cut", 0))));
        // One block is enough to keep a version after a failure, so the user keeps what came
        // before the cut and sees the error beside it.
        QCOMPARE(page.versions().size(), 1);
        QCOMPARE(page.versions()[0].blocks.size(), 3);
        QCOMPARE(page.errorValue(), QVariant("Cut"));
        QVERIFY(Pages::shared().find(page.id()));

        // A steered fill without blocks goes; current back on the last one left.
        Await::result(page.fill(QStringLiteral("more"), scripted({block("text")})));
        // current counts from zero, so 1 is the second version.
        QCOMPARE(page.current(), 1);
        Await::result(page.fill(QStringLiteral("again"), scripted({})));
        // The empty third version is taken out again, and current goes from 2 back to 1 so that it
        // doesn't point past the end.
        QCOMPARE(page.versions().size(), 2);
        QCOMPARE(page.current(), 1);
        QCOMPARE(page.versions()[1].steer, std::optional<QString>(QStringLiteral("more")));
        QVERIFY(!page.running());
    }

    // The user looks at the first version while the third streams: blocks still go to the third,
    // and current stays where the user put it.
    void currentSwitchedMidFill()
    {
        Pages::reopenForTesting();
        Page page(studio(), "t", Ids::fresh());
        Await::result(page.fill(std::nullopt, scripted({block("text")})));
        Await::result(page.fill(QStringLiteral("b"), scripted({block("text")})));
        QPointer<Page> p(&page);
        // The sender is a coroutine, and the captures of such a lambda live in the lambda object,
        // not in the coroutine. That object has to outlast the fill, which it does here because
        // the fill is awaited in the same scope.
        Page::Sender sender = [p](Page::Handler on) -> QCoro::Task<> {
            on(QStringLiteral("block"), o({{"type", "heading"}}));
            // Moves the view between two blocks. If the fill wrote to the version on screen, the
            // title and the quote would land in the first one.
            p->setCurrent(0);
            on(QStringLiteral("head"), o({{"title", "Third"}}));
            on(QStringLiteral("block"), o({{"type", "quote"}}));
            co_return;
        };
        Await::result(page.fill(QStringLiteral("c"), sender));
        QCOMPARE(page.current(), 0);
        // Index 2 is the version being filled. It has both blocks, one from before the switch and
        // one from after it.
        QCOMPARE(page.versions()[2].blocks.size(), 2);
        QCOMPARE(page.versions()[2].title, QStringLiteral("Third"));
        QCOMPARE(page.versions()[0].blocks.size(), 1);
        // Kept with the last version's title even though the first is on screen.
        QCOMPARE(Pages::shared().find(page.id())->title, QStringLiteral("Third"));
    }

    // The body sent with each make.
    void body_data()
    {
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("steer");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("expected");
        // A null steer stands for a first make and becomes an absent value in the call below.
        QTest::newRow("first make") << 0 << 0 << QString() << false
                                    << R"({"lang":"en","profile":"me","studio":"essay","text":"My essay"})";
        // A change request takes the version on screen along as "previous". The heading there gets
        // its type from the block itself, not from the "type" inside its object, which says
        // "text".
        QTest::newRow("steer with a version")
            << 1 << 0 << "shorter" << false
            << R"({"lang":"en","previous":{"blocks":[{"text":"hi","type":"heading"}],"summary":"S","title":"T"},"profile":"me","steer":"shorter","studio":"essay","text":"My essay"})";
        // Index 3 with a single version points at nothing. Then the change request is left out
        // together with "previous", and the body is that of a first make.
        QTest::newRow("steer, current out of range") << 1 << 3 << "shorter" << false
                                                     << R"({"lang":"en","profile":"me","studio":"essay","text":"My essay"})";
        QTest::newRow("image") << 0 << 0 << QString() << true
                               << R"({"image":{"data":"QUJD","mime":"image/jpeg"},"lang":"en","profile":"me","studio":"essay","text":"My essay"})";
    }
    void body()
    {
        QFETCH(int, versions);
        QFETCH(int, current);
        QFETCH(QString, steer);
        QFETCH(bool, image);
        QFETCH(QString, expected);
        Page page(studio(), "My essay", Ids::fresh());
        QList<PageVersion> list;
        // The block's type and the "type" in its object differ on purpose, so the expected body
        // shows which of them is sent.
        for (int i = 0; i < versions; ++i)
            list << PageVersion{"T", "S", {PageBlock("heading", o({{"type", "text"}, {"text", "hi"}}))}, std::nullopt};
        page.setVersions(list);
        page.setCurrent(current);
        if (image)
            page.setImage(o({{"mime", "image/jpeg"}, {"data", "QUJD"}}));
        const auto body = page.body(steer.isNull() ? std::nullopt : std::optional<QString>(steer));
        // Compact JSON from QJsonObject has its keys in sorted order, which makes a comparison of
        // texts reliable. The expected texts must be written in that order too.
        QCOMPARE(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), expected);
    }

    // A make against the service: the exact request, the pending record while it runs and
    // after, the page kept.
    void makeAgainstService()
    {
        Pages::reopenForTesting();
        // A profile other than the default shows that the body takes it from the settings.
        Settings::set(QStringLiteral("profile"), QStringLiteral("shop"));
        // The pause on the heading keeps the make open long enough to look at the running state
        // and the pending record.
        s.script(makeRule({ev("route", o({{"name", "M"}})), ev("head", o({{"title", "Plan"}, {"summary", "S"}})),
                           blockEvent("heading", "Hi", 0.2), blockEvent("text", "Body"), ev("done", o({{"points", 3}}))}));
        Page page(studio(), "plan it", Ids::fresh());
        // The task is kept and not awaited yet. The make goes on while the checks below spin the
        // event loop.
        auto task = page.make(std::nullopt);
        QTRY_COMPARE(makes().size(), 1);
        QVERIFY(page.running());
        QCOMPARE(PendingJobs::shared().items().size(), 1);
        // This is a copy, so the record's id can still be compared after the record itself has
        // left the list.
        const auto work = PendingJobs::shared().items().constFirst();
        QCOMPARE(work.kind, PendingWork::Kind::Page);
        QCOMPARE(work.page, std::optional<QUuid>(page.id()));
        QCOMPARE(work.studio, QStringLiteral("essay"));
        QCOMPARE(work.text, QStringLiteral("plan it"));
        QVERIFY(!work.steer);
        // While running, another make does nothing.
        Await::result(page.make(QStringLiteral("again")));
        Await::result(std::move(task));
        // Still one request, so the second call made while the page was running sent nothing.
        QCOMPARE(makes().size(), 1);
        const auto body = makes()[0].json();
        // The job in the body is the id of the pending record. That link lets a later start ask
        // the service for the events of this very make.
        QCOMPARE(body, o({{"studio", "essay"}, {"text", "plan it"}, {"lang", "en"}, {"profile", "shop"},
                          {"job", Ids::wire(work.id)}}));
        QCOMPARE(page.versions().size(), 1);
        QCOMPARE(page.versions()[0].blocks.size(), 2);
        QCOMPARE(page.pointsValue(), QVariant(qint64(3)));
        QVERIFY(!page.error());
        QVERIFY(!pendingHas(work.id));
        QCOMPARE(Pages::shared().items().constFirst().id, page.id());

        // Steering sends the version on screen and its record carries the change request.
        s.script(makeRule({blockEvent("text", "Shorter", 0.2)}));
        // The second version is steered from the first, so "previous" below must carry the title
        // "Plan".
        auto steered = page.make(QStringLiteral("shorter"));
        QTRY_COMPARE(makes().size(), 2);
        QCOMPARE(PendingJobs::shared().items().constFirst().steer, std::optional<QString>(QStringLiteral("shorter")));
        Await::result(std::move(steered));
        QCOMPARE(makes()[1].json().value("steer").toString(), QStringLiteral("shorter"));
        QCOMPARE(makes()[1].json().value("previous").toObject().value("title").toString(), QStringLiteral("Plan"));
        QCOMPARE(page.versions().size(), 2);
        // The record of the steered make is gone too once the make has ended.
        QVERIFY(PendingJobs::shared().items().isEmpty());
    }

    // Failures against the service: the record goes, except after a refused sign-in.
    void makeFailures_data()
    {
        // A 500 ends the job for good, so its record goes. A 401 also signs the user out, and
        // there the record stays.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("500") << 500 << false;
        QTest::newRow("401") << 401 << true;
    }
    void makeFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        Pages::reopenForTesting();
        s.script(StandIn::answer("make", status, o({{"error", "No"}})));
        Page page(studio(), "plan it", Ids::fresh());
        Await::result(page.make(std::nullopt));
        QVERIFY(page.error());
        QCOMPARE(page.versions().size(), 0);
        QCOMPARE(PendingJobs::shared().items().size(), kept ? 1 : 0);
        QCOMPARE(Store::shared().signedIn(), !kept);
        // The 401 row leaves its record behind. Cleared here, it can't upset the tests that count
        // pending work.
        PendingJobs::shared().clear();
    }

    // The stream is cut after two blocks; the rest comes from the job's log.
    void cutStreamIsFollowed()
    {
        Pages::reopenForTesting();
        // The stream carries two of the three blocks. The third and the points have to come from
        // the log.
        s.script(makeRule({blockEvent("heading", "A"), blockEvent("text", "B"), blockEvent("text", "C"),
                           ev("done", o({{"points", 1}}))},
                          o({{"cut_after", 2}, {"log", true}})));
        Page page(studio(), "plan it", Ids::fresh());
        Await::result(page.make(std::nullopt));
        QVERIFY2(!page.error(), qPrintable(page.errorValue().toString()));
        // Three blocks, not five: the two that had already come through the stream aren't added a
        // second time by the log.
        QCOMPARE(page.versions()[0].blocks.size(), 3);
        QCOMPARE(page.versions()[0].blocks[2].s("text"), QStringLiteral("C"));
        QCOMPARE(page.pointsValue(), QVariant(qint64(1)));
    }

    // The service stops while a page is made, or refuses the make's first connection: the page
    // says it is still trying (the make screen's line), stops saying it once the service is
    // back, and the page completes.
    void stillTryingWhileMaking_data()
    {
        // The two rows lose the service at different moments: with a block already on the page, or
        // before the make's first connection.
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("stopped mid-make") << false;
        QTest::newRow("refused from the start") << true;
    }
    void stillTryingWhileMaking()
    {
        QFETCH(bool, fromTheStart);
        Pages::reopenForTesting();
        // Refused from the start must not wait for the follower's own time.
        const SlowPolls slow(fromTheStart ? 60s : 300ms);
        if (fromTheStart)
            s.stop();
        else
            s.script(makeRule({ev("head", o({{"title", "Plan"}})), blockEvent("text", "A")}, o({{"hang", true}})));
        Page page(studio(), "plan it", Ids::fresh());
        auto task = page.make(std::nullopt);
        if (!fromTheStart) {
            // Waits for the first block before the service is stopped, so that row really is cut
            // in the middle of a version.
            QTRY_VERIFY_WITH_TIMEOUT(!page.versions().isEmpty() && page.versions()[0].blocks.size() == 1, 10000);
            QVERIFY(!page.stillTrying());
            s.stop();
        }
        // The limit of 20 seconds lies well under the 60 set for the row refused from the start.
        // That row passes only if the line comes up without waiting for the follower's time.
        QTRY_VERIFY_WITH_TIMEOUT(page.stillTrying(), 20000);
        // Still trying is a state of a running page, not a failure, so no error may show yet.
        QVERIFY(page.running());
        QVERIFY(!page.error());

        // The service comes back knowing how to answer: the request sent again, or the log.
        if (fromTheStart)
            QVERIFY(s.start({makeRule({blockEvent("text", "A"), ev("done", o({{"points", 1}}))})}));
        else
            QVERIFY(s.start({o({{"path", "api/ai"},
                                {"query", o({{"action", "job_events"}})},
                                {"json", o({{"events", QJsonArray{o({{"event", "block"}, {"data", o({{"type", "text"}, {"text", "B"}})}}),
                                                                  o({{"event", "done"}, {"data", o({{"points", 2}})}})}},
                                            {"done", true}})}})}));
        Await::result(std::move(task));
        QVERIFY(!page.stillTrying());
        QVERIFY2(!page.error(), qPrintable(page.errorValue().toString()));
        // Refused from the start, the request is sent again and its answer has one block. Stopped
        // in the middle, the page keeps "A" from the stream and gains "B" from the log.
        QCOMPARE(page.versions()[0].blocks.size(), fromTheStart ? 1 : 2);
    }

    // A page followed after a relaunch while the service can't be reached says so too, and
    // stops saying it when the service answers again; a follow that ends in a failure ends
    // the line as well.
    void stillTryingAfterARelaunch_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("the service comes back") << true;
        QTest::newRow("the job is lost meanwhile") << false;
    }
    void stillTryingAfterARelaunch()
    {
        QFETCH(bool, comesBack);
        Pages::reopenForTesting();
        const SlowPolls slow(300ms);
        // The record is handed straight to pickUp() without being put on the pending list, and
        // without a change request it stands for a first make.
        PendingWork work;
        work.id = Ids::fresh();
        work.kind = PendingWork::Kind::Page;
        // The service has to be down before the page is picked up, so the follow starts out of
        // reach.
        s.stop();
        Page page(studio(), "plan it", Ids::fresh());
        auto task = page.pickUp(work);
        QTRY_VERIFY_WITH_TIMEOUT(page.stillTrying(), 20000);
        QVERIFY(page.running());
        // The job's log as the service answers it once it is back.
        const auto log = [&work](QJsonObject rule) {
            // Adds the path and the job's id to either answer, so both rows differ only in what
            // the service says about this job.
            rule.insert("path", "api/ai");
            rule.insert("query", o({{"action", "job_events"}, {"id", Ids::wire(work.id)}}));
            return rule;
        };
        if (comesBack)
            QVERIFY(s.start({log(o({{"json", o({{"events", QJsonArray{o({{"event", "block"}, {"data", o({{"type", "text"}, {"text", "back"}})}}),
                                                                       o({{"event", "done"}, {"data", QJsonObject{}}})}},
                                                  {"done", true}})}}))}));
        else
            QVERIFY(s.start({log(o({{"status", 404}, {"json", o({{"error", "no such job"}})}}))}));
        // pickUp() gives true when the job's events were followed to their end and false when the
        // service no longer knows the job.
        const bool ended = Await::result(std::move(task));
        QCOMPARE(ended, comesBack);
        QVERIFY(!page.stillTrying());
        QVERIFY(!page.running());
        if (comesBack)
            QCOMPARE(page.versions()[0].blocks[0].s("text"), QStringLiteral("back"));
        else
            QCOMPARE(page.errorValue(), QVariant(Page::lostSentence()));
    }

    // Picking up: a job the service lost, and a kept page that gains the replayed version.
    void pickUp()
    {
        Pages::reopenForTesting();
        PendingWork lost;
        lost.id = Ids::fresh();
        lost.kind = PendingWork::Kind::Page;
        // The 404 is the service's way of saying that it doesn't know this job.
        s.script(o({{"path", "api/ai"}, {"query", o({{"action", "job_events"}, {"id", Ids::wire(lost.id)}})},
                    {"status", 404}, {"json", o({{"error", "no such job"}})}}));
        Page page(studio(), "t", Ids::fresh());
        QVERIFY(!Await::result(page.pickUp(lost)));
        QCOMPARE(page.errorValue(), QVariant(Page::lostSentence()));
        QCOMPARE(page.versions().size(), 0);

        // A kept page with one version; the leftover steer replays into a second.
        Await::result(page.fill(std::nullopt, scripted({block("text", o({{"text", "one"}}))})));
        // Copied out of the store, so the page below is rebuilt from what was saved and not from
        // the page object still in use.
        const auto saved = *Pages::shared().find(page.id());
        // The caller owns the page that Pages::page() returns, hence the unique_ptr.
        std::unique_ptr<Page> back(Pages::page(saved, studio()));
        PendingWork work;
        work.id = Ids::fresh();
        work.kind = PendingWork::Kind::Page;
        // The log holds events but no change request. The new version gets its steer from this
        // record.
        work.steer = QStringLiteral("two");
        s.script(o({{"path", "api/ai"}, {"query", o({{"action", "job_events"}, {"id", Ids::wire(work.id)}})},
                    {"json", o({{"events", QJsonArray{o({{"event", "block"}, {"data", o({{"type", "text"}, {"text", "two"}})}}),
                                                      o({{"event", "done"}, {"data", o({{"points", 2}})}})}},
                                {"done", true}})}}));
        QVERIFY(Await::result(back->pickUp(work)));
        QCOMPARE(back->versions().size(), 2);
        QCOMPARE(back->versions()[0].blocks[0].s("text"), QStringLiteral("one"));
        QCOMPARE(back->versions()[1].blocks[0].s("text"), QStringLiteral("two"));
        QCOMPARE(back->versions()[1].steer, std::optional<QString>(QStringLiteral("two")));
        // current moves to the replayed version, as it does after a steered fill.
        QCOMPARE(back->current(), 1);
        // The record is the caller's to remove; the page is kept with both versions.
        QCOMPARE(VersionsRecord::read(Pages::shared().find(page.id())->versions.whole().value_or(QByteArray())).size(), 2);
    }

    void plain_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("plain");
        QTest::newRow("heading") << R"({"type":"heading","text":"H"})" << "H";
        QTest::newRow("text not a string") << R"({"type":"text","text":5})" << "";
        QTest::newRow("list") << R"({"type":"list","items":["a","b"]})" << "• a\n• b";
        // One item that isn't text empties the whole list; "a" isn't kept alone. Stats are read
        // differently further down.
        QTest::newRow("checklist mixed") << R"({"type":"checklist","items":["a",1]})" << "";
        QTest::newRow("table") << R"({"type":"table","columns":["A","B"],"rows":[["1","2"],["3","4"]]})"
                               << "A | B\n1 | 2\n3 | 4";
        // The header line is written even without columns, so the text starts with an empty line.
        QTest::newRow("table without columns") << R"({"type":"table","rows":[["1","2"]]})" << "\n1 | 2";
        // One bad cell drops all the rows, the good first one too, and leaves the header.
        QTest::newRow("table, bad rows") << R"({"type":"table","columns":["A"],"rows":[["1"],[2]]})" << "A";
        QTest::newRow("code") << R"({"type":"code","code":"x = 1"})" << "x = 1";
        QTest::newRow("draft") << R"({"type":"draft","text":"Dear"})" << "Dear";
        QTest::newRow("quote") << R"({"type":"quote","text":"Go","by":"Me"})" << "“Go” — Me";
        QTest::newRow("quote without by") << R"({"type":"quote","text":"Go"})" << "“Go”";
        // An item with a mistyped label and no value still gets its line, with both sides of the
        // colon empty.
        QTest::newRow("stats") << R"({"type":"stats","items":[{"label":"A","value":"1"},{"label":2}]})" << "A: 1\n: ";
        QTest::newRow("timeline") << R"({"type":"timeline","items":[{"time":"9","title":"Up"}]})" << "9 Up";
        // Cards are set apart by an empty line because each takes two lines itself; the other
        // lists use a single line break.
        QTest::newRow("cards") << R"({"type":"cards","items":[{"title":"A","body":"a"},{"title":"B","body":"b"}]})"
                               << "A\na\n\nB\nb";
        QTest::newRow("quiz") << R"({"type":"quiz","items":[{"q":"Why?"},{"q":"How?"}]})" << "Why?\nHow?";
        // A chart has no plain text, even when its object has a "text" that could be read.
        QTest::newRow("chart") << R"({"type":"chart","text":"x"})" << "";
        QTest::newRow("unknown") << R"({"type":"sparkle","text":"x"})" << "";
    }
    void plain()
    {
        QFETCH(QString, json);
        QFETCH(QString, plain);
        const auto j = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(PageBlock(j.value("type").toString(), j).plain(), plain);
    }

    void pagePlain()
    {
        Page page(studio(), "t", Ids::fresh());
        QCOMPARE(page.plain(), QString());
        // The first version has an empty title and a block without plain text, so it comes out
        // empty. Its summary "S" isn't part of the plain text, in either version.
        page.setVersions({PageVersion{"", "S", {PageBlock("chart", {})}, std::nullopt},
                          PageVersion{"Title", "S", {PageBlock("text", o({{"text", "a"}})), PageBlock("chart", {}),
                                                     PageBlock("text", o({{"text", "b"}}))},
                                      std::nullopt}});
        QCOMPARE(page.plain(), QString());
        page.setCurrent(1);
        // The chart between the two texts leaves no gap: empty parts are skipped before the rest
        // is joined with empty lines.
        QCOMPARE(page.plain(), QStringLiteral("Title\n\na\n\nb"));
    }

    // A block arriving is one inserted row of its version; no other row is rebuilt.
    void blockIsOneRow()
    {
        Pages::reopenForTesting();
        Page page(studio(), "t", Ids::fresh());
        Await::result(page.fill(std::nullopt, scripted({block("text")})));
        QPointer<Page> p(&page);
        // These count signals, not rows: five blocks added in one go would give 1, not 5.
        int inserted = 0, reset = 0, versionsReset = 0;
        Page::Sender sender = [&, p](Page::Handler on) -> QCoro::Task<> {
            // Connected from inside the sender because the new version is by then the page's
            // current one. Before the fill, this would be the list of the first version.
            auto *blocks = p->pageItem()->blocks();
            connect(blocks, &QAbstractItemModel::rowsInserted, this, [&] { ++inserted; });
            connect(blocks, &QAbstractItemModel::modelReset, this, [&] { ++reset; });
            connect(p->versionList(), &QAbstractItemModel::modelReset, this, [&] { ++versionsReset; });
            for (int i = 0; i < 5; ++i)
                on(QStringLiteral("block"), o({{"type", "text"}}));
            co_return;
        };
        Await::result(page.fill(QStringLiteral("s"), sender));
        QCOMPARE(inserted, 5);
        QCOMPARE(reset, 0);
        // Checked apart from the blocks: a reset of the version list would rebuild the versions on
        // screen even if each block came in as one row.
        QCOMPARE(versionsReset, 0);
    }
};

// These tests use models and the network but no window or image, so an application without a GUI
// is enough.
QTEST_GUILESS_MAIN(TestPage)
#include "tst_page.moc"

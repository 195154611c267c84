// The voice conversation against the stand-in, with fake ears, a fake voice and a clock the test
// moves: the silence rule, what is sent, failures, the brief and "speakNext", the microphone
// during a reply, closing, and the status line in both languages.
#include "FakeEars.h"
#include "Listener.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TalkState.h"
#include "Voice.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
class FakeEngine : public SpeechEngine
{
public:
    QList<std::pair<quint64, QString>> spoken;
    void speak(quint64 tag, const QString &text, bool) override { spoken.append({tag, text}); }
    void stop() override { }
    // The latest text has been read.
    void done()
    {
        if (!spoken.isEmpty())
            Q_EMIT ended(spoken.last().first);
    }
};

QJsonObject talkBody(const StandIn::Request &r)
{
    return r.json();
}
} // namespace

class TestTalk : public QObject
{
    Q_OBJECT

    StandIn s;
    FakeEars ears;
    FakeEngine *engine = nullptr;
    std::unique_ptr<Voice> voice;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

    std::unique_ptr<TalkState> make()
    {
        auto engineOwned = std::make_unique<FakeEngine>();
        engine = engineOwned.get();
        voice = std::make_unique<Voice>(std::move(engineOwned));
        auto talk = std::make_unique<TalkState>(new Listener(&ears), voice.get());
        talk->setClock([this] { return now; });
        talk->setTimerForTesting(false);
        return talk;
    }

    // The capture of the latest start, come on.
    FakeListening *capture()
    {
        auto *c = ears.last();
        if (c && !c->ended)
            c->start();
        return c;
    }

    // Says words and waits until the reply has been handed to the voice.
    void sendAndWait(TalkState &talk, const QString &words)
    {
        capture()->hear(words);
        const auto before = engine->spoken.size();
        talk.send();
        QTRY_COMPARE(engine->spoken.size(), before + 1);
    }

    void talkAnswers(const QJsonObject &reply, int status = 200)
    {
        s.script(StandIn::answer(QStringLiteral("talk"), status, reply));
    }

    QList<StandIn::Request> talks()
    {
        QList<StandIn::Request> out;
        for (const auto &r : s.requests())
            if (r.path.contains(QLatin1String("action=talk")))
                out << r;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Store::shared().setLang(QStringLiteral("en"));
    }

    void init()
    {
        s.reset();
        ears = FakeEars();
        Settings::remove(QStringLiteral("speakNext"));
        Store::shared().setLang(QStringLiteral("en"));
    }

    // The send comes at the first tick more than 1.6 s after the last result: between 1.6 and
    // 1.9 s, never at exactly 1.6.
    void silenceRule_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("sentAfter");
        // Ticks every 300 ms; the last result came `phase` ms after a tick.
        QTest::newRow("just after a tick") << 0 << 1800;
        QTest::newRow("a tick lands on 1.6") << 200 << 1900;
        QTest::newRow("mid-way") << 150 << 1650;
        QTest::newRow("just before a tick") << 290 << 1810;
    }
    void silenceRule()
    {
        QFETCH(int, phase);
        QFETCH(int, sentAfter);
        talkAnswers({{"say", "Who for?"}});
        auto talk = make();
        talk->shown();
        auto *c = capture();
        QVERIFY(ears.last()->begun);
        QDateTime tick = now;
        now = tick.addMSecs(phase);
        c->hear(QStringLiteral("book a table"));
        const QDateTime heard = now;
        int sentAt = -1;
        for (int i = 1; i <= 10 && sentAt < 0; ++i) {
            now = tick.addMSecs(300 * i);
            talk->tick();
            if (talk->thinking())
                sentAt = int(heard.msecsTo(now));
        }
        QCOMPARE(sentAt, sentAfter);
        QVERIFY(!talk->ear()->on());
        QTRY_COMPARE(talks().size(), 1);
        // A tick while thinking sends nothing more.
        talk->tick();
        QTRY_VERIFY(!talk->thinking());
        QCOMPARE(talks().size(), 1);
    }

    // What is sent: the whole history with the roles, and the store's language.
    void body()
    {
        talkAnswers({{"say", "For how many?"}});
        auto talk = make();
        talk->shown();
        sendAndWait(*talk, QStringLiteral("  book a table \n"));
        const auto sent = talkBody(talks().first());
        QCOMPARE(sent, QJsonObject({{"history", QJsonArray{QJsonObject{{"role", "person"}, {"text", "book a table"}}}},
                                    {"lang", "en"}}));
        QCOMPARE(talks().first().method, QStringLiteral("POST"));
        QCOMPARE(talk->history().size(), 2);
        QCOMPARE(talk->history().last().toMap().value("role").toString(), QStringLiteral("tamsor"));
        QCOMPARE(engine->spoken.last().second, QStringLiteral("For how many?"));
        QVERIFY(talk->replying());

        // The voice ends: listening again, for the next turn; the next request carries every turn.
        engine->done();
        QVERIFY(!talk->replying());
        sendAndWait(*talk, QStringLiteral("two"));
        const auto history = talkBody(talks().last()).value("history").toArray();
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(1).toObject().value("text").toString(), QStringLiteral("For how many?"));
        QCOMPARE(history.at(2).toObject().value("text").toString(), QStringLiteral("two"));
    }

    // Words of only spaces and line ends: the listener stops and nothing is sent.
    void blankWords()
    {
        auto talk = make();
        talk->shown();
        auto *c = capture();
        c->hear(QStringLiteral(" \n "));
        now = now.addSecs(2);
        talk->tick();
        QVERIFY(!talk->ear()->on());
        QVERIFY(!talk->thinking());
        QVERIFY(talk->history().isEmpty());
        QTest::qWait(50);
        QCOMPARE(talks().size(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::newRow("no network") << QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "talk"}}}, {"cut", true}};
        QTest::newRow("401") << StandIn::answer("talk", 401, {{"error", "Sign in again."}});
        QTest::newRow("500") << StandIn::answer("talk", 500, {{"error", "Down"}});
        QTest::newRow("no say") << StandIn::answer("talk", 200, {{"say", 5}});
    }
    void failures()
    {
        QFETCH(QJsonObject, rule);
        s.script(rule);
        auto talk = make();
        talk->shown();
        sendAndWait(*talk, QStringLiteral("book a table"));
        QVERIFY(!talk->thinking());
        QCOMPARE(engine->spoken.last().second, QStringLiteral("Sorry, I didn't catch that. Say it again?"));
        QCOMPARE(talk->history().last().toMap().value("text").toString(), engine->spoken.last().second);
        QVERIFY(!talk->brief());
        // The talk goes on.
        const auto starts = ears.made.size();
        engine->done();
        QCOMPARE(ears.made.size(), starts + 1);
    }

    void briefRules_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QVariant>("brief");
        QTest::newRow("ready and brief") << QJsonObject{{"say", "On it."}, {"ready", true}, {"brief", "Book a table"}}
                                         << QVariant("Book a table");
        QTest::newRow("ready without brief") << QJsonObject{{"say", "On it."}, {"ready", true}} << QVariant();
        QTest::newRow("ready with empty brief") << QJsonObject{{"ready", true}, {"brief", ""}} << QVariant();
        QTest::newRow("brief without ready") << QJsonObject{{"say", "Hm."}, {"brief", "Book a table"}} << QVariant();
        QTest::newRow("ready as text") << QJsonObject{{"ready", "true"}, {"brief", "Book a table"}} << QVariant();
    }
    void briefRules()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QVariant, brief);
        talkAnswers(reply);
        auto talk = make();
        QSignalSpy runs(talk.get(), &TalkState::run);
        bool spokenFirst = false;
        connect(talk.get(), &TalkState::run, this, [&] { spokenFirst = Settings::boolean("speakNext").value_or(false); });
        talk->shown();
        sendAndWait(*talk, QStringLiteral("book a table"));
        QCOMPARE(talk->brief().has_value(), brief.isValid());
        engine->done();
        if (brief.isValid()) {
            QCOMPARE(runs.count(), 1);
            QCOMPARE(runs.first().first().toString(), brief.toString());
            QVERIFY(spokenFirst);
        } else {
            QCOMPARE(runs.count(), 0);
            QVERIFY(!Settings::contains("speakNext"));
            QVERIFY(talk->ear()->on() || ears.last()->begun);
        }
    }

    // A brief stays once sent: a later reply without one still ends the conversation.
    void briefKept()
    {
        auto first = StandIn::answer(QStringLiteral("talk"), 200,
                                     {{"say", "On it."}, {"ready", true}, {"brief", "Book a table for two"}});
        first.insert("times", 1);
        s.script(first);
        talkAnswers({{"say", "Anything else?"}});
        auto talk = make();
        QSignalSpy runs(talk.get(), &TalkState::run);
        talk->shown();
        capture()->hear(QStringLiteral("book a table"));
        talk->send();
        // The microphone while waiting: listening again, and a second turn sent before the first
        // reply has been read.
        talk->mic();
        QTRY_COMPARE(engine->spoken.size(), 1);
        sendAndWait(*talk, QStringLiteral("for two"));
        QCOMPARE(talk->brief().value_or(QString()), QStringLiteral("Book a table for two"));
        QCOMPARE(runs.count(), 0);
        engine->done();
        QCOMPARE(runs.count(), 1);
        QCOMPARE(runs.first().first().toString(), QStringLiteral("Book a table for two"));
    }

    // The microphone during a reply stops the reading, which counts as its end.
    void micDuringReply_data()
    {
        QTest::addColumn<bool>("withBrief");
        QTest::newRow("no brief: listening again") << false;
        QTest::newRow("a brief: the end at once") << true;
    }
    void micDuringReply()
    {
        QFETCH(bool, withBrief);
        talkAnswers(withBrief ? QJsonObject{{"say", "On it."}, {"ready", true}, {"brief", "Book"}} : QJsonObject{{"say", "Who?"}});
        auto talk = make();
        QSignalSpy runs(talk.get(), &TalkState::run);
        talk->shown();
        sendAndWait(*talk, QStringLiteral("book"));
        QVERIFY(voice->speaking());
        const auto starts = ears.made.size();
        talk->mic();
        QVERIFY(!voice->speaking());
        QVERIFY(!talk->replying());
        QCOMPARE(runs.count(), withBrief ? 1 : 0);
        QCOMPARE(ears.made.size(), withBrief ? starts : starts + 1);
        if (!withBrief) {
            capture();
            QVERIFY(talk->ear()->on());
            // The microphone while listening pauses; the words stay.
            ears.last()->hear(QStringLiteral("for four"));
            talk->mic();
            QVERIFY(!talk->ear()->on());
            QCOMPARE(talk->ear()->words(), QStringLiteral("for four"));
        }
    }

    // Closing never routes anything and leaves "speakNext" alone.
    void close()
    {
        talkAnswers({{"say", "On it."}, {"ready", true}, {"brief", "Book"}});
        auto talk = make();
        QSignalSpy runs(talk.get(), &TalkState::run);
        QSignalSpy dismissed(talk.get(), &TalkState::dismiss);
        talk->shown();
        sendAndWait(*talk, QStringLiteral("book"));
        talk->close();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!voice->speaking());
        QVERIFY(!talk->ear()->on());
        QCOMPARE(runs.count(), 0);
        QVERIFY(!Settings::contains("speakNext"));
    }

    void status_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("thinking");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("status");
        QTest::newRow("words first") << "en" << "hi" << true << true << true << "hi";
        QTest::newRow("thinking") << "en" << "" << true << true << true << "Thinking…";
        QTest::newRow("speaking") << "en" << "" << false << true << true << "";
        QTest::newRow("listening") << "en" << "" << false << false << true << "I'm listening…";
        QTest::newRow("idle") << "en" << "" << false << false << false << "Tap the mic and talk";
        QTest::newRow("ar words") << "ar" << "مرحبا" << true << false << false << "مرحبا";
        QTest::newRow("ar thinking") << "ar" << "" << true << false << false << "يفكر…";
        QTest::newRow("ar speaking") << "ar" << "" << false << true << false << "";
        QTest::newRow("ar listening") << "ar" << "" << false << false << true << "أنا أستمع…";
        QTest::newRow("ar idle") << "ar" << "" << false << false << false << "اضغط الميكروفون وتحدث";
    }
    void status()
    {
        QFETCH(QString, lang);
        QFETCH(QString, words);
        QFETCH(bool, thinking);
        QFETCH(bool, speaking);
        QFETCH(bool, listening);
        QFETCH(QString, status);
        Store::shared().setLang(lang);
        QCOMPARE(TalkState::statusFor(words, thinking, speaking, listening), status);
        QCOMPARE(TalkState::fallback(), lang == "ar" ? QStringLiteral("عذرًا، لم أفهم. أعد من فضلك؟")
                                                     : QStringLiteral("Sorry, I didn't catch that. Say it again?"));
    }

    // Arabic listens with no recognizer here: denied at once, the status still invites the mic.
    void arabicIsDenied()
    {
        Store::shared().setLang(QStringLiteral("ar"));
        auto talk = make();
        talk->shown();
        QVERIFY(talk->ear()->denied());
        QVERIFY(!talk->ear()->on());
        QCOMPARE(talk->status(), QStringLiteral("اضغط الميكروفون وتحدث"));
        QVERIFY(ears.made.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTalk)
#include "tst_talk.moc"

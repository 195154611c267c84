// Speech in a real window, with a private PulseAudio whose null sink's monitor is the microphone
// and sentences spoken by espeak-ng played into it. In English a sentence fills the home
// composer by dictation, and a voice conversation with the stand-in ends in a routed job whose
// answer is read aloud (the shared voice speaks through an engine that notes what it is given).
// In Arabic nothing can recognise speech: the dictation button is disabled and the conversation
// screen shows its red line. Screenshots go to TAMSOR_SHOTS. Runs once per interface language
// (TAMSOR_TEST_LANG).
#include "API.h"
#include "Home.h"
#include "Job.h"
#include "Lang.h"
#include "Listener.h"
#include "LiveDrive.h"
#include "PrivatePulse.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TalkState.h"
#include "Voice.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Notes each text it is given and ends it a moment later, as a short reading would.
class NotingEngine : public SpeechEngine
{
public:
    QStringList said;

    void speak(quint64 tag, const QString &text, bool) override
    {
        said << text;
        m_current = tag;
        QTimer::singleShot(400, this, [this, tag] {
            if (m_current == tag)
                end();
        });
    }
    void stop() override { end(); }

private:
    void end()
    {
        if (const auto tag = std::exchange(m_current, 0))
            QMetaObject::invokeMethod(this, [this, tag] { Q_EMIT ended(tag); }, Qt::QueuedConnection);
    }
    quint64 m_current = 0;
};

QQuickItem *find(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::Any);
}

} // namespace

class TestSpeechLive : public QObject
{
    Q_OBJECT

    StandIn s;
    PrivatePulse pulse;
    NotingEngine *engine = nullptr;

    void shoot(QQuickWindow *window, const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("speech-live-%1-%2").arg(moment, Lang::current())));
    }

    QList<StandIn::Request> talks() const
    {
        QList<StandIn::Request> found;
        for (const auto &r : s.requests())
            if (r.path.contains(QLatin1String("action=talk")))
                found << r;
        return found;
    }

    // The home screen in a window of its own.
    std::unique_ptr<QQmlApplicationEngine> open(QQuickWindow *&window, Home *&home)
    {
        auto qml = std::make_unique<QQmlApplicationEngine>();
        qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml->load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/SpeechWindow.qml")));
        window = qml->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(qml->rootObjects().constFirst());
        home = window ? window->property("home").value<Home *>() : nullptr;
        return qml;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveDrive::failOnQmlWarnings();
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        API::reopenForTesting();
        Settings::set(QStringLiteral("setupDone"), true);
        Store::shared().setSignedIn(true);
        // A microphone in both languages: Arabic is turned down for want of a recognizer alone.
        if (!pulse.start(true)) {
            if (pulse.missing())
                QFAIL(qPrintable(pulse.reason()));
            QSKIP(qPrintable(pulse.reason()));
        }
        auto noting = std::make_unique<NotingEngine>();
        engine = noting.get();
        Voice::shared().replaceEngine(std::move(noting));
    }

    void dictationFillsTheComposer()
    {
        QQuickWindow *window = nullptr;
        Home *home = nullptr;
        const auto qml = open(window, home);
        QVERIFY(window && home);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = find(window->contentItem(), QStringLiteral("dictationButton"))) && button->isVisible());
        auto *listener = qobject_cast<Listener *>(home->dictation());
        QVERIFY(listener);

        if (Lang::arabic()) {
            QVERIFY(!button->isEnabled());
            LiveDrive::click(window, button);
            QTest::qWait(500);
            QVERIFY(!listener->on());
            QCOMPARE(home->typing(), QString());
            shoot(window, QStringLiteral("0-dictation-off"));
            return;
        }

        const auto said = SpokenAudio::say(QStringLiteral("hello world. the weather is good today."), 120, QStringLiteral("en-us"));
        QVERIFY2(said.ok(), "espeak-ng did not speak");
        QTRY_VERIFY(button->isEnabled());
        LiveDrive::click(window, button);
        QTRY_VERIFY_WITH_TIMEOUT(listener->on(), 10000);
        QTRY_COMPARE(button->property("listening").toBool(), true);
        bool heard = false;
        // Played again if the words were lost (a loaded machine can drop the first frames); the
        // bound only ends a run where nothing is ever heard.
        for (int i = 0; i < 3 && !heard; ++i) {
            QVERIFY(pulse.play(said));
            heard = QTest::qWaitFor([&] { return SpokenAudio::saidAWord(home->typing()); }, 30000);
        }
        QVERIFY2(heard, qPrintable(home->typing()));
        shoot(window, QStringLiteral("0-dictated"));

        // The button again stops listening; the words stay in the composer.
        const auto typed = home->typing();
        LiveDrive::click(window, button);
        QTRY_VERIFY(!listener->on());
        QCOMPARE(home->typing(), typed);
    }

    void talkEndsInAJobReadAloud()
    {
        const auto brief = QStringLiteral("Plan three days in Lisbon");
        const auto reply = QStringLiteral("Three days in Lisbon it is.");
        const auto answer = QStringLiteral("## Lisbon\n\n**Day one.** Alfama, early.\n\n**Day two.** Belém.\n\n**Day three.** Sintra.");
        s.reset();
        s.script(StandIn::answer(QStringLiteral("talk"), 200, {{"say", reply}, {"ready", true}, {"brief", brief}}));
        s.script(QJsonObject{
            {"path", "api/ai"},
            {"query", QJsonObject{{"action", "run"}}},
            {"events", QJsonArray{StandIn::event("route", {{"kind", "general"}, {"model", "claude-sonnet-5-5"},
                                                           {"name", "Claude Sonnet 5.5"}, {"provider", "anthropic"},
                                                           {"why", "Good at plans"}, {"points", 4}}),
                                  StandIn::event("text", {{"t", answer}}, 0.2), StandIn::event("answered", {}),
                                  StandIn::event("done", {{"points", 4}, {"left", 96}})}}});

        QQuickWindow *window = nullptr;
        Home *home = nullptr;
        const auto qml = open(window, home);
        QVERIFY(window && home);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *talkButton = nullptr;
        QTRY_VERIFY((talkButton = find(window->contentItem(), QStringLiteral("talkButton"))) && talkButton->isVisible());
        QVERIFY(talkButton->isEnabled());
        LiveDrive::click(window, talkButton);
        QTRY_VERIFY(home->talking());
        QQuickItem *talk = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((talk = find(window->contentItem(), QStringLiteral("Talk"))), 10000);
        auto *state = talk->property("state").value<TalkState *>();
        QVERIFY(state);

        if (Lang::arabic()) {
            QQuickItem *denied = nullptr;
            QTRY_VERIFY((denied = find(talk, QStringLiteral("deniedLine"))) && denied->isVisible());
            QVERIFY(!state->ear()->on());
            QTest::qWait(800);
            shoot(window, QStringLiteral("1-talk-denied"));
            QCOMPARE(talks().size(), 0);
            auto *close = find(talk, QStringLiteral("closeButton"));
            QVERIFY(close);
            LiveDrive::click(window, close);
            QTRY_VERIFY(!home->talking());
            return;
        }

        QTRY_VERIFY_WITH_TIMEOUT(state->ear()->on(), 10000);
        QVERIFY(!find(talk, QStringLiteral("deniedLine"))->isVisible());
        QTest::qWait(600);
        shoot(window, QStringLiteral("1-talk-listening"));
        QSignalSpy speaking(&Voice::shared(), &Voice::speakingChanged);

        // Spoken, then a pause: the conversation sends what it heard (played again if nothing
        // was recognised the first time).
        const auto said = SpokenAudio::say(QStringLiteral("please plan three days in lisbon."), 120, QStringLiteral("en-us"));
        QVERIFY2(said.ok(), "espeak-ng did not speak");
        bool sent = false;
        for (int i = 0; i < 2 && !sent; ++i) {
            QVERIFY(pulse.play(said));
            sent = QTest::qWaitFor([&] { return !talks().isEmpty(); }, 15000);
        }
        QVERIFY2(sent, qPrintable(state->ear()->words()));
        const auto turns = talks().constFirst().json().value(QStringLiteral("history")).toArray();
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.at(0)[QStringLiteral("role")].toString(), QStringLiteral("person"));
        QVERIFY(!turns.at(0)[QStringLiteral("text")].toString().trimmed().isEmpty());

        // The reply is read aloud; once read, the brief is routed as a job whose answer is read too.
        QTRY_VERIFY_WITH_TIMEOUT(engine->said.contains(reply), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(home->screen(), Home::Screen::Result, 10000);
        QVERIFY(!home->talking());
        QPointer<Job> job = home->job();
        QVERIFY(job);
        QCOMPARE(job->brief(), brief);
        QTRY_VERIFY_WITH_TIMEOUT(engine->said.contains(Voice::utterance(answer).text), 20000);
        QCOMPARE(engine->said.size(), 2);
        QCOMPARE(Settings::boolean(QStringLiteral("speakNext")).value_or(false), false);
        // The voice spoke twice: on, off, on, off.
        QTRY_VERIFY(!Voice::shared().speaking());
        QCOMPARE(speaking.count(), 4);
        QTest::qWait(600);
        shoot(window, QStringLiteral("2-answer-read"));
    }
};

QTEST_MAIN(TestSpeechLive)
#include "tst_speechlive.moc"

// Reading aloud: the text cleaning and cut, the speaking flag against stale reports, the
// one-text-at-a-time driver of the synthesizer, and the desktop synthesizer itself (quietly
// failing without a sound output; speaking into a null sound sink when PulseAudio is here).
#include "Programs.h"
#include "Speech.h"
#include "SystemSpeech.h"
#include "Text.h"
#include "Voice.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

namespace {
class FakeEngine : public SpeechEngine
{
public:
    QList<std::pair<quint64, QString>> spoken;
    QList<bool> arabic;
    int stops = 0;
    void speak(quint64 tag, const QString &text, bool ar) override
    {
        spoken.append({tag, text});
        arabic.append(ar);
    }
    void stop() override { ++stops; }
    void end(quint64 tag) { Q_EMIT ended(tag); }
};

class FakeSynth : public Synth
{
public:
    bool canSpeak = true;
    QStringList said;
    int stops = 0;
    bool usable() override { return canSpeak; }
    void say(const QString &text, bool) override { said << text; }
    void stop() override { ++stops; }
    void report(State s) { Q_EMIT state(s); }
};
} // namespace

class TestVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("bold and code") << "a **bold** and `code` word" << "a bold and code word";
        QTest::newRow("heading, quote, rule") << "# Title\n> quoted\n___" << " Title\n quoted\n";
        QTest::newRow("table") << "| a | b |\n|---|---|" << " a  b \n------";
        QTest::newRow("web link reads as its label") << "see [the docs](https://x.org/a_b) now" << "see the docs now";
        QTest::newRow("plain http link") << "[x](http://y)" << "x";
        QTest::newRow("other link keeps its address") << "[mail](mailto:a@b.c)" << "mail(mailto:a@b.c)";
        QTest::newRow("lists and brackets stay") << "1. one - two (three) {four}" << "1. one - two (three) {four}";
        QTest::newRow("arabic") << "**مرحبا** بك" << "مرحبا بك";
    }
    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(Voice::clean(text), spoken);
    }

    // At most 4000 user-perceived characters are read; the voice is Arabic when an Arabic
    // letter is anywhere in the cleaned text, even past the cut.
    void cutAndVoice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("graphemes");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("short english") << "Hello there" << 11 << false;
        QTest::newRow("5000 characters") << QStringLiteral("a").repeated(5000) << 4000 << false;
        QTest::newRow("marks do not count") << QStringLiteral("*a").repeated(4100) << 4000 << false;
        QTest::newRow("arabic letter after the cut") << QStringLiteral("a").repeated(4500) + QStringLiteral("ب") << 4000 << true;
        QTest::newRow("emoji are whole") << QStringLiteral("👋🏽").repeated(4001) << 4000 << false;
        QTest::newRow("arabic punctuation counts") << QStringLiteral("ok، fine") << 8 << true;
        QTest::newRow("empty") << QString() << 0 << false;
    }
    void cutAndVoice()
    {
        QFETCH(QString, text);
        QFETCH(int, graphemes);
        QFETCH(bool, arabic);
        const auto u = Voice::utterance(text);
        QCOMPARE(Text::graphemeCount(u.text), graphemes);
        QVERIFY(Voice::clean(text).startsWith(u.text));
        QCOMPARE(u.arabic, arabic);
    }

    // speaking is true from say until the end of that same text; the end of an earlier text
    // (reported late, after a newer one started) does not clear it.
    void speakingFollowsTheLatestText()
    {
        auto *engine = new FakeEngine;
        Voice voice{std::unique_ptr<SpeechEngine>(engine)};
        QSignalSpy changes(&voice, &Voice::speakingChanged);

        voice.say(QStringLiteral("**first**"));
        QVERIFY(voice.speaking());
        QCOMPARE(engine->spoken.last().second, QStringLiteral("first"));
        const auto first = engine->spoken.last().first;

        voice.say(QStringLiteral("ثانٍ"));
        QVERIFY(voice.speaking());
        QCOMPARE(engine->arabic.last(), true);
        const auto second = engine->spoken.last().first;
        QCOMPARE_NE(first, second);

        engine->end(first);
        QVERIFY(voice.speaking());
        engine->end(second);
        QVERIFY(!voice.speaking());

        // Every say stopped what was being said first.
        QCOMPARE(engine->stops, 2);

        // Stopping while silent leaves it false and tells nobody.
        const auto before = changes.size();
        voice.stop();
        QVERIFY(!voice.speaking());
        QCOMPARE(changes.size(), before);

        // An empty text still speaks until the engine reports its end.
        voice.say(QString());
        QVERIFY(voice.speaking());
        engine->end(engine->spoken.last().first);
        QVERIFY(!voice.speaking());

        // stop clears it at once; the late end of the stopped text changes nothing.
        voice.say(QStringLiteral("third"));
        voice.stop();
        QVERIFY(!voice.speaking());
        engine->end(engine->spoken.last().first);
        QVERIFY(!voice.speaking());
    }

    // The driver hands one text at a time to the synthesizer and ends each tag exactly once.
    void oneTextAtATime()
    {
        FakeSynth synth;
        Utterances engine(&synth);
        engine.setTiming({50ms, 10000ms, 2000ms, 30000ms, 0ms});
        QList<quint64> ended;
        connect(&engine, &SpeechEngine::ended, this, [&](quint64 tag) { ended << tag; });

        // Plain: begins, ends.
        engine.speak(1, QStringLiteral("one"), false);
        QCOMPARE(synth.said, QStringList{QStringLiteral("one")});
        synth.report(Synth::State::Speaking);
        QVERIFY(ended.isEmpty());
        synth.report(Synth::State::Ready);
        QCOMPARE(ended, QList<quint64>{1});

        // A new text while one plays: the old is stopped and ends at once for the caller, but
        // the new one waits for the synthesizer's report about the old.
        engine.speak(2, QStringLiteral("two"), false);
        synth.report(Synth::State::Speaking);
        engine.speak(3, QStringLiteral("three"), false);
        QCOMPARE(synth.stops, 1);
        QCOMPARE(ended, (QList<quint64>{1, 2}));
        QCOMPARE(synth.said.size(), 2);
        synth.report(Synth::State::Ready); // the cancel of "two"
        QCOMPARE(ended, (QList<quint64>{1, 2}));
        QCOMPARE(synth.said.last(), QStringLiteral("three"));
        synth.report(Synth::State::Speaking);
        synth.report(Synth::State::Ready);
        QCOMPARE(ended, (QList<quint64>{1, 2, 3}));

        // The begin of a stopped text may still be on its way: its "speaking" and "ready" are
        // not taken for the next text's.
        ended.clear();
        engine.speak(4, QStringLiteral("four"), false);
        engine.speak(5, QStringLiteral("five"), false);
        QCOMPARE(ended, QList<quint64>{4});
        synth.report(Synth::State::Speaking); // late begin of "four"
        QTest::qWait(120);                    // longer than the settle time: it began after all
        QCOMPARE(synth.said.last(), QStringLiteral("four"));
        synth.report(Synth::State::Ready); // its cancel
        QCOMPARE(synth.said.last(), QStringLiteral("five"));
        QCOMPARE(ended, QList<quint64>{4});
        synth.report(Synth::State::Speaking);
        synth.report(Synth::State::Ready);
        QCOMPARE(ended, (QList<quint64>{4, 5}));

        // A stopped text that never began: the next is handed over after the settle time.
        ended.clear();
        engine.speak(6, QStringLiteral("six"), false);
        engine.speak(7, QStringLiteral("seven"), false);
        QCOMPARE(synth.said.last(), QStringLiteral("six"));
        QTRY_COMPARE(synth.said.last(), QStringLiteral("seven"));
        synth.report(Synth::State::Speaking);
        synth.report(Synth::State::Ready);
        QCOMPARE(ended, (QList<quint64>{6, 7}));

        // stop while nothing plays does not touch the synthesizer.
        const auto stops = synth.stops;
        engine.stop();
        QCOMPARE(synth.stops, stops);
    }

    void failuresEndQuietly()
    {
        FakeSynth synth;
        Utterances engine(&synth);
        engine.setTiming({50ms, 150ms, 100ms, 150ms, 0ms});
        QList<quint64> ended;
        connect(&engine, &SpeechEngine::ended, this, [&](quint64 tag) { ended << tag; });

        // Nothing to say, or nothing to say it with: ended at once, synthesizer untouched.
        engine.speak(1, QStringLiteral("  \n"), false);
        synth.canSpeak = false;
        engine.speak(2, QStringLiteral("words"), false);
        QCOMPARE(ended, (QList<quint64>{1, 2}));
        QVERIFY(synth.said.isEmpty());
        synth.canSpeak = true;

        // The synthesizer fails.
        engine.speak(3, QStringLiteral("words"), false);
        synth.report(Synth::State::Failed);
        QCOMPARE(ended.last(), 3u);

        // It never begins.
        engine.speak(4, QStringLiteral("words"), false);
        QTRY_COMPARE(ended.last(), 4u);

        // It begins and never ends (a sound output that swallows audio).
        QTest::qWait(200);
        engine.speak(5, QStringLiteral("words"), false);
        synth.report(Synth::State::Speaking);
        QTRY_COMPARE(ended.last(), 5u);
        // ...and stopping it brings no report either: the next text still gets its turn.
        engine.speak(6, QStringLiteral("next"), false);
        QTRY_COMPARE(synth.said.last(), QStringLiteral("next"));
    }

    // Without a sound output the desktop synthesizer is never started: each text ends at once
    // and nothing hangs, also at exit.
    void desktopWithoutSound()
    {
        if (QtSynth::soundOutput())
            QSKIP("this machine has a sound output");
        QElapsedTimer clock;
        clock.start();
        {
            Voice voice(std::make_unique<SystemSpeech>());
            voice.say(QStringLiteral("Hello"));
            QVERIFY(voice.speaking());
            QTRY_VERIFY_WITH_TIMEOUT(!voice.speaking(), 2000);
        }
        QVERIFY(clock.elapsed() < 4000);
    }

    // With a sound output (a PulseAudio null sink) the real synthesizer reads English and
    // Arabic, and a text said while another plays is followed to its own end.
    void desktopIntoANullSink()
    {
        TAMSOR_PROGRAM(pulse, "pulseaudio", "pulseaudio");
        TAMSOR_NEED_PROGRAM("speech-dispatcher", "speech-dispatcher"); // the synthesizer's library starts it
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            QSKIP("no runtime folder for a private sound server");
        QProcess server;
        server.start(pulse, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                             QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=quiet"),
                             QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix")});
        QVERIFY(server.waitForStarted());
        const auto socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
        // Generous: a loaded machine can take long to start the server.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 60000);
        QVERIFY(QtSynth::soundOutput());
        {
            Voice voice(std::make_unique<SystemSpeech>());
            voice.say(QStringLiteral("Hello from **Tamsor**."));
            QVERIFY(voice.speaking());
            // Starting the synthesizer takes a few seconds the first time (far more on a loaded
            // machine: the bounds only end a run that hangs).
            QTRY_VERIFY_WITH_TIMEOUT(!voice.speaking(), 120000);

            voice.say(QStringLiteral("مرحبا بك في تامسور"));
            QTRY_VERIFY_WITH_TIMEOUT(!voice.speaking(), 90000);

            // A long text, then a new one while it plays: speaking stays true through the
            // cancel of the first and ends only with the second.
            voice.say(QStringLiteral("This sentence is read slowly and at length. ").repeated(10));
            QTest::qWait(800);
            QSignalSpy changes(&voice, &Voice::speakingChanged);
            QElapsedTimer second;
            voice.say(QStringLiteral("And now the second text, a little longer than a word."));
            second.start();
            changes.clear();
            QTRY_VERIFY_WITH_TIMEOUT(!voice.speaking(), 90000);
            QCOMPARE(changes.size(), 1);
            QVERIFY2(second.elapsed() > 1000, "the cancel of the first text ended the second");
        }
        server.terminate();
        server.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"

// Entry point of the voice conversation's screen suite, run once in each language: the screen
// over fake ears, a fake voice and the stand-in, driven from QML through TalkFixture.
#include "FakeEars.h"
#include "Listener.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TalkState.h"
#include "Voice.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {
class SilentEngine : public SpeechEngine
{
public:
    quint64 last = 0;
    void speak(quint64 tag, const QString &, bool) override { last = tag; }
    void stop() override { }
    void done() { Q_EMIT ended(last); }
};
} // namespace

class TalkFixture : public QObject
{
    Q_OBJECT
public:
    StandIn service;
    FakeEars ears;
    SilentEngine *engine = nullptr;
    Voice voice{[this] {
        auto e = std::make_unique<SilentEngine>();
        engine = e.get();
        return e;
    }()};

    // A new conversation, with or without an audio input.
    Q_INVOKABLE TalkState *conversation(bool audio)
    {
        ears = FakeEars();
        // A recognizer in both languages, so that either screen can be shown listening.
        ears.locales = {QStringLiteral("en-US"), QStringLiteral("ar-SA")};
        ears.audio = audio;
        service.reset();
        auto *talk = new TalkState(new Listener(&ears), &voice);
        talk->setTimerForTesting(false);
        QQmlEngine::setObjectOwnership(talk, QQmlEngine::JavaScriptOwnership);
        return talk;
    }
    Q_INVOKABLE void capture()
    {
        if (auto *c = ears.last())
            c->start();
    }
    Q_INVOKABLE void hear(const QString &words) { ears.last()->hear(words); }
    Q_INVOKABLE void loud(double v) { ears.last()->loud(v); }
    // The service's next answer to "talk", after delay seconds.
    Q_INVOKABLE void reply(const QString &say, double delay)
    {
        auto rule = StandIn::answer(QStringLiteral("talk"), 200, {{QStringLiteral("say"), say}});
        rule.insert(QStringLiteral("delay"), delay);
        service.script(QJsonArray{rule}, true);
    }
    Q_INVOKABLE void replyRead() { engine->done(); }
    Q_INVOKABLE static QString shotsFolder() { return qEnvironmentVariable("TAMSOR_SHOTS"); }
};

class Setup : public QObject
{
    Q_OBJECT
public:
    TalkFixture *fixture = nullptr;
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("Tamsor.Testing", 1, 0, "TalkFixture", fixture);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    TalkFixture fixture;
    Settings::set(QStringLiteral("apiBase"), fixture.service.base().toString());
    Setup setup;
    setup.fixture = &fixture;
    return quick_test_main_with_setup(argc, argv, "tst_talkscreen", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_talk.moc"

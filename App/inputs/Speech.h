#pragma once
// The speech engines behind Voice.
//
// A synthesizer (Synth) reports only states, not which utterance they are about: after a stop
// and a new text, "ready" may be the end of the stopped text or of the new one. Utterances
// puts tags on those reports by handing the synthesizer one text at a time: a new text waits
// until the stopped one has reported its end (or has shown, within a short settle time, that it
// never began), so the end of a cancelled text is never taken for the end of the next.
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

// Says one tagged utterance at a time and reports, once per tag, when it has ended (finished,
// stopped or failed).
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Says text in the Arabic voice or the English one, stopping whatever was being said.
    virtual void speak(quint64 tag, const QString &text, bool arabic) = 0;
    // Stops at once; nothing when silent.
    virtual void stop() = 0;
    // Whether anything said can be heard here (a sound output exists); asked cheaply.
    [[nodiscard]] virtual bool audible() const { return true; }

Q_SIGNALS:
    void ended(quint64 tag);
};

// A speech synthesizer as Utterances drives it.
class Synth : public QObject
{
    Q_OBJECT

public:
    enum class State { Ready, Speaking, Failed };
    Q_ENUM(State)

    using QObject::QObject;
    // Whether speech can be made here at all; asked before each text.
    virtual bool usable() = 0;
    virtual void say(const QString &text, bool arabic) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The synthesizer's state changed (reported only on a change).
    void state(Synth::State now);
};

class Utterances : public SpeechEngine
{
    Q_OBJECT

public:
    // How long to wait for reports that may not come.
    struct Timing
    {
        // A stopped text that had not begun: how long a late "speaking" may still arrive.
        std::chrono::milliseconds settle{300};
        // A new text that shows no sign of starting is given up.
        std::chrono::milliseconds beginWithin{10000};
        // A stopped text that does not report its end is given up.
        std::chrono::milliseconds stopWithin{2000};
        // A text that began may take this long, plus the time per character below, before it
        // is taken for stuck (a sound output that swallows audio without ever finishing).
        std::chrono::milliseconds stallBase{30000};
        std::chrono::milliseconds stallPerChar{200};
    };

    // Drives synth (not owned; keep it alive as long as this).
    explicit Utterances(Synth *synth, QObject *parent = nullptr);
    void setTiming(Timing timing) { m_timing = timing; }

    void speak(quint64 tag, const QString &text, bool arabic) override;
    void stop() override;

private:
    enum class Phase { Idle, Playing, Stopping };
    struct Text
    {
        quint64 tag;
        QString text;
        bool arabic;
    };

    void onState(Synth::State state);
    void onGuard();
    void handNext();
    void stopCurrent();
    void finish();
    void wait(std::chrono::milliseconds time);

    Synth *m_synth;
    Timing m_timing;
    Phase m_phase = Phase::Idle;
    quint64 m_tag = 0;
    bool m_begun = false;
    qsizetype m_length = 0;
    std::optional<Text> m_next;
    QTimer m_guard;
};

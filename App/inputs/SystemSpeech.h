#pragma once
// The desktop's speech synthesizer (Qt Text-to-Speech over speech-dispatcher with espeak-ng,
// which has Arabic), driven from a thread of its own: starting the synthesizer and listing its
// voices takes seconds, and a speech-dispatcher without a sound output can block its callers.
#include "Speech.h"

#include <QThread>
#include <memory>

// Qt Text-to-Speech as a Synth: the synthesizer is made on first use, in the thread this lives
// in, from a library loaded then (speech/TextToSpeechSynth.cpp).
class QtSynth : public Synth
{
    Q_OBJECT

public:
    using Synth::Synth;
    ~QtSynth() override;

    bool usable() override;
    void say(const QString &text, bool arabic) override;
    void stop() override;

    // Whether this machine has somewhere to play sound: a PulseAudio (or PipeWire) server or
    // an ALSA playback device. Without one, speech-dispatcher accepts texts and never ends them.
    [[nodiscard]] static bool soundOutput() { return soundDevices(false); }
    // The same for recording (`capture`) or playing: a sound server to talk to, or such an ALSA
    // device. Cheap: nothing is opened.
    [[nodiscard]] static bool soundDevices(bool capture);

private:
    Synth *m_real = nullptr;
    bool m_tried = false;
};

class SystemSpeech : public SpeechEngine
{
    Q_OBJECT

public:
    explicit SystemSpeech(QObject *parent = nullptr);
    // Stops the speech thread and waits for it (a synthesizer stuck in its library, 3 seconds).
    ~SystemSpeech() override;

    void speak(quint64 tag, const QString &text, bool arabic) override;
    void stop() override;
    [[nodiscard]] bool audible() const override { return QtSynth::soundOutput(); }

private:
    QThread *m_thread;
    QtSynth *m_synth;
    Utterances *m_utterances;
};

#pragma once
// The desktop's speech synthesizer (Qt Text-to-Speech over speech-dispatcher with espeak-ng,
// which has Arabic), driven from a thread of its own: starting the synthesizer and listing its
// voices takes seconds, and a speech-dispatcher without a sound output can block its callers.
#include "Speech.h"

#include <QLocale>
#include <QThread>
#include <memory>

class QTextToSpeech;

// Qt Text-to-Speech as a Synth; made on first use in the thread it lives in.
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
    [[nodiscard]] static bool soundOutput();
    // The rate handed to the synthesizer: a little quicker than its default (0 = default,
    // 1 = fastest), as answers are read 1.02 times the normal speed.
    static constexpr double rate = 0.02;

private:
    QTextToSpeech *m_tts = nullptr;
    bool m_tried = false;
    std::optional<QLocale> m_arabic;
    std::optional<QLocale> m_english;
    std::optional<bool> m_lastArabic;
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

private:
    QThread *m_thread;
    QtSynth *m_synth;
    Utterances *m_utterances;
};

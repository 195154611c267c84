#include "SystemSpeech.h"

#include "OnDemand.h"

#include <QDir>
#include <QFileInfo>

QtSynth::~QtSynth() = default;

bool QtSynth::soundDevices(bool capture)
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const auto runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")))
        return true;
    // ALSA names a card's devices pcmC<card>D<device>p (playback) or …c (capture).
    const QString devices = capture ? QStringLiteral("pcmC*c") : QStringLiteral("pcmC*p");
    return !QDir(QStringLiteral("/dev/snd")).entryList({devices}, QDir::System).isEmpty();
}

bool QtSynth::usable()
{
    if (!m_tried) {
        m_tried = true;
        if (!soundOutput())
            return false;
        // The synthesizer is Qt Text-to-Speech, in a library loaded with the first text.
        using Make = Synth *(*)(QObject *);
        const auto make = OnDemand::entry<Make>("tamsor_speech", "tamsor_speech_synth");
        if (!make)
            return false;
        m_real = make(this);
        connect(m_real, &Synth::state, this, &Synth::state);
        if (!m_real->usable())
            delete std::exchange(m_real, nullptr);
    }
    return m_real != nullptr;
}

void QtSynth::say(const QString &text, bool arabic)
{
    if (usable())
        m_real->say(text, arabic);
}

void QtSynth::stop()
{
    if (m_real)
        m_real->stop();
}

SystemSpeech::SystemSpeech(QObject *parent)
    : SpeechEngine(parent), m_thread(new QThread), m_synth(new QtSynth), m_utterances(new Utterances(m_synth))
{
    m_thread->setObjectName(QStringLiteral("speech"));
    m_synth->moveToThread(m_thread);
    m_utterances->moveToThread(m_thread);
    connect(m_utterances, &SpeechEngine::ended, this, &SpeechEngine::ended);
    m_thread->start();
}

SystemSpeech::~SystemSpeech()
{
    disconnect(m_utterances, nullptr, this, nullptr);
    // Both live in the speech thread and are deleted there, before it ends.
    QMetaObject::invokeMethod(m_utterances, [u = m_utterances, s = m_synth] {
        u->stop();
        delete u;
        delete s;
        QThread::currentThread()->quit();
    });
    if (m_thread->wait(3000))
        delete m_thread;
    // Otherwise the synthesizer hangs in its library and cannot be interrupted: the thread is
    // left to end with the process rather than destroyed while it runs.
}

void SystemSpeech::speak(quint64 tag, const QString &text, bool arabic)
{
    QMetaObject::invokeMethod(m_utterances, [u = m_utterances, tag, text, arabic] { u->speak(tag, text, arabic); });
}

void SystemSpeech::stop()
{
    QMetaObject::invokeMethod(m_utterances, [u = m_utterances] { u->stop(); });
}

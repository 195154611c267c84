#include "SystemSpeech.h"

#include <QDir>
#include <QFileInfo>
#include <QTextToSpeech>

QtSynth::~QtSynth()
{
    delete m_tts;
}

bool QtSynth::soundOutput()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const auto runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")))
        return true;
    return !QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty();
}

bool QtSynth::usable()
{
    if (!m_tried) {
        m_tried = true;
        if (!soundOutput())
            return false;
        m_tts = new QTextToSpeech(this);
        if (m_tts->state() == QTextToSpeech::Error) {
            delete std::exchange(m_tts, nullptr);
            return false;
        }
        m_tts->setRate(rate);
        // The voice is chosen by language among those installed: "ar-SA" or "en-US" when
        // present, else any voice of the language, else the synthesizer's default.
        auto pick = [&](const QLocale &wanted) -> std::optional<QLocale> {
            const auto locales = m_tts->availableLocales();
            if (locales.contains(wanted))
                return wanted;
            for (const auto &locale : locales)
                if (locale.language() == wanted.language())
                    return locale;
            return std::nullopt;
        };
        m_arabic = pick(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
        m_english = pick(QLocale(QLocale::English, QLocale::UnitedStates));
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State now) {
            if (now == QTextToSpeech::Speaking)
                Q_EMIT state(State::Speaking);
            else if (now == QTextToSpeech::Ready)
                Q_EMIT state(State::Ready);
            else if (now == QTextToSpeech::Error)
                Q_EMIT state(State::Failed);
        });
    }
    return m_tts != nullptr;
}

void QtSynth::say(const QString &text, bool arabic)
{
    if (!usable())
        return;
    if (m_lastArabic != arabic) {
        m_lastArabic = arabic;
        if (const auto &locale = arabic ? m_arabic : m_english)
            m_tts->setLocale(*locale);
    }
    m_tts->say(text);
}

void QtSynth::stop()
{
    if (m_tts && m_tts->state() != QTextToSpeech::Ready)
        m_tts->stop();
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

// Qt Text-to-Speech behind QtSynth: in a library of its own (tamsor_speech), loaded with the
// first text read aloud, so nothing that starts the app loads the speech libraries.
#include "Speech.h"

#include <QLocale>
#include <QTextToSpeech>
#include <optional>

namespace {

class TextToSpeechSynth : public Synth
{
public:
    using Synth::Synth;
    ~TextToSpeechSynth() override { delete m_tts; }

    bool usable() override;
    void say(const QString &text, bool arabic) override;
    void stop() override;

private:
    // The rate handed to the synthesizer: a little quicker than its default (0 = default,
    // 1 = fastest), as answers are read 1.02 times the normal speed.
    static constexpr double rate = 0.02;

    QTextToSpeech *m_tts = nullptr;
    bool m_tried = false;
    std::optional<QLocale> m_arabic;
    std::optional<QLocale> m_english;
    std::optional<bool> m_lastArabic;
};

bool TextToSpeechSynth::usable()
{
    if (!m_tried) {
        m_tried = true;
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

void TextToSpeechSynth::say(const QString &text, bool arabic)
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

void TextToSpeechSynth::stop()
{
    if (m_tts && m_tts->state() != QTextToSpeech::Ready)
        m_tts->stop();
}

} // namespace

extern "C" Synth *tamsor_speech_synth(QObject *parent)
{
    return new TextToSpeechSynth(parent);
}

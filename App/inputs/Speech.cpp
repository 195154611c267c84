#include "Speech.h"

Utterances::Utterances(Synth *synth, QObject *parent) : SpeechEngine(parent), m_synth(synth)
{
    m_guard.setSingleShot(true);
    connect(&m_guard, &QTimer::timeout, this, &Utterances::onGuard);
    connect(m_synth, &Synth::state, this, &Utterances::onState);
}

void Utterances::speak(quint64 tag, const QString &text, bool arabic)
{
    if (m_phase == Phase::Playing)
        stopCurrent();
    if (m_next)
        Q_EMIT ended(m_next->tag);
    m_next = Text{tag, text, arabic};
    if (m_phase == Phase::Idle)
        handNext();
}

void Utterances::stop()
{
    if (m_next) {
        const auto tag = m_next->tag;
        m_next.reset();
        Q_EMIT ended(tag);
    }
    if (m_phase == Phase::Playing)
        stopCurrent();
}

void Utterances::handNext()
{
    if (!m_next)
        return;
    const auto next = *std::exchange(m_next, std::nullopt);
    // Nothing to say, or no way to say it: the text has ended as soon as it began.
    if (next.text.trimmed().isEmpty() || !m_synth->usable()) {
        Q_EMIT ended(next.tag);
        return;
    }
    m_phase = Phase::Playing;
    m_tag = next.tag;
    m_begun = false;
    m_length = next.text.size();
    wait(m_timing.beginWithin);
    m_synth->say(next.text, next.arabic);
}

void Utterances::stopCurrent()
{
    const auto tag = m_tag;
    m_phase = Phase::Stopping;
    m_tag = 0;
    wait(m_begun ? m_timing.stopWithin : m_timing.settle);
    m_synth->stop();
    Q_EMIT ended(tag);
}

void Utterances::finish()
{
    const auto tag = m_tag;
    m_phase = Phase::Idle;
    m_tag = 0;
    m_guard.stop();
    Q_EMIT ended(tag);
    handNext();
}

void Utterances::onState(Synth::State state)
{
    switch (m_phase) {
    case Phase::Idle:
        return;
    case Phase::Playing:
        if (state == Synth::State::Speaking) {
            m_begun = true;
            wait(m_timing.stallBase + m_timing.stallPerChar * m_length);
        } else if (state == Synth::State::Failed || m_begun) {
            finish();
        }
        // "Ready" before this text began belongs to an earlier one.
        return;
    case Phase::Stopping:
        if (state == Synth::State::Speaking) {
            // The stopped text had begun after all: its end is still to come.
            m_begun = true;
            wait(m_timing.stopWithin);
        } else if (state == Synth::State::Failed || m_begun) {
            m_phase = Phase::Idle;
            m_guard.stop();
            handNext();
        }
        return;
    }
}

void Utterances::onGuard()
{
    if (m_phase == Phase::Playing) {
        // Never began, or never ended: give it up so that the caller is not left waiting.
        stopCurrent();
        return;
    }
    if (m_phase == Phase::Stopping) {
        m_phase = Phase::Idle;
        handNext();
    }
}

void Utterances::wait(std::chrono::milliseconds time)
{
    m_guard.start(time);
}

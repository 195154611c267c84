#include "Drift.h"

#include "TamsorAIApp.h"

#include <algorithm>
#include <cmath>

namespace {

// The ease-in-out curve: a cubic Bézier from (0, 0) to (1, 1) through (0.42, 0) and (0.58, 1),
// the same curve as the kit's other ease-in-out motion.
double curveX(double u)
{
    const double v = 1 - u;
    return 3 * v * v * u * 0.42 + 3 * v * u * u * 0.58 + u * u * u;
}

double curveY(double u)
{
    return u * u * (3 - 2 * u);
}

// The curve's parameter where `of` (monotonic on [0, 1]) reaches `value`.
template<typename F>
double solve(F of, double value)
{
    double low = 0, high = 1;
    for (int i = 0; i < 48; ++i) {
        const double mid = (low + high) / 2;
        (of(mid) < value ? low : high) = mid;
    }
    return (low + high) / 2;
}

double ease(double progress)
{
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    return curveY(solve(curveX, progress));
}

// The progress at which the eased value reaches `value`.
double unease(double value)
{
    if (value <= 0)
        return 0;
    if (value >= 1)
        return 1;
    return curveX(solve(curveY, value));
}

// Values this close to an end are at it (a hundredth of a point of the aura's glide).
constexpr double near = 1e-4;
// A tick this much later than due was held up (a busy or suspended process): the glide goes on
// from where it was rather than jumping.
constexpr double heldUp = 0.5;

} // namespace

Drift::Drift(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // Never early: a coarse timer may fire a little before the step is due.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Drift::tick);
}

double Drift::valueAt(double seconds, double leg)
{
    if (!(leg > 0))
        return 0;
    const double phase = std::fmod(std::max(0.0, seconds), 2 * leg) / leg;
    return phase < 1 ? ease(phase) : ease(2 - phase);
}

double Drift::nextStepAt(double from, double shown, double step, double leg)
{
    if (!(leg > 0))
        return from;
    step = std::clamp(step, near, 1.0);
    from = std::max(0.0, from);
    // Due now when the glide is already a step away from what is shown, or at an end it does
    // not show: a wake-up comes a little late, past the turn at an end, where the value is
    // still about that end and the way back has begun.
    const double now = valueAt(from, leg);
    const bool atEnd = now < near || now > 1 - near;
    if (std::abs(now - shown) >= step - 1e-9 || (atEnd && std::abs(now - shown) > near))
        return from;
    const double base = from - std::fmod(from, 2 * leg);
    double due;
    if (from - base < leg) // on the way there
        due = base + unease(std::min(1.0, shown + step)) * leg;
    else // on the way back
        due = base + (2 - unease(std::max(0.0, shown - step))) * leg;
    return std::max(from, due);
}

void Drift::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        m_since.start();
        schedule();
    } else {
        m_before = onScreen();
        m_since.invalidate();
        m_timer.stop();
    }
    Q_EMIT runningChanged();
}

void Drift::setLeg(double seconds)
{
    if (seconds == m_leg || !(seconds > 0))
        return;
    m_leg = seconds;
    Q_EMIT legChanged();
    if (m_running)
        schedule();
}

void Drift::setStep(double step)
{
    step = std::clamp(step, near, 1.0);
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
    if (m_running)
        schedule();
}

void Drift::setSoftStep(double step)
{
    setStepOf(m_softStep, step);
}

void Drift::setWholeStep(double step)
{
    setStepOf(m_wholeStep, step);
}

void Drift::setStepOf(double &field, double step)
{
    step = std::clamp(step, 0.0, 1.0);
    if (step == field)
        return;
    field = step;
    Q_EMIT stepChanged();
    if (m_running)
        schedule();
}

double Drift::stepNow() const
{
    if (!TamsorAIApp::drawsInSoftware())
        return m_step;
    if (!TamsorAIApp::softwareSceneGraph() && m_wholeStep > 0)
        return std::max(m_step, m_wholeStep);
    return std::max(m_step, m_softStep);
}

double Drift::onScreen() const
{
    return m_before + (m_since.isValid() ? double(m_since.nsecsElapsed()) / 1e9 : 0.0);
}

void Drift::tick()
{
    double now = onScreen();
    const double due = nextStepAt(now, m_at, stepNow(), m_leg);
    if (due > now) {
        // Woken before the step (the step or the glide changed meanwhile).
        schedule();
        return;
    }
    if (now > m_due + heldUp) {
        m_before -= now - m_due;
        now = m_due;
    }
    double value = valueAt(now, m_leg);
    if (value < near)
        value = 0;
    else if (value > 1 - near)
        value = 1;
    if (value != m_at) {
        m_at = value;
        ++m_steps;
        Q_EMIT atChanged();
    }
    schedule();
}

void Drift::schedule()
{
    if (!m_running)
        return;
    const double now = onScreen();
    m_due = nextStepAt(now, m_at, stepNow(), m_leg);
    // Whole milliseconds, rounded up: the tick comes once the step is due.
    m_timer.start(int(std::ceil((m_due - now) * 1000)));
}

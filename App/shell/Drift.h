#pragma once
// The aura's glide, read from a clock of the time it has been on screen: `at` goes from 0 to 1
// over `leg` seconds with an ease-in-out, back to 0 over the next `leg`, for ever. It changes
// only in steps of `step` (and at the ends of a glide), and the timer wakes only when the next
// step is due, worked out from the curve: a step moves the aura's images and the window draws
// one frame for it; between steps nothing runs. While `running` is false the clock stands
// still and the glide goes on from where it was. Main thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Drift : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Where the glide is, 0 (at rest) to 1 (drifted), eased; told once per step.
    Q_PROPERTY(double at READ at NOTIFY atChanged)
    // The clock runs only while true (the aura is seen in a window that is shown).
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Seconds of one glide, there or back.
    Q_PROPERTY(double leg READ leg WRITE setLeg NOTIFY legChanged)
    // The smallest change of `at` that is shown (0 to 1).
    Q_PROPERTY(double step READ step WRITE setStep NOTIFY stepChanged)
    // The smallest change shown where windows are drawn by the processor (0: the same as
    // `step`): the software renderer, which redraws only what moved.
    Q_PROPERTY(double softStep READ softStep WRITE setSoftStep NOTIFY stepChanged)
    // The same where the processor redraws the whole window at every frame (OpenGL on a
    // software rasterizer; 0: the same as `softStep`).
    Q_PROPERTY(double wholeStep READ wholeStep WRITE setWholeStep NOTIFY stepChanged)
    // Steps shown so far (for checks that count what the window draws).
    Q_PROPERTY(int steps READ steps NOTIFY atChanged)

public:
    explicit Drift(QObject *parent = nullptr);

    [[nodiscard]] double at() const { return m_at; }
    [[nodiscard]] bool running() const { return m_running; }
    void setRunning(bool running);
    [[nodiscard]] double leg() const { return m_leg; }
    void setLeg(double seconds);
    [[nodiscard]] double step() const { return m_step; }
    void setStep(double step);
    [[nodiscard]] double softStep() const { return m_softStep; }
    void setSoftStep(double step);
    [[nodiscard]] double wholeStep() const { return m_wholeStep; }
    void setWholeStep(double step);
    [[nodiscard]] int steps() const { return m_steps; }

    // The glide's value at a time on screen (seconds), and the first time at or after `from`
    // when it has moved `step` away from `shown` or reached the end of its glide: the pure
    // functions the clock is read through.
    [[nodiscard]] static double valueAt(double seconds, double leg);
    [[nodiscard]] static double nextStepAt(double from, double shown, double step, double leg);

Q_SIGNALS:
    void atChanged();
    void runningChanged();
    void legChanged();
    void stepChanged();

private:
    // Sets softStep or wholeStep.
    void setStepOf(double &field, double step);
    [[nodiscard]] double onScreen() const;
    [[nodiscard]] double stepNow() const;
    void tick();
    void schedule();

    QTimer m_timer;
    QElapsedTimer m_since; // since the clock last started
    double m_before = 0; // seconds on screen before that
    double m_due = 0; // seconds on screen when the next step is due
    double m_at = 0;
    double m_leg = 16;
    double m_step = 0.02;
    double m_softStep = 0;
    double m_wholeStep = 0;
    int m_steps = 0;
    bool m_running = false;
};

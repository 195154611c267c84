#pragma once
// A repeating timer for motion sampled from a clock. QML's Timer runs on the animation timeline,
// and each of its ticks makes the window draw a frame even when nothing changed; this one is a
// plain timer, so the window draws only when what it drives moves something.
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Ticker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Milliseconds between ticks.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    // Ticks only while true.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit Ticker(QObject *parent = nullptr);

    [[nodiscard]] int interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    [[nodiscard]] bool running() const { return m_running; }
    void setRunning(bool running);

Q_SIGNALS:
    void tick();
    void intervalChanged();
    void runningChanged();

private:
    QTimer m_timer;
    bool m_running = false;
};

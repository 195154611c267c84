/*
 * Passes a QTimer's timeouts on as tick(), with setters that signal only real changes.
 */
#include "Ticker.h"

Ticker::Ticker(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &Ticker::tick);
}

void Ticker::setInterval(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    Q_EMIT intervalChanged();
}

void Ticker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    // Stopping forgets the time already waited; a restart waits a whole interval.
    if (running)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT runningChanged();
}

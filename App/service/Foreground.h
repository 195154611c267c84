#pragma once
// "The app came back to the foreground": the window becoming active again after the user was
// elsewhere, and the machine waking from sleep, which is where long streams die on a laptop.
// Live streams watch it to notice a stream that went quiet while nobody looked.
#include <QObject>

class Foreground : public QObject
{
    Q_OBJECT

public:
    static Foreground &shared();

    // Tests: behave as if the app had just come back.
    void simulateReturn() { Q_EMIT returned(); }

Q_SIGNALS:
    void returned();

public Q_SLOTS:
    // What the application and logind report; public so tests can play them.
    void applicationStateChanged(Qt::ApplicationState state);
    void prepareForSleep(bool sleeping);

private:
    Foreground();

    bool m_active = false;
};

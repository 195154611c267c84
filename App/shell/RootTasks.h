#pragma once
// The work the root view does besides showing a screen: at start the updater, the menu-bar
// sign-on and, each time the signed-in state changes, a refresh of the store followed by the
// sync engine's watch and a first sync; each time the window becomes active again, a renewal
// of a borrowed token and a sync. It lives as long as the window and is not rebuilt with the
// language. Main thread only.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

class RootTasks : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit RootTasks(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { begin(); }
    // Starts everything once (the window came on screen).
    void begin();

    // The menu command "Check for Updates…".
    Q_INVOKABLE void checkForUpdates();
    // Applies the store's language to the application (direction, locale) before a rebuild.
    Q_INVOKABLE void applyLanguage();

    // What the menu-bar sign-on's change handler does to the store: signed in only when told
    // so and a token is held.
    static void barChanged(bool signedIn);
    // The window's phase changed (tests call it directly).
    void phaseChanged(Qt::ApplicationState state);

Q_SIGNALS:
    // The keyed task has run to its end (refresh, watch, first sync), or was overtaken.
    void keyedTaskEnded();

private:
    QCoro::Task<> keyed(quint64 generation);
    static QCoro::Task<> activated();

    bool m_begun = false;
    Qt::ApplicationState m_phase = Qt::ApplicationInactive;
    // Counts changes of the signed-in state: a task overtaken by a newer one stops.
    quint64 m_generation = 0;
};

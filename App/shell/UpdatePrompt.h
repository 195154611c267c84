#pragma once
// The updater's alerts: one app-modal alert at a time, drawn by the window (Main.qml) from this
// object's properties. `show` replaces whatever alert is there; when no window is on screen yet
// the alert waits, looking again every 0.5 s for at most 20 times, and is dropped after that.
// Main thread only.
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QJSEngine;
class QQmlEngine;

class UpdatePrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // An alert is on screen.
    Q_PROPERTY(bool onScreen READ onScreen NOTIFY changed)
    // Its title and message.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // Its buttons in order: {title, cancel, preferred}; one is preferred (Return's) whenever there
    // is any. None: the alert cannot be closed.
    Q_PROPERTY(QVariantList buttons READ buttonList NOTIFY changed)
    // Whether the alert's going away is animated.
    Q_PROPERTY(bool animated READ animated NOTIFY changed)

public:
    struct Button
    {
        QString title;
        bool cancel = false;
        std::function<void()> action;
    };

    static UpdatePrompt &shared();
    static UpdatePrompt *create(QQmlEngine *, QJSEngine *);

    // Shows one alert with these buttons, taking the place of any alert there (no animation).
    static void show(const QString &title, const QString &message, QList<Button> buttons);
    // Takes the alert away, if there is one.
    static void hide(bool animated);

    // A button of the alert on screen was chosen: the alert goes, then its action runs.
    Q_INVOKABLE void tap(int index);
    // Escape: the cancel button, when the alert has one.
    Q_INVOKABLE void escape();

    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QVariantList buttonList() const;
    [[nodiscard]] bool animated() const { return m_animated; }
    // An alert is held (on screen or waiting for a window).
    [[nodiscard]] bool holding() const { return m_holding; }

    // Whether a window is there to show an alert on; tests replace the test.
    static void setWindowTestForTesting(std::function<bool()> test);

Q_SIGNALS:
    void changed();

private:
    explicit UpdatePrompt(QObject *parent = nullptr);
    void present(quint64 serial, int tries);
    void clear(bool animated);

    QString m_title;
    QString m_message;
    QList<Button> m_buttons;
    bool m_holding = false;
    bool m_onScreen = false;
    bool m_animated = true;
    quint64 m_serial = 0;
};

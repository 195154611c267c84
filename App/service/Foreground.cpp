/*
 * Merges the window becoming active and the machine waking into one signal, returned(). The shared
 * instance subscribes to both reports on its first use, so nothing is heard before that. Waking is
 * told whatever m_active holds.
 */
#include "Foreground.h"

#include <QDBusConnection>
#include <QGuiApplication>

Foreground &Foreground::shared()
{
    static auto *instance = new Foreground;
    return *instance;
}

Foreground::Foreground()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Starts from the real state, so an app already active does not report a return at its
        // next state report.
        m_active = app->applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &Foreground::applicationStateChanged);
    }
    // logind announces sleep with true and waking with false. Without a system bus (a
    // container, a test) there is simply no such signal.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void Foreground::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    // Only the step from not active to active counts; a repeated active report emits nothing.
    const bool back = active && !m_active;
    m_active = active;
    if (back)
        Q_EMIT returned();
}

void Foreground::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        Q_EMIT returned();
}

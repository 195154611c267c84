#include "CaretRest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace {

CaretRest *&instance()
{
    static CaretRest *rest = nullptr;
    return rest;
}

void installAtStart()
{
    CaretRest::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAtStart)

CaretRest::CaretRest(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(std::chrono::seconds(10));
    connect(&m_timer, &QTimer::timeout, this, &CaretRest::rest);
}

void CaretRest::install()
{
    auto *app = QCoreApplication::instance();
    if (!app || instance())
        return;
    instance() = new CaretRest(app);
    app->installEventFilter(instance());
    QObject::connect(app, &QObject::destroyed, [] { instance() = nullptr; });
}

CaretRest *CaretRest::shared()
{
    install();
    return instance();
}

void CaretRest::setAfter(std::chrono::milliseconds after)
{
    m_timer.setInterval(after);
    if (!m_resting)
        m_timer.start();
}

bool CaretRest::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::FocusIn:
        wake();
        break;
    default:
        // The count starts with the application's first events (made during the application
        // object's construction, this has no event loop to time with yet).
        if (!m_resting && !m_timer.isActive())
            m_timer.start();
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretRest::rest()
{
    // Only a GUI application has text cursors; a desktop that does not blink keeps its way.
    if (m_resting || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    auto *hints = QGuiApplication::styleHints();
    if (hints->cursorFlashTime() <= 0)
        return;
    m_flash = hints->cursorFlashTime();
    m_resting = true;
    hints->setCursorFlashTime(0);
    Q_EMIT restingChanged();
}

void CaretRest::wake()
{
    m_timer.start();
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flash);
    Q_EMIT restingChanged();
}

#include "GiveBack.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <malloc.h>

void GiveBack::afterScreen(QQuickWindow *window)
{
    if (!window || m_waiting == window)
        return;
    m_waiting = window;
    // Queued behind the screen's deferred deletions; then the window draws once without its
    // nodes (the render thread frees them as it takes the scene), and only then is the rest
    // given back.
    QTimer::singleShot(0, this, [this, window = QPointer<QQuickWindow>(window)] {
        if (!window) {
            m_waiting.clear();
            return;
        }
        if (QQmlEngine *engine = qmlEngine(this))
            engine->collectGarbage();
        QObject::connect(
            window, &QQuickWindow::frameSwapped, this,
            [this, window] {
                // Out of the render thread's signal, on the main thread.
                QTimer::singleShot(0, this, [this, window] { now(window); });
            },
            Qt::SingleShotConnection);
        window->update();
    });
}

void GiveBack::now(QQuickWindow *window)
{
    m_waiting.clear();
    if (window)
        window->releaseResources();
    malloc_trim(0);
    Q_EMIT given();
}

#pragma once
// Gives back what a screen held once it has gone: its QML objects that only the garbage
// collector would end, the graphics caches its frames filled (glyphs, pipelines, vertex pools:
// kept by the renderer for the next frame, and made again when wanted), and the C library's
// free memory, which otherwise stays with the process in every thread's heap. A long answer
// or a large table leaves tens of megabytes of each.
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class GiveBack : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Once the screen's items (ended with deleteLater) are gone and the window has drawn
    // without them: collects the QML garbage, releases the window's cached graphics resources
    // and trims the C library's heaps. Calls made before that are one.
    Q_INVOKABLE void afterScreen(QQuickWindow *window);

Q_SIGNALS:
    // It was done (for checks).
    void given();

private:
    void now(QQuickWindow *window);

    QPointer<QQuickWindow> m_waiting;
};

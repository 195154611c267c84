#pragma once
// A benchmark's window: a QML scene given as text, made in an engine that sees the app's
// modules, drawn by the software renderer offscreen unless the environment names others.
#include <QByteArray>
#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <memory>

namespace BenchScene {

// Before the application object: the renderer and platform a benchmark runs on by default.
inline void defaults()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The scene's window, its root kept in `root`; null (with the errors said) when it can't be made.
inline QQuickWindow *open(QQmlEngine &engine, const char *scene, std::unique_ptr<QObject> &root)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(scene, QUrl(QStringLiteral("bench.qml")));
    root.reset(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        qWarning() << component.errors();
    return window;
}

} // namespace BenchScene

// tamsor-baseline: the smallest Qt Quick program worth comparing the app's start with: one
// window with a heading, a text field and a button (Controls, default style). The start-up
// benchmark runs it the same way as the app, so the ratio of the two is what the app's own
// work costs.
//
// With TAMSOR_FIRST_FRAME set it prints "first-frame <ms since 1970>" on stderr at its first
// frame, as the app does.
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/TamsorBaseline/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window && qEnvironmentVariableIsSet("TAMSOR_FIRST_FRAME")) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] { fprintf(stderr, "first-frame %lld\n", QDateTime::currentMSecsSinceEpoch()); },
            Qt::SingleShotConnection);
    }
    return app.exec();
}

// tamsor-shot [--qml <url>] [--wait <ms>] [--size <w>x<h>] <out.png>
// Loads the app's root window (or another QML window) as the app would, lets it settle, and
// writes what it shows to a PNG. The interface language is the "lang" setting in force, so run
// it with a scratch config folder (tools/testing/shot.sh does).
#include "TamsorAIApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("qml"), QStringLiteral("Window to load"), QStringLiteral("url")});
    parser.addOption({QStringLiteral("wait"), QStringLiteral("Milliseconds to settle"), QStringLiteral("ms"),
                      QStringLiteral("1500")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size"), QStringLiteral("WxH")});
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("PNG to write"));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    TamsorAIApp::applyLanguage();
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    if (parser.isSet(QStringLiteral("qml"))) {
        TamsorAIApp::addImportPaths(engine);
        engine.load(QUrl(parser.value(QStringLiteral("qml"))));
        if (!engine.rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    } else {
        window = TamsorAIApp::load(engine);
    }
    if (!window)
        return 1;
    if (parser.isSet(QStringLiteral("size"))) {
        const auto parts = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
        if (parts.size() == 2)
            window->resize(parts[0].toInt(), parts[1].toInt());
    }
    window->show();

    const auto out = parser.positionalArguments().constFirst();
    int status = 1;
    QTimer::singleShot(parser.value(QStringLiteral("wait")).toInt(), &app, [&] {
        status = window->grabWindow().save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}

#include "TamsorAIApp.h"

#include "Lang.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "Store.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <unistd.h>

namespace TamsorAIApp {

void prepare()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tamsor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tamsor.ai"));
    // The in-app browser: the web engine's page sandbox refuses to start for root (containers,
    // CI), and the engine must be set up before the application object exists.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
}

void applyLanguage()
{
    const bool arabic = Lang::arabic();
    QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    QLocale::setDefault(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
}

QQuickWindow *load(QQmlApplicationEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tamsor/Shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

int run(int &argc, char **argv)
{
    prepare();
    // Widgets-based application: the charts of pages need it.
    QApplication app(argc, argv);

    SingleInstance instance(QStringLiteral("tamsor-ai"));
    if (!instance.claim())
        return 0;

    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSOR_VERSION));
    // The app state first: signed in when a token is held, the language in force.
    Store::shared();
    applyLanguage();
    QQmlApplicationEngine engine;
    auto *window = load(engine);
    if (!window)
        return 1;
    // For the start-up benchmark (tools/testing/bench-startup.sh): when the first frame is on
    // screen, in milliseconds since 1970.
    if (qEnvironmentVariableIsSet("TAMSOR_FIRST_FRAME")) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] { fprintf(stderr, "first-frame %lld\n", QDateTime::currentMSecsSinceEpoch()); },
            Qt::SingleShotConnection);
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, window, [window] {
        window->show();
        window->raise();
        window->requestActivate();
    });
    return app.exec();
}

} // namespace TamsorAIApp

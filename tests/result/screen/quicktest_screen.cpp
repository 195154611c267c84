// Entry point of the result screen's Quick Test suite: the shared set-up, plus the interface
// language from TAMSOR_TEST_LANG (written to this scratch run's settings before anything reads
// it), the screenshot folder from TAMSOR_SHOTS as shotsDir, and the job feed as jobFeed (which also
// records the addresses the desktop would have opened).
#include "JobFeed.h"
#include "Settings.h"
#include "Share.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("shotsDir"), qEnvironmentVariable("TAMSOR_SHOTS"));
        engine->rootContext()->setContextProperty(QStringLiteral("jobFeed"), new JobFeed(engine));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TAMSOR_SHOTS"))
        QDir().mkpath(qEnvironmentVariable("TAMSOR_SHOTS"));
    if (qEnvironmentVariableIsSet("TAMSOR_TEST_LANG"))
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG"));
    // The hand-off's pages are recorded, never opened.
    Share::setOpenerForTesting([](const QUrl &url) {
        JobFeed::record(url);
        return true;
    });
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_resultscreen", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_screen.moc"

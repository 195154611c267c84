// Entry point of the answer views' Quick Test suites: as the shared one, plus the interface
// language from TAMSOR_TEST_LANG (written to this scratch run's settings before anything reads
// it) and the screenshot folder from TAMSOR_SHOTS as the context property shotsDir.
#include "Settings.h"

#include <QApplication>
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
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TAMSOR_TEST_LANG"))
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG"));
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_result_views", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_result.moc"

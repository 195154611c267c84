// Entry point of the Connect screen's Quick Test suite: the interface language from
// TAMSOR_TEST_LANG, written to this scratch run's settings before anything reads it.
#include "Settings.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TAMSOR_TEST_LANG"))
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG"));
    // The screen's numbers follow the locale the app sets from the language.
    if (qEnvironmentVariable("TAMSOR_TEST_LANG") == QLatin1String("ar"))
        QLocale::setDefault(QLocale(QLocale::Arabic));
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_connectscreen", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_connect.moc"

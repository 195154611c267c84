// Entry point of the Qt Quick Test suites. The app's QML modules come from the linked
// libraries, so only the qrc import path is needed. A widgets application, as in the app,
// because the charts need one.
#include <QApplication>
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
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, TAMSOR_QML_TEST_NAME, QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_main.moc"

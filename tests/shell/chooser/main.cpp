// The app's own file dialog and the chooser over it, on screen: a scratch folder of files to
// list, pick and save over, made and read back by the `Disk` helper. Runs once per interface
// language (TAMSOR_TEST_LANG).
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class Disk : public QObject
{
    Q_OBJECT
    // A scratch folder, emptied by clear().
    Q_PROPERTY(QUrl folder READ folder CONSTANT)

public:
    [[nodiscard]] QUrl folder() const { return QUrl::fromLocalFile(m_dir.path()); }
    // Empties the folder and fills it with these files (names), each holding its own name.
    Q_INVOKABLE void fill(const QStringList &names)
    {
        QDir dir(m_dir.path());
        dir.removeRecursively();
        QDir().mkpath(m_dir.path());
        for (const auto &name : names) {
            if (name.endsWith(QLatin1Char('/'))) {
                dir.mkpath(name);
                continue;
            }
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::WriteOnly))
                f.write(name.toUtf8());
        }
    }
    Q_INVOKABLE QUrl url(const QString &name) const { return QUrl::fromLocalFile(QDir(m_dir.path()).filePath(name)); }
    Q_INVOKABLE QString read(const QString &name) const
    {
        QFile f(QDir(m_dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }
    Q_INVOKABLE QString shots() const
    {
        const auto dir = qEnvironmentVariable("TAMSOR_SHOTS");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        return dir;
    }

private:
    QTemporaryDir m_dir;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        static Disk disk;
        qmlRegisterSingletonInstance("Tamsor.Testing", 1, 0, "Disk", &disk);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_chooser", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"

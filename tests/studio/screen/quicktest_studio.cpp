// Entry point of the studio screen's Quick Test suite: the stand-in service (demo answers
// where no rule matches, signed in to the demo with a token held in memory) as standIn, the
// interface language from TAMSOR_TEST_LANG, the screenshot folder from TAMSOR_SHOTS as
// shotsDir, two pictures to choose as photoFiles and two files that give no photo as otherFiles.
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "PickFixture.h"
#include "Settings.h"
#include "StandInBridge.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public:
    StandIn *standIn = nullptr;
    QVariantList photoFiles;
    QVariantMap otherFiles;
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("shotsDir"), qEnvironmentVariable("TAMSOR_SHOTS"));
        engine->rootContext()->setContextProperty(QStringLiteral("standIn"), new StandInBridge(standIn, engine));
        engine->rootContext()->setContextProperty(QStringLiteral("photoFiles"), photoFiles);
        engine->rootContext()->setContextProperty(QStringLiteral("otherFiles"), otherFiles);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TAMSOR_SHOTS"))
        QDir().mkpath(qEnvironmentVariable("TAMSOR_SHOTS"));
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    StandIn standIn(true);
    if (!standIn.running())
        return 1;
    Settings::set(QStringLiteral("apiBase"), standIn.base().toString());
    MemoryKeychain keychain;
    Keychain::setBackendForTesting(&keychain);
    Setup setup;
    setup.standIn = &standIn;
    // Two pictures to choose in the file chooser's place.
    QTemporaryDir pictures;
    for (const QColor &colour : {QColor(Qt::green), QColor(Qt::magenta)}) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = pictures.filePath(colour.name().mid(1) + QStringLiteral(".png"));
        image.save(path);
        setup.photoFiles << QUrl::fromLocalFile(path);
    }
    // Files that give no photo: a PDF saved as ".jpg" and a phone's HEIC photo.
    setup.otherFiles.insert(QStringLiteral("pdf"),
                            PickFixture::write(QDir(pictures.path()), QStringLiteral("scan.jpg"),
                                               PickFixture::pdf(QStringLiteral("Opening hours: nine to five"))));
    setup.otherFiles.insert(QStringLiteral("heic"),
                            PickFixture::write(QDir(pictures.path()), QStringLiteral("IMG_0042.heic"), PickFixture::heic()));
    const int failed = quick_test_main_with_setup(argc, argv, "tst_studioscreen", QUICK_TEST_SOURCE_DIR, &setup);
    Keychain::setBackendForTesting(nullptr);
    return failed;
}

#include "quicktest_studio.moc"

// Entry point of the paid-controls suite: the home screen with its real Home against the
// stand-in service (demo answers where no rule matches, signed in with a token held in
// memory) as standIn, and `kit` for what the suite cannot make in QML.
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "Spend.h"
#include "StandInBridge.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class PaidKit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Presses of paid controls still waiting for the service.
    Q_INVOKABLE int waiting() const { return Spend::waitingForTesting(); }
    // Runs and pages still under way (their records are removed when they end).
    Q_INVOKABLE int working() const { return int(PendingJobs::shared().items().size()); }
    // An attached photo as the composer holds it: a small JPEG and its preview.
    Q_INVOKABLE QVariantMap photo() const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 82);
        return {{QStringLiteral("mime"), QStringLiteral("image/jpeg")},
                {QStringLiteral("data"), QString::fromLatin1(jpeg.toBase64())},
                {QStringLiteral("preview"), image}};
    }
};

class Setup : public QObject
{
    Q_OBJECT
public:
    StandIn *standIn = nullptr;
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("standIn"), new StandInBridge(standIn, engine));
        engine->rootContext()->setContextProperty(QStringLiteral("kit"), new PaidKit(engine));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    Settings::set(QStringLiteral("setupDone"), true);
    StandIn standIn(true);
    if (!standIn.running())
        return 1;
    Settings::set(QStringLiteral("apiBase"), standIn.base().toString());
    MemoryKeychain keychain;
    Keychain::setBackendForTesting(&keychain);
    Setup setup;
    setup.standIn = &standIn;
    const int failed = quick_test_main_with_setup(argc, argv, "tst_paidonce", QUICK_TEST_SOURCE_DIR, &setup);
    Keychain::setBackendForTesting(nullptr);
    return failed;
}

#include "quicktest_paid.moc"

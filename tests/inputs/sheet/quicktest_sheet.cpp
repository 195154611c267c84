// Entry point of the attach sheet's suite, run once in each language: the recent-photos store
// filled to order with small distinct JPEGs, the stored bytes read back, and files that give no
// photo for the camera's file dialog.
#include "PickFixture.h"
#include "RecentPhotos.h"
#include "Settings.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class PhotoFixture : public QObject
{
    Q_OBJECT
public:
    // A small JPEG of its own colour (with a number drawn in), as Base64.
    Q_INVOKABLE static QString jpeg(int n)
    {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((n * 47) % 360, 160, 230));
        for (int y = 0; y < 12 + n % 60; ++y)
            for (int x = 0; x < 120; ++x)
                image.setPixel(x, y, qRgb(40, 40, 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(image);
        return QString::fromLatin1(bytes.toBase64());
    }
    // Keeps photos 1..count, the last one kept first in the list.
    Q_INVOKABLE static void fill(int count)
    {
        for (int n = 1; n <= count; ++n)
            RecentPhotos::shared().keep(jpeg(n));
    }
    // Empties the store.
    Q_INVOKABLE static void clear()
    {
        QDir dir(RecentPhotos::shared().dir());
        for (const auto &name : dir.entryList(QDir::Files))
            dir.remove(name);
        RecentPhotos::shared().reload();
    }
    // A stored file's bytes as Base64.
    Q_INVOKABLE static QString stored(const QUrl &file)
    {
        QFile f(file.toLocalFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toBase64()) : QString();
    }
    // A file as a file dialog may give it: "pdf" a PDF of words, "heic" a phone's HEIC photo.
    Q_INVOKABLE QUrl picked(const QString &name, const QString &kind)
    {
        const QByteArray bytes = kind == QLatin1String("pdf") ? PickFixture::pdf(QStringLiteral("Opening hours")) : PickFixture::heic();
        return PickFixture::write(QDir(m_files.path()), name, bytes);
    }
    Q_INVOKABLE static QString shotsFolder() { return qEnvironmentVariable("TAMSOR_SHOTS"); }
    Q_INVOKABLE static bool exists(const QUrl &file) { return QFile::exists(file.toLocalFile()); }

private:
    QTemporaryDir m_files;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        static PhotoFixture fixture;
        qmlRegisterSingletonInstance("Tamsor.Testing", 1, 0, "PhotoFixture", &fixture);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_attachsheet", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quicktest_sheet.moc"

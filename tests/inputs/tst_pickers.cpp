// Where "Photo library" and "Files" open: the desktop's Pictures and Documents folders as its
// user-dirs file names them, the usual names without one, and the home folder when the folder
// is missing (never the folder the app was started from). Both take several files and name
// their filters in words.
#include "Places.h"
#include "TamsorAIApp.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestPickers : public QObject
{
    Q_OBJECT

    QString m_home = QDir::homePath();
    QString m_userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/user-dirs.dirs"_s;

    // A fresh home: no user-dirs file and none of the folders.
    void clear()
    {
        QFile::remove(m_userDirs);
        for (const auto &name : {u"Pictures"_s, u"Documents"_s, u"Bilder"_s, u"Dokumente"_s})
            QDir(m_home + u'/' + name).removeRecursively();
    }

    std::unique_ptr<QObject> make(QQmlEngine &engine, const QByteArray &type)
    {
        QQmlComponent component(&engine);
        component.setData("import Tamsor.Inputs\n" + type + " {}\n", QUrl::fromLocalFile(QDir::tempPath() + u"/picker.qml"_s));
        std::unique_ptr<QObject> made(component.create());
        if (!made)
            qWarning().noquote() << component.errorString();
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The scratch home of the test runner, never the user's.
        QVERIFY(m_home.contains(u"tamsor-test"_s));
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
    void cleanup() { clear(); }

    void startFolders_data()
    {
        QTest::addColumn<QByteArray>("userDirs"); // empty: no such file
        QTest::addColumn<QStringList>("made");     // folders made in the home folder
        QTest::addColumn<QString>("pictures");     // relative to home; "" is home itself
        QTest::addColumn<QString>("documents");
        const QByteArray german = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
        QTest::newRow("named by user-dirs") << german << QStringList{u"Bilder"_s, u"Dokumente"_s} << u"Bilder"_s
                                            << u"Dokumente"_s;
        QTest::newRow("named but missing: home") << german << QStringList{u"Pictures"_s, u"Documents"_s} << QString()
                                                 << QString();
        QTest::newRow("no user-dirs: the usual names") << QByteArray() << QStringList{u"Pictures"_s, u"Documents"_s}
                                                       << u"Pictures"_s << u"Documents"_s;
        QTest::newRow("only Pictures") << QByteArray() << QStringList{u"Pictures"_s} << u"Pictures"_s << QString();
        QTest::newRow("nothing: home") << QByteArray() << QStringList{} << QString() << QString();
    }
    void startFolders()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, made);
        QFETCH(QString, pictures);
        QFETCH(QString, documents);
        clear();
        if (!userDirs.isEmpty()) {
            QFile file(m_userDirs);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs);
        }
        for (const auto &name : made)
            QVERIFY(QDir().mkpath(m_home + u'/' + name));
        const auto under = [this](const QString &name) { return name.isEmpty() ? m_home : m_home + u'/' + name; };
        QCOMPARE(Places::picturesFolder(), under(pictures));
        QCOMPARE(Places::documentsFolder(), under(documents));

        // The dialogs take their start folders from there.
        QQmlEngine engine;
        TamsorAIApp::addImportPaths(engine);
        const auto library = make(engine, "PhotoLibrary");
        const auto files = make(engine, "FilePicker");
        QVERIFY(library && files);
        QCOMPARE(library->property("currentFolder").toUrl(), QUrl::fromLocalFile(under(pictures)));
        QCOMPARE(files->property("currentFolder").toUrl(), QUrl::fromLocalFile(under(documents)));
    }

    // Several files at once, and filters shown by their names without the patterns.
    void severalFilesNamedFilters()
    {
        QQmlEngine engine;
        TamsorAIApp::addImportPaths(engine);
        for (const QByteArray type : {"PhotoLibrary", "FilePicker"}) {
            const auto dialog = make(engine, type);
            QVERIFY(dialog);
            QVERIFY2(dialog->property("multiple").toBool(), type.constData());
            dialog->setProperty("nameFilters", QStringList{QStringLiteral("PDF documents (*.pdf)")});
            QStringList names;
            for (const auto &filter : dialog->property("filters").toList())
                names << filter.toMap().value(QStringLiteral("name")).toString();
            QCOMPARE(names, (QStringList{QStringLiteral("PDF documents"), QStringLiteral("All files")}));
        }
        const auto single = make(engine, "PhotoLibrary");
        single->setProperty("single", true);
        QVERIFY(!single->property("multiple").toBool());
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"

// Saving through the desktop's own file dialog (the file-chooser portal, played by the stand-in
// on the private session bus): a folder that takes no files brings the desktop's dialog back at
// once, in that folder with the typed name, its title saying why; cancelling that dialog, or
// closing it another way, ends the save: the app's own dialog never follows it.
#include "PortalStandIn.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSavePortal : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalStandIn> portal;
    QQmlEngine engine;

    // A share menu saving a text, as the result screen has it.
    std::unique_ptr<QObject> shareView()
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tamsor.Result\n"
                          "ActivityView { text: \"Three days in Lisbon\"; subject: \"Lisbon\" }",
                          QUrl::fromLocalFile(QDir::temp().filePath(u"save.qml"_s)));
        std::unique_ptr<QObject> view(component.create());
        if (!view)
            qWarning() << component.errors();
        return view;
    }
    static QObject *chooserOf(QObject *view) { return view->property("saveChooser").value<QObject *>(); }
    static void act(QObject *view, const QString &key)
    {
        QMetaObject::invokeMethod(view, "act", Q_ARG(QVariant, key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run through run-test.sh --keyring)");
        portal = std::make_unique<PortalStandIn>();
        QVERIFY(portal->start());
        engine.addImportPath(u"qrc:/qt/qml"_s);
    }

    void cleanup() { Settings::set(u"lang"_s, u"en"_s); }

    // The folder refuses the file: the desktop's dialog comes back with the reason as its
    // title, in that folder with the name that was typed. However the user then closes it, the
    // save ends there.
    void aRefusedFolderAsksOnceMore_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<uint>("closed");
        QTest::addColumn<QString>("why");
        const QString en = u"You can't save in that folder. Choose another."_s;
        const QString ar = u"لا يمكنك الحفظ في هذا المجلد. اختر مجلدًا آخر."_s;
        QTest::newRow("cancelled") << u"en"_s << 1u << en;
        QTest::newRow("closed with Escape or its window") << u"en"_s << 2u << en;
        QTest::newRow("Arabic, cancelled") << u"ar"_s << 1u << ar;
    }
    void aRefusedFolderAsksOnceMore()
    {
        QFETCH(QString, lang);
        QFETCH(uint, closed);
        QFETCH(QString, why);
        Settings::set(u"lang"_s, lang);
        const auto before = portal->fileCalls().size();
        auto view = shareView();
        QVERIFY(view);
        QObject *chooser = chooserOf(view.get());
        QVERIFY(chooser);
        QSignalSpy said(view.get(), SIGNAL(say(QString)));
        QSignalSpy cancelled(chooser, SIGNAL(cancelled()));

        act(view.get(), u"save"_s);
        QTRY_COMPARE(portal->fileCalls().size(), before + 1);
        const auto first = portal->fileCalls().last();
        QCOMPARE(first.method, u"SaveFile"_s);
        QCOMPARE(first.title, lang == "ar"_L1 ? u"احفظه في ملف"_s : u"Save as a file"_s);

        // The user picks a folder that takes no files, even for root.
        QVERIFY(portal->respond(0, {u"file:///sys/Lisbon%20notes.txt"_s}));
        QTRY_COMPARE(portal->fileCalls().size(), before + 2);
        const auto again = portal->fileCalls().last();
        QCOMPARE(again.method, u"SaveFile"_s);
        QCOMPARE(again.title, why);
        QCOMPARE(again.options.value(u"current_folder"_s).toByteArray(), QByteArray("/sys") + '\0');
        QCOMPARE(again.options.value(u"current_name"_s).toString(), u"Lisbon notes.txt"_s);
        QVERIFY(chooser->property("shown").toBool());
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0).at(0).toString(), why);

        // Closed: the save ends, and no dialog of the app's own follows.
        QVERIFY(portal->respond(closed));
        QTRY_COMPARE(cancelled.size(), 1);
        QVERIFY(!chooser->property("shown").toBool());
        QVERIFY(chooser->property("dialog").isNull() || chooser->property("dialog").value<QObject *>() == nullptr);
        QCOMPARE(portal->fileCalls().size(), before + 2);
        QCOMPARE(said.size(), 1);

        // The next save asks afresh, under the dialog's own title.
        act(view.get(), u"save"_s);
        QTRY_COMPARE(portal->fileCalls().size(), before + 3);
        QCOMPARE(portal->fileCalls().last().title, lang == "ar"_L1 ? u"احفظه في ملف"_s : u"Save as a file"_s);
        QVERIFY(portal->respond(1));
        QTRY_COMPARE(cancelled.size(), 2);
        QVERIFY(!chooser->property("shown").toBool());
    }

    // A folder that takes the file: saved once, "Saved" said, no second question.
    void aGoodFolderSaves()
    {
        QTemporaryDir dir;
        const QString target = QDir(dir.path()).filePath(u"Lisbon.txt"_s);
        auto view = shareView();
        QVERIFY(view);
        QSignalSpy said(view.get(), SIGNAL(say(QString)));
        const auto before = portal->fileCalls().size();
        portal->answerNext(0, {QString::fromUtf8(QUrl::fromLocalFile(target).toEncoded())});
        act(view.get(), u"save"_s);
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0).at(0).toString(), u"Saved"_s);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Three days in Lisbon"));
        QCOMPARE(portal->fileCalls().size(), before + 1);
        QVERIFY(!chooserOf(view.get())->property("shown").toBool());
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Settings::set(u"lang"_s, u"en"_s);
    TestSavePortal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saveportal.moc"

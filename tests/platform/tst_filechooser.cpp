// Asking the desktop's file-chooser portal which files to open or where to save: the portal
// stand-in (tests/support/PortalStandIn) on the private session bus takes the calls with the
// portal's own signatures (OpenFile/SaveFile(s, s, a{sv}) -> o) and answers on the request
// object, as the real one does, with the Response signal (u, a{sv}) carrying "uris".
#include "FileChooser.h"
#include "PortalStandIn.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

// A desktop portal without a file chooser: the object is there, the interface is not.
class OtherPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public Q_SLOTS:
    QString Version() { return QStringLiteral("1"); }
};

QList<PortalFilter> filtersOf(const QVariant &value)
{
    QList<PortalFilter> filters;
    value.value<QDBusArgument>() >> filters;
    return filters;
}

PortalFilter filterOf(const QVariant &value)
{
    PortalFilter filter;
    value.value<QDBusArgument>() >> filter;
    return filter;
}

FileChooser::Request saveRequest()
{
    FileChooser::Request r;
    r.save = true;
    r.title = QStringLiteral("Save a copy");
    r.acceptLabel = QStringLiteral("Save");
    r.folder = QStringLiteral("/home/me/Documents/مستندات");
    r.name = QStringLiteral("Three days in Lisbon.md");
    return r;
}
} // namespace

class TestFileChooser : public QObject
{
    Q_OBJECT

    std::unique_ptr<PortalStandIn> portal;

    PortalStandIn::FileCall last() const { return portal->fileCalls().last(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run through run-test.sh --keyring)");
        portal = std::make_unique<PortalStandIn>();
        qDBusRegisterMetaType<PortalFilter::Rule>();
        qDBusRegisterMetaType<QList<PortalFilter::Rule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
    }
    void init()
    {
        portal->forgetFileCalls();
        QVERIFY(portal->start());
    }
    void cleanup() { portal->stop(); }

    // Saving: the dialog gets the proposed name and folder (bytes ending in NUL), the labels
    // and the token of the request whose answer it sends; the chosen address comes back
    // decoded.
    void savesWhereTheUserChose()
    {
        portal->answerNext(0, {QStringLiteral("file:///home/me/Documents/My%20notes%20%D9%85.md")});
        FileChooser chooser;
        QSignalSpy answers(&chooser, &FileChooser::answered);
        QVERIFY(chooser.ask(saveRequest()));
        QVERIFY(chooser.waiting());
        QTRY_COMPARE(answers.count(), 1);
        QVERIFY(!chooser.waiting());
        const auto call = last();
        QCOMPARE(call.method, QStringLiteral("SaveFile"));
        QCOMPARE(call.title, QStringLiteral("Save a copy"));
        QCOMPARE(call.options.value(QStringLiteral("current_name")).toString(), QStringLiteral("Three days in Lisbon.md"));
        QCOMPARE(call.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QStringLiteral("/home/me/Documents/مستندات").toUtf8() + '\0');
        QCOMPARE(call.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Save"));
        QVERIFY(call.options.value(QStringLiteral("modal")).toBool());
        QVERIFY(!call.options.value(QStringLiteral("handle_token")).toString().isEmpty());
        QVERIFY(!call.options.contains(QStringLiteral("multiple")));
        QCOMPARE(answers.at(0).at(0).value<FileChooser::Outcome>(), FileChooser::Outcome::Chosen);
        QCOMPARE(answers.at(0).at(1).value<QList<QUrl>>(),
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromUtf8("/home/me/Documents/My notes م.md"))});
    }

    // Opening: several files at once, the filters named in words with their patterns (and the
    // patterns in capitals, for dialogs that match by case), the first in force.
    void opensSeveralWithNamedFilters()
    {
        portal->answerNext(0, {QStringLiteral("file:///p/a.png"), QStringLiteral("file:///p/b%20c.jpg")});
        FileChooser chooser;
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        FileChooser::Request r;
        r.title = QStringLiteral("Choose photos");
        r.multiple = true;
        r.filters = {{QStringLiteral("Photos"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}},
                     {QStringLiteral("All files"), {QStringLiteral("*")}}};
        QVERIFY(chooser.ask(r));
        QTRY_COMPARE(chosen.count(), 1);
        const auto call = last();
        QCOMPARE(call.method, QStringLiteral("OpenFile"));
        QVERIFY(call.options.value(QStringLiteral("multiple")).toBool());
        const auto filters = filtersOf(call.options.value(QStringLiteral("filters")));
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters.at(0).name, QStringLiteral("Photos"));
        QStringList patterns;
        for (const auto &rule : filters.at(0).rules) {
            QCOMPARE(rule.kind, 0u);
            patterns << rule.pattern;
        }
        QCOMPARE(patterns, (QStringList{"*.png", "*.PNG", "*.jpg", "*.JPG"}));
        QCOMPARE(filters.at(1).rules.size(), 1);
        QCOMPARE(filterOf(call.options.value(QStringLiteral("current_filter"))).name, QStringLiteral("Photos"));
        QCOMPARE(chosen.at(0).at(0).value<QList<QUrl>>(),
                 (QList<QUrl>{QUrl::fromLocalFile("/p/a.png"), QUrl::fromLocalFile("/p/b c.jpg")}));
    }

    // How each answer of the portal is read.
    void answers_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<bool>("ownPath");
        QTest::addColumn<FileChooser::Outcome>("outcome");
        QTest::addColumn<int>("files");
        QTest::newRow("chosen") << 0u << QStringList{"file:///a/b.txt"} << false << FileChooser::Outcome::Chosen << 1;
        QTest::newRow("cancelled") << 1u << QStringList() << false << FileChooser::Outcome::Cancelled << 0;
        // The dialog was closed some other way (its window, Escape): the user is done with it,
        // and no dialog of the app's own asks again.
        QTest::newRow("closed some other way") << 2u << QStringList() << false << FileChooser::Outcome::Cancelled << 0;
        QTest::newRow("an answer the portal doesn't name") << 7u << QStringList{"file:///a/b.txt"} << false
                                                           << FileChooser::Outcome::Cancelled << 0;
        QTest::newRow("success, no files") << 0u << QStringList() << false << FileChooser::Outcome::Cancelled << 0;
        QTest::newRow("only remote addresses") << 0u << QStringList{"sftp://host/x.txt", "https://e.com/y"} << false
                                               << FileChooser::Outcome::Cancelled << 0;
        QTest::newRow("local kept, remote dropped") << 0u << QStringList{"https://e.com/y", "file:///a/c.txt"} << false
                                                    << FileChooser::Outcome::Chosen << 1;
        QTest::newRow("request path of the portal's own") << 0u << QStringList{"file:///a/b.txt"} << true
                                                          << FileChooser::Outcome::Chosen << 1;
    }
    void answers()
    {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(bool, ownPath);
        QFETCH(FileChooser::Outcome, outcome);
        QFETCH(int, files);
        // Answered only once the caller knows the path, so an own path is heard too.
        portal->setOwnRequestPaths(ownPath);
        FileChooser chooser;
        QSignalSpy answers(&chooser, &FileChooser::answered);
        QVERIFY(chooser.ask(saveRequest()));
        QTRY_COMPARE(portal->fileCalls().size(), 1);
        QTRY_COMPARE(chooser.requestPath(), last().requestPath);
        QVERIFY(portal->respond(response, uris));
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(answers.at(0).at(0).value<FileChooser::Outcome>(), outcome);
        QCOMPARE(answers.at(0).at(1).value<QList<QUrl>>().size(), files);
        QVERIFY(!chooser.waiting());
    }

    // No portal on the bus, or one without a file chooser: the app's own dialog is wanted.
    void unavailable_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("no portal") << "none";
        QTest::newRow("portal without a chooser") << "other";
        QTest::newRow("no session bus") << "no bus";
    }
    void unavailable()
    {
        QFETCH(QString, desktop);
        portal->stop();
        OtherPortal other;
        auto otherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-portal"));
        const auto gone = qScopeGuard([&otherBus] {
            otherBus.unregisterService(service);
            otherBus.unregisterObject(path);
            QDBusConnection::disconnectFromBus(QStringLiteral("other-portal"));
        });
        if (desktop == QLatin1String("other")) {
            QVERIFY(otherBus.registerObject(path, &other, QDBusConnection::ExportAllSlots));
            QVERIFY(otherBus.registerService(service));
        }
        FileChooser chooser;
        QSignalSpy unavailable(&chooser, &FileChooser::unavailable);
        const auto bus = desktop == QLatin1String("no bus") ? QDBusConnection(QStringLiteral("nothing"))
                                                              : QDBusConnection::sessionBus();
        QVERIFY(chooser.ask(saveRequest(), bus));
        // Told after the call returned, never inside it.
        QCOMPARE(unavailable.count(), 0);
        QTRY_COMPARE(unavailable.count(), 1);
        QVERIFY(!chooser.waiting());
        QVERIFY(portal->fileCalls().isEmpty());
    }

    // A portal that goes away while its dialog is up will not answer: the app's own dialog.
    void portalGoesAwayWhileAsking()
    {
        FileChooser chooser;
        QSignalSpy unavailable(&chooser, &FileChooser::unavailable);
        QVERIFY(chooser.ask(saveRequest()));
        QTRY_COMPARE(portal->fileCalls().size(), 1);
        portal->stop();
        QTRY_COMPARE(unavailable.count(), 1);
    }

    // One question at a time; an answer to an older request, or to another caller's, changes
    // nothing.
    void oneQuestionAtATime()
    {
        FileChooser chooser;
        QSignalSpy answers(&chooser, &FileChooser::answered);
        QVERIFY(chooser.ask(saveRequest()));
        QVERIFY(!chooser.ask(saveRequest()));
        QTRY_COMPARE(portal->fileCalls().size(), 1);
        const auto asked = last().requestPath;
        QVERIFY(portal->respondOn(path + QStringLiteral("/request/other_app/t1"), 0, {QStringLiteral("file:///elsewhere.txt")}));
        QVERIFY(portal->respond(0, {QStringLiteral("file:///mine.txt")}));
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(answers.at(0).at(1).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/mine.txt")});
        // The same request answered again: nothing more.
        QVERIFY(portal->respondOn(asked, 0, {QStringLiteral("file:///again.txt")}));
        // The next question is heard, so the stale answer has been read by then.
        portal->answerNext(0, {QStringLiteral("file:///next.txt")});
        QVERIFY(chooser.ask(saveRequest()));
        QTRY_COMPARE(answers.count(), 2);
        QCOMPARE(answers.at(1).at(1).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/next.txt")});
    }

    void windowHandle()
    {
        QCOMPARE(FileChooser::windowHandle(nullptr), QString());
    }
};

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"

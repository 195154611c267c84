// Asking the desktop's file-chooser portal which files to open or where to save: a stand-in
// portal on the private session bus takes the calls with the portal's own signatures
// (OpenFile/SaveFile(s, s, a{sv}) -> o) and answers on the request object, as the real one
// does, with the Response signal (u, a{sv}) carrying "uris".
#include "FileChooser.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

// What the stand-in answers to the next call.
struct Script
{
    // Answer at once (after the call returns), or only when told.
    bool answerNow = true;
    uint response = 0;
    QStringList uris;
    // Older portals chose the request's path themselves.
    bool ownPath = false;
};

class FakeChooser : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    QDBusConnection bus = QDBusConnection(QString());
    Script script;
    QString method;
    QString parent;
    QString title;
    QVariantMap options;
    QString requestPath;
    int calls = 0;

    void respond(uint response, const QStringList &uris)
    {
        auto signal = QDBusMessage::createSignal(requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"));
        QVariantMap results;
        if (!uris.isEmpty())
            results.insert(QStringLiteral("uris"), uris);
        signal << response << results;
        bus.send(signal);
    }

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &dialogTitle, const QVariantMap &given)
    {
        return take(QStringLiteral("OpenFile"), parentWindow, dialogTitle, given);
    }
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &dialogTitle, const QVariantMap &given)
    {
        return take(QStringLiteral("SaveFile"), parentWindow, dialogTitle, given);
    }

private:
    QDBusObjectPath take(const QString &name, const QString &parentWindow, const QString &dialogTitle,
                         const QVariantMap &given)
    {
        ++calls;
        method = name;
        parent = parentWindow;
        title = dialogTitle;
        options = given;
        // The request's path, as the portal makes it: the caller's unique name without ":"
        // and with "_" for ".", then the caller's token.
        auto sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const auto token = given.value(QStringLiteral("handle_token")).toString();
        requestPath = path + QStringLiteral("/request/") + sender + QLatin1Char('/')
                      + (script.ownPath ? QStringLiteral("portal%1").arg(calls) : token);
        if (script.answerNow) {
            const auto s = script;
            QMetaObject::invokeMethod(this, [this, s] { respond(s.response, s.uris); }, Qt::QueuedConnection);
        }
        return QDBusObjectPath(requestPath);
    }
};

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

    QDBusConnection portalBus = QDBusConnection(QString());
    FakeChooser portal;

    void up()
    {
        QVERIFY(portalBus.registerObject(path, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(service));
    }
    void down()
    {
        portalBus.unregisterService(service);
        portalBus.unregisterObject(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run through run-test.sh --keyring)");
        portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        portal.bus = portalBus;
        qDBusRegisterMetaType<PortalFilter::Rule>();
        qDBusRegisterMetaType<QList<PortalFilter::Rule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
    }
    void init()
    {
        portal.script = {};
        portal.calls = 0;
        up();
    }
    void cleanup() { down(); }

    // Saving: the dialog gets the proposed name and folder (bytes ending in NUL), the labels
    // and the token of the request whose answer it sends; the chosen address comes back
    // decoded.
    void savesWhereTheUserChose()
    {
        portal.script.uris = {QStringLiteral("file:///home/me/Documents/My%20notes%20%D9%85.md")};
        FileChooser chooser;
        QSignalSpy answers(&chooser, &FileChooser::answered);
        QVERIFY(chooser.ask(saveRequest()));
        QVERIFY(chooser.waiting());
        QTRY_COMPARE(answers.count(), 1);
        QVERIFY(!chooser.waiting());
        QCOMPARE(portal.method, QStringLiteral("SaveFile"));
        QCOMPARE(portal.title, QStringLiteral("Save a copy"));
        QCOMPARE(portal.options.value(QStringLiteral("current_name")).toString(), QStringLiteral("Three days in Lisbon.md"));
        QCOMPARE(portal.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QStringLiteral("/home/me/Documents/مستندات").toUtf8() + '\0');
        QCOMPARE(portal.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Save"));
        QVERIFY(portal.options.value(QStringLiteral("modal")).toBool());
        QVERIFY(!portal.options.value(QStringLiteral("handle_token")).toString().isEmpty());
        QVERIFY(!portal.options.contains(QStringLiteral("multiple")));
        QCOMPARE(answers.at(0).at(0).value<FileChooser::Outcome>(), FileChooser::Outcome::Chosen);
        QCOMPARE(answers.at(0).at(1).value<QList<QUrl>>(),
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromUtf8("/home/me/Documents/My notes م.md"))});
    }

    // Opening: several files at once, the filters named in words with their patterns (and the
    // patterns in capitals, for dialogs that match by case), the first in force.
    void opensSeveralWithNamedFilters()
    {
        portal.script.uris = {QStringLiteral("file:///p/a.png"), QStringLiteral("file:///p/b%20c.jpg")};
        FileChooser chooser;
        QSignalSpy chosen(&chooser, &FileChooser::chosen);
        FileChooser::Request r;
        r.title = QStringLiteral("Choose photos");
        r.multiple = true;
        r.filters = {{QStringLiteral("Photos"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}},
                     {QStringLiteral("All files"), {QStringLiteral("*")}}};
        QVERIFY(chooser.ask(r));
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(portal.method, QStringLiteral("OpenFile"));
        QVERIFY(portal.options.value(QStringLiteral("multiple")).toBool());
        const auto filters = filtersOf(portal.options.value(QStringLiteral("filters")));
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters.at(0).name, QStringLiteral("Photos"));
        QStringList patterns;
        for (const auto &rule : filters.at(0).rules) {
            QCOMPARE(rule.kind, 0u);
            patterns << rule.pattern;
        }
        QCOMPARE(patterns, (QStringList{"*.png", "*.PNG", "*.jpg", "*.JPG"}));
        QCOMPARE(filters.at(1).rules.size(), 1);
        QCOMPARE(filterOf(portal.options.value(QStringLiteral("current_filter"))).name, QStringLiteral("Photos"));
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
        portal.script.answerNow = false;
        portal.script.ownPath = ownPath;
        FileChooser chooser;
        QSignalSpy answers(&chooser, &FileChooser::answered);
        QVERIFY(chooser.ask(saveRequest()));
        QTRY_COMPARE(portal.calls, 1);
        QTRY_COMPARE(chooser.requestPath(), portal.requestPath);
        portal.respond(response, uris);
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
        down();
        OtherPortal other;
        if (desktop == QLatin1String("other")) {
            QVERIFY(portalBus.registerObject(path, &other, QDBusConnection::ExportAllSlots));
            QVERIFY(portalBus.registerService(service));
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
        QCOMPARE(portal.calls, 0);
    }

    // A portal that goes away while its dialog is up will not answer: the app's own dialog.
    void portalGoesAwayWhileAsking()
    {
        portal.script.answerNow = false;
        FileChooser chooser;
        QSignalSpy unavailable(&chooser, &FileChooser::unavailable);
        QVERIFY(chooser.ask(saveRequest()));
        QTRY_COMPARE(portal.calls, 1);
        down();
        QTRY_COMPARE(unavailable.count(), 1);
        up(); // cleanup() takes it down again
    }

    // One question at a time; an answer to an older request, or to another caller's, changes
    // nothing.
    void oneQuestionAtATime()
    {
        portal.script.answerNow = false;
        FileChooser chooser;
        QSignalSpy answers(&chooser, &FileChooser::answered);
        QVERIFY(chooser.ask(saveRequest()));
        QVERIFY(!chooser.ask(saveRequest()));
        QTRY_COMPARE(portal.calls, 1);
        const auto asked = portal.requestPath;
        portal.requestPath = path + QStringLiteral("/request/other_app/t1");
        portal.respond(0, {QStringLiteral("file:///elsewhere.txt")});
        portal.requestPath = asked;
        portal.respond(0, {QStringLiteral("file:///mine.txt")});
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(answers.at(0).at(1).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/mine.txt")});
        // The same request answered again: nothing more.
        portal.respond(0, {QStringLiteral("file:///again.txt")});
        // The next question is heard, so the stale answer has been read by then.
        portal.script.answerNow = true;
        portal.script.uris = {QStringLiteral("file:///next.txt")};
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

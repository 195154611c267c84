// The menu-bar sign-on against a fake "Tamsor Bar": a Unix-socket server at the sibling app's
// path under the scratch data home, scripted per test, and a D-Bus peer on the private session
// bus that owns (or does not own) the sibling app's bus name.
// (No raw string literals here: moc 6.4 loses test functions after some of them.)
#include "BarSignIn.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "SignOn.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The tests write and delete the borrowed or own token under this one keychain name. Which kind it
// is shows only in the settings beside it.
const QString tokenKey = QStringLiteral("token");
// Exactly 20 characters, the shortest length accepted, with a hyphen and an underscore among
// letters and digits. The second token differs, so a test that starts from a held token can tell a
// renewed one from the old one.
const QString token20 = QStringLiteral("abcdefghij-KLMNOP_09");
const QString token20b = QStringLiteral("ZYXWVUTSRQ-ponmlk_87");
constexpr double t0 = 1800000000; // a fixed "now", seconds since 1970


// Leaves out "expires", so a token stored from this answer gets the default life of 20 hours. The
// line feed ends the answer, and one row chops it off again to test a close without it.
QByteArray tokenAnswer(const QString &token)
{
    return QJsonDocument(QJsonObject{{"ok", true}, {"token", token}}).toJson(QJsonDocument::Compact) + '\n';
}

// The sibling app's socket side: answers each connection's request line from a script.
class FakeBar : public QObject
{
public:
    // An aggregate, so tests can assign {answer} for a plain reply or {{}, true} for one that
    // hangs.
    struct Reply
    {
        QByteArray bytes; // written as is, then the connection is closed
        bool hang = false; // keep the connection open and say nothing (see answerHeld)
    };
    // Shared between the list the tests read and the socket's handlers, so what arrived and
    // whether the peer hung up can still be checked after the socket has deleted itself.
    struct Connection
    {
        QByteArray received;
        bool closed = false;
    };

    // Read from the environment on each call, so a test that changes XDG_DATA_HOME also moves the
    // path used by open() and close().
    static QString folder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tamsor Bar"); }
    static QString path() { return folder() + QStringLiteral("/sso.sock"); }

    // Also called again by tests that closed the server, so it must cope with a folder that exists
    // already and a socket file left behind.
    bool open()
    {
        QDir().mkpath(folder());
        // Access for the owner alone is part of what the peer check demands:
        // foreignPeerIsToldNothing() adds the group's rights and is then refused.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Listening fails while a socket file is still at the path, so a leftover one is removed
        // first.
        QLocalServer::removeServer(path());
        if (!server.listen(path()))
            return false;
        // One newConnection signal may stand for several waiting connections, so the loop takes
        // them until none is left.
        connect(&server, &QLocalServer::newConnection, this, [this] {
            while (auto *socket = server.nextPendingConnection())
                take(socket);
        });
        return true;
    }
    void close()
    {
        server.close();
        QLocalServer::removeServer(path());
    }

    // Brings back the normal answer, a good token without an expiry, and forgets what earlier
    // tests recorded. The server itself keeps listening.
    void reset()
    {
        script.clear();
        fallback = Reply{tokenAnswer(token20)};
        requests.clear();
        rawRequests.clear();
        connections.clear();
        // Connections a hanging reply left open are cut here, so none of them reaches into the
        // next test. Entries whose socket has already deleted itself are null and skipped.
        for (const auto &s : std::as_const(held))
            if (s)
                s->abort();
        held.clear();
    }
    // Answers the oldest connection kept open by a hanging reply.
    void answerHeld(const QByteArray &bytes)
    {
        // The second half catches a client that has given up: its socket is deleted and the
        // pointer reads null. A failed QVERIFY leaves only this helper, not the test that called
        // it.
        QVERIFY(!held.isEmpty() && held.first());
        auto socket = held.takeFirst();
        socket->write(bytes);
        // Closing waits until the written bytes have gone out, so the client gets the whole answer
        // before the end of the connection.
        socket->disconnectFromServer();
    }
    // Sends part of an answer on that connection and keeps it open.
    void sayHeld(const QByteArray &bytes)
    {
        QVERIFY(!held.isEmpty() && held.first());
        held.first()->write(bytes);
        // Pushes the partial answer out now, since no close follows that would do it.
        held.first()->flush();
    }

    QList<Reply> script; // one reply per request, then the fallback
    Reply fallback;
    QList<QJsonObject> requests;
    // The bytes as they came, kept beside the parsed objects so that a test can check the framing:
    // one line feed, at the very end.
    QList<QByteArray> rawRequests;
    // Holds an entry for each connection made, even one that never sent a byte. That is how a test
    // shows that a peer was connected to but told nothing.
    QList<std::shared_ptr<Connection>> connections;

private:
    // Records the connection before any data comes, then answers its first complete line. Both
    // handlers have the socket as their context, so they go when it goes.
    void take(QLocalSocket *socket)
    {
        auto conn = std::make_shared<Connection>();
        connections << conn;
        connect(socket, &QLocalSocket::disconnected, socket, [socket, conn] {
            conn->closed = true;
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, conn] {
            // Taken before the new bytes are added, so a request is answered once, when its first
            // line feed arrives. A request split over several reads waits for the rest, and bytes
            // after the first line are recorded in the connection but get no second reply.
            const bool had = conn->received.contains('\n');
            conn->received += socket->readAll();
            if (had || !conn->received.contains('\n'))
                return;
            rawRequests << conn->received;
            // Only the part before the line feed is parsed. Anything that is not a JSON object
            // becomes an empty one, which then fails the test's comparison.
            requests << QJsonDocument::fromJson(conn->received.left(conn->received.indexOf('\n'))).object();
            const Reply reply = script.isEmpty() ? fallback : script.takeFirst();
            // The socket is parked without a word, and the client's own time-out or a later
            // answerHeld() decides how the exchange ends.
            if (reply.hang) {
                held << socket;
                return;
            }
            socket->write(reply.bytes);
            socket->disconnectFromServer();
        });
    }

    QLocalServer server;
    // Guarded pointers, because a socket deletes itself on disconnection while its entry stays in
    // this list.
    QList<QPointer<QLocalSocket>> held; // gone once the other side hangs up
};

} // namespace

// Each test prepares the keychain and settings, scripts the fake server's answer, runs one entry
// point of BarSignIn and then compares four things: the stored token, its settings, the requests
// that arrived and the flags the handler was given. Server and client share this process and its
// event loop, so waits have to keep that loop running.
class TestBarSignIn : public QObject
{
    Q_OBJECT

    MemoryKeychain keychain;
    FakeBar bar;
    // Flags passed to the handler given to BarSignIn::start(), in order: true after a silent
    // sign-in or renewal, false after a borrowed token was dropped.
    QList<bool> changes;
    // QDBusConnection has no default constructor. A name nobody registered gives an unconnected
    // placeholder until initTestCase() assigns the real connection.
    QDBusConnection barBus{QStringLiteral("unset")};
    // A second connection to the same bus that never takes the sibling app's name, so its signals
    // differ from the owner's only in their sender.
    QDBusConnection strangerBus{QStringLiteral("unset")};

    // A borrowed token is a keychain entry plus two settings, its source and its expiry in seconds
    // since 1970. It uses the second token, so a renewal that stores the first one is visible.
    void holdBarToken(double expires)
    {
        Keychain::write(token20b, tokenKey);
        Settings::set(QStringLiteral("tokenSource"), QStringLiteral("bar"));
        Settings::set(QStringLiteral("tokenExpires"), expires);
    }
    // Writes no source setting, and that absence is what marks the token as the user's own.
    void holdOwnToken()
    {
        Keychain::write(QStringLiteral("own-token-from-the-email-code"), tokenKey);
    }
    // Writing nullopt deletes the keychain entry. The settings removed are those the tests or
    // BarSignIn may have left, including the opt-out and the language, which would change later
    // results.
    void clearState()
    {
        Keychain::write(std::nullopt, tokenKey);
        for (auto key : {"tokenSource", "tokenExpires", "sso.optOut.ai", "lang"})
            Settings::remove(QString::fromLatin1(key));
    }
    static std::optional<QString> token() { return Keychain::read(QStringLiteral("token")); }
    static QVariant setting(const char *key) { return Settings::value(QString::fromLatin1(key)); }

    // A signal goes out without a reply, so returning from here does not mean the listener has
    // seen it. Tests wait for its effect or call flushFrom().
    static void emitSignal(QDBusConnection &bus, const QString &member)
    {
        QVERIFY(bus.send(QDBusMessage::createSignal(QStringLiteral("/com/tamsor/bar"),
                                                    QString::fromLatin1(BarSignIn::busInterface), member)));
    }
    // Returns once the listener has handled everything this connection sent before.
    void flushFrom(QDBusConnection &bus)
    {
        // The ping goes from the sending connection to the listener's unique bus name. D-Bus keeps
        // messages between two connections in order, so once the ping is answered, signals sent
        // earlier have arrived too.
        const auto ping = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), QStringLiteral("/"),
                                                         QStringLiteral("org.freedesktop.DBus.Peer"),
                                                         QStringLiteral("Ping"));
        QCOMPARE(bus.call(ping).type(), QDBusMessage::ReplyMessage);
        // Arrived signals still wait in the event queue for their slots. Running the loop delivers
        // them, and the short wait lets what they start get going.
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }

private Q_SLOTS:
    // Sets up what all the tests share, in an order that matters: keychain, program path, clock
    // and server must be in place before start(), because start() at once asks silently for a
    // token.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus");
        Keychain::setBackendForTesting(&keychain);
        // The fake server runs inside this process, so the program the peer check expects must be
        // this test's own executable.
        Settings::set(QString::fromLatin1(BarSignIn::programKey), QCoreApplication::applicationFilePath());
        BarSignIn::setNowForTesting(t0);
        // Short enough to keep the tests for silent peers quick, and long enough for a local
        // exchange to finish.
        BarSignIn::setTimeoutForTesting(400ms);
        QVERIFY(bar.open());

        barBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-bar"));
        // Owning the name is what makes signals from this connection count, so it is taken before
        // listening starts.
        QVERIFY(barBus.registerService(QString::fromLatin1(BarSignIn::busName)));
        strangerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
        QVERIFY(strangerBus.isConnected());

        // Launch: listening starts and the first silent renewal borrows a token.
        clearState();
        bar.reset();
        // Called once for the whole run: the handler stays installed, and later tests rely on it
        // to fill the list of changes.
        BarSignIn::start([this](bool flag) { changes << flag; });
        QTRY_COMPARE(token(), std::optional<QString>(token20));
        // One request and one flag show that launch asks a single time and reports a single
        // change.
        QCOMPARE(bar.requests.size(), 1);
        QCOMPARE(changes, QList<bool>{true});
    }

    // Runs before each test and each data row. It also undoes what initTestCase() left, the
    // borrowed token and the recorded flag, and puts back the clock that some tests move forward.
    void init()
    {
        clearState();
        bar.reset();
        changes.clear();
        BarSignIn::resetForTesting();
        BarSignIn::setNowForTesting(t0);
    }

    // The interactive token request and every answer shape it can get.
    void tokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("message"); // English; empty when stored

        const QString couldnt = QStringLiteral("Tamsor Bar couldn't sign you in. Use your email instead.");
        const auto withToken = [](const QString &t) { return tokenAnswer(t); };
        QTest::newRow("20 characters") << withToken(token20) << true << QString();
        // 20 and 512 characters are the accepted limits. The 19 and 513 rows below lie just
        // outside them.
        QTest::newRow("512 characters") << withToken(QString(512, 'a')) << true << QString();
        QTest::newRow("19 characters") << withToken(QString(19, 'a')) << false << couldnt;
        QTest::newRow("513 characters") << withToken(QString(513, 'a')) << false << couldnt;
        // This row and the next three keep the length at 20 and change only the last character, so
        // the refusal must come from the character and not from the length.
        QTest::newRow("with a dot") << withToken(token20.left(19) + '.') << false << couldnt;
        QTest::newRow("with =") << withToken(token20.left(19) + '=') << false << couldnt;
        QTest::newRow("with a blank") << withToken(token20.left(19) + ' ') << false << couldnt;
        QTest::newRow("with é") << withToken(token20.left(19) + QStringLiteral("é")) << false << couldnt;
        QTest::newRow("ok but no token") << QByteArray("{\"ok\":true}" "\n") << false << couldnt;
        // The token is good, but "ok" is a string and not the flag true, which counts as a
        // failure.
        QTest::newRow("ok as a string") << QByteArray("{\"ok\":\"true\",\"token\":\"abcdefghij-KLMNOP_09\"}" "\n")
                                        << false << couldnt;
        QTest::newRow("token not a string") << QByteArray("{\"ok\":true,\"token\":12345678901234567890}" "\n")
                                            << false << couldnt;
        // The end of the connection ends the answer as well as a line feed does, so a complete
        // object without one is still accepted.
        QTest::newRow("no line feed, then closed") << tokenAnswer(token20).chopped(1) << true << QString();
        QTest::newRow("signedOut") << QByteArray("{\"ok\":false,\"error\":\"signedOut\"}" "\n") << false
                                   << QStringLiteral("Tamsor Bar isn't signed in any more. Use your email instead.");
        QTest::newRow("offline") << QByteArray("{\"ok\":false,\"error\":\"offline\"}" "\n") << false
                                 << QStringLiteral("You're offline. Try again when you're connected.");
        QTest::newRow("busy") << QByteArray("{\"ok\":false,\"error\":\"busy\"}" "\n") << false
                              << QStringLiteral("Tamsor Bar is busy. Try again in a moment.");
        QTest::newRow("notAllowed") << QByteArray("{\"ok\":false,\"error\":\"notAllowed\"}" "\n") << false
                                    << QStringLiteral("Tamsor Bar didn't allow this. Use your email instead.");
        QTest::newRow("unknown code") << QByteArray("{\"ok\":false,\"error\":\"quota\"}" "\n") << false << couldnt;
        QTest::newRow("failed without error") << QByteArray("{\"ok\":false}" "\n") << false << couldnt;
        QTest::newRow("error not a string") << QByteArray("{\"ok\":false,\"error\":7}" "\n") << false << couldnt;
        QTest::newRow("not JSON") << QByteArray("hello\n") << false << couldnt;
        QTest::newRow("an array") << QByteArray("[1,2]\n") << false << couldnt;
        QTest::newRow("empty line") << QByteArray("\n") << false << couldnt;
        QTest::newRow("closed without a word") << QByteArray() << false << couldnt;
    }
    void tokenAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, stored);
        QFETCH(QString, message);
        Settings::set(QStringLiteral("sso.optOut.ai"), true); // cleared by choosing Tamsor Bar
        // An own token is held beforehand, which shows both sides: a success replaces it, because
        // the user asked for that, and a failure must not lose it.
        holdOwnToken();
        bar.fallback = {answer};

        const auto result = QCoro::waitFor(BarSignIn::continueWithBar());

        // No value means success, so an empty text in the row's message column stands for "signed
        // in".
        QCOMPARE(result.value_or(QString()), message);
        // Checked before the two cases part: choosing Tamsor Bar withdraws the opt-out even when
        // the request then fails.
        QVERIFY(!Settings::contains(QStringLiteral("sso.optOut.ai")));
        QCOMPARE(bar.rawRequests.size(), 1);
        QCOMPARE(bar.rawRequests[0].count('\n'), 1);
        QVERIFY(bar.rawRequests[0].endsWith('\n'));
        // The whole object is compared, so an extra or missing field fails too. The interactive
        // flag is the difference from a silent renewal.
        QCOMPARE(bar.requests[0], (QJsonObject{{"v", 1}, {"op", "token"}, {"interactive", true}}));
        if (stored) {
            QVERIFY(token() && token() != QStringLiteral("own-token-from-the-email-code"));
            QCOMPARE(setting("tokenSource"), QVariant(QStringLiteral("bar")));
            // 20 hours are 20 × 3600 = 72000 seconds, counted from the fixed clock, so the
            // expected expiry is 1800072000.
            QCOMPARE(setting("tokenExpires"), QVariant(t0 + 72000)); // no "expires": 20 hours
        } else {
            // A failure leaves the held token alone.
            QCOMPARE(token(), std::optional<QString>(QStringLiteral("own-token-from-the-email-code")));
            QVERIFY(!Settings::contains(QStringLiteral("tokenSource")));
        }
        QVERIFY(changes.isEmpty()); // the sign-in screen, not the handler, follows this path
    }

    void expiryFromTheAnswer()
    {
        // The expiry is an absolute time, here 1234.5 seconds after the fixed clock. It is stored
        // as given, fraction included, in place of the 20-hour default.
        bar.fallback = {"{\"ok\":true,\"token\":\"abcdefghij-KLMNOP_09\",\"expires\":1800001234.5}" "\n"};
        QCOMPARE(QCoro::waitFor(BarSignIn::continueWithBar()), std::nullopt);
        QCOMPARE(setting("tokenExpires"), QVariant(1800001234.5));
    }

    void failureMessagesInBothLanguages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("signedOut") << "signedOut" << "Tamsor Bar isn't signed in any more. Use your email instead."
                                   << "شريط تامسور لم يعد مسجّلاً. استخدم بريدك بدلاً من ذلك.";
        QTest::newRow("offline") << "offline" << "You're offline. Try again when you're connected."
                                 << "أنت غير متصل. حاول مرة أخرى عند الاتصال.";
        QTest::newRow("busy") << "busy" << "Tamsor Bar is busy. Try again in a moment."
                              << "شريط تامسور مشغول. حاول بعد لحظة.";
        QTest::newRow("notAllowed") << "notAllowed" << "Tamsor Bar didn't allow this. Use your email instead."
                                    << "لم يسمح شريط تامسور بذلك. استخدم بريدك بدلاً من ذلك.";
        // Codes without a text of their own share the general message, whether or not the name
        // means something elsewhere.
        for (auto code : {"noBar", "notReady", "notBar", "somethingNew"})
            QTest::newRow(code) << code << "Tamsor Bar couldn't sign you in. Use your email instead."
                                << "تعذّر على شريط تامسور إدخالك. استخدم بريدك بدلاً من ذلك.";
    }
    void failureMessagesInBothLanguages()
    {
        QFETCH(QString, code);
        bar.fallback = {QJsonDocument(QJsonObject{{"ok", false}, {"error", code}}).toJson(QJsonDocument::Compact)
                        + '\n'};
        // The language is switched between two requests in the same row, so the message must be
        // chosen at the time of each failure.
        Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
        QTEST(QCoro::waitFor(BarSignIn::continueWithBar()).value_or(QString()), "english");
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        QTEST(QCoro::waitFor(BarSignIn::continueWithBar()).value_or(QString()), "arabic");
    }

    // Answers are cut at 1,000,000 bytes: a whole object of exactly that size still parses.
    void sizeCap_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("exactly 1,000,000 bytes") << 1000000 << true;
        // One byte over: the cut takes off the closing brace, the rest no longer parses, and no
        // token is stored.
        QTest::newRow("1,000,001 bytes") << 1000001 << false;
    }
    void sizeCap()
    {
        QFETCH(int, size);
        const QByteArray head = "{\"ok\":true,\"token\":\"abcdefghij-KLMNOP_09\",\"pad\":\"";
        const QByteArray tail = "\"}";
        // The padding makes the object exactly the wanted size. Head and tail are 49 and 2 bytes,
        // so the first row gets 999,949 fillers. The line feed comes on top and does not count
        // towards the limit.
        bar.fallback = {head + QByteArray(size - head.size() - tail.size(), 'x') + tail + '\n'};
        const auto result = QCoro::waitFor(BarSignIn::continueWithBar());
        QFETCH(bool, stored);
        QCOMPARE(!result.has_value(), stored);
        QCOMPARE(token().has_value(), stored);
    }

    // A peer that never answers (or stops part way) is given up on after the time-out, and
    // the main thread keeps running meanwhile.
    void peerThatStopsAnswering_data()
    {
        QTest::addColumn<QByteArray>("partial");
        QTest::newRow("never answers") << QByteArray();
        QTest::newRow("stops half way") << QByteArray("{\"ok\":true,\"tok");
    }
    void peerThatStopsAnswering()
    {
        QFETCH(QByteArray, partial);
        // No bytes and hang set: the server reads the request, then keeps the connection open in
        // silence.
        bar.fallback = {{}, true};
        int ticks = 0;
        QTimer tick;
        // Counts turns of the event loop. A blocking wait would stop the timer and leave the count
        // near zero.
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(10ms);

        auto task = BarSignIn::continueWithBar();
        // The partial answer can only be sent once the server has the request and has parked the
        // socket.
        QTRY_COMPARE(bar.requests.size(), 1);
        if (!partial.isEmpty())
            bar.sayHeld(partial);
        const auto result = QCoro::waitFor(task);

        QCOMPARE(result, std::optional<QString>(
                             QStringLiteral("Tamsor Bar couldn't sign you in. Use your email instead.")));
        // A 10 ms timer could fire about 40 times within the 400 ms time-out. Half of that is
        // demanded, which leaves room for a slow machine.
        QVERIFY2(ticks >= 20, "the main thread was blocked while the exchange waited");
        QVERIFY(!token());
    }

    // Silent renewal: when it asks and when it leaves things alone.
    void renewalNeed_data()
    {
        QTest::addColumn<QString>("held"); // "none", "own", "bar"
        QTest::addColumn<QVariant>("expires");
        QTest::addColumn<bool>("optedOut");
        QTest::addColumn<bool>("asks");
        // An invalid variant means that the setting is absent, which is a different case from a
        // stored 0.
        const QVariant unset;
        QTest::newRow("no token") << "none" << unset << false << true;
        // The opt-out beats every reason to ask: here a missing token, and in the last row an
        // expiry of 0.
        QTest::newRow("no token, signed out here") << "none" << unset << true << false;
        QTest::newRow("own token is never replaced") << "own" << unset << false << false;
        QTest::newRow("borrowed, expiry 0") << "bar" << QVariant(0.0) << false << true;
        QTest::newRow("borrowed, no expiry") << "bar" << unset << false << true;
        // Renewal starts with two hours or less remaining. 7200 seconds still asks, while 7201 in
        // the next row does not.
        QTest::newRow("borrowed, 7200 s left") << "bar" << QVariant(t0 + 7200) << false << true;
        QTest::newRow("borrowed, 7201 s left") << "bar" << QVariant(t0 + 7201) << false << false;
        QTest::newRow("borrowed, ended") << "bar" << QVariant(t0 - 5) << false << true;
        QTest::newRow("borrowed, signed out here") << "bar" << QVariant(0.0) << true << false;
    }
    void renewalNeed()
    {
        QFETCH(QString, held);
        QFETCH(QVariant, expires);
        QFETCH(bool, optedOut);
        QFETCH(bool, asks);
        if (held == "own")
            holdOwnToken();
        if (held == "bar") {
            // Sets token and source, with an expiry that is replaced or removed just below to suit
            // the row.
            holdBarToken(0);
            if (expires.isValid())
                Settings::set(QStringLiteral("tokenExpires"), expires);
            else
                Settings::remove(QStringLiteral("tokenExpires"));
        }
        if (optedOut)
            Settings::set(QStringLiteral("sso.optOut.ai"), true);
        // Remembered so that a row that must not ask can show the token unchanged, be it own,
        // borrowed or none.
        const auto before = token();

        QCoro::waitFor(BarSignIn::renewIfNeeded());

        QCOMPARE(bar.requests.size(), asks ? 1 : 0);
        if (asks) {
            // Marks the request as silent: it comes from the app and not from a choice the user
            // just made.
            QCOMPARE(bar.requests[0], (QJsonObject{{"v", 1}, {"op", "token"}, {"interactive", false}}));
            QCOMPARE(token(), std::optional<QString>(token20));
            QCOMPARE(setting("tokenExpires"), QVariant(t0 + 72000));
            // The handler hears of a renewed token just as of a first one, with a single true.
            QCOMPARE(changes, QList<bool>{true});
        } else {
            QCOMPARE(token(), before);
            QVERIFY(changes.isEmpty());
        }
    }

    // Passing trouble, such as a busy or offline app or an unreadable answer, keeps the borrowed
    // token. Only the two definite refusals, signedOut and notAllowed, take it away.
    void renewalFailure_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("drops");
        QTest::newRow("busy keeps it") << QByteArray("{\"ok\":false,\"error\":\"busy\"}" "\n") << false;
        QTest::newRow("offline keeps it") << QByteArray("{\"ok\":false,\"error\":\"offline\"}" "\n") << false;
        QTest::newRow("not ready keeps it") << QByteArray("garbage\n") << false;
        QTest::newRow("no answer keeps it") << QByteArray() << false;
        QTest::newRow("signedOut drops it") << QByteArray("{\"ok\":false,\"error\":\"signedOut\"}" "\n") << true;
        QTest::newRow("notAllowed drops it") << QByteArray("{\"ok\":false,\"error\":\"notAllowed\"}" "\n") << true;
    }
    void renewalFailure()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, drops);
        // 100 seconds left is well inside the two-hour margin, so the renewal is sure to ask while
        // the old token still has some life.
        holdBarToken(t0 + 100);
        bar.fallback = {answer};
        QCoro::waitFor(BarSignIn::renewIfNeeded());
        QCOMPARE(bar.requests.size(), 1);
        QCOMPARE(token().has_value(), !drops);
        // Token, source and expiry go or stay together. A source left without its token would make
        // the next own token look borrowed.
        QCOMPARE(Settings::contains(QStringLiteral("tokenSource")), !drops);
        QCOMPARE(Settings::contains(QStringLiteral("tokenExpires")), !drops);
        QCOMPARE(changes, drops ? QList<bool>{false} : QList<bool>{});
    }

    void refusalOfOwnTokenAsksNothing()
    {
        holdOwnToken();
        BarSignIn::refused(); // the service refused it: no re-ask for a token of the user's own
        // Gives a wrongly started request time to reach the server, since there is no event to
        // wait for when nothing should happen.
        QTest::qWait(100);
        QVERIFY(bar.requests.isEmpty());
        QVERIFY(token()); // the client, not this, deletes it
        QVERIFY(changes.isEmpty());
    }

    // Refusals by the service re-ask Tamsor Bar at most once a minute.
    void reAskAfterRefusalAtMostOncePerMinute()
    {
        // Far from its expiry, so any request seen here comes from the refusal and not from the
        // need to renew.
        holdBarToken(t0 + 50000);
        SignOn::refused(); // the service client's hook after a 401, installed by start()
        QCOMPARE(changes.value(0), false); // dropped at once
        QTRY_COMPARE(token(), std::optional<QString>(token20));
        QCOMPARE(bar.requests.size(), 1);
        // The handler sees the loss first and the new token after it, in that order.
        QCOMPARE(changes, (QList<bool>{false, true}));

        BarSignIn::setNowForTesting(t0 + 30);
        // 30 seconds after the last request the token is still dropped, only the new request is
        // withheld.
        BarSignIn::refused();
        QVERIFY(!token());
        BarSignIn::setNowForTesting(t0 + 60);
        // The previous refusal removed the token, so a borrowed one has to be put back for the
        // next step.
        holdBarToken(t0 + 50000);
        BarSignIn::refused(); // exactly 60 s: not yet
        QTest::qWait(150);
        QCOMPARE(bar.requests.size(), 1);
        QVERIFY(!token());

        // The minute counts from the last request, made at the fixed clock, and not from the last
        // refusal. Had the refusals at 30 and 60 seconds restarted it, this one at 61 would be too
        // early.
        BarSignIn::setNowForTesting(t0 + 61);
        holdBarToken(t0 + 50000);
        BarSignIn::refused();
        QTRY_COMPARE(bar.requests.size(), 2);
        QTRY_COMPARE(token(), std::optional<QString>(token20));
    }

    void signOutHereStopsSilentSignIn()
    {
        holdBarToken(t0 + 50000);
        // Called while the source setting still says the token is borrowed. It clears that record
        // and sets the opt-out, and the token itself is deleted in a separate step.
        BarSignIn::signedOutHere();
        Keychain::write(std::nullopt, tokenKey); // the client's sign-out request deletes the token
        QVERIFY(!Settings::contains(QStringLiteral("tokenSource")));
        QVERIFY(!Settings::contains(QStringLiteral("tokenExpires")));
        QCOMPARE(setting("sso.optOut.ai"), QVariant(true));

        // Both silent ways in are tried, the signal here and the renewal below. The opt-out must
        // stop each of them.
        emitSignal(barBus, QStringLiteral("signedIn"));
        flushFrom(barBus);
        QCoro::waitFor(BarSignIn::renewIfNeeded()); // window activation
        QTest::qWait(100);
        QVERIFY(bar.requests.isEmpty());
        QVERIFY(!token());

        // An explicit choice by the user is the way back: it clears the opt-out and signs in at
        // once.
        QCOMPARE(QCoro::waitFor(BarSignIn::continueWithBar()), std::nullopt);
        QVERIFY(!Settings::contains(QStringLiteral("sso.optOut.ai")));
        QCOMPARE(token(), std::optional<QString>(token20));
    }

    // A silent answer that arrives after the user signed out here, or signed in with their own
    // account, must not sign them back in through Tamsor Bar.
    void lateSilentAnswerUndoesNothing_data()
    {
        QTest::addColumn<bool>("signOut"); // else: an e-mail sign-in meanwhile
        QTest::newRow("signed out meanwhile") << true;
        QTest::newRow("signed in by e-mail meanwhile") << false;
    }
    void lateSilentAnswerUndoesNothing()
    {
        QFETCH(bool, signOut);
        // Longer than usual, so that the answer held back below arrives before the request is
        // given up. Otherwise the time-out would end the renewal and prove nothing.
        BarSignIn::setTimeoutForTesting(5s);
        bar.fallback = {{}, true};
        auto task = BarSignIn::renewIfNeeded();
        // The request must be on its way before the user's action, or the action would simply
        // prevent it.
        QTRY_COMPARE(bar.requests.size(), 1);
        if (signOut) {
            BarSignIn::signedOutHere();
        } else {
            holdOwnToken();
        }
        // A good token arrives after the state has changed, so BarSignIn has to look at the state
        // again after waiting and discard it.
        bar.answerHeld(tokenAnswer(token20));
        QCoro::waitFor(task);
        // Put back before the comparisons, because a failed one leaves the function and later
        // tests would run with the long time-out.
        BarSignIn::setTimeoutForTesting(400ms);
        QCOMPARE(token(), signOut ? std::nullopt : std::optional<QString>(QStringLiteral("own-token-from-the-email-code")));
        QVERIFY(!Settings::contains(QStringLiteral("tokenSource")));
        QVERIFY(changes.isEmpty());
    }

    // The D-Bus signals count only from the owner of the sibling app's bus name.
    void signedOutSignal_data()
    {
        QTest::addColumn<bool>("fromOwner");
        QTest::addColumn<bool>("borrowed");
        QTest::addColumn<bool>("drops");
        QTest::newRow("owner, borrowed token") << true << true << true;
        QTest::newRow("stranger, borrowed token") << false << true << false;
        QTest::newRow("owner, own token") << true << false << false;
    }
    void signedOutSignal()
    {
        QFETCH(bool, fromOwner);
        QFETCH(bool, borrowed);
        QFETCH(bool, drops);
        // Only a borrowed token falls with the sibling app's sign-out. The user's own has nothing
        // to do with it and stays, even when the signal comes from the owner.
        if (borrowed)
            holdBarToken(t0 + 50000);
        else
            holdOwnToken();
        auto &bus = fromOwner ? barBus : strangerBus;
        emitSignal(bus, QStringLiteral("signedOut"));
        // An expected drop can be waited for. If nothing should happen there is nothing to wait
        // for, so the signal is flushed through before the state is checked.
        if (drops) {
            QTRY_VERIFY(!token());
            QVERIFY(!Settings::contains(QStringLiteral("tokenSource")));
            QCOMPARE(changes, QList<bool>{false});
        } else {
            flushFrom(bus);
            QVERIFY(token());
            QVERIFY(changes.isEmpty());
        }
    }

    void signedInSignal_data()
    {
        QTest::addColumn<bool>("fromOwner");
        QTest::newRow("owner") << true;
        QTest::newRow("stranger") << false;
    }
    void signedInSignal()
    {
        QFETCH(bool, fromOwner);
        auto &bus = fromOwner ? barBus : strangerBus;
        emitSignal(bus, QStringLiteral("signedIn"));
        // init() left neither a token nor an opt-out, so the owner's signal leads to a silent
        // request that brings the first token.
        if (fromOwner) {
            QTRY_COMPARE(token(), std::optional<QString>(token20));
            QCOMPARE(changes, QList<bool>{true});
        } else {
            flushFrom(bus);
            // Extra time for a wrongly started exchange to reach the server before the list of
            // requests is checked.
            QTest::qWait(100);
            QVERIFY(bar.requests.isEmpty());
            QVERIFY(!token());
        }
    }

    // Who is signed in on Tamsor Bar, for the sign-in screen's offer.
    void account_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("silent");
        QTest::newRow("full") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"a@b.c\",\"name\":\"Huda\",\"silent\":true}")
                              << true << "a@b.c" << "Huda" << true;
        QTest::newRow("empty name") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"a@b.c\",\"name\":\"\"}") << true
                                    << "a@b.c" << "" << false;
        // A missing name becomes an empty one, and "silent" counts only as a real boolean: the
        // text "yes" reads as false.
        QTest::newRow("no name, silent not a flag")
            << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"a@b.c\",\"silent\":\"yes\"}") << true << "a@b.c" << ""
            << false;
        // An account needs an address with an @ in it. Without one there is no account at all, not
        // an account with an empty address.
        QTest::newRow("e-mail without @") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":\"ab.c\"}") << false
                                          << "" << "" << false;
        QTest::newRow("e-mail not a string") << QByteArray("{\"ok\":true,\"signedIn\":true,\"email\":5}") << false << ""
                                             << "" << false;
        QTest::newRow("not signed in") << QByteArray("{\"ok\":true,\"signedIn\":false,\"email\":\"a@b.c\"}") << false
                                       << "" << "" << false;
        QTest::newRow("not ok") << QByteArray("{\"ok\":false,\"signedIn\":true,\"email\":\"a@b.c\"}") << false << ""
                                << "" << false;
        QTest::newRow("not JSON") << QByteArray("{") << false << "" << "" << false;
        QTest::newRow("no answer") << QByteArray() << false << "" << "" << false;
    }
    void account()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, present);
        // An empty answer stays empty, so the server closes without a word. With a line feed it
        // would be an empty line, which is another case.
        bar.fallback = {answer.isEmpty() ? answer : answer + '\n'};
        const auto account = QCoro::waitFor(BarSignIn::account());
        QCOMPARE(bar.requests.value(0), (QJsonObject{{"v", 1}, {"op", "status"}}));
        QCOMPARE(account.has_value(), present);
        if (present) {
            QTEST(account->email, "email");
            QTEST(account->name, "name");
            QTEST(account->silent, "silent");
        }

        // The same through the singleton's properties.
        auto &shared = BarSignIn::shared();
        shared.lookUp();
        // The second request is the one sent by lookUp(), after the direct call above. Its answer
        // comes later through the event loop, so the property is polled as well.
        QTRY_COMPARE(bar.requests.size(), 2);
        QTRY_COMPARE(shared.hasAccount(), present);
        QTEST(shared.accountEmail(), "email");
        QTEST(shared.accountName(), "name");
    }

    // Nobody gets the request before the peer check passes.
    void foreignPeerIsToldNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("another program") << "program";
        QTest::newRow("program not installed") << "missing";
        QTest::newRow("folder writable by the group") << "folder";
    }
    void foreignPeerIsToldNothing()
    {
        QFETCH(QString, setup);
        const auto programKey = QString::fromLatin1(BarSignIn::programKey);
        // A failed comparison returns early, so the program path and folder rights are restored by
        // a guard. Otherwise every later test would be refused as well.
        const auto restore = qScopeGuard([&] {
            Settings::set(programKey, QCoreApplication::applicationFilePath());
            QFile::setPermissions(FakeBar::folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Any existing program other than this test's executable will do, since the process behind
        // the socket is the test itself.
        if (setup == "program")
            Settings::set(programKey, QStringLiteral("/bin/sh"));
        if (setup == "missing")
            Settings::set(programKey, QStringLiteral("/nonexistent/tamsor-bar"));
        if (setup == "folder")
            QFile::setPermissions(FakeBar::folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup);

        QCOMPARE(QCoro::waitFor(BarSignIn::continueWithBar()),
                 std::optional<QString>(QStringLiteral("Tamsor Bar couldn't sign you in. Use your email instead.")));
        // The connection is made, because the peer can only be examined once connected. It must
        // then be closed with nothing received, and the server learns of both through the event
        // loop, hence the polling.
        QTRY_COMPARE(bar.connections.size(), 1);
        QTRY_VERIFY(bar.connections[0]->closed);
        QCOMPARE(bar.connections[0]->received, QByteArray());
        QVERIFY(!token());
    }

    // A listener running as another user is refused by its credentials alone (needs root to
    // start one).
    void peerOfAnotherUserIsToldNothing()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run a listener as another user");
        bar.close();
        // Later tests need the usual server again, however this one ends.
        const auto reopen = qScopeGuard([&] { QVERIFY(bar.open()); });
        // Converted before the fork, so the child has the bytes ready and needs no Qt call.
        const QByteArray path = QFile::encodeName(FakeBar::path());

        // One pipe tells the parent that the child is listening, the other brings back how many
        // bytes the child received.
        int ready[2], result[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(result) == 0);
        // The child runs the same executable and the folder keeps its rights, so the user behind
        // the socket is what sets it apart from an accepted peer.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only plain system calls in the child of a threaded process.
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
            // The order matters. The socket file is created while still root, as the folder admits
            // only its owner. The group changes before the user, since that is no longer permitted
            // afterwards. Listening comes last, because Linux reports a listener's credentials as
            // they were at that call.
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::setgid(65534) != 0
                || ::setuid(65534) != 0 || ::listen(fd, 1) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            ::alarm(10);
            // The alarm set just before ends the child if nobody connects within ten seconds, so
            // it cannot linger.
            const int conn = ::accept(fd, nullptr, nullptr);
            long total = 0;
            char buffer[256];
            ssize_t n;
            // Reads until the client hangs up and counts what came. A failed accept leaves the
            // total at 0.
            while (conn >= 0 && (n = ::read(conn, buffer, sizeof buffer)) > 0)
                total += n;
            (void)!::write(result[1], &total, sizeof total);
            ::_exit(0);
        }
        char r = 0;
        // Blocks until the child listens, as connecting earlier would fail for the wrong reason.
        QCOMPARE(::read(ready[0], &r, 1), ssize_t(1));

        QCOMPARE(QCoro::waitFor(BarSignIn::continueWithBar()),
                 std::optional<QString>(QStringLiteral("Tamsor Bar couldn't sign you in. Use your email instead.")));
        // Starts at a value the child cannot send, so an unfilled result is not mistaken for zero
        // bytes.
        long total = -1;
        // Blocking is fine here: the exchange is over, the connection is closed, and the child
        // only has to report its count.
        QCOMPARE(::read(result[0], &total, sizeof total), ssize_t(sizeof total));
        QCOMPARE(total, 0L);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (int fd : {ready[0], ready[1], result[0], result[1]})
            ::close(fd);
        ::unlink(path.constData());
        QVERIFY(!token());
    }

    void noSiblingApp_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("not running") << "down";
        QTest::newRow("path too long for a socket address") << "long";
    }
    void noSiblingApp()
    {
        QFETCH(QString, setup);
        const auto dataHome = qgetenv("XDG_DATA_HOME");
        // The environment is restored before the server opens again, because open() works out its
        // path from it.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", dataHome);
            QVERIFY(bar.open());
        });
        // Closed while the variable still has its old value, so the socket file removed is the one
        // that was in use.
        bar.close();
        if (setup == "long")
            qputenv("XDG_DATA_HOME", dataHome + '/' + QByteArray(100, 'd'));
        // The added folder and "/Tamsor Bar/sso.sock" come to 101 + 20 = 121 bytes, more than the
        // 108 a Linux socket address can hold even before the original data home is counted. The
        // lookup then finds no account, just as when the app is not running.
        QCOMPARE(QCoro::waitFor(BarSignIn::account()), std::nullopt);
        QCOMPARE(QCoro::waitFor(BarSignIn::continueWithBar()),
                 std::optional<QString>(QStringLiteral("Tamsor Bar couldn't sign you in. Use your email instead.")));
    }
};

// Runs with a QCoreApplication and so needs no display, yet still has the event loop that sockets,
// timers and D-Bus depend on.
QTEST_GUILESS_MAIN(TestBarSignIn)
#include "tst_barsignin.moc"

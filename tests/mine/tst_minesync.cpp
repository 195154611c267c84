// Sync of Mine against the stand-in over real HTTP and real files: the order of a run's
// requests, its gates and reactions, the pull's cursor, the merge table, and the mended faults.
#include "API.h"
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "MineSync.h"
#include "Pages.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

// Builds a path in the app's data folder without creating or checking anything there. Two tests
// below also have a local variable of this name, which hides the function inside them.
QString data(const QString &name)
{
    return QDir(Files::dataDir()).filePath(name);
}

QJsonObject answer(const QString &action, int status, const QJsonObject &json, int times = 0)
{
    auto rule = StandIn::answer(action, status, json);
    if (times > 0)
        rule.insert("times", times);
    return rule;
}

// A missing key and an empty list both come back empty, so isEmpty() holds for either. Sorting
// keeps comparisons independent of the order in which ids were queued.
QStringList stored(const QString &key)
{
    auto list = Settings::strings(key).value_or(QStringList{});
    list.sort();
    return list;
}

// Builds a creation that is its own thread and has every field a push needs. The file is a bare
// name inside the data folder, and nothing here writes it: a test that wants media to upload must
// create the file itself.
Creation creation(const QUuid &id, std::optional<QString> file = std::nullopt)
{
    Creation c;
    c.id = id;
    c.thread = id;
    c.title = QStringLiteral("T");
    c.brief = QStringLiteral("b");
    c.kind = QStringLiteral("video");
    c.text = QStringLiteral("t");
    c.model = QStringLiteral("m");
    c.provider = QStringLiteral("p");
    // A fixed date keeps runs repeatable. It lies before the dates from 800000000 upward that
    // refusedItemStays() gives its other items, which makes the refused item the oldest there.
    c.date = 700000000;
    c.file = std::move(file);
    c.mediaKind = QStringLiteral("video");
    // Set but empty, which is not the same as unset. pushWithoutFile() resets it to cover the
    // unset case, and both must travel as an empty array.
    c.checks = QList<Creation::Check>{};
    return c;
}

} // namespace

class TestMineSync : public QObject
{
    Q_OBJECT
    StandIn s;
    // Registered by address in initTestCase() and unregistered in cleanupTestCase(), so it must
    // live as long as the tests run. Wherever its items are edited directly,
    // Keychain::forgetMemoryForTesting() follows, so that a token read earlier is not used in
    // place of the edited one.
    MemoryKeychain keychain;

    MineSync &engine() { return MineSync::shared(); }

    // Turns the request log into a list of short names in order of arrival. The path
    // "api/ai?action=mine_list&since=" is cut at the question mark, parsed as the query of a dummy
    // address, and gives "mine_list". Uploads carry no action, so they appear as "PUT " and their
    // path.
    QStringList actions()
    {
        QStringList out;
        for (const auto &r : s.requests()) {
            if (r.method == QLatin1String("PUT"))
                out << QStringLiteral("PUT ") + r.path;
            else
                out << QUrlQuery(QUrl(QStringLiteral("x:/?") + r.path.section(QLatin1Char('?'), 1))).queryItemValue("action");
        }
        return out;
    }
    // Finds the earliest request whose path contains the action text. With no match it returns a
    // default Request, so a comparison on its path or JSON fails as an ordinary mismatch instead
    // of reading past a list.
    StandIn::Request first(const QString &action)
    {
        for (const auto &r : s.requests())
            if (r.path.contains(QStringLiteral("action=") + action))
                return r;
        return {};
    }
    // An upload's outcome: the descriptor, or the failure's status and message. (An exception
    // must not leave a coroutine awaited by waitFor: it would never return.)
    struct Sent
    {
        QJsonObject descriptor;
        // Stays -1 when the upload succeeds, holds the failure's own status for an API::Failure,
        // and becomes -2 for any other exception. The rows of upload_data() use the same -1 for
        // success.
        int status = -1;
        QString message;
    };
    // The arguments are taken by value so that the coroutine's frame owns them: a reference could
    // outlive the caller's temporary once the coroutine is suspended.
    static QCoro::Task<Sent> tryUpload(QString path, QString id, int n)
    {
        Sent out;
        try {
            out.descriptor = co_await MineSync::shared().upload(std::move(path), std::move(id), n, std::nullopt);
        } catch (const API::Failure &failure) {
            out.status = failure.status;
            out.message = failure.message;
        } catch (...) {
            // No test expects this value, so an exception of another type shows up as a failed
            // status comparison.
            out.status = -2;
        }
        co_return out;
    }
    // Awaiting sync() is not enough, because changes that arrive during a run lead to another one
    // after it. Waiting until the engine is idle lets the checks that follow see a settled state.
    void run(std::optional<QString> email)
    {
        QCoro::waitFor(engine().sync(email));
        QTRY_VERIFY(!engine().running());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Keychain::setBackendForTesting(&keychain);
    }
    void cleanupTestCase() { Keychain::setBackendForTesting(nullptr); }

    void init()
    {
        s.reset();
        keychain.items.insert(QStringLiteral("token"), QByteArray("session-1"));
        Keychain::forgetMemoryForTesting();
        // Without an owner the run belongs to no earlier account, without a cursor a pull starts
        // from the beginning, and with both queues empty a run has nothing to send.
        for (const auto &key : {"mine.since", "mine.owner", "mine.pending", "mine.deleted"})
            Settings::remove(QString::fromLatin1(key));
        // These two flags mark the one-time steps as done: the upload of everything kept and the
        // pull from the beginning. Left unset, they would add requests or drop cursors in tests
        // that compare exact lists. The tests of those steps set them to false.
        Settings::set(QStringLiteral("mine.firstUpload"), true);
        Settings::set(QStringLiteral("mine.pulledWhole"), true);
        Creations::shared().replaceAll({});
        Pages::shared().setItems({});
        MineSync::setPaceForTesting({});
        // Comes after the settings and the pace so that the fresh engine starts from them. The
        // fresh engine also forgets the last status answer and its count of runs, which
        // hooksDuringARun() compares with exact numbers.
        MineSync::reopenForTesting();
    }

    // One whole run: the status check, deletions, media uploads, records, then the list.
    void oneRun()
    {
        // One id stands for an item to send and the other for an item already deleted here. The
        // second needs no local record: the queue entry is enough to produce the delete request.
        const auto x = Ids::fresh(), y = Ids::fresh();
        // The upper-case extension checks that the type lookup folds case: ".MOV" must still give
        // video/quicktime.
        const QString name = Ids::stored(x) + QStringLiteral(".MOV");
        QFile f(data(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Eleven bytes, the size that both the upload request and the record's media entry must
        // state below.
        f.write("movie bytes");
        f.close();
        Creations::shared().put(creation(x, name));
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        Settings::set(QStringLiteral("mine.deleted"), QStringList{Ids::wire(y)});
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_delete", 200, {}),
                            answer("mine_media", 200, {{"key", "k1"}, {"upload", s.base().toString() + "upload/x"}}),
                            QJsonObject{{"method", "PUT"}, {"path", "upload/x"}, {"status", 200}, {"body", ""}},
                            answer("mine_put", 200, {}), answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N1"}})});
        // The capital letter is deliberate: the owner is stored in lower case, as the check near
        // the end of this test shows.
        run(QStringLiteral("A@x.com"));
        // The media steps have to come before the record, because the record carries the key that
        // the mine_media answer supplies. The list comes last, after this device's own changes
        // have been sent.
        QCOMPARE(actions(), (QStringList{"status", "mine_delete", "mine_media", "PUT upload/x", "mine_put", "mine_list"}));
        QCOMPARE(first("mine_delete").json(), (QJsonObject{{"id", Ids::wire(y)}}));
        QCOMPARE(first("mine_media").json(), (QJsonObject{{"id", Ids::wire(x)}, {"n", 0}, {"mime", "video/quicktime"}, {"size", 11}}));
        // Index 3 in the order just checked: status 0, mine_delete 1, mine_media 2, then the PUT.
        const auto put = s.requests()[3];
        QCOMPARE(put.headers.value("content-type"), QStringLiteral("video/quicktime"));
        // The upload address comes from the service's answer and may belong to another host, so
        // the session token must not travel with the file.
        QVERIFY(!put.headers.contains("authorization"));
        QCOMPARE(put.body, QByteArray("movie bytes"));
        const auto record = first("mine_put").json();
        QCOMPARE(record.value("id").toString(), Ids::wire(x));
        QCOMPARE(record.value("type").toString(), QStringLiteral("job"));
        QCOMPARE(record.value("data").toObject().value("checks"), QJsonValue(QJsonArray()));
        // The key is the service's, while kind, mime and size are worked out from the local file.
        // The record is how these reach another device.
        QCOMPARE(record.value("media").toArray(),
                 (QJsonArray{QJsonObject{{"key", "k1"}, {"kind", "video"}, {"mime", "video/quicktime"}, {"size", 11}}}));
        // init() removed the cursor, so the request carries an empty "since" and asks for
        // everything.
        QCOMPARE(first("mine_list").path, QStringLiteral("api/ai?action=mine_list&since="));
        QVERIFY(stored("mine.pending").isEmpty());
        QVERIFY(stored("mine.deleted").isEmpty());
        QCOMPARE(Settings::string("mine.owner"), std::optional<QString>(QStringLiteral("a@x.com")));
        QCOMPARE(Settings::string("mine.since"), std::optional<QString>(QStringLiteral("N1")));
    }

    // No token: nothing at all. No "mine": nothing more, nor within the wait.
    void gates()
    {
        // Emptying the backend and then dropping the remembered token puts the engine in the
        // signed-out state. No answer is scripted, since not even the status request may go out.
        keychain.items.clear();
        Keychain::forgetMemoryForTesting();
        run(QStringLiteral("a@x.com"));
        QVERIFY(s.requests().isEmpty());
        keychain.items.insert(QStringLiteral("token"), QByteArray("session-1"));
        Keychain::forgetMemoryForTesting();
        MineSync::Pace pace;
        // How long a "no" from the service holds. The two runs after the first answer must both
        // fall within these 300 ms. The pause of 350 ms further down goes just past it, so the
        // third run asks again and the total is two status requests.
        pace.server = 300ms;
        MineSync::setPaceForTesting(pace);
        // The answer is a success but has no "mine" in it, so the gate depends on that key and not
        // on the HTTP status.
        s.script(answer("status", 200, {{"sync", true}}));
        run(QStringLiteral("a@x.com"));
        run(QStringLiteral("a@x.com"));
        QCOMPARE(actions(), QStringList{"status"});
        QTest::qWait(350);
        run(QStringLiteral("a@x.com"));
        QCOMPARE(actions(), (QStringList{"status", "status"}));
    }

    // The reaction to a failed push, by status.
    void pushReactions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("staysPending");
        QTest::addColumn<bool>("itemKept");
        QTest::addColumn<bool>("pulled");
        // 403 is a final refusal of this record: it leaves the queue, but the user's item stays.
        // 410 says the service has dropped the item, so it goes here too. 401 and 404 concern the
        // session or the service as a whole, so the run stops before the pull and the queue is
        // kept. 500 may pass: the item stays queued and the pull still runs.
        QTest::newRow("403") << 403 << false << true << true;
        QTest::newRow("410") << 410 << false << false << true;
        QTest::newRow("401") << 401 << true << true << false;
        QTest::newRow("404") << 404 << true << true << false;
        QTest::newRow("500") << 500 << true << true << true;
    }
    void pushReactions()
    {
        QFETCH(int, status);
        QFETCH(bool, staysPending);
        QFETCH(bool, itemKept);
        QFETCH(bool, pulled);
        const auto x = Ids::fresh();
        Creations::shared().put(creation(x));
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_put", status, {{"error", "no"}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        run(QStringLiteral("a@x.com"));
        QCOMPARE(stored("mine.pending").contains(Ids::wire(x)), staysPending);
        QCOMPARE(Creations::shared().holds(x), itemKept);
        // When a 410 removes the item here, that removal must not be queued as a deletion to send:
        // the service already knows.
        QVERIFY(stored("mine.deleted").isEmpty());
        QCOMPARE(actions().contains("mine_list"), pulled);
        if (status == 404)
            QVERIFY(!engine().serverReady());
    }

    // The reaction to a failed delete, by status: the id stays unless the delete went through;
    // 401, 0-like and 404 stop the run before the pushes and the pull.
    void deleteReactions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("goesOn");
        // None of the statuses counts as a completed delete, so all five rows keep the id queued.
        // What differs is whether the run goes on: 403, 410 and 500 concern this one id, 401 and
        // 404 end the run.
        QTest::newRow("403") << 403 << true;
        QTest::newRow("410") << 410 << true;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << true;
    }
    void deleteReactions()
    {
        QFETCH(int, status);
        QFETCH(bool, goesOn);
        const QString y = Ids::wire(Ids::fresh());
        Settings::set(QStringLiteral("mine.deleted"), QStringList{y});
        // This id serves as a probe: it leaves the queue if the run reaches the pushes and stays
        // if the run stopped at the delete.
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(Ids::fresh())});
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_delete", status, {{"error", "no"}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        run(QStringLiteral("a@x.com"));
        QCOMPARE(stored("mine.deleted"), QStringList{y});
        // The pending id matches no local item: a push sends nothing and succeeds.
        QCOMPARE(stored("mine.pending").isEmpty(), goesOn);
        QCOMPARE(actions().contains("mine_list"), goesOn);
        // Of the five statuses, 404 alone means that the service does not offer this function, so
        // it alone takes back the earlier "ready".
        QCOMPARE(engine().serverReady(), status != 404);
        // A refused session forgets the account it was for.
        QCOMPARE(engine().lastEmail().has_value(), status != 401);
    }

    // Hooks during a run fold into one more run after it.
    void hooksDuringARun()
    {
        // A hook passes an id and no account, so the account must be known from the app's state.
        // It is cleared again at the end for the tests that follow.
        Store::shared().setEmail(QStringLiteral("a@x.com"));
        auto status = answer("status", 200, {{"mine", true}});
        // Holding back the status answer by 0.3 s keeps the first run open while the hooks below
        // arrive.
        status.insert("delay", 0.3);
        s.script(QJsonArray{status, answer("mine_put", 200, {}), answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        // The task starts working when it is created, not when it is awaited, which is why
        // running() can be checked on the next line.
        auto task = engine().sync(QStringLiteral("a@x.com"));
        QVERIFY(engine().running());
        for (int i = 0; i < 10; ++i)
            MineSyncSeam::changed(Ids::fresh());
        QCoro::waitFor(std::move(task));
        QTRY_VERIFY(!engine().running() && actions().count("mine_list") == 2);
        // Time for a surplus third run to start, if the ten hooks had not folded into one.
        QTest::qWait(100);
        // Ten hooks give one run beyond the first: two runs and two lists. The status request
        // stays at one because the first positive answer still holds for the second run.
        QCOMPARE(engine().runsStarted(), 2);
        QCOMPARE(actions().count("status"), 1);
        QVERIFY(stored("mine.pending").isEmpty());
        Store::shared().setEmail(std::nullopt);
    }

    // A hook alone starts a run, through the seam the library filled when it loaded.
    void hookStartsARun()
    {
        Store::shared().setEmail(QStringLiteral("a@x.com"));
        const auto x = Ids::fresh();
        Creations::shared().put(creation(x));
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_put", 200, {}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        // Nothing in this test calls sync(). The run has to come from the seam alone.
        MineSyncSeam::changed(x);
        QTRY_COMPARE(actions(), (QStringList{"status", "mine_put", "mine_list"}));
        QCOMPARE(first("mine_put").json().value("id").toString(), Ids::wire(x));
        // Needs its own wait: the log shows a request once it arrives, while the queue is emptied
        // after its answer has been handled.
        QTRY_VERIFY(stored("mine.pending").isEmpty());
        Store::shared().setEmail(std::nullopt);
    }

    // The first run for an owner keeps what is here and sends every creation and page once.
    void firstUpload()
    {
        const auto x = Ids::fresh(), p = Ids::fresh();
        Creations::shared().put(creation(x));
        SavedPage page;
        page.id = p;
        page.title = QStringLiteral("P");
        page.studio = QStringLiteral("s");
        page.date = QDateTime::currentDateTimeUtc();
        // Text that does not parse as JSON must not keep the page from being sent. The record then
        // carries an empty list of versions, as checked below.
        page.versions = "not json";
        Pages::shared().setItems({page});
        // Opens the one-time upload that init() had marked as done. The queue of pending ids stays
        // empty, so both records sent must come from that step.
        Settings::set(QStringLiteral("mine.firstUpload"), false);
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_put", 200, {}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        run(QStringLiteral("a@x.com"));
        QCOMPARE(actions().count("mine_put"), 2);
        QCOMPARE(Creations::shared().items().size(), 1);
        QCOMPARE(Settings::boolean("mine.firstUpload"), std::optional<bool>(true));
        // The page is looked up by its type, so the test does not depend on whether the creation
        // or the page was sent first.
        for (const auto &r : s.requests()) {
            if (r.json().value("type").toString() == QLatin1String("page")) {
                QCOMPARE(r.json().value("id").toString(), Ids::wire(p));
                QCOMPARE(r.json().value("data").toObject().value("versions"), QJsonValue(QJsonArray()));
                QCOMPARE(r.json().value("media"), QJsonValue(QJsonArray()));
            }
        }
        // The same owner in other letters is the same owner: nothing is wiped.
        s.reset();
        // Just the list is scripted, because the first run left nothing to push and its status
        // answer still holds. An owner comparison that minded letter case would take this for
        // another account and empty both stores.
        s.script(answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}}));
        run(QStringLiteral("A@X.COM"));
        QCOMPARE(Creations::shared().items().size(), 1);
        QCOMPARE(Pages::shared().items().size(), 1);
    }

    // A creation whose file is gone travels without media and without asking for an address.
    void pushWithoutFile()
    {
        const auto x = Ids::fresh();
        // Names a file that is never written, so the creation claims media that does not exist on
        // disk.
        Creation c = creation(x, Ids::stored(x) + QStringLiteral(".png"));
        // Two unset fields with different outcomes: the missing checks still travel as an empty
        // array, while the missing media kind leaves its key out altogether.
        c.checks.reset();
        c.mediaKind.reset();
        Creations::shared().put(c);
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_put", 200, {}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        run(QStringLiteral("a@x.com"));
        QCOMPARE(actions(), (QStringList{"status", "mine_put", "mine_list"}));
        const auto record = first("mine_put").json();
        QCOMPARE(record.value("media"), QJsonValue(QJsonArray()));
        const auto data = record.value("data").toObject();
        QCOMPARE(data.value("checks"), QJsonValue(QJsonArray()));
        // Unset optional fields must be absent, not null or empty. The key is passed as the
        // failure message, so a failed check tells which one was present.
        for (const auto *key : {"prompt", "why", "score", "points", "joined", "mediaKind"})
            QVERIFY2(!data.contains(QLatin1String(key)), key);
        QCOMPARE(record.value("made_at").toString(), MineSync::madeAt(c.dateTime()));
        QVERIFY(record.value("made_at").toString().endsWith(QLatin1Char('Z')));
    }

    // The upload: the type from the name unless the service's headers say otherwise; any answer
    // but 2xx, or no address, fails as "upload" with status 0.
    void upload_data()
    {
        QTest::addColumn<QJsonObject>("media");
        QTest::addColumn<int>("putStatus");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("failure");
        const QJsonObject plain{{"key", "k"}, {"upload", "UP"}};
        QJsonObject typed = plain;
        typed.insert("headers", QJsonObject{{"Content-Type", "application/x-up"}, {"x-up-sig", "s1"}});
        // An empty content type in a row means that no PUT is expected at all. The last column is
        // the expected status: -1 for success, 0 for a failure of the upload itself, so the 403
        // row expects 0 and not 403.
        QTest::newRow("type from the name") << plain << 200 << "image/png" << -1;
        QTest::newRow("the service's type") << typed << 200 << "application/x-up" << -1;
        QTest::newRow("204") << plain << 204 << "image/png" << -1;
        QTest::newRow("403") << plain << 403 << "image/png" << 0;
        QTest::newRow("no address") << QJsonObject{{"key", "k"}} << 200 << "" << 0;
        // An address without a key is refused before any bytes are sent, since the record would
        // have nothing to name the stored file by.
        QTest::newRow("no key") << QJsonObject{{"upload", "UP"}} << 200 << "" << 0;
        // The request's framing, routing and credentials stay ours.
        QJsonObject hostile = typed;
        // Two of these headers describe the content and must arrive. The others must be dropped or
        // keep the client's own value. The last one is dropped whole, because the line break in
        // its value would start a second header line.
        hostile.insert("headers", QJsonObject{{"Content-Type", "application/x-up"}, {"x-up-sig", "s1"},
                                              {"Host", "elsewhere.example"}, {"Content-Length", "1"},
                                              {"Transfer-Encoding", "chunked"}, {"Connection", "close"},
                                              {"Authorization", "Bearer stolen"}, {"Cookie", "a=b"},
                                              {"Content-Disposition", "inline\r\nCookie: a=b"}});
        QTest::newRow("headers that are not the content's") << hostile << 200 << "application/x-up" << -1;
    }
    void upload()
    {
        QFETCH(QJsonObject, media);
        QFETCH(int, putStatus);
        QFETCH(QString, contentType);
        QFETCH(int, failure);
        if (media.value("upload").toString() == QLatin1String("UP"))
            media.insert("upload", s.base().toString() + "up/1");
        QFile f(data(QStringLiteral("pic.PNG")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three bytes: the size announced to the service and the content length of the PUT must
        // both be 3, even in the row whose answer claims a length of 1.
        f.write("img");
        f.close();
        s.script(QJsonArray{answer("mine_media", 200, media),
                            QJsonObject{{"method", "PUT"}, {"path", "up/1"}, {"status", putStatus}, {"body", ""}}});
        const Sent sent = QCoro::waitFor(tryUpload(data(QStringLiteral("pic.PNG")), QStringLiteral("i"), 2));
        QCOMPARE(sent.status, failure);
        if (failure >= 0)
            QCOMPARE(sent.message, QStringLiteral("upload"));
        const QJsonObject descriptor = sent.descriptor;
        // Checked in every row, failed ones too, because the address is asked for before anything
        // can go wrong. The index 2 passed to tryUpload() must arrive as "n".
        QCOMPARE(first("mine_media").json(), (QJsonObject{{"id", "i"}, {"n", 2}, {"mime", "image/png"}, {"size", 3}}));
        const auto requests = s.requests();
        const auto puts = std::count_if(requests.cbegin(), requests.cend(), [](const auto &r) { return r.method == QLatin1String("PUT"); });
        QCOMPARE(puts, contentType.isEmpty() ? 0 : 1);
        if (!contentType.isEmpty()) {
            // The PUT is the last request, since it follows the mine_media answer and upload()
            // sends nothing after it.
            const auto put = s.requests().last();
            QCOMPARE(put.headers.value("content-type"), contentType);
            QVERIFY(!put.headers.contains("authorization"));
            if (media.contains("headers"))
                QCOMPARE(put.headers.value("x-up-sig"), QStringLiteral("s1"));
            QCOMPARE(put.headers.value("host"), s.base().authority());
            QCOMPARE(put.headers.value("content-length"), QStringLiteral("3"));
            QCOMPARE(put.body, QByteArray("img"));
            for (const char *dropped : {"transfer-encoding", "authorization", "cookie", "content-disposition"})
                QVERIFY2(!put.headers.contains(QLatin1String(dropped)), dropped);
            // The network layer may add a connection header of its own, so its presence is allowed
            // and just the value "close" from the service is ruled out.
            QVERIFY(put.headers.value("connection").compare(QLatin1String("close"), Qt::CaseInsensitive) != 0);
        }
        if (failure < 0)
            QCOMPARE(descriptor, (QJsonObject{{"key", "k"}, {"kind", "image"}, {"mime", "image/png"}, {"size", 3}}));
    }

    // Sign-out forgets the account: a later run of the loop or a hook cannot send the previous
    // account's library with the next account's token.
    void signOutForgetsTheAccount()
    {
        engine().watch(QStringLiteral("a@x.com"));
        QCOMPARE(engine().lastEmail(), std::optional<QString>(QStringLiteral("a@x.com")));
        // Signing in first makes the next line a real change from signed in to signed out.
        Store::shared().setSignedIn(true);
        Store::shared().setSignedIn(false);
        QCOMPARE(engine().lastEmail(), std::nullopt);
    }

    // Another account: the stores start empty, the previous one's files are set aside.
    void accountSwitch()
    {
        const auto x = Ids::fresh();
        const QString name = Ids::stored(x) + QStringLiteral(".png");
        QFile f(data(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("pic");
        f.close();
        Creations::shared().put(creation(x, name));
        Settings::set(QStringLiteral("mine.owner"), QStringLiteral("a@x.com"));
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        Settings::set(QStringLiteral("mine.deleted"), QStringList{Ids::wire(Ids::fresh())});
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("old"));
        // With the one-time upload still due, everything kept here would be sent. The run must
        // empty the stores first and then mark the step as done, so the log at the end holds no
        // mine_put that would hand one account's items to another.
        Settings::set(QStringLiteral("mine.firstUpload"), false);
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N2"}})});
        run(QStringLiteral("b@x.com"));
        QVERIFY(Creations::shared().items().isEmpty());
        // The media file has moved out of the data folder. The checks at the end find it under the
        // same name in the folder set aside.
        QVERIFY(!QFile::exists(data(name)));
        QVERIFY(stored("mine.pending").isEmpty());
        QVERIFY(stored("mine.deleted").isEmpty());
        QCOMPARE(Settings::boolean("mine.firstUpload"), std::optional<bool>(true));
        QCOMPARE(Settings::string("mine.owner"), std::optional<QString>(QStringLiteral("b@x.com")));
        // The cursor belonged to the previous account. Had "old" been kept, the new account's
        // earlier items would not be listed.
        QCOMPARE(first("mine_list").path, QStringLiteral("api/ai?action=mine_list&since="));
        QCOMPARE(actions(), (QStringList{"status", "mine_list"}));
        // The previous account's library is kept aside, in a private folder.
        const auto aside = QDir(data(QStringLiteral("accounts"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Exactly one folder for one switch. The count relies on no earlier test having switched
        // accounts.
        QCOMPARE(aside.size(), 1);
        const QDir folder(data(QStringLiteral("accounts/") + aside.first()));
        QVERIFY(folder.exists(name));
        QVERIFY(folder.exists(QStringLiteral("index.json")));
        // Masks the two read bits for group and others: the result is empty when neither is set.
        QCOMPARE(QFileInfo(folder.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // The previous account's library cannot be set aside (here its folder cannot be made):
    // nothing is emptied, the owner stays and the run stops; the next run tries again.
    void accountSwitchThatCannotSetAside()
    {
        const auto x = Ids::fresh();
        Creations::shared().put(creation(x, std::nullopt));
        Settings::set(QStringLiteral("mine.owner"), QStringLiteral("a@x.com"));
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("old"));
        // The path may hold a plain file or the folder that accountSwitch() left. The first call
        // removes a file, the second a folder with its contents, and whichever does not apply does
        // nothing that matters here.
        QFile::remove(data(QStringLiteral("accounts")));
        QDir(data(QStringLiteral("accounts"))).removeRecursively();
        // A plain file under the folder's name makes it impossible to create the folder.
        QFile blocker(data(QStringLiteral("accounts")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N2"}})});
        run(QStringLiteral("b@x.com"));
        QCOMPARE(Creations::shared().items().size(), 1);
        QCOMPARE(stored("mine.pending"), QStringList{Ids::wire(x)});
        QCOMPARE(Settings::string("mine.owner"), std::optional<QString>(QStringLiteral("a@x.com")));
        QCOMPARE(Settings::string("mine.since"), std::optional<QString>(QStringLiteral("old")));
        // The run stops after the status request. Going on to the list would mix the new account's
        // items into the previous account's library.
        QCOMPARE(actions(), QStringList{"status"});

        QVERIFY(QFile::remove(data(QStringLiteral("accounts"))));
        // The same engine goes on without being reopened: once the path is free, the switch that
        // failed before goes through.
        run(QStringLiteral("b@x.com"));
        QVERIFY(Creations::shared().items().isEmpty());
        QCOMPARE(Settings::string("mine.owner"), std::optional<QString>(QStringLiteral("b@x.com")));
        QCOMPARE(QDir(data(QStringLiteral("accounts"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }

    // A damaged store was set aside: the next pull starts from the beginning, so whatever had
    // reached the service comes back.
    void pullAfterADamagedStore()
    {
        Settings::set(QStringLiteral("mine.owner"), QStringLiteral("a@x.com"));
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("2025-01-01T00:00:00Z"));
        // Writes out any save still waiting, so that it cannot land later on top of the damaged
        // file written below.
        Pages::shared().flush();
        QFile index(data(QStringLiteral("pages.json")));
        QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write("[{\"id\":\"cut");
        index.close();
        // The store has to be opened anew to meet the damaged file. Reading its items on the next
        // line makes it load, so the damage is known before the run starts.
        Pages::reopenForTesting();
        QVERIFY(Pages::shared().items().isEmpty());
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N3"}})});
        run(QStringLiteral("a@x.com"));
        QCOMPARE(first("mine_list").path, QStringLiteral("api/ai?action=mine_list&since="));
        QCOMPARE(Settings::string("mine.since"), std::optional<QString>(QStringLiteral("N3")));
    }

    // A run that knows no account stops before deleting or pushing.
    void noAccountNoPush()
    {
        // init() removed the stored owner and run() passes no address, so with this cleared too
        // there is no source left for an account. The status answer says yes, which leaves the
        // missing account as the reason to stop.
        Store::shared().setEmail(std::nullopt);
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(Ids::fresh())});
        s.script(answer("status", 200, {{"mine", true}}));
        run(std::nullopt);
        QCOMPARE(actions(), QStringList{"status"});
    }

    // The pull's cursor.
    void pull_data()
    {
        QTest::addColumn<QJsonArray>("rules");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("cursor");
        // A type that is neither page nor job: the record changes no store, but its "updated_at"
        // still moves the cursor.
        const QJsonObject item{{"id", "abc"}, {"type", "other"}, {"updated_at", "U1"}};
        // An answer that promises more every time is cut off after 20 requests. The cursor is then
        // the last item's "U1" and not "N", because "now" counts once the list is complete and
        // items not yet fetched would otherwise be skipped.
        QTest::newRow("more always") << QJsonArray{answer("mine_list", 200, {{"items", QJsonArray{item}}, {"more", true}, {"now", "N"}})} << 20 << "U1";
        QTest::newRow("now") << QJsonArray{answer("mine_list", 200, {{"items", QJsonArray{item}}, {"more", false}, {"now", "N"}})} << 1 << "N";
        QTest::newRow("no now") << QJsonArray{answer("mine_list", 200, {{"items", QJsonArray{item}}})} << 1 << "U1";
        // With neither items nor "now" there is nothing to move the cursor to, so it keeps the
        // value set in pull().
        QTest::newRow("more, no items") << QJsonArray{answer("mine_list", 200, {{"items", QJsonArray()}, {"more", true}})} << 20 << "2025-03-04T05:06:07.250+01:00";
        QTest::newRow("failure keeps") << QJsonArray{answer("mine_list", 500, {})} << 1 << "2025-03-04T05:06:07.250+01:00";
    }
    void pull()
    {
        QFETCH(QJsonArray, rules);
        QFETCH(int, requests);
        QFETCH(QString, cursor);
        // Chosen for its colons and plus sign. An unescaped plus in a query is commonly read as a
        // space, which would change the cursor on the way.
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("2025-03-04T05:06:07.250+01:00"));
        s.script(rules);
        QCoro::waitFor(engine().pull());
        QCOMPARE(actions().count("mine_list"), requests);
        QCOMPARE(Settings::string("mine.since"), std::optional<QString>(cursor));
        // The cursor travels escaped and decodes to itself.
        const auto path = first("mine_list").path;
        QVERIFY(!path.contains(QLatin1Char(':')));
        QVERIFY(!path.contains(QLatin1Char('+')));
        QCOMPARE(QUrlQuery(path.section(QLatin1Char('?'), 1)).queryItemValue("since", QUrl::FullyDecoded),
                 QStringLiteral("2025-03-04T05:06:07.250+01:00"));
    }

    // The merge table.
    void merge()
    {
        // A text id becomes its name-based UUID.
        QCOMPARE(Ids::wire(MineSync::uuid(QStringLiteral("abc"))), QStringLiteral("ba7816bf-8f01-5fea-8141-40de5dae2223"));
        // A record with nothing but an id and a type is still accepted. The checks below list the
        // defaults it gets, among them a thread equal to its own id.
        QCoro::waitFor(engine().merge(QJsonObject{{"id", "abc"}, {"type", "job"}}));
        const auto abc = MineSync::uuid(QStringLiteral("abc"));
        QVERIFY(Creations::shared().holds(abc));
        const auto c = Creations::shared().items().first();
        QCOMPARE(c.kind, QStringLiteral("general"));
        QCOMPARE(c.model, QStringLiteral("Tamsor AI"));
        QCOMPARE(c.provider, QStringLiteral("anthropic"));
        QCOMPARE(c.thread, abc);
        // Pending protects.
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(abc)});
        // The service reports a deletion while a local change is still unsent. The local change
        // wins and the item stays until the queue lets go of it.
        QCoro::waitFor(engine().merge(QJsonObject{{"id", "abc"}, {"deleted", true}}));
        QVERIFY(Creations::shared().holds(abc));
        Settings::remove(QStringLiteral("mine.pending"));
        // Any "deleted_at" deletes, even with "deleted": false.
        QCoro::waitFor(engine().merge(QJsonObject{{"id", "abc"}, {"deleted", false}, {"deleted_at", "x"}}));
        QVERIFY(!Creations::shared().holds(abc));
        // Tables.
        QCOMPARE(MineSync::mime(QStringLiteral("JPG")), QStringLiteral("image/jpeg"));
        // Extensions are matched in any letter case, MIME types exactly. A type that is not found
        // gets "bin", so the file still has an extension.
        QCOMPARE(MineSync::ext(QStringLiteral("IMAGE/PNG")), QStringLiteral("bin"));
        QCOMPARE(MineSync::ext(QStringLiteral("video/quicktime")), QStringLiteral("mov"));
        QVERIFY(MineSync::readMadeAt(QStringLiteral("2025-03-04T05:06:07.250Z")));
        QVERIFY(MineSync::readMadeAt(QStringLiteral("2025-03-04T05:06:07Z")));
        // A date without a time is refused, while the two lines above accept a time with or
        // without milliseconds.
        QVERIFY(!MineSync::readMadeAt(QStringLiteral("2025-03-04")));
        // Writing drops the fraction: 05:06:07.250 becomes 05:06:07.
        QCOMPARE(MineSync::madeAt(QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07.250Z"), Qt::ISODateWithMs)),
                 QStringLiteral("2025-03-04T05:06:07Z"));
    }

    // The ids a record may carry: canonical text in either case, else a name-based id.
    void mergeIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("lower") << "0d4c1b3a-1f7e-4b9c-9a1e-2b3c4d5e6f70" << "0d4c1b3a-1f7e-4b9c-9a1e-2b3c4d5e6f70";
        QTest::newRow("upper") << "0D4C1B3A-1F7E-4B9C-9A1E-2B3C4D5E6F70" << "0d4c1b3a-1f7e-4b9c-9a1e-2b3c4d5e6f70";
        // Qt itself would read the braced form as the same UUID. The expected value is the
        // name-based one, so the text has to be checked for its form before it is parsed.
        QTest::newRow("braces") << "{0d4c1b3a-1f7e-4b9c-9a1e-2b3c4d5e6f70}" << Ids::wire(MineSync::uuid("{0d4c1b3a-1f7e-4b9c-9a1e-2b3c4d5e6f70}"));
        // The value is the first 16 bytes of the SHA-256 of "abc", ba7816bf 8f01cfea 414140de
        // 5dae2223, with two places overwritten: the version digit turns cfea into 5fea, and the
        // variant bits turn 4141 into 8141.
        QTest::newRow("abc") << "abc" << "ba7816bf-8f01-5fea-8141-40de5dae2223";
    }
    void mergeIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCoro::waitFor(engine().merge(QJsonObject{{"id", text}, {"type", "page"}, {"title", "t"}}));
        QCOMPARE(Pages::shared().items().size(), 1);
        QCOMPARE(Ids::wire(Pages::shared().items().first().id), id);
        // Guards the rows themselves: the canonical id may be expected just for a text of 36
        // characters. The braced one has 38.
        QVERIFY(id != QLatin1String("0d4c1b3a-1f7e-4b9c-9a1e-2b3c4d5e6f70") || text.size() == 36);
    }

    // A pull applies a list page to both stores and writes each file.
    void pullWritesTheStores()
    {
        const auto a = Ids::fresh(), b = Ids::fresh(), c = Ids::fresh();
        // The page dated later stands second, so the order checked below must come from "made_at"
        // and not from the order of the list.
        const QJsonArray items{
            QJsonObject{{"id", Ids::wire(a)}, {"type", "page"}, {"title", "A"}, {"made_at", "2025-03-04T05:06:07Z"},
                        {"data", QJsonObject{{"studio", "s"}, {"text", "x"}, {"versions", QJsonArray{QJsonObject{{"v", 1}}}}}}},
            QJsonObject{{"id", Ids::wire(b)}, {"type", "page"}, {"title", "B"}, {"made_at", "2025-03-05T05:06:07.5Z"}},
            QJsonObject{{"id", Ids::wire(c)}, {"type", "job"}, {"title", "C"}, {"updated_at", "U9"}}};
        // The answer has no "now", so the cursor has to come from the items. The job is the one
        // record with an "updated_at", hence "U9" at the end.
        s.script(answer("mine_list", 200, {{"items", items}, {"more", false}}));
        QCoro::waitFor(engine().pull());
        QCOMPARE(Pages::shared().items().size(), 2);
        QCOMPARE(Pages::shared().items().first().title, QStringLiteral("B")); // newest first
        QCOMPARE(Pages::shared().find(a)->versions, QByteArray(R"([{"v":1}])"));
        // This record came without any "data", and the page must still hold a valid empty JSON
        // array.
        QCOMPARE(Pages::shared().find(b)->versions, QByteArray("[]"));
        // The pages file may still be waiting to be written, so it is flushed before it is read.
        // The index is read below without such a step.
        Pages::shared().flush();
        QFile pages(Pages::shared().path());
        QVERIFY(pages.open(QIODevice::ReadOnly));
        const QByteArray bytes = pages.readAll();
        QVERIFY(bytes.contains(Ids::stored(a).toUtf8()) && bytes.contains(Ids::stored(b).toUtf8()));
        QFile index(data(QStringLiteral("index.json")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QVERIFY(index.readAll().contains(Ids::stored(c).toUtf8()));
        QCOMPARE(Settings::string("mine.since"), std::optional<QString>(QStringLiteral("U9")));
        // Fetched records are not sent back.
        QVERIFY(stored("mine.pending").isEmpty());
    }

    // Media of a pulled record: only a 200 gives a file; our own copy under another letter case
    // counts as present; addresses other than https (or http on this machine) fetch nothing.
    // A medium longer than its record states (or, stating nothing, than the fixed limit) stops
    // and leaves nothing behind; the creation is kept without it.
    void mergeMedia_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QJsonValue>("fill"); // an endless or oversized body, else "bytes"
        QTest::addColumn<QJsonValue>("size");  // the record's stated size
        QTest::addColumn<bool>("file");
        const QJsonValue none;
        QTest::newRow("200") << 200 << "media/a" << none << none << true;
        QTest::newRow("206") << 206 << "media/a" << none << none << false;
        QTest::newRow("304") << 304 << "media/a" << none << none << false;
        QTest::newRow("file:") << 200 << "file:///etc/hostname" << none << none << false;
        QTest::newRow("ftp:") << 200 << "ftp://example.com/a" << none << none << false;
        // The default body is the word "bytes", five bytes long, so a stated size of 5 fits
        // exactly and the 4 in the next row is one too few.
        QTest::newRow("the stated size") << 200 << "media/a" << none << QJsonValue(5) << true;
        QTest::newRow("a byte past the stated size") << 200 << "media/a" << none << QJsonValue(4) << false;
        // Here the response announces its length, 1 << 20 = 1048576 bytes against a stated 5.
        QTest::newRow("a stated length past the size")
            << 200 << "media/a" << QJsonValue(QJsonObject{{"bytes", 1 << 20}, {"length", 1 << 20}}) << QJsonValue(5) << false;
        // The stated 100,000 lies below the fixed limit of 300,000 set in mergeMedia(), so it is
        // the smaller bound that applies.
        QTest::newRow("endless, past the stated size")
            << 200 << "media/a" << QJsonValue(QJsonObject{}) << QJsonValue(100'000) << false;
        QTest::newRow("endless, no size: the fixed limit") << 200 << "media/a" << QJsonValue(QJsonObject{}) << none << false;
        QTest::newRow("under the fixed limit")
            << 200 << "media/a" << QJsonValue(QJsonObject{{"bytes", 200'000}}) << none << true;
    }
    void mergeMedia()
    {
        QFETCH(int, status);
        QFETCH(QString, address);
        QFETCH(QJsonValue, fill);
        QFETCH(QJsonValue, size);
        QFETCH(bool, file);
        MineSync::Pace pace;
        // Lowers the fixed limit so that the endless body ends the test quickly. The row with
        // 200,000 bytes stays under it and must be kept.
        pace.mediaBytes = 300'000;
        MineSync::setPaceForTesting(pace);
        const auto id = Ids::fresh();
        QJsonObject rule{{"method", "GET"}, {"path", "media/a"}, {"status", status}};
        if (fill.isObject())
            rule.insert("fill", fill);
        else
            rule.insert("body", "bytes");
        s.script(rule);
        const QString url = address.contains(QLatin1Char(':')) ? address : s.base().toString() + address;
        QJsonObject media{{"url", url}, {"mime", "image/png"}};
        if (!size.isNull())
            media.insert("size", size);
        const QJsonObject record{{"id", Ids::wire(id)}, {"type", "job"}, {"title", "T"}, {"media", QJsonArray{media}}};
        QCoro::waitFor(engine().merge(record));
        // The creation must be there in every row, since a failed download costs the item its file
        // and not its place in the library.
        const auto c = Creations::shared().items().first();
        QCOMPARE(c.id, id);
        QCOMPARE(c.title, QStringLiteral("T"));
        QCOMPARE(c.file.has_value(), file);
        const QString name = Ids::wire(id) + QStringLiteral(".png");
        QCOMPARE(QFile::exists(data(name)), file);
        // A download that was stopped must not leave its partial file, whatever the reason it
        // stopped.
        QVERIFY(!QFile::exists(data(name + QStringLiteral(".part"))));
    }

    void ownMediaNotFetchedAgain()
    {
        const auto id = Ids::fresh();
        // The name differs from the one a download would get, which is the wire form of the id
        // with ".png". A plain comparison of names would miss it and fetch the file again.
        const QString mine = Ids::stored(id) + QStringLiteral(".PNG");
        QFile f(data(mine));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
        f.close();
        const QJsonObject record{{"id", Ids::wire(id)}, {"type", "job"},
                                 {"media", QJsonArray{QJsonObject{{"url", s.base().toString() + "media/b"}, {"mime", "image/png"}}}}};
        QCoro::waitFor(engine().merge(record));
        QCOMPARE(Creations::shared().items().first().file, std::optional<QString>(mine));
        // No answer is scripted for the record's address. The empty log shows that the existing
        // file was found before any request was made.
        QVERIFY(s.requests().isEmpty());
    }

    // An item changed while its own record is on the way stays queued.
    void changedDuringItsPush()
    {
        const auto x = Ids::fresh();
        Creations::shared().put(creation(x));
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        auto put = answer("mine_put", 200, {});
        // Leaves 0.4 s between the arrival of the request and its answer, in which the item can
        // change again.
        put.insert("delay", 0.4);
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), put,
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"now", "N"}})});
        auto task = engine().sync(QStringLiteral("a@x.com"));
        // Once the request is in the log, its content is fixed, so the change on the next line
        // cannot be part of it.
        QTRY_VERIFY(actions().contains("mine_put"));
        MineSyncSeam::changed(x); // kept again meanwhile
        QCoro::waitFor(std::move(task));
        // Checked as soon as the first run's task is done and not through run(), which would wait
        // for the engine to be idle: a following run sends the item and empties the queue. Taking
        // the id out when the first answer arrives would lose the second change.
        QVERIFY(stored("mine.pending").contains(Ids::wire(x)));
    }

    // A brief and an answer of three million characters go to the service whole, and come back
    // whole on another device: in its store, and after its relaunch.
    void longTextsSyncWhole()
    {
        const auto x = Ids::fresh();
        auto c = creation(x);
        // Text beyond ASCII, including a character that takes two UTF-16 units, and below it
        // quotes and backslashes that JSON must escape. A cut or a count in the wrong unit would
        // damage it.
        QString brief = QString::fromUtf8("سؤال 😀 ");
        while (brief.size() < 3'000'000)
            brief += QStringLiteral("a long brief \"quoted\" \\ ") + QString::fromUtf8("مرحبا ");
        // The distinct ending shows whether the tail arrived: a text cut at three million
        // characters would lose just these last eight.
        const QString text = QString(3'000'000, QLatin1Char('t')) + QStringLiteral("\nthe end");
        c.brief = brief;
        c.text = text;
        c.prompt = brief + QStringLiteral(" as a prompt");
        Creations::shared().put(c);
        Creations::reopenForTesting(); // the texts now lie in the index
        // Confirms the starting point: the store holds a reference to the text in its file, so the
        // push has to read the whole text from there.
        QVERIFY(Creations::shared().items().first().text.lies());
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}), answer("mine_put", 200, {}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N1"}})});
        run(QStringLiteral("a@x.com"));
        auto record = first("mine_put").json();
        const auto data = record.value("data").toObject();
        QCOMPARE(data.value("brief").toString(), brief);
        QCOMPARE(data.value("text").toString(), text);
        QCOMPARE(data.value("prompt").toString(), brief + QStringLiteral(" as a prompt"));

        // The other device: a data folder of its own, the record as the service lists it.
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        QTemporaryDir other;
        // The folder has to change before the stores are reopened, so that they open in the empty
        // one. It is put back at the end, again before reopening.
        qputenv("XDG_DATA_HOME", other.path().toUtf8());
        Creations::reopenForTesting();
        Pages::reopenForTesting();
        QVERIFY(Creations::shared().items().isEmpty());
        // The record that was sent is used as the one the service lists, so the test covers the
        // way out and back with the same data.
        record.insert("updated_at", "U1");
        s.reset();
        s.script(answer("mine_list", 200, {{"items", QJsonArray{record}}, {"more", false}, {"now", "N2"}}));
        // The first run left "N1" as the cursor, but a new device has none.
        Settings::remove(QStringLiteral("mine.since"));
        QCoro::waitFor(engine().pull());
        // The first pass reads what the pull put into the store. The reopening at the end of the
        // pass makes the second one read what was written to disk.
        for (int launch = 0; launch < 2; ++launch) {
            QCOMPARE(Creations::shared().items().size(), 1);
            const auto pulled = Creations::shared().items().first();
            QCOMPARE(pulled.brief.whole(), std::optional<QString>(brief));
            QCOMPARE(pulled.text.whole(), std::optional<QString>(text));
            QCOMPARE(pulled.prompt->whole(), std::optional<QString>(brief + QStringLiteral(" as a prompt")));
            Creations::reopenForTesting();
        }
        qputenv("XDG_DATA_HOME", home);
        Creations::reopenForTesting();
        Pages::reopenForTesting();
    }

    // An item the service refuses (403) leaves the queue but stays here with its media, launch
    // after launch, however large the library grows meanwhile.
    void refusedItemStays()
    {
        const auto x = Ids::fresh();
        const QString name = Ids::stored(x) + QStringLiteral(".png");
        QFile f(data(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("picture");
        f.close();
        auto refused = creation(x, name);
        refused.text = QString(100'000, QLatin1Char('r'));
        Creations::shared().put(refused);
        Settings::set(QStringLiteral("mine.pending"), QStringList{Ids::wire(x)});
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}),
                            answer("mine_media", 200, {{"key", "k1"}, {"upload", s.base().toString() + "upload/x"}}),
                            QJsonObject{{"method", "PUT"}, {"path", "upload/x"}, {"status", 200}, {"body", ""}},
                            answer("mine_put", 403, {{"error", "no"}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N"}})});
        // Each pass is a launch that adds an item of three million characters, thirty million in
        // all. The refused item is the oldest and no longer queued, so it would be the first to go
        // if the store shed items to save space.
        for (int launch = 0; launch < 10; ++launch) {
            Creations::reopenForTesting();
            MineSync::reopenForTesting();
            auto more = creation(Ids::fresh());
            more.date = 800000000 + launch;
            more.text = QString(3'000'000, QLatin1Char('m'));
            Creations::shared().put(more);
            run(QStringLiteral("a@x.com"));
            // The 403 of the first pass takes the id out of the queue, and no later launch may put
            // it back.
            QVERIFY(!stored("mine.pending").contains(Ids::wire(x)));
        }
        Creations::reopenForTesting();
        // Ten added items and the refused one.
        QCOMPARE(Creations::shared().items().size(), 11);
        QVERIFY(Creations::shared().holds(x));
        QCOMPARE(Creations::shared().find(x)->text.whole(), std::optional<QString>(QString(100'000, QLatin1Char('r'))));
        QVERIFY(QFile::exists(data(name)));
    }

    // Once, a pull starts from the beginning whatever the cursor: stores of earlier versions
    // left items to the service that a pull from the cursor would never bring back.
    void oneWholePull()
    {
        Settings::set(QStringLiteral("mine.owner"), QStringLiteral("a@x.com"));
        Settings::set(QStringLiteral("mine.since"), QStringLiteral("old"));
        // Makes the one-time pull due, although the cursor "old" is set.
        Settings::set(QStringLiteral("mine.pulledWhole"), false);
        s.script(QJsonArray{answer("status", 200, {{"mine", true}}),
                            answer("mine_list", 200, {{"items", QJsonArray()}, {"more", false}, {"now", "N1"}})});
        run(QStringLiteral("a@x.com"));
        run(QStringLiteral("a@x.com"));
        QStringList cursors;
        for (const auto &r : s.requests())
            if (r.path.contains(QStringLiteral("action=mine_list")))
                cursors << r.path.section(QStringLiteral("since="), 1);
        // The first run ignores "old" and sends an empty cursor. The second sends the "N1" it
        // received, so the step does not repeat.
        QCOMPARE(cursors, (QStringList{QString(), QStringLiteral("N1")}));
        QCOMPARE(Settings::boolean(QStringLiteral("mine.pulledWhole")), std::optional<bool>(true));
    }

    // Upload addresses the service may not send us to.
    void uploadAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///tmp/tamsor-overwritten";
        QTest::newRow("ftp") << "ftp://example.com/up";
        QTest::newRow("plain http elsewhere") << "http://example.com/up";
    }
    void uploadAddresses()
    {
        QFETCH(QString, address);
        QFile f(data(QStringLiteral("up.png")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("img");
        f.close();
        // The answer is a success with a key, which leaves the address as the one reason to fail.
        s.script(answer("mine_media", 200, {{"key", "k"}, {"upload", address}}));
        const Sent sent = QCoro::waitFor(tryUpload(data(QStringLiteral("up.png")), QStringLiteral("id"), 0));
        // Status 0 and "upload" are the same outcome as a failed PUT in upload(), so callers
        // handle a refused address like any other failed upload.
        QCOMPARE(sent.status, 0);
        QCOMPARE(sent.message, QStringLiteral("upload"));
        // A client that accepted the file address would have written the bytes to this path.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/tamsor-overwritten")));
    }
};

QTEST_MAIN(TestMineSync)
#include "tst_minesync.moc"

// The updater's check and offer against a feed served by the stand-in: reading the feed, the
// version comparison, the daily limit, the override, what each outcome shows, and the alert's
// wait for a window.
#include "AppUpdate.h"
#include "FinishUpdate.h"
#include "Ids.h"
#include "Lang.h"
#include "ReleaseRoot.h"
#include "Settings.h"
#include "StandIn.h"
#include "UpdateFixture.h"
#include "UpdatePrompt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppUpdate : public QObject
{
    Q_OBJECT

    StandIn m_standin;
    bool m_window = true;
    // Each case runs as a copy installed in a release root, which can replace itself.
    std::optional<UpdateFixture::Root> m_root;

    QString feedPath() const { return u"updates/ai.json"_s; }
    int feedRequests() const
    {
        int n = 0;
        for (const auto &r : m_standin.requests())
            n += r.path == feedPath();
        return n;
    }
    void serve(const QJsonObject &feed, int status = 200)
    {
        QJsonObject rule{{u"method"_s, u"GET"_s}, {u"path"_s, feedPath()}, {u"status"_s, status}};
        if (status == 304)
            rule.insert(u"body"_s, QString()); // no body with "not modified"
        else
            rule.insert(u"json"_s, feed);
        m_standin.script(QJsonArray{rule}, true);
    }
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdate::shared().checking(), 10000);
    }
    // Takes away whatever the last case left on screen and in the updater.
    void dismiss()
    {
        auto &prompt = UpdatePrompt::shared();
        for (int i = 0; i < 3 && prompt.holding(); ++i)
            prompt.escape();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_standin.running());
        UpdatePrompt::setWindowTestForTesting([this] { return m_window; });
        AppUpdate::setOriginForTesting(m_standin.base().toString());
    }

    void init()
    {
        m_window = true;
        m_standin.reset();
        Settings::remove(QString::fromLatin1(AppUpdate::lastCheck));
        Settings::set(u"TamsorUpdateFeed"_s, m_standin.base().resolved(QUrl(feedPath())).toString());
        Settings::set(u"lang"_s, u"en"_s);
        UpdateRules::setRunningForTesting({}, {});
        Settings::remove(u"TamsorUpdate.toldOf"_s);
        m_root.reset();
        m_root.emplace();
    }

    void cleanup()
    {
        dismiss();
        settle();
    }

    void comparesDigitRunsByValue_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("1.10 after 1.9") << u"1.10"_s << u"1.9"_s << 1;
        QTest::newRow("equal") << u"2.0"_s << u"2.0"_s << 0;
        QTest::newRow("leading zeros") << u"1.01"_s << u"1.1"_s << 0;
        QTest::newRow("longer text") << u"2.0.1"_s << u"2.0"_s << 1;
        QTest::newRow("build as number") << u"13"_s << u"12"_s << 1;
        QTest::newRow("100 after 99") << u"100"_s << u"99"_s << 1;
        QTest::newRow("letters by code") << u"abc"_s << u"12"_s << 1;
        QTest::newRow("huge runs") << u"123456789012345678901234567890"_s << u"123456789012345678901234567891"_s << -1;
    }
    void comparesDigitRunsByValue()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(UpdateRules::compareNumeric(a, b), order);
        QCOMPARE(UpdateRules::compareNumeric(b, a), -order);
    }

    // One check that the user asked for, for each kind of feed: the offer, the up-to-date
    // notice or the couldn't-check notice, in both languages.
    void check_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title"); // empty: nothing shown
        QTest::addColumn<QString>("message");
        const QString upToDate = u"You're up to date"_s;
        const QString cannot = u"Couldn't check for updates"_s;
        const QString internet = u"Check your internet and try again."_s;
        QTest::newRow("1.9 to 1.10") << u"en"_s << u"1.9"_s << u"1"_s << R"({"version":"1.10","sha256":"ab"})"_ba << 200
                                     << u"Tamsor AI 1.10 is ready"_s << u"A newer version is available. You have 1.9."_s;
        QTest::newRow("1.9 to 1.10, Arabic") << u"ar"_s << u"1.9"_s << u"1"_s << R"({"version":"1.10","sha256":"ab"})"_ba
                                             << 200 << u"Tamsor AI 1.10 جاهز"_s << u"تتوفّر نسخة أحدث. لديك 1.9."_s;
        QTest::newRow("build as a number") << u"en"_s << u"2.0"_s << u"12"_s
                                           << R"({"version":"2.0","build":13,"sha256":"ab"})"_ba << 200
                                           << u"Tamsor AI 2.0 (13) is ready"_s
                                           << u"A newer version is available. You have 2.0 (12)."_s;
        QTest::newRow("no build") << u"en"_s << u"2.0"_s << u"12"_s << R"({"version":"2.0","sha256":"ab"})"_ba << 200
                                  << upToDate << u"Tamsor AI 2.0 is the latest version."_s;
        QTest::newRow("no build, Arabic") << u"ar"_s << u"2.0"_s << u"12"_s << R"({"version":"2.0","sha256":"ab"})"_ba
                                          << 200 << u"لديك أحدث نسخة"_s << u"Tamsor AI 2.0 هي أحدث نسخة."_s;
        QTest::newRow("build abc stays a text") << u"en"_s << u"2.0"_s << u"12"_s
                                                << R"({"version":"2.0","build":"abc","sha256":"ab"})"_ba << 200
                                                << u"Tamsor AI 2.0 (abc) is ready"_s
                                                << u"A newer version is available. You have 2.0 (12)."_s;
        QTest::newRow("build Boolean is absent") << u"en"_s << u"2.0"_s << u"12"_s
                                                 << R"({"version":"2.0","build":true,"sha256":"ab"})"_ba << 200
                                                 << upToDate << u"Tamsor AI 2.0 is the latest version."_s;
        QTest::newRow("lower version, higher build") << u"en"_s << u"2.0"_s << u"12"_s
                                                     << R"({"version":"1.9","build":"99","sha256":"ab"})"_ba << 200
                                                     << upToDate << u"Tamsor AI 2.0 is the latest version."_s;
        QTest::newRow("notes, English") << u"en"_s << u"1.0"_s << u"1"_s
                                        << R"({"version":"1.1","sha256":"ab","notes":"Faster answers."})"_ba << 200
                                        << u"Tamsor AI 1.1 is ready"_s << u"Faster answers."_s;
        QTest::newRow("notes, Arabic") << u"ar"_s << u"1.0"_s << u"1"_s
                                       << R"({"version":"1.1","sha256":"ab","notes":"Faster answers."})"_ba << 200
                                       << u"Tamsor AI 1.1 جاهز"_s << u"Faster answers."_s;
        QTest::newRow("no sha256") << u"en"_s << u"1.0"_s << u"1"_s << R"({"version":"1.1"})"_ba << 200 << cannot
                                   << internet;
        QTest::newRow("numeric url") << u"en"_s << u"1.0"_s << u"1"_s << R"({"version":"1.1","sha256":"ab","url":5})"_ba
                                     << 200 << cannot << internet;
        QTest::newRow("not found") << u"en"_s << u"1.0"_s << u"1"_s << R"({"version":"1.1","sha256":"ab"})"_ba << 404
                                   << cannot << internet;
        // A feed is small: a body past 1 MB is not read on, valid or not.
        QTest::newRow("a feed over 1 MB") << u"en"_s << u"1.0"_s << u"1"_s
                                          << QJsonDocument(QJsonObject{{u"version"_s, u"1.1"_s}, {u"sha256"_s, u"ab"_s},
                                                                        {u"notes"_s, QString(1 << 20, u'x')}})
                                                 .toJson()
                                          << 200 << cannot << internet;
        QTest::newRow("not modified") << u"ar"_s << u"1.0"_s << u"1"_s << R"({"version":"1.1","sha256":"ab"})"_ba << 304
                                      << u"تعذّر البحث عن تحديثات"_s << u"تحقّق من الإنترنت وحاول مرة أخرى."_s;
    }
    void check()
    {
        QFETCH(QString, lang);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QByteArray, feed);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Settings::set(u"lang"_s, lang);
        UpdateRules::setRunningForTesting(version, build);
        serve(QJsonDocument::fromJson(feed).object(), status);

        // Quietly: only an offer is shown.
        const bool offer = title.contains(u"Tamsor AI"_s);
        auto &updater = AppUpdate::shared();
        updater.check(false);
        QVERIFY(updater.checking());
        settle();
        QCOMPARE(feedRequests(), 1);
        QCOMPARE(UpdatePrompt::shared().onScreen(), offer);
        QCOMPARE(updater.offer().has_value(), offer);
        dismiss();
        QVERIFY(!updater.offer());

        // Asked for: every outcome is told.
        updater.check(true);
        settle();
        QCOMPARE(feedRequests(), 2);
        auto &prompt = UpdatePrompt::shared();
        QVERIFY(prompt.onScreen());
        QCOMPARE(prompt.title(), title);
        QCOMPARE(prompt.message(), message);
        const auto buttons = prompt.buttonList();
        if (offer) {
            QCOMPARE(buttons.size(), 2);
            QCOMPARE(buttons[0].toMap()[u"title"_s].toString(), lang == u"ar"_s ? u"حدّث الآن"_s : u"Update Now"_s);
            QVERIFY(buttons[0].toMap()[u"preferred"_s].toBool());
            QCOMPARE(buttons[1].toMap()[u"title"_s].toString(), lang == u"ar"_s ? u"لاحقًا"_s : u"Later"_s);
            QVERIFY(buttons[1].toMap()[u"cancel"_s].toBool());
        } else {
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons[0].toMap()[u"title"_s].toString(), lang == u"ar"_s ? u"حسناً"_s : u"OK"_s);
            QVERIFY(buttons[0].toMap()[u"preferred"_s].toBool()); // Return's, as the only button
            QVERIFY(updater.note());
        }
        // The last successful read is kept; a failed one leaves it as it was.
        QCOMPARE(Settings::contains(QString::fromLatin1(AppUpdate::lastCheck)), status == 200 && !title.startsWith(u"Couldn"_s));
        prompt.escape();
        QVERIFY(!prompt.holding());
        QVERIFY(!updater.note());
        QVERIFY(!updater.offer());
    }

    // A read at 09:00 and a quiet tick at 12:00: no request; asked for, the feed is read. A
    // stored time in the future (the clock was put back) does not stop the quiet checks.
    void dailyLimit_data()
    {
        QTest::addColumn<double>("ago");
        QTest::addColumn<bool>("saying");
        QTest::addColumn<bool>("reads");
        QTest::newRow("3 hours ago, quiet") << 3.0 * 3600 << false << false;
        QTest::newRow("3 hours ago, asked") << 3.0 * 3600 << true << true;
        QTest::newRow("25 hours ago, quiet") << 25.0 * 3600 << false << true;
        QTest::newRow("a day ahead, quiet") << -86400.0 << false << true;
    }
    void dailyLimit()
    {
        QFETCH(double, ago);
        QFETCH(bool, saying);
        QFETCH(bool, reads);
        Settings::remove(u"TamsorUpdateFeed"_s); // the built-in feed, which the limit applies to
        UpdateRules::setRunningForTesting(u"1.0"_s, u"1"_s);
        serve(QJsonObject{{u"version"_s, u"1.0"_s}, {u"sha256"_s, u"ab"_s}});
        Settings::set(QString::fromLatin1(AppUpdate::lastCheck), RefDate::now() - ago);
        AppUpdate::shared().check(saying);
        settle();
        QCOMPARE(feedRequests(), reads ? 1 : 0);
    }

    void feedAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        const QString builtIn = u"builtin"_s;
        QTest::newRow("loopback with a port") << u"http://127.0.0.1:8123/x.json"_s << u"http://127.0.0.1:8123/x.json"_s;
        QTest::newRow("localhost") << u"http://localhost/feed.json"_s << u"http://localhost/feed.json"_s;
        QTest::newRow("https on localhost") << u"https://localhost/feed.json"_s << builtIn;
        QTest::newRow("another host") << u"http://example.com/feed.json"_s << builtIn;
        QTest::newRow("not an address") << u"http://[::1"_s << builtIn;
    }
    void feedAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        AppUpdate::setOriginForTesting(u"https://updates.example/"_s);
        Settings::set(u"TamsorUpdateFeed"_s, stored);
        const QUrl url = AppUpdate::feedURL();
        AppUpdate::setOriginForTesting(m_standin.base().toString());
        QCOMPARE(url.toString(), read == u"builtin"_s ? u"https://updates.example/updates/ai.json"_s : read);
    }

    // Any stored override lifts the daily limit, even one that is not taken.
    void overrideLiftsTheLimit()
    {
        Settings::set(u"TamsorUpdateFeed"_s, u"https://localhost/feed.json"_s);
        Settings::set(QString::fromLatin1(AppUpdate::lastCheck), RefDate::now() - 60);
        UpdateRules::setRunningForTesting(u"1.0"_s, u"1"_s);
        serve(QJsonObject{{u"version"_s, u"1.0"_s}, {u"sha256"_s, u"ab"_s}});
        AppUpdate::shared().check(false);
        settle();
        QCOMPARE(feedRequests(), 1); // the built-in feed (the stand-in here), without the limit
    }

    // A second check while one reads, and any check while the offer is open, are dropped.
    void busy()
    {
        UpdateRules::setRunningForTesting(u"1.0"_s, u"1"_s);
        m_standin.script(QJsonArray{QJsonObject{{u"method"_s, u"GET"_s}, {u"path"_s, feedPath()}, {u"delay"_s, 0.4},
                                                {u"json"_s, QJsonObject{{u"version"_s, u"1.1"_s}, {u"sha256"_s, u"ab"_s}}}}},
                         true);
        auto &updater = AppUpdate::shared();
        updater.check(true);
        updater.check(true);
        settle();
        QCOMPARE(feedRequests(), 1);
        QVERIFY(updater.offer());
        updater.check(true);
        QVERIFY(!updater.checking());
        QCOMPARE(feedRequests(), 1);
        // "Later" clears the offer; the next check offers again.
        const auto title = UpdatePrompt::shared().title();
        UpdatePrompt::shared().escape();
        QVERIFY(!updater.offer());
        updater.check(true);
        settle();
        QVERIFY(updater.offer());
        QCOMPARE(UpdatePrompt::shared().title(), title);
    }

    // A copy outside the release root (a build folder, a system package) cannot install a
    // release: its offer says what is new and how to get it, with only "OK", and the quiet
    // check tells of each release once; asked for, it is told again.
    void aCopyThatCannotReplaceItself_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("how");
        QTest::newRow("build folder") << u"en"_s << u"/home/me/src/tamsor/build/App/tamsor-ai"_s
                                      << u"build it again from the latest source"_s;
        QTest::newRow("build folder, Arabic") << u"ar"_s << u"/home/me/src/tamsor/build/App/tamsor-ai"_s
                                              << u"ابنِها من جديد من أحدث مصدر"_s;
        QTest::newRow("system package") << u"en"_s << u"/usr/bin/tamsor-ai"_s
                                        << u"through your system's software updates"_s;
        QTest::newRow("system package, Arabic") << u"ar"_s << u"/usr/bin/tamsor-ai"_s << u"من تحديثات البرامج في نظامك"_s;
    }
    void aCopyThatCannotReplaceItself()
    {
        QFETCH(QString, lang);
        QFETCH(QString, program);
        QFETCH(QString, how);
        Settings::set(u"lang"_s, lang);
        ReleaseRoot::setRunningProgramForTesting(program);
        QVERIFY(!AppUpdate::canReplaceItself());
        UpdateRules::setRunningForTesting(u"1.0"_s, u"1"_s);
        serve(QJsonObject{{u"version"_s, u"1.1"_s}, {u"build"_s, u"7"_s}, {u"sha256"_s, u"ab"_s}});
        auto &updater = AppUpdate::shared();
        auto &prompt = UpdatePrompt::shared();

        updater.check(false);
        settle();
        QVERIFY(prompt.onScreen());
        QCOMPARE(prompt.title(), lang == u"ar"_s ? u"Tamsor AI 1.1 جاهز"_s : u"Tamsor AI 1.1 is ready"_s);
        QVERIFY2(prompt.message().startsWith(lang == u"ar"_s ? u"تتوفّر نسخة أحدث. لديك 1.0."_s
                                                             : u"A newer version is available. You have 1.0."_s),
                 qPrintable(prompt.message()));
        QVERIFY2(prompt.message().contains(how), qPrintable(prompt.message()));
        const auto buttons = prompt.buttonList();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0].toMap()[u"title"_s].toString(), lang == u"ar"_s ? u"حسناً"_s : u"OK"_s);
        QVERIFY(buttons[0].toMap()[u"cancel"_s].toBool());
        prompt.tap(0);
        QVERIFY(!prompt.holding());
        QVERIFY(!updater.offer());

        // The next quiet check reads the same release and stays quiet.
        updater.check(false);
        settle();
        QCOMPARE(feedRequests(), 2);
        QVERIFY(!prompt.holding());
        QVERIFY(!updater.offer());

        // Asked for, it is told again; a later release is told of by the quiet check too.
        updater.check(true);
        settle();
        QVERIFY(prompt.onScreen());
        prompt.escape();
        serve(QJsonObject{{u"version"_s, u"1.1"_s}, {u"build"_s, u"8"_s}, {u"sha256"_s, u"ab"_s}});
        updater.check(false);
        settle();
        QVERIFY(prompt.onScreen());
        QCOMPARE(prompt.buttonList().size(), 1);
    }

    // An alert asked for before any window shows waits for one (every 0.5 s, 20 times).
    void waitsForAWindow()
    {
        m_window = false;
        auto &prompt = UpdatePrompt::shared();
        UpdatePrompt::show(u"T"_s, u"M"_s, {{u"OK"_s, true, {}}});
        QVERIFY(prompt.holding());
        QVERIFY(!prompt.onScreen());
        QTest::qWait(700);
        QVERIFY(!prompt.onScreen());
        m_window = true;
        QTRY_VERIFY_WITH_TIMEOUT(prompt.onScreen(), 2000);
        // Another alert takes its place at once, without animation.
        QSignalSpy changed(&prompt, &UpdatePrompt::changed);
        UpdatePrompt::show(u"Second"_s, u"M2"_s, {});
        QCOMPARE(prompt.title(), u"Second"_s);
        QVERIFY(prompt.onScreen());
        QVERIFY(changed.size() >= 2);
        // No buttons: Escape does not close it.
        prompt.escape();
        QVERIFY(prompt.onScreen());
        UpdatePrompt::hide(true);
        QVERIFY(!prompt.onScreen());
        QVERIFY(prompt.animated());
    }

    // The first start tidies the release root and tells of an update that was rolled back.
    void startTidiesAndTellsOfARollback()
    {
        UpdateFixture::Root root(u"1.0.0-1"_s);
        QVERIFY(root.fine());
        root.addRelease(u"0.8.0-1"_s, "#!/bin/sh\n");
        root.addRelease(u"0.9.0-3"_s, "#!/bin/sh\n");
        root.addRelease(u"1.1.0-2"_s, "#!/bin/sh\n");
        QDir().mkpath(root.path() + u"/staging/tamsor-update-OLD/app"_s);
        QFile note(FinishUpdate::noteFile(root.path()));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(R"({"version":"1.1.0-2"})");
        note.close();
        serve(QJsonObject{{u"version"_s, u"1.0.0"_s}, {u"sha256"_s, u"ab"_s}});

        auto &updater = AppUpdate::shared();
        updater.start();
        QCOMPARE(root.versions(), (QStringList{u"0.9.0-3"_s, u"1.0.0-1"_s}));
        QVERIFY(root.staging().isEmpty());
        QVERIFY(!QFile::exists(FinishUpdate::noteFile(root.path())));
        QVERIFY(updater.note());
        QCOMPARE(updater.note()->title, u"The update didn't install"_s);
        QCOMPARE(updater.note()->text, u"Tamsor AI 1.1.0 didn't start, so this version opened again. Nothing was lost."_s);
        settle();
        QCOMPARE(feedRequests(), 1); // and its quiet check
        updater.start();             // once only
        settle();
        QCOMPARE(feedRequests(), 1);
    }
};

QTEST_MAIN(TestAppUpdate)
#include "tst_appupdate.moc"

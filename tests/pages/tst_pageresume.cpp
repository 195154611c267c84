// A page is killed while it streams; at the next launch the home screen picks the record up:
// the page comes back on screen, the replayed version is kept, and no record is left.
#include "../home/HomeFixture.h"

#include "API.h"
#include "Ids.h"
#include "Page.h"
#include "Pages.h"
#include "PendingJobs.h"
#include "Resume.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

namespace {
QJsonObject o(std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    QJsonObject out;
    for (const auto &[k, v] : fields)
        out.insert(k, v);
    return out;
}
} // namespace

class TestPageResume : public QObject
{
    Q_OBJECT

    StandIn s;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
        Settings::set(QStringLiteral("setupDone"), true);
        Store::shared().setLang(QStringLiteral("en"));
        API::Pace pace;
        pace.quick = std::chrono::milliseconds(20);
        pace.slow = std::chrono::milliseconds(20);
        API::setPaceForTesting(pace);
        Fixture::useCatalogue(false);
    }

    void killedPageResumes()
    {
        QJsonArray events{StandIn::event(QStringLiteral("head"), o({{"title", "Plan"}}))};
        for (int i = 0; i < 6; ++i)
            events.append(StandIn::event(QStringLiteral("block"), o({{"type", "text"}, {"text", QString::number(i)}}), 0.2));
        events.append(StandIn::event(QStringLiteral("done"), o({{"points", 4}}), 0.2));
        s.script(o({{"path", "api/ai"}, {"query", o({{"action", "make"}})}, {"events", events}, {"log", true}}));

        QProcess child;
        child.setProgram(QStringLiteral(TAMSOR_PAGE_CHILD));
        child.setArguments({s.base().toString(), QStringLiteral("essay"), QStringLiteral("plan my week")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QStringList lines;
        QTRY_VERIFY_WITH_TIMEOUT((lines << QString::fromUtf8(child.readAll()).split('\n'),
                                  lines.contains(QStringLiteral("BLOCK 2"))),
                                 15000);
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        QVERIFY(!lines.contains(QStringLiteral("BLOCK 6")));

        // The next launch.
        QCOMPARE(PendingJobs::shared().items().size(), 1);
        const auto work = PendingJobs::shared().items().constFirst();
        QVERIFY(!Pages::shared().find(*work.page));
        Home home;
        Resume::pickUp(home, PendingJobs::shared());
        QTRY_COMPARE(home.screen(), Home::Screen::Make);
        auto *page = qobject_cast<Page *>(home.page());
        QVERIFY(page);
        QCOMPARE(page->id(), *work.page);
        QCOMPARE(page->text(), QStringLiteral("plan my week"));
        QTRY_VERIFY_WITH_TIMEOUT(PendingJobs::shared().items().isEmpty(), 15000);
        QVERIFY(!page->running());
        QCOMPARE(page->versions().size(), 1);
        QCOMPARE(page->versions()[0].blocks.size(), 6);
        QCOMPARE(page->versions()[0].title, QStringLiteral("Plan"));
        const auto kept = Pages::shared().find(page->id());
        QVERIFY(kept);
        Pages::shared().flush();
        QVERIFY(QFile::exists(Pages::shared().path()));
        QFile pending(PendingJobs::shared().path());
        QVERIFY(pending.open(QIODevice::ReadOnly));
        QCOMPARE(pending.readAll(), QByteArray("[]"));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The child's names, so both read the same data folder.
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    TestPageResume test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pageresume.moc"

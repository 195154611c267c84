// Unfinished work survives the process: a run killed mid-stream is found in the pending-work
// file at the next launch and its result is rebuilt from the job log, the same as a run that
// was never cut.
#include "Ids.h"
#include "StandIn.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

// Lines read from the child's output pile up in `lines` and are never dropped, so `matching`
// answers from everything read so far, not just from the latest wait.
struct Child
{
    QProcess process;
    QStringList lines;

    void start(const QStringList &args)
    {
        process.setProgram(QStringLiteral(TAMSOR_LIVE_CHILD));
        process.setArguments(args);
        // Only standard output is parsed; the child's error output goes straight to the test's
        // own.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    // Reads lines until one starts with prefix (or the time runs out).
    bool waitFor(const QString &prefix, int count = 1, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            // Takes every complete line already there, so `lines` can end up with more matches
            // than `count` asked for.
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
            if (matching(prefix).size() >= count)
                return true;
            // Once the child has exited and no full line is left to read, nothing more can match,
            // so the answer is given without sitting out the rest of `ms`.
            if (process.state() == QProcess::NotRunning && !process.canReadLine())
                return matching(prefix).size() >= count;
            // Waits in short slices so that the deadline and the child's state are checked again
            // even when it prints nothing.
            process.waitForReadyRead(100);
        }
        return false;
    }
    QStringList matching(const QString &prefix) const
    {
        QStringList out;
        for (const auto &line : lines)
            if (line.startsWith(prefix))
                out << line;
        return out;
    }
    // The second word of the first DATA line: "DATA /tmp/x owner" gives "/tmp/x". Empty if no such
    // line has been read yet.
    QString data() const { return matching(QStringLiteral("DATA ")).value(0).section(QLatin1Char(' '), 1, 1); }
};

} // namespace

class TestResume : public QObject
{
    Q_OBJECT

    StandIn s;

    // Scripts eight events: one route, six texts ("part 0 " to "part 5 ") and one done. The test's
    // expected count depends on this.
    void scriptRun()
    {
        QJsonArray events{StandIn::event(QStringLiteral("route"), {{QStringLiteral("model"), QStringLiteral("m")}})};
        for (int i = 0; i < 6; ++i)
            events.append(StandIn::event(QStringLiteral("text"), {{QStringLiteral("t"), QStringLiteral("part %1 ").arg(i)}}, 0.15));
        events.append(StandIn::event(QStringLiteral("done"), {{QStringLiteral("points"), 4}}, 0.15));
        s.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("api/ai")},
                             {QStringLiteral("query"), QJsonObject{{QStringLiteral("action"), QStringLiteral("run")}}},
                             {QStringLiteral("events"), events},
                             {QStringLiteral("log"), true}});
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions.
    void initTestCase() { QVERIFY(s.running()); }

    void killedRunIsResumedFromTheLog()
    {
        scriptRun();

        // A run that is never cut: the result to match.
        Child whole;
        whole.start({QStringLiteral("run"), s.base().toString(), Ids::wire(Ids::fresh()), QStringLiteral("tell me")});
        QVERIFY(whole.waitFor(QStringLiteral("END")));
        QCOMPARE(whole.matching(QStringLiteral("END")), QStringList{"END ok"});
        const auto expected = whole.matching(QStringLiteral("EVENT"));
        QCOMPARE(expected.size(), 8);
        QVERIFY(whole.process.waitForFinished(5000));

        // The same request, killed after three events.
        const auto job = Ids::fresh();
        // The id is kept in `job` because the pending record is compared with it below.
        Child killed;
        killed.start({QStringLiteral("run"), s.base().toString(), Ids::wire(job), QStringLiteral("tell me")});
        QVERIFY(killed.waitFor(QStringLiteral("EVENT"), 3));
        // The child gets no chance to tidy up, so the pending file stays as it was written during
        // the run.
        killed.process.kill();
        QVERIFY(killed.process.waitForFinished(5000));
        QVERIFY(killed.matching(QStringLiteral("END")).isEmpty());

        const auto file = killed.data() + QStringLiteral("/pending.json");
        // A file that can't be opened yields an empty array, which then fails the size check.
        const auto records = QJsonDocument::fromJson([&] {
                                 QFile f(file);
                                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                             }())
                                 .array();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].toObject().value(QStringLiteral("id")).toString(), Ids::stored(job));
        QCOMPARE(records[0].toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("run"));

        // The next launch takes over the dead copy's lock, finds the record and follows the log.
        Child next;
        next.start({QStringLiteral("resume"), s.base().toString()});
        QVERIFY(next.waitFor(QStringLiteral("END")));
        QCOMPARE(next.matching(QStringLiteral("DATA")).value(0).section(QLatin1Char(' '), 2), QStringLiteral("owner"));
        QCOMPARE(next.matching(QStringLiteral("LEFT")), QStringList{"LEFT 1"});
        QCOMPARE(next.matching(QStringLiteral("END")), QStringList{"END ok"});
        // The whole list must match in order, including the events the killed child had already
        // printed: resuming replays from the start, not from the cut.
        QCOMPARE(next.matching(QStringLiteral("EVENT")), expected);
        // The file is read only after the child has exited, so nothing it writes on the way out is
        // missed.
        QVERIFY(next.process.waitForFinished(5000));
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The record must be gone but the file still present, holding exactly an empty array.
        QCOMPARE(after.readAll(), QByteArray("[]"));
    }
};

QTEST_MAIN(TestResume)
#include "tst_resume.moc"

// The pending-work list and its file: the stored form, the 24-hour rule, damaged files and
// one owner per data folder.
#include "Files.h"
#include "Ids.h"
#include "PendingJobs.h"
#include "StoreDamage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a Run record with a fresh id and a fresh thread, so two calls with the same text still
// give two distinct records. The default date is worked out at each call. Tests that check age or
// order pass their own date, counted from one fixed moment.
PendingWork run(const QString &text, const QDateTime &date = QDateTime::currentDateTimeUtc())
{
    PendingWork w;
    w.id = Ids::fresh();
    w.kind = PendingWork::Kind::Run;
    w.text = text;
    w.title = text.left(60);
    w.thread = Ids::fresh();
    w.date = date;
    return w;
}

// A file that cannot be opened and an empty file both give an empty array. Parsed as JSON, that
// yields an array of size 0, so a missing file shows up as a failed count in the tests.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: the test is marked failed, but its caller runs on. The
// bytes are flushed when the QFile goes out of scope, so a list opened after the call finds the
// whole content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A stored record written by hand, without going through PendingJobs, so that tests can spoil one
// field at a time. The date is a number on the RefDate scale. Thread, page, project and steer are
// left out, and a record without them still counts as good.
QJsonObject record(const QString &id, const QString &kind, double date)
{
    return {{QStringLiteral("id"), id},      {QStringLiteral("kind"), kind},   {QStringLiteral("text"), QStringLiteral("t")},
            {QStringLiteral("title"), QString()}, {QStringLiteral("studio"), QString()}, {QStringLiteral("date"), date}};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for its
// namesake. Every test works in its own temporary folder. A list in an inner block stands for an
// earlier launch: it has to be destroyed before the next one opens the folder, because a folder
// has one owner at a time.
class TestPending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsRoundTripInTheStoredForm()
    {
        QTemporaryDir dir;
        // The same moment is handed to both lists, so the time the test takes cannot change which
        // records count as recent.
        const auto now = QDateTime::currentDateTimeUtc();
        PendingWork page;
        page.id = Ids::fresh();
        page.kind = PendingWork::Kind::Page;
        page.text = QStringLiteral("A page about tea");
        page.studio = QStringLiteral("essay");
        page.page = Ids::fresh();
        page.steer = QStringLiteral("shorter");
        // An offset with odd milliseconds: the date is stored as a floating-point number of
        // seconds, and the fraction has to survive for the final comparison to hold.
        page.date = now.addMSecs(-1234);
        PendingWork build;
        build.id = Ids::fresh();
        build.kind = PendingWork::Kind::Build;
        build.title = QStringLiteral("Shop");
        build.project = QStringLiteral("p-42");
        build.date = now.addSecs(-60);
        const auto first = run(QStringLiteral("نص عربي"), now.addMSecs(-5));
        {
            PendingJobs list(dir.path(), now);
            QVERIFY(list.ownsFile());
            list.add(first);
            list.add(page);
            list.add(build);
        }
        const auto bytes = readAll(dir.path() + QStringLiteral("/pending.json"));
        // Line breaks inside JSON strings are escaped, so a raw one could come only from indented
        // layout. This pins the compact form.
        QVERIFY(!bytes.contains('\n'));
        const auto array = QJsonDocument::fromJson(bytes).array();
        QCOMPARE(array.size(), 3);
        const auto stored = array[1].toObject();
        QCOMPARE(stored.value(QStringLiteral("id")).toString(), Ids::stored(page.id));
        QCOMPARE(stored.value(QStringLiteral("kind")).toString(), QStringLiteral("page"));
        QCOMPARE(stored.value(QStringLiteral("page")).toString(), Ids::stored(*page.page));
        QCOMPARE(stored.value(QStringLiteral("steer")).toString(), QStringLiteral("shorter"));
        QCOMPARE(stored.value(QStringLiteral("title")).toString(), QString());
        // Optional fields that are not set are left out of the object, not written as null or as
        // an empty string.
        QVERIFY(!stored.contains(QStringLiteral("thread")));
        QVERIFY(!stored.contains(QStringLiteral("project")));
        QCOMPARE(stored.value(QStringLiteral("date")).toDouble(), RefDate::fromDateTime(page.date));
        // The build record sets neither text nor studio, yet both keys are stored, while thread,
        // page and steer are absent. QJsonObject gives its keys sorted, hence the alphabetical
        // list.
        QVERIFY(array[2].toObject().keys() ==
                (QStringList{"date", "id", "kind", "project", "studio", "text", "title"}));

        PendingJobs again(dir.path(), now);
        QCOMPARE(again.items(), (QList<PendingWork>{first, page, build}));
    }

    void addReplacesAndRemoveRewrites()
    {
        QTemporaryDir dir;
        PendingJobs list(dir.path());
        auto a = run(QStringLiteral("a"));
        const auto b = run(QStringLiteral("b"));
        list.add(a);
        list.add(b);
        // The id stays the same, so adding it again replaces the old record and moves it to the
        // end: a, b becomes b, a.
        a.text = QStringLiteral("a again");
        list.add(a);
        QCOMPARE(list.items(), (QList<PendingWork>{b, a}));

        const auto path = list.path();
        const auto before = readAll(path);
        // With the file gone, only a real write by remove can bring the same bytes back. Otherwise
        // the comparison would pass on the old file.
        QFile::remove(path);
        list.remove(Ids::fresh()); // nothing to remove: the file is written all the same
        QCOMPARE(readAll(path), before);
        list.remove(b.id);
        QCOMPARE(list.items(), QList<PendingWork>{a});
    }

    void keepsOnlyTheLastDay_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("kept");
        // The limit itself is outside: a record aged 86400 seconds is dropped and one aged 86399
        // is kept.
        QTest::newRow("exactly 24 hours") << qint64(86400) << false;
        QTest::newRow("a second younger") << qint64(86399) << true;
        QTest::newRow("two days") << qint64(2 * 86400) << false;
        QTest::newRow("just now") << qint64(0) << true;
    }
    void keepsOnlyTheLastDay()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const auto now = QDateTime::currentDateTimeUtc();
        const auto fresh = run(QStringLiteral("fresh"), now.addSecs(-10));
        const auto probe = run(QStringLiteral("probe"), now.addSecs(-ageSeconds));
        {
            PendingJobs list(dir.path(), now);
            // Adding does not check the age. Even the two-day-old record reaches the file, and the
            // rule is applied when the next list reads it.
            list.add(probe);
            list.add(fresh);
        }
        PendingJobs list(dir.path(), now);
        QCOMPARE(list.items().contains(probe), kept);
        QVERIFY(list.items().contains(fresh));
        // The file keeps an old record until the next change.
        QCOMPARE(QJsonDocument::fromJson(readAll(list.path())).array().size(), 2);
        // Removing an unknown id forces a save without touching a known record. An expired probe
        // then leaves the file, taking it from 2 records to 1.
        list.remove(Ids::fresh());
        QCOMPARE(QJsonDocument::fromJson(readAll(list.path())).array().size(), kept ? 2 : 1);
    }

    // One bad record must not cost the others: the next save would erase them all. A record
    // that is not work this copy of the app reads (a newer kind among them) stays in the file
    // as it is; bytes that are not a record are left to the copy aside.
    void badRecordsAreSkippedOneByOne_data()
    {
        // The column holds a QJsonValue, not an object, so that the last row can be a bare number.
        QTest::addColumn<QJsonValue>("bad");
        const double now = RefDate::now();
        const auto id = Ids::stored(Ids::fresh());
        QTest::newRow("unknown kind") << QJsonValue(record(id, QStringLiteral("draft"), now));
        auto noDate = record(id, QStringLiteral("run"), now);
        noDate.remove(QStringLiteral("date"));
        QTest::newRow("no date") << QJsonValue(noDate);
        QTest::newRow("id not a uuid") << QJsonValue(record(QStringLiteral("job-1"), QStringLiteral("run"), now));
        auto badThread = record(id, QStringLiteral("run"), now);
        badThread.insert(QStringLiteral("thread"), QStringLiteral("nope"));
        QTest::newRow("thread not a uuid") << QJsonValue(badThread);
        auto textNumber = record(id, QStringLiteral("run"), now);
        textNumber.insert(QStringLiteral("text"), 5);
        QTest::newRow("text not a string") << QJsonValue(textNumber);
        auto dateString = record(id, QStringLiteral("run"), now);
        dateString.insert(QStringLiteral("date"), QStringLiteral("yesterday"));
        QTest::newRow("date not a number") << QJsonValue(dateString);
        // Seconds whose milliseconds overflow: no calendar holds them.
        QTest::newRow("a date past any calendar") << QJsonValue(record(id, QStringLiteral("run"), 9.2233715e15));
        QTest::newRow("a date before any calendar") << QJsonValue(record(id, QStringLiteral("run"), -9.2233715e15));
        QTest::newRow("not an object") << QJsonValue(7);
    }
    void badRecordsAreSkippedOneByOne()
    {
        QFETCH(QJsonValue, bad);
        // Sets what the row expects: an object stays in the file though it is not listed, while
        // the bare 7 is dropped from it and survives in the copy aside.
        const bool kept = bad.isObject();
        // The damage record is shared by the whole process, so what an earlier row reported must
        // be cleared before this list reads its file.
        StoreDamage::shared().resetForTesting();
        QTemporaryDir dir;
        const double now = RefDate::now();
        const auto good1 = Ids::fresh();
        const auto good2 = Ids::fresh();
        // A null thread counts as no thread and the record is good, unlike the row whose thread is
        // a string that is no uuid.
        auto nullThread = record(Ids::stored(good2), QStringLiteral("page"), now - 5);
        nullThread.insert(QStringLiteral("thread"), QJsonValue::Null);
        // The bad value sits in the middle, so the test fails if reading stops at it.
        const QJsonArray file{record(Ids::stored(good1), QStringLiteral("run"), now - 10), bad, nullThread};
        writeFile(dir.path() + QStringLiteral("/pending.json"), QJsonDocument(file).toJson());

        PendingJobs list(dir.path());
        QCOMPARE(list.items().size(), 2);
        QCOMPARE(list.items()[0].id, good1);
        QCOMPARE(list.items()[1].id, good2);
        QVERIFY(!list.items()[1].thread);
        // Nothing matches this id; the call is here for the save it causes, the moment at which
        // skipped records could be lost.
        list.remove(Ids::fresh());
        const QByteArray after = readAll(list.path());
        QCOMPARE(QJsonDocument::fromJson(after).array().size(), kept ? 3 : 2);
        // Behind the records read, as it was (numbers compared as read from text).
        if (kept)
            QCOMPARE(QJsonDocument::fromJson(after).array().at(2),
                     QJsonDocument::fromJson(QJsonDocument(QJsonArray{bad}).toJson()).array().at(0));
        // Only the row with the bare number leaves a copy of the original file beside it, under a
        // name that starts with pending.json.bad-.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("pending.json.bad-*")}).size(), kept ? 0 : 1);
        // Damage is told; a record kept as it is is no damage.
        QCOMPARE(StoreDamage::shared().take(), !kept);
    }

    // Long briefs are kept whole and every run resumes: forty runs of a million characters each
    // (a third of them Arabic, which takes twice the bytes) are read back at the next launch.
    void longBriefsAllResume()
    {
        QTemporaryDir dir;
        const auto now = QDateTime::currentDateTimeUtc();
        QList<PendingWork> started;
        {
            PendingJobs list(dir.path(), now);
            for (int i = 0; i < 40; ++i) {
                // Multiples of 3 get the Arabic unit, which makes 14 of the 40 runs. That unit is
                // 5 characters but 9 bytes in UTF-8.
                const QString unit = i % 3 ? QStringLiteral("word ") : QString::fromUtf8("كلمة ");
                QString brief = QStringLiteral("%1 ").arg(i);
                while (brief.size() < 1'000'000)
                    brief += unit;
                // The loop can overshoot by a few characters, so the cut brings each brief to
                // exactly a million. The number at its start keeps the briefs different.
                brief.truncate(1'000'000);
                started << run(brief, now.addSecs(-i));
                list.add(started.last());
            }
        }
        // Forty million characters take at least one byte each, and the keys and Arabic letters
        // add more, so a smaller file would mean that text was cut.
        QVERIFY(readAll(dir.path() + QStringLiteral("/pending.json")).size() > 40'000'000);
        PendingJobs list(dir.path(), now);
        QCOMPARE(list.items(), started);
        QCOMPARE(list.takeLeftovers().size(), 40);
    }

    // Records past the read bound are not read now and stay in the file as they are: once the
    // work before them is done, the next launch resumes them.
    void recordsPastTheBoundResumeLater()
    {
        QTemporaryDir dir;
        const auto now = QDateTime::currentDateTimeUtc();
        QList<PendingWork> started;
        {
            PendingJobs list(dir.path(), now);
            for (int i = 0; i < 5; ++i) {
                started << run(QStringLiteral("run %1").arg(i), now.addSecs(-10 + i));
                list.add(started.last());
            }
        }
        // The bounds are shared by all lists and changed through a reference. This is a copy of
        // the old values, put back below so that later tests do not run with a limit of 3.
        const auto bounds = PendingJobs::bounds();
        PendingJobs::bounds().records = 3;
        {
            PendingJobs list(dir.path(), now);
            // The limit goes by file order, not by date: runs 0 to 2 are read although 3 and 4 are
            // newer.
            QCOMPARE(list.items(), started.first(3));
            // Each removal rewrites the file while two records are still unread. They must be
            // written back each time, or the last list would find nothing.
            for (const auto &w : list.takeLeftovers())
                list.remove(w.id);
        }
        PendingJobs::bounds() = bounds;
        PendingJobs list(dir.path(), now);
        QCOMPARE(list.items(), started.mid(3));
    }

    void damagedFileLeavesAnEmptyList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{{{ nope");
        // Valid JSON, but the top level must be an array, so even a lone object gives no records.
        QTest::newRow("an object") << QByteArray(R"({"id":"x"})");
        QTest::newRow("empty") << QByteArray();
        // The length is given because the first byte is zero; without it the array would end there
        // and repeat the empty row.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
    }
    void damagedFileLeavesAnEmptyList()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        writeFile(dir.path() + QStringLiteral("/pending.json"), content);
        PendingJobs list(dir.path());
        QVERIFY(list.items().isEmpty());
        QVERIFY(list.takeLeftovers().isEmpty());
        const auto w = run(QStringLiteral("after"));
        // A damaged start must not block later saves: the next add writes a valid array holding
        // just the new record.
        list.add(w);
        QCOMPARE(QJsonDocument::fromJson(readAll(list.path())).array().size(), 1);
    }

    // Damaged bytes cost only the records they touch: a cut file keeps its whole records.
    void damagedFileKeepsItsWholeRecords_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("cut in the last record") << 0;
        QTest::newRow("garbage between records") << 1;
        QTest::newRow("braces that never close between records") << 2;
    }
    void damagedFileKeepsItsWholeRecords()
    {
        QFETCH(int, damage);
        QTemporaryDir dir;
        const double now = RefDate::now();
        const auto good1 = Ids::fresh();
        const auto good2 = Ids::fresh();
        const QByteArray first = QJsonDocument(record(Ids::stored(good1), QStringLiteral("run"), now - 10)).toJson(QJsonDocument::Compact);
        const QByteArray second = QJsonDocument(record(Ids::stored(good2), QStringLiteral("run"), now - 5)).toJson(QJsonDocument::Compact);
        // Case 0 ends 20 bytes into a third record, with no closing bracket. Case 1 has a control
        // byte and a lone quote, which could make a reader take the start of the next record for
        // string text. Case 2 puts 5000 open braces before the second record, so a reader that
        // only matched braces would count it as nested inside them.
        const QByteArray content = damage == 0 ? "[" + first + "," + second + "," + second.left(20)
                                 : damage == 1 ? "[" + first + ",\x01\"zz," + second + "]"
                                               : "[" + first + "," + QByteArray(5000, '{') + "," + second + "]";
        writeFile(dir.path() + QStringLiteral("/pending.json"), content);
        PendingJobs list(dir.path());
        QCOMPARE(list.items().size(), 2);
        QCOMPARE(list.items()[0].id, good1);
        QCOMPARE(list.items()[1].id, good2);
    }

    void unreadableFileLeavesTheAppWorking()
    {
        QTemporaryDir dir;
        // A folder where the file should be: it cannot be read, nor replaced.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pending.json")));
        PendingJobs list(dir.path());
        QVERIFY(list.items().isEmpty());
        const auto w = run(QStringLiteral("kept in memory"));
        // The save has no file it can write to, yet the record must still be in the list for the
        // rest of the session.
        list.add(w);
        QCOMPARE(list.items(), QList<PendingWork>{w});
    }

    void leftoversNewestFirstOnce()
    {
        QTemporaryDir dir;
        const auto now = QDateTime::currentDateTimeUtc();
        const auto older = run(QStringLiteral("older"), now.addSecs(-300));
        const auto newest = run(QStringLiteral("newest"), now.addSecs(-1));
        const auto middle = run(QStringLiteral("middle"), now.addSecs(-60));
        {
            PendingJobs list(dir.path(), now);
            // The order of adding is neither oldest first nor newest first, so the expected result
            // can come only from sorting by date.
            list.add(older);
            list.add(newest);
            list.add(middle);
        }
        PendingJobs list(dir.path(), now);
        const auto left = list.takeLeftovers();
        QCOMPARE(left, (QList<PendingWork>{newest, middle, older}));
        // Leftovers are handed out once per list, so the same work is not resumed twice. Taking
        // them does not remove them: all three stay listed until remove is called with their id.
        QVERIFY(list.takeLeftovers().isEmpty());
        QCOMPARE(list.items().size(), 3);
        list.remove(middle.id);
        QCOMPARE(list.items().size(), 2);
    }

    void clearEmptiesTheFile()
    {
        QTemporaryDir dir;
        {
            PendingJobs list(dir.path());
            list.add(run(QStringLiteral("a")));
            list.clear();
            QVERIFY(list.items().isEmpty());
            QVERIFY(list.takeLeftovers().isEmpty());
            // Clearing leaves a file with an empty array; it does not delete the file.
            QCOMPARE(readAll(list.path()), QByteArray("[]"));
        }
        PendingJobs next(dir.path());
        QVERIFY(next.items().isEmpty());
    }

    // A second copy of the app on the same data folder must not resume the same work nor
    // overwrite the first copy's file.
    void secondOwnerIsRefused()
    {
        QTemporaryDir dir;
        const auto w = run(QStringLiteral("first"));
        PendingJobs first(dir.path());
        QVERIFY(first.ownsFile());
        first.add(w);

        // The first list is still alive here, so ownership is refused even within one process.
        PendingJobs second(dir.path());
        QVERIFY(!second.ownsFile());
        QVERIFY(second.takeLeftovers().isEmpty());
        second.add(run(QStringLiteral("second")));
        // Add and clear may be called without owning the file but must not reach it. A write from
        // either would show below as the wrong record or an empty array.
        second.clear();
        const auto stored = QJsonDocument::fromJson(readAll(first.path())).array();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].toObject().value(QStringLiteral("id")).toString(), Ids::stored(w.id));
    }
};

QTEST_MAIN(TestPending)
#include "tst_pending.moc"

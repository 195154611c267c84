/*
 * Runs code against tests in a separate helper process and turns whatever comes back into a list
 * of results. `run` strips both sources, writes them to the helper as one JSON job, then reads its
 * output line by line until one line settles the outcome. For QML, `TestRun::start` launches
 * `runFor`, which awaits `run` and emits `finished` with the results as maps. Those maps can later
 * go through `TestRun::failures`, which rebuilds the results and shares the sentence building with
 * `CodeRunner::failures`.
 */
#include "CodeRunner.h"

#include "Lang.h"
#include "OnDemand.h"

#include <QCoroProcess>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>

namespace CodeRunner {

namespace {

QString &helperOverride()
{
    // One path shared by `helper` and `setHelper`; while it is empty, `helper` searches the
    // folders instead.
    static QString path;
    return path;
}

// Wraps a problem as a list with one failed entry, so that `run` can report it in the same shape
// as test results.
QList<Result> one(const QString &name, const QString &message = {})
{
    return {Result{QUuid::createUuid(), name, false, message}};
}

// Takes the last phase the helper announced. An empty phase, meaning none was announced, falls
// through to "Could not start", as does an unknown one.
QString phaseName(const QString &phase)
{
    if (phase == QLatin1String("tests"))
        return tr2(QStringLiteral("The tests didn't load"), QStringLiteral("لم تُحمَّل الاختبارات"));
    if (phase == QLatin1String("code"))
        return tr2(QStringLiteral("The code didn't load"), QStringLiteral("لم يُحمَّل الكود"));
    return tr2(QStringLiteral("Could not start"), QStringLiteral("تعذّر التشغيل"));
}

QString tooLong()
{
    return tr2(QStringLiteral("It ran longer than 5 seconds and was stopped."),
               QStringLiteral("استغرق أكثر من ٥ ثوانٍ فأُوقف."));
}

QString tooBig()
{
    return tr2(QStringLiteral("It used too much memory and was stopped."), QStringLiteral("استهلك ذاكرة كثيرة فأُوقف."));
}

} // namespace

QString clean(const QString &source)
{
    // These are compared as plain prefixes, and the space in "import " matters: a line starting
    // with "important" stays.
    static const QLatin1String dropped[] = {QLatin1String("import "), QLatin1String("module.exports"),
                                            QLatin1String("exports."), QLatin1String("require(")};
    QStringList kept;
    for (const QString &line : source.split(QLatin1Char('\n'))) {
        qsizetype a = 0, b = line.size();
        while (a < b && (line[a] == QLatin1Char(' ') || line[a] == QLatin1Char('\t')))
            ++a;
        while (b > a && (line[b - 1] == QLatin1Char(' ') || line[b - 1] == QLatin1Char('\t')))
            --b;
        // Only the comparison uses the trimmed view; a kept line goes out with its indentation
        // intact.
        const QStringView trimmed = QStringView(line).mid(a, b - a);
        bool drop = false;
        for (const auto &start : dropped)
            drop = drop || trimmed.startsWith(start);
        if (!drop)
            kept << line;
    }
    QString text = kept.join(QLatin1Char('\n'));
    // The longer text must go first. If "export " were removed first, "export default f" would
    // become "default f", which this removal no longer matches.
    text.remove(QStringLiteral("export default "));
    text.remove(QStringLiteral("export "));
    return text;
}

QList<Result> read(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    const QJsonArray array = doc.array();
    QList<Result> results;
    for (const QJsonValue &v : array) {
        // One entry that is not an object discards the whole list, including results already
        // built.
        if (!v.isObject())
            return {};
        const QJsonObject o = v.toObject();
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue ok = o.value(QStringLiteral("ok"));
        const QJsonValue message = o.value(QStringLiteral("message"));
        // A missing key reads as undefined, so it fails the type checks and gets the same fallback
        // as a value of the wrong type.
        results << Result{QUuid::createUuid(), name.isString() ? name.toString() : QString(),
                          ok.isBool() && ok.toBool(), message.isString() ? message.toString() : QString()};
    }
    return results;
}

QString failures(const QList<Result> &results)
{
    QStringList parts;
    for (const Result &r : results) {
        // Only failures are listed: a passed "add" and a failed "sub" with message "got 3" give
        // `"sub": got 3` between the two fixed sentences.
        if (!r.ok)
            parts << QLatin1Char('"') + r.name + QStringLiteral("\": ") + r.message;
    }
    return QStringLiteral("These tests fail when run: ") + parts.join(QStringLiteral("; "))
        + QStringLiteral(". Fix the code so every test passes; keep the tests unless one is wrong, and say which.");
}

QString helper()
{
    if (!helperOverride().isEmpty())
        return helperOverride();
    const QString beside = QDir(OnDemand::libraryDir()).filePath(QStringLiteral("tamsor-jsrun"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // This last choice is returned without a check; `run` tests that the program is executable
    // before starting it.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tamsor-jsrun"));
}

void setHelper(const QString &path)
{
    helperOverride() = path;
}

QCoro::Task<QList<Result>> run(QString code, QString tests)
{
    QJsonObject job;
    job.insert(QStringLiteral("code"), clean(code));
    job.insert(QStringLiteral("tests"), clean(tests));
    const QByteArray input = QJsonDocument(job).toJson(QJsonDocument::Compact);

    QProcess process;
    process.setProgram(helper());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard output carries the helper's reports, so its error output is discarded and
    // can't mix with them.
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!QFileInfo(process.program()).isExecutable())
        co_return one(phaseName({}));
    const bool started = co_await qCoro(process).start(QIODevice::ReadWrite, std::chrono::milliseconds{5'000});
    if (!started)
        co_return one(phaseName({}));
    process.write(input);
    // Closing the channel lets the pending input go out first and then gives the helper its end of
    // input.
    process.closeWriteChannel();

    bool killed = false;
    if (!co_await qCoro(process).waitForFinished(patience)) {
        process.kill();
        killed = true;
        // `kill` doesn't wait for the process to end, so this gives it time to go before the local
        // QProcess is destroyed.
        co_await qCoro(process).waitForFinished(std::chrono::milliseconds{5'000});
    }

    // The helper's lines: the last phase it began, and how it ended.
    QString phase;
    // A line that is not a JSON object, such as the empty piece after the last line break, parses
    // to an empty object and is passed over. Phase lines are remembered; the first line of another
    // known kind ends the loop. For example, phase "tests" followed by "stopped" gives "The tests
    // didn't load" with the 5-second message. The output is read even after a kill, so results
    // already written still count.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("phase")).isString())
            phase = o.value(QStringLiteral("phase")).toString();
        else if (o.value(QStringLiteral("stopped")).toBool())
            co_return one(phaseName(phase), tooLong());
        else if (o.value(QStringLiteral("error")).isString())
            co_return one(phaseName(phase), o.value(QStringLiteral("error")).toString());
        else if (o.value(QStringLiteral("results")).isString())
            co_return read(o.value(QStringLiteral("results")).toString());
    }
    if (killed)
        co_return one(phaseName(phase), tooLong());
    // It ended without a word: the memory limit (or anything else that brought it down).
    co_return one(phaseName(phase), phase.isEmpty() ? QString() : tooBig());
}

} // namespace CodeRunner

TestRun::TestRun(QObject *parent)
    : QObject(parent)
{
}

namespace {

// `TestRun::failures` reads "name", "ok" and "message" back by these same keys, so both sides must
// change together.
QVariantList toMaps(const QList<CodeRunner::Result> &results)
{
    QVariantList list;
    for (const auto &r : results) {
        list << QVariantMap{{QStringLiteral("id"), r.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("name"), r.name},
                            {QStringLiteral("ok"), r.ok},
                            {QStringLiteral("message"), r.message}};
    }
    return list;
}

// Holds its own copies of the strings and only a guarded pointer to the object, so the run can
// finish after the `TestRun` is destroyed; the results are then dropped.
QCoro::Task<> runFor(QPointer<TestRun> owner, QString code, QString tests)
{
    const QList<CodeRunner::Result> results = co_await CodeRunner::run(code, tests);
    if (owner)
        Q_EMIT owner->finished(toMaps(results));
}

} // namespace

void TestRun::start(const QString &code, const QString &tests)
{
    // The returned task is not kept: a QCoro task starts at once and runs on to its end without
    // its handle.
    runFor(QPointer<TestRun>(this), code, tests);
}

QString TestRun::failures(const QVariantList &results)
{
    QList<CodeRunner::Result> list;
    for (const QVariant &v : results) {
        const QVariantMap m = v.toMap();
        // The id stays null because the sentence doesn't use it. A map without "ok" counts as
        // failed.
        list << CodeRunner::Result{{}, m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("ok")).toBool(),
                                   m.value(QStringLiteral("message")).toString()};
    }
    return CodeRunner::failures(list);
}

// Opening the local stores and the settings from files of hostile or very large shapes: for each
// shape a child process with a scratch home writes the file, opens the store as the app does at
// launch, and reports how long that took and the peak resident memory of the whole process
// (VmHWM) against its size before opening. Run by hand:
//   bench_stores [shape ...]     (no shape: all of them)
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Pages.h"
#include "PendingJobs.h"
#include "Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes the number after a field of the process's status, in kB: the line "VmRSS:   12345 kB"
// loses its first six characters, is trimmed and cut at the space, leaving 12345. The field must
// be given with its colon. Returns -1 when the status can't be opened or has no such line.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The scratch home starts empty, so the parent folders have to be made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Depends on main() having set XDG_CONFIG_HOME. The path has to be the one the settings are opened
// from, or the settings shapes would measure an empty store.
QString settingsPath()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("tamsor/tamsor-ai.json"));
}

// A creation record of about `size` bytes.
QByteArray creation(int i, int size)
{
    // Starting from 0x10000000 keeps the first group at eight hex digits: i = 0 gives 10000000 and
    // i = 255 gives 100000FF. The ids are therefore distinct and well formed, and as the thread
    // takes the same value, each record is a thread of its own.
    const QByteArray id = QByteArray::number(0x10000000 + i, 16).toUpper();
    const QByteArray uuid = id + "-C36C-495A-93FC-0C247A3E6E5F";
    // The keys stand in alphabetical order, as QJsonObject writes them, and the date falls by one
    // second per record, so a list built with rising i is newest first. Only the text is `size`
    // bytes long; the other members add a little over 200.
    return R"({"brief":"a question )" + QByteArray::number(i) + R"(","checks":[{"ok":true,"text":"fine"}],"date":)"
        + QByteArray::number(800000000 - i) + R"(,"id":")" + uuid + R"(","kind":"general","model":"m","provider":"p",)"
        + R"("text":")" + QByteArray(size, 'w') + R"(","thread":")" + uuid + R"(","title":"t"})";
}

// An index of ordinary records of 10 KB, up to `megabytes` MiB.
void writeOrdinaryIndex(int megabytes)
{
    // The size is tested before each record is added, so the index passes the mark by less than
    // one record. For 100 MiB that is 104,857,600 bytes, or roughly 10,200 records.
    QByteArray b = "[";
    for (int i = 0; b.size() < qsizetype(megabytes) * 1024 * 1024; ++i)
        b += (i ? "," : "") + creation(i, 10000);
    writeFile(QDir(Files::dataDir()).filePath(QStringLiteral("index.json")), b + "]");
}

// The two functions run in different child processes, so nothing but the files in the scratch home
// passes from make to open.
struct Shape
{
    const char *name;
    const char *what;
    std::function<void()> make; // writes the file(s) into the scratch home
    std::function<qsizetype()> open; // opens what the app opens; how many items were read
};

QList<Shape> shapes()
{
    // The folder is asked for when a shape runs, not when the list is built: main() builds the
    // list before it points the environment at a scratch home.
    const auto data = [] { return Files::dataDir(); };
    const auto openSettings = [] {
        Settings::store();
        return qsizetype(Settings::store().allKeys().size());
    };
    const auto openCreations = [] { return qsizetype(Creations::shared().count()); };
    // This store and the pending one are temporaries, gone before the memory still held is
    // measured, whereas Creations::shared() is still alive at that point.
    const auto openPages = [data] { return qsizetype(Pages(QDir(data()).filePath(QStringLiteral("pages.json"))).items().size()); };
    const auto openPending = [data] { return qsizetype(PendingJobs(data()).items().size()); };
    return {
        {"settings-open-brackets", "1.4 MB settings, each line opens brackets that never close",
         [] {
             QByteArray b = "{\n    \"apiBase\": \"http://127.0.0.1:1/\",\n    \"lang\": \"en\",\n";
             // Each line opens eight levels and closes none, so the depth grows with the file, to
             // some 300,000 levels at the end.
             for (int i = 0; b.size() < 1400 * 1024; ++i)
                 b += "    \"key" + QByteArray::number(i) + "\": [[[[{\"a\": [1, {\"b\": [\n";
             writeFile(settingsPath(), b);
         },
         openSettings},
        {"settings-50mb-value", "50 MB settings value",
         [] {
             writeFile(settingsPath(), "{\n    \"apiBase\": \"http://127.0.0.1:1/\",\n    \"big\": \""
                                           + QByteArray(50 * 1024 * 1024, 'x') + "\",\n    \"lang\": \"en\"\n}\n");
         },
         openSettings},
        {"creations-open-braces", "creations index: \"[\" and 300,000 \"{\"",
         [data] { writeFile(QDir(data()).filePath(QStringLiteral("index.json")), "[" + QByteArray(300000, '{')); },
         openCreations},
        {"pages-open-braces", "pages store: \"[\" and 300,000 \"{\"",
         [data] { writeFile(QDir(data()).filePath(QStringLiteral("pages.json")), "[" + QByteArray(300000, '{')); },
         openPages},
        {"pending-open-braces", "pending work: \"[\" and 300,000 \"{\"",
         [data] { writeFile(QDir(data()).filePath(QStringLiteral("pending.json")), "[" + QByteArray(300000, '{')); },
         openPending},
        {"creations-148mb", "148 MB creations index (15,000 records of 10 KB)",
         [] { writeOrdinaryIndex(148); },
         openCreations},
        {"creations-one-148mb-answer", "148 MB creations index: the newest answer is 148 MB",
         [data] {
             // Record 0 has the later date, so the huge answer is the newest and comes first, with
             // an ordinary one behind it to show whether reading goes on past it.
             writeFile(QDir(data()).filePath(QStringLiteral("index.json")),
                       "[" + creation(0, 148 * 1024 * 1024) + "," + creation(1, 1000) + "]");
         },
         openCreations},
        {"creations-100mib", "100 MiB creations index (10,000 ordinary records of 10 KB): ten years of use",
         [] { writeOrdinaryIndex(100); },
         openCreations},
        {"creations-100mib-keep", "100 MiB creations index opened, then one creation kept (the whole file written again)",
         [] { writeOrdinaryIndex(100); },
         [] {
             // The copy gets a new id, so it is added rather than replacing its model, and a date
             // one second later, which puts it at the top. The figure for the whole shape covers
             // opening and writing together; the line printed here gives the write alone.
             auto &store = Creations::shared();
             Creation c = store.items().first();
             c.id = Ids::fresh();
             c.date += 1;
             QElapsedTimer t;
             t.start();
             store.put(c);
             std::printf("  (the write: %lld ms)\n", static_cast<long long>(t.elapsed()));
             return qsizetype(store.count());
         }},
        {"creations-1m-records", "creations index of one million small records",
         [data] {
             QByteArray b = "[";
             // With ten characters of text a record is about 250 bytes, so the file is about 250
             // MB and its cost lies in the number of records rather than in long texts.
             for (int i = 0; i < 1000000; ++i)
                 b += (i ? "," : "") + creation(i, 10);
             writeFile(QDir(data()).filePath(QStringLiteral("index.json")), b + "]");
         },
         openCreations},
        {"creations-150m-text", "creations index: one answer of 150 million characters, then an ordinary one",
         [data] {
             writeFile(QDir(data()).filePath(QStringLiteral("index.json")),
                       "[" + creation(0, 150 * 1000 * 1000) + "," + creation(1, 1000) + "]");
         },
         openCreations},
        {"pages-2000", "pages store of 2,000 pages (versions of about 36 KB each)",
         [data] {
             QByteArray b = "[";
             // A page's versions are themselves a JSON list, stored in the page as base64 text.
             // That makes 36 KB into about 48 KB, and the 2,000 pages into nearly 100 MB.
             const QByteArray versions = QByteArray(R"([{"title":"T","summary":"S","steer":"","blocks":[{"type":"text","text":")")
                                         + QByteArray(36000, 'p') + R"("}]}])";
             for (int i = 0; i < 2000; ++i) {
                 const QByteArray id = QByteArray::number(0x10000000 + i, 16).toUpper() + "-C36C-495A-93FC-0C247A3E6E5F";
                 // The QByteArray around the literal is needed: the conditional yields a plain
                 // character pointer, and two of those can't be added.
                 b += (i ? "," : "") + QByteArray(R"({"id":")") + id + R"(","studio":"essay","text":"a page )"
                      + QByteArray::number(i) + R"(","title":"Page )" + QByteArray::number(i) + R"(","date":)"
                      + QByteArray::number(800000000 - i) + R"(,"versions":")" + versions.toBase64() + R"("})";
             }
             writeFile(QDir(data()).filePath(QStringLiteral("pages.json")), b + "]");
         },
         openPages},
        {"settings-9mib", "9 MiB settings, a large member sorted first",
         [] {
             // "aaa.cache" sorts ahead of the other names, so a reader has to get through 9 MiB
             // before it meets the ordinary settings.
             writeFile(settingsPath(), "{\n    \"aaa.cache\": \"" + QByteArray(9 * 1024 * 1024, 'c')
                                           + "\",\n    \"apiBase\": \"http://127.0.0.1:1/\",\n    \"lang\": \"ar\",\n"
                                             "    \"setupDone\": true\n}\n");
         },
         openSettings},
        {"pending-40x1m", "pending work: 40 runs with briefs of a million characters",
         [data] {
             // Here the weight is in a few very long texts, about 40 MB over 40 records, and not
             // in their number.
             QByteArray b = "[";
             for (int i = 0; i < 40; ++i) {
                 const QByteArray id = QByteArray::number(0x10000000 + i, 16).toUpper() + "-C36C-495A-93FC-0C247A3E6E5F";
                 b += (i ? "," : "") + QByteArray(R"({"id":")") + id + R"(","kind":"run","text":")"
                      + QByteArray(1000000, 'b') + R"(","title":"t","studio":"","date":)"
                      + QByteArray::number(RefDate::now() - i) + "}";
             }
             writeFile(QDir(data()).filePath(QStringLiteral("pending.json")), b + "]");
         },
         openPending},
        {"creations-10mb", "10 MB creations index (1,000 records of 10 KB): an ordinary large library",
         [data] {
             QByteArray b = "[";
             for (int i = 0; i < 1000; ++i)
                 b += (i ? "," : "") + creation(i, 10000);
             writeFile(QDir(data()).filePath(QStringLiteral("index.json")), b + "]");
         },
         openCreations},
    };
}

// Runs one step of a shape in a child process of its own, so each peak is its own.
bool inChild(const std::function<int()> &step)
{
    // The child ends with _exit(), which runs no exit handlers or static destructors, so closing
    // the stores down plays no part. It doesn't flush standard output either, so a step that
    // prints must flush for itself, as measure() does.
    const pid_t pid = fork();
    if (pid == 0) {
        std::fflush(stdout);
        _exit(step());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A step killed by a signal, say for running out of stack on deep nesting, counts as failed
    // here and the run goes on to the next shape.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opens the shape once and prints one line. With 40,960 kB before and a peak of 145,408 kB, it
// shows a peak of 142 MB (+102).
int measure(const Shape &shape, int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Read after the application object is made, so that Qt's own start-up isn't counted as
    // growth.
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const qsizetype items = shape.open();
    const qint64 ms = t.elapsed();
    const qint64 peak = statusKb("VmHWM:");
    const qint64 after = statusKb("VmRSS:");
    std::printf("%-28s %7lld ms %7lld items  peak %5lld MB (+%lld)  held +%lld MB  %s\n", shape.name,
                static_cast<long long>(ms), static_cast<long long>(items), static_cast<long long>(peak / 1024),
                static_cast<long long>((peak - before) / 1024), static_cast<long long>((after - before) / 1024),
                shape.what);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    // Qt is told of the program name alone, so shape names aren't taken for its arguments. It
    // keeps a reference to the count, which therefore has to be a variable that outlives the
    // application object.
    int one = 1;
    for (const Shape &shape : shapes()) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(shape.name)))
            continue;
        QTemporaryDir home;
        // Set in the parent before either fork, so the child that writes and the child that opens
        // inherit the same three folders.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        // Building the bytes can take far more memory than opening them, so it happens in a
        // process of its own and stays out of the measured peak.
        const bool made = inChild([&] {
            QCoreApplication app(one, argv);
            shape.make();
            return 0;
        });
        // If the files couldn't be made, the short circuit skips the opening and the shape is
        // reported as failed.
        if (!made || !inChild([&] { return measure(shape, one, argv); }))
            std::printf("%-28s failed\n", shape.name);
    }
    return 0;
}

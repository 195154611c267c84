// Memory over a long session: 200 answers (5 to 20 KB of Markdown each, every fourth with a
// picture made for it) go through one result screen in a window, one after another, as a user
// who asks again and again: each job is streamed into the screen in flushes, shown, then
// replaced by the next and let go, as the home screen does. Reported: the resident memory
// after 0, 10, 50, 100 and 200 answers, and the same less what the picture cache may keep by
// design (its 40 decoded pictures). Before each reading, deferred deletions run, the QML
// engine collects its garbage and the C library gives back its free memory, so the figure is
// what is still held.
//   xvfb-run -a tools/testing/run-test.sh -- build/tests/result/bench_longsession
#include "Job.h"
#include "Pictures.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>

#include <malloc.h>

namespace {

// Resident memory in MB, from /proc.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A demo answer of 5 to 20 KB: headings, paragraphs, items, code and a table.
QString demoAnswer(QRandomGenerator &random)
{
    const qsizetype size = 5 * 1024 + random.bounded(15 * 1024);
    QString out;
    for (int section = 1; out.size() < size; ++section) {
        out += QStringLiteral("## Step %1 of the plan\n\n").arg(section);
        out += QStringLiteral("Start with the **easy wins**: tidy the list, move the `meeting` to Tuesday and "
                              "write down what *cannot* move. Keep a little time free each afternoon for "
                              "what comes up, and look at the [calendar](https://example.com/cal) once more "
                              "on Friday.\n\n");
        out += QStringLiteral("- Morning: the hardest task.\n- Noon: a walk.\n- Evening: nothing at all.\n\n");
        if (section % 2 == 0)
            out += QStringLiteral("```python\nfor day in week:\n    plan(day, slack=0.2)\n```\n\n");
        if (section % 3 == 0)
            out += QStringLiteral("| Day | Focus | Hours |\n|---|---|---|\n| Mon | writing | 3 |\n| Tue | calls | 2 |\n\n");
    }
    return out.left(size);
}

// A picture as the service sends it (Base64 PNG), 512 by 512, a different one each time.
QString demoPicture(int n)
{
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 220));
    QPainter painter(&image);
    painter.fillRect(0, 200 + n % 100, 512, 40, Qt::white);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void settle(QQmlApplicationEngine &engine)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        engine.collectGarbage();
    }
    malloc_trim(0);
}

// One answer, streamed into the screen 400 characters per flush and finished.
void runAnswer(Job &job, const QString &answer, const QString &picture)
{
    job.take(QStringLiteral("route"), {{"kind", picture.isEmpty() ? "general" : "image"}, {"name", "Claude Sonnet"}});
    job.take(QStringLiteral("prompt"), {{"prompt", "Plan my week."}, {"score", 90}});
    for (qsizetype at = 0; at < answer.size(); at += 400) {
        job.take(QStringLiteral("text"), {{"t", answer.mid(at, 400)}});
        // Any event shows the text gathered so far; a search is one that changes little else.
        job.take(QStringLiteral("search"), {{"query", QStringLiteral("week %1").arg(at)}});
        QCoreApplication::processEvents();
    }
    if (!picture.isEmpty()) {
        job.take(QStringLiteral("job"), {{"status", "completed"}, {"image", picture}, {"mime", "image/png"}});
        QElapsedTimer limit;
        limit.start();
        while (job.settling() && limit.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    job.take(QStringLiteral("answered"), {});
    job.take(QStringLiteral("check"), {{"score", 92}, {"checks", QJsonArray{QJsonObject{{"ok", true}, {"text", "Clear"}}}}});
    job.take(QStringLiteral("next"), {{"items", QJsonArray{"Make it shorter", "Add a budget"}}});
    job.take(QStringLiteral("done"), {{"points", 4}, {"left", 96}});
    QCoreApplication::processEvents();
}

void BM_LongSession(benchmark::State &state)
{
    for (auto _ : state) {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/ResultWindow.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        if (!QTest::qWaitForWindowExposed(window)) {
            state.SkipWithError("the window was never shown");
            return;
        }
        QRandomGenerator random(20);
        const QList<int> marks = {0, 10, 50, 100, 200};
        std::unique_ptr<Job> shown;
        for (int n = 0; n <= 200; ++n) {
            if (marks.contains(n)) {
                settle(engine);
                const double rss = residentMB();
                // What the picture cache may hold by design: its decoded pictures, 1 MB each.
                const double cached = Pictures::count() * 512.0 * 512 * 4 / (1024 * 1024);
                state.counters[QStringLiteral("rss_%1_mb").arg(n, 3, 10, QLatin1Char('0')).toStdString()] = rss;
                state.counters[QStringLiteral("held_%1_mb").arg(n, 3, 10, QLatin1Char('0')).toStdString()] =
                    rss - cached;
            }
            if (n == 200)
                break;
            // The next request: a new job on the screen, the one before let go.
            auto job = std::make_unique<Job>(QStringLiteral("Plan my week"));
            job->setTitle(QStringLiteral("Plan my week %1").arg(n + 1));
            window->setProperty("job", QVariant::fromValue(job.get()));
            shown = std::move(job);
            runAnswer(*shown, demoAnswer(random), n % 4 == 3 ? demoPicture(n) : QString());
            QTest::qWait(5); // a frame of the finished result
        }
        window->setProperty("job", QVariant::fromValue<Job *>(nullptr));
        shown.reset();
    }
}
BENCHMARK(BM_LongSession)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A live run: the stand-in service streams a whole job (route, prompt, text, answered, check,
// suggestions, done) through the client into a result screen in a real window. Screenshots at
// three moments (prompt written, answer streaming, done) go to TAMSOR_SHOTS. While the text
// streams the window keeps drawing, the answer grows on screen batch by batch and the scroll
// position stays where the user left it. Runs once per interface language (TAMSOR_TEST_LANG).
#include "API.h"
#include "Job.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "Pressed.h"
#include "Settings.h"
#include "StandIn.h"

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

QJsonObject ev(const QString &name, const QJsonObject &data, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

// Runs the job over a live stream to its end, as the job runner does.
QCoro::Task<> runJob(Job *job, bool *finished, QString *failure)
{
    // Built outside the awaited expression: the compiler mishandles string literals in it.
    const QString path = QStringLiteral("api/ai?action=run");
    const QJsonObject body{{"brief", job->brief()}, {"lang", Lang::current()}, {"council", false}};
    API::EventHandler onEvent = [job](const QString &name, const QJsonObject &data) { job->take(name, data); };
    try {
        co_await API::shared().live(path, body, job->id(), true, onEvent);
    } catch (const std::exception &e) {
        *failure = QString::fromUtf8(e.what());
    } catch (...) {
        *failure = QStringLiteral("failed");
    }
    *finished = true;
}

QStringList answerChunks()
{
    const QString answer = tr2(
        QStringLiteral("## The sea at night\n\nWaves fold over the dark sand, one after another, and the "
                       "moon lays a road of light across the water.\n\n- The wind is cool.\n- The gulls are "
                       "asleep.\n- Far out, a ship blinks once.\n\n### Why it works\n\nShort lines keep the "
                       "rhythm of the waves; the last image leaves the reader looking out to sea.\n\n"
                       "| Line | Image |\n|---|---|\n| 1 | waves |\n| 2 | moon |\n| 3 | ship |\n\n"
                       "That is the poem, in four quiet lines."),
        QString::fromUtf8("## البحر في الليل\n\nتنثني الأمواج على الرمل الداكن، واحدة تلو الأخرى، ويمدّ القمر "
                          "طريقًا من الضوء على الماء.\n\n- الريح باردة.\n- النوارس نائمة.\n- بعيدًا، تومض سفينة مرة "
                          "واحدة.\n\n### لماذا تنجح\n\nالأسطر القصيرة تحفظ إيقاع الموج، والصورة الأخيرة تترك القارئ "
                          "ناظرًا إلى البحر.\n\n| السطر | الصورة |\n|---|---|\n| 1 | الأمواج |\n| 2 | القمر |\n"
                          "| 3 | السفينة |\n\nهذه هي القصيدة، في أربعة أسطر هادئة."));
    QStringList chunks;
    for (int i = 0; i < answer.size(); i += 12)
        chunks << answer.mid(i, 12);
    return chunks;
}

} // namespace

class TestResultLive : public QObject
{
    Q_OBJECT

    StandIn s;

    void shoot(QQuickWindow *window, const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("live-%1-%2").arg(moment, Lang::current())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveDrive::failOnQmlWarnings();
        QVERIFY(s.running());
        Settings::set(QStringLiteral("apiBase"), s.base().toString());
    }

    void streamsAWholeJob()
    {
        const QStringList chunks = answerChunks();
        const int middle = int(chunks.size()) / 2;
        QJsonArray events{
            ev("route", {{"kind", "general"}, {"name", "Claude Sonnet"}, {"provider", "anthropic"},
                         {"why", tr2(QStringLiteral("Best for careful, musical writing"),
                                     QString::fromUtf8("الأفضل للكتابة المتأنية ذات الإيقاع"))},
                         {"points", 12}},
               0.2),
            ev("prompt", {{"prompt", "Write a short poem about the sea at night, four lines, calm tone."}, {"score", 8}},
               0.2),
        };
        for (int i = 0; i < chunks.size(); ++i)
            // A pause before the first chunk and one in the middle leave time to look.
            events.append(ev("text", {{"t", chunks.at(i)}}, i == 0 || i == middle ? 1.5 : 0.03));
        events.append(ev("answered", {}, 0.2));
        events.append(ev("check", {{"score", 9},
                                   {"checks", QJsonArray{QJsonObject{{"ok", true}, {"text", tr2(QStringLiteral("Four lines"), QString::fromUtf8("أربعة أسطر"))}},
                                                         QJsonObject{{"ok", true}, {"text", tr2(QStringLiteral("Calm tone"), QString::fromUtf8("نبرة هادئة"))}}}}},
                          0.3));
        events.append(ev("next", {{"items", QJsonArray{tr2(QStringLiteral("Make it rhyme"), QString::fromUtf8("اجعلها مقفّاة")),
                                                       tr2(QStringLiteral("Give it a title"), QString::fromUtf8("أعطها عنوانًا"))}}}));
        events.append(ev("done", {{"points", 9}, {"left", 91}}));
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "run"}}}, {"events", events}});

        Job job(tr2(QStringLiteral("A poem about the sea at night"), QString::fromUtf8("قصيدة عن البحر في الليل")));
        job.setTitle(job.brief());

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/ResultWindow.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        window->setProperty("job", QVariant::fromValue(&job));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *screen = window->property("screen").value<QQuickItem *>();
        auto *scroller = screen->findChild<QQuickItem *>(QStringLiteral("scroller"));
        auto *answer = screen->findChild<QQuickItem *>(QStringLiteral("answer"));
        QVERIFY(scroller && answer);

        // What each drawn frame showed while the text streamed.
        QSet<int> heights;
        qreal scrolledTo = 0;
        connect(window, &QQuickWindow::frameSwapped, this, [&] {
            if (job.text().isEmpty() || job.answered())
                return;
            heights.insert(qRound(answer->height()));
            scrolledTo = qMax(scrolledTo, scroller->property("contentY").toReal());
        });

        bool finished = false;
        QString failure;
        auto run = pressed([&] { return runJob(&job, &finished, &failure); });

        // 1: the prompt is written, nothing answered yet.
        QTRY_VERIFY_WITH_TIMEOUT(job.prompt().has_value(), 10000);
        QTest::qWait(500);
        auto *thinking = screen->findChild<QQuickItem *>(QStringLiteral("thinking"));
        QVERIFY(thinking);
        QCOMPARE(thinking->property("text").toString(), tr2(QStringLiteral("Claude Sonnet is on it…"),
                                                            QString::fromUtf8("Claude Sonnet يعمل عليه…")));
        shoot(window, QStringLiteral("1-prompt"));

        // 2: half the answer is on screen, the rest still coming.
        const QString half = chunks.mid(0, middle).join(QString());
        QTRY_VERIFY_WITH_TIMEOUT(job.text().size() >= half.size(), 20000);
        QTest::qWait(400);
        QVERIFY(!job.answered());
        // A frame drew part of the answer while the rest was still coming.
        QTRY_VERIFY(!heights.isEmpty());
        const int partial = *std::max_element(heights.cbegin(), heights.cend());
        QCOMPARE(thinking->property("text").toString(), tr2(QStringLiteral("Claude Sonnet is answering…"),
                                                            QString::fromUtf8("Claude Sonnet يجيب…")));
        shoot(window, QStringLiteral("2-streaming"));

        // 3: done.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(job.done());
        QTRY_VERIFY(!screen->findChild<QQuickItem *>(QStringLiteral("working"))->isVisible());
        QTest::qWait(500);
        shoot(window, QStringLiteral("3-done"));
        QCOMPARE(job.text(), chunks.join(QString()));
        QVERIFY(screen->findChild<QQuickItem *>(QStringLiteral("check"))->isVisible());
        QVERIFY(screen->findChild<QQuickItem *>(QStringLiteral("ideas"))->isVisible());

        // The answer grew on screen after that frame, and nothing scrolled by itself. (How many
        // frames and how smoothly is a benchmark's question, bench_framegaps: it depends on the
        // machine's load.)
        QVERIFY2(qRound(answer->height()) > partial, qPrintable(QStringLiteral("%1 after %2").arg(answer->height()).arg(partial)));
        QCOMPARE(scrolledTo, 0.0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    TestResultLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultlive.moc"

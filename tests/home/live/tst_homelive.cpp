// A request typed on the home screen, answered live: the composer's text goes to the router
// when Return is pressed, the result screen takes the window at once and the
// answer streams into it from the stand-in service; the job ends kept and its pending record
// gone. A run left by a closed app is followed after the relaunch, saying so while the service
// is out of reach. Screenshots while the answer streams and when it is done go to TAMSOR_SHOTS. Runs once
// per interface language (TAMSOR_TEST_LANG).
#include "API.h"
#include "Home.h"
#include "Job.h"
#include "JobRunner.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "PdfFixture.h"
#include "PendingJobs.h"
#include "Resume.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

QJsonObject ev(const QString &name, const QJsonObject &data, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

QStringList answerChunks()
{
    const QString answer = tr2(
        QStringLiteral("## Three days in Lisbon\n\n**Day one.** Walk Alfama in the morning, before the heat; take tram 28 "
                       "up to the castle and stay for the view.\n\n**Day two.** Belém: the tower, the monastery and a custard "
                       "tart still warm from the oven.\n\n**Day three.** A train to Sintra for the palaces in the hills.\n\n"
                       "| Day | Where | Tip |\n|---|---|---|\n| 1 | Alfama | go early |\n| 2 | Belém | book ahead |\n"
                       "| 3 | Sintra | wear good shoes |\n\nEnjoy the trip."),
        QString::fromUtf8("## ثلاثة أيام في لشبونة\n\n**اليوم الأول.** تجوّل في ألفاما صباحًا قبل الحر، واركب الترام ٢٨ إلى "
                          "القلعة وابقَ من أجل المنظر.\n\n**اليوم الثاني.** بيليم: البرج والدير وحلوى الكاسترد دافئة من "
                          "الفرن.\n\n**اليوم الثالث.** قطار إلى سينترا لقصور التلال.\n\n| اليوم | المكان | نصيحة |\n"
                          "|---|---|---|\n| 1 | ألفاما | اذهب باكرًا |\n| 2 | بيليم | احجز مسبقًا |\n| 3 | سينترا | حذاء مريح |\n\n"
                          "رحلة سعيدة."));
    QStringList chunks;
    for (int i = 0; i < answer.size(); i += 10)
        chunks << answer.mid(i, 10);
    return chunks;
}

// An item by name anywhere under an item, loaded screens included.
QQuickItem *find(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::Any);
}

} // namespace

class TestHomeLive : public QObject
{
    Q_OBJECT

    StandIn s;

    void shoot(QQuickWindow *window, const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("home-live-%1-%2").arg(moment, Lang::current())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s);
    }

    void sendsARequestAndWatchesItStream()
    {
        const auto chunks = answerChunks();
        const int middle = int(chunks.size()) / 2;
        QJsonArray events{
            ev("route", {{"kind", "general"}, {"model", "claude-sonnet-5-5"}, {"name", "Claude Sonnet 5.5"},
                         {"provider", "anthropic"},
                         {"why", tr2(QStringLiteral("Good at plans and places"), QString::fromUtf8("جيد في الخطط والأماكن"))},
                         {"points", 4}},
               0.2),
            ev("prompt", {{"prompt", "Plan three days in Lisbon for a first visit, one area a day."}, {"score", 88}}, 0.2),
        };
        for (int i = 0; i < chunks.size(); ++i)
            events.append(ev("text", {{"t", chunks.at(i)}}, i == middle ? 1.5 : 0.03));
        events.append(ev("answered", {}, 0.2));
        events.append(ev("check", {{"score", 9},
                                   {"checks", QJsonArray{QJsonObject{{"ok", true}, {"text", tr2(QStringLiteral("One area a day"), QString::fromUtf8("منطقة واحدة كل يوم"))}}}}},
                          0.2));
        events.append(ev("next", {{"items", QJsonArray{tr2(QStringLiteral("Add restaurants"), QString::fromUtf8("أضف مطاعم"))}}}));
        events.append(ev("done", {{"points", 4}, {"left", 96}}));
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "run"}}}, {"events", events}});

        QQmlApplicationEngine engine;
        auto *window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/HomeWindow.qml"));
        QVERIFY(window);
        auto *home = window->property("home").value<Home *>();
        QVERIFY(home);
        QCOMPARE(home->screen(), Home::Screen::Tabs);

        // Typed into the composer and sent with Return, as the user does.
        const auto request = tr2(QStringLiteral("Plan three days in Lisbon"), QString::fromUtf8("خطط لثلاثة أيام في لشبونة"));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = find(window->contentItem(), QStringLiteral("composerField"))));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        LiveDrive::type(window, request);
        QTRY_COMPARE(home->typing(), request);
        QTest::qWait(300);
        shoot(window, QStringLiteral("0-typed"));
        QTest::keyClick(window, Qt::Key_Return);

        QCOMPARE(home->screen(), Home::Screen::Result);
        QPointer<Job> job = home->job();
        QVERIFY(job);
        QCOMPARE(job->brief(), request);
        QCOMPARE(home->typing(), QString());
        const auto id = job->id();
        auto pending = [id] {
            const auto &items = PendingJobs::shared().items();
            return std::any_of(items.begin(), items.end(), [id](const PendingWork &w) { return w.id == id; });
        };
        QVERIFY(pending());

        // Half the answer is on screen, the rest still coming.
        const QString half = chunks.mid(0, middle).join(QString());
        QTRY_VERIFY2_WITH_TIMEOUT(job->text().size() >= half.size(),
                                  qPrintable(job->error().value_or(QStringLiteral("no error")) + QLatin1Char(' ')
                                             + QString::number(s.requests().size()) + QLatin1Char(' ') + job->text()),
                                  20000);
        QTest::qWait(500);
        QVERIFY(!job->answered());
        QVERIFY(pending());
        auto *result = find(window->contentItem(), QStringLiteral("ResultScreen"));
        QVERIFY(result);
        QCOMPARE(result->property("job").value<Job *>(), job.data());
        auto *answer = find(result, QStringLiteral("answer"));
        QVERIFY(answer);
        QVERIFY(answer->isVisible());
        QVERIFY(answer->height() > 0);
        shoot(window, QStringLiteral("1-streaming"));
        // The closed prompt disclosure's chevron points along the reading direction: its point
        // (the end where its two strokes meet) is on the right in English, on the left in Arabic.
        {
            QQuickItem *chevron = nullptr;
            QTRY_VERIFY((chevron = LiveDrive::find(window->contentItem(), QStringLiteral("chevron"))));
            const QImage drawn = window->grabWindow();
            const QRect box = chevron->mapRectToScene(QRectF(0, 0, chevron->width(), chevron->height())).toRect();
            // Ink: the accent's blue, well above the card's white in saturation.
            const auto ink = [&](int x, int y) { return drawn.pixelColor(x, y).hsvSaturation() > 90; };
            int left = box.right(), right = box.left();
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (ink(x, y)) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
            QVERIFY2(right > left, "the chevron is drawn");
            // How tall the ink is in the first and the last columns: the point is short, the open
            // ends are far apart.
            const auto spread = [&](int x) {
                int top = box.bottom(), bottom = box.top();
                for (int y = box.top(); y <= box.bottom(); ++y)
                    if (ink(x, y)) {
                        top = qMin(top, y);
                        bottom = qMax(bottom, y);
                    }
                return bottom - top;
            };
            const bool pointsLeft = spread(left) < spread(right);
            QVERIFY2(pointsLeft == Lang::arabic(), qPrintable(QStringLiteral("the point's column spans %1, the open end's %2")
                                                                  .arg(spread(left)).arg(spread(right))));
        }

        // Done: the whole answer, kept, the record gone.
        bool ended = false;
        // Heard only while this function runs: the flag and the pointer live on its frame.
        QObject listening;
        connect(&JobRunner::shared(), &JobRunner::finished, &listening, [&](Job *j) { ended = ended || j == job; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        QVERIFY(job->done());
        QCOMPARE(job->error(), std::nullopt);
        QCOMPARE(job->text(), chunks.join(QString()));
        QVERIFY(!pending());
        QTest::qWait(800);
        shoot(window, QStringLiteral("2-done"));
    }

    // The library as a user meets it: the Library tab, a search typed into its field, a card
    // opened in its sheet with the prompt, and "Use it" opening the card's studio.
    void searchesTheLibraryAndUsesACard()
    {
        s.reset();
        QJsonArray items;
        for (int i = 0; i < 6; ++i)
            items.append(QJsonObject{{"id", QStringLiteral("L%1").arg(i)},
                                     {"title", QStringLiteral("Cinematic city at dusk %1").arg(i)},
                                     {"titleAr", QString::fromUtf8("مدينة سينمائية عند الغروب %1").arg(i)},
                                     {"summary", "A film still of a city at dusk."}, {"cat", "Travel"},
                                     {"catAr", QString::fromUtf8("سفر")}, {"src", "sit"}});
        s.script(QJsonArray{
            QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "lib"}, {"id", "L0"}}},
                        {"json", QJsonObject{{"prompt", QJsonObject{{"prompt", "A cinematic city at dusk."},
                                                                    {"promptAr", QString::fromUtf8("مدينة سينمائية.")}}}}}},
            QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "lib"}}},
                        {"json", QJsonObject{{"items", items}, {"matches", 6}}}},
        });

        QQmlApplicationEngine engine;
        auto *window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/HomeWindow.qml"));
        QVERIFY(window);
        auto *home = window->property("home").value<Home *>();
        auto click = [window](QQuickItem *item) { LiveDrive::click(window, item); };

        QQuickItem *tab = nullptr;
        QTRY_VERIFY((tab = find(window->contentItem(), QStringLiteral("tab-books.vertical.fill"))));
        click(tab);
        QTRY_COMPARE(home->tab(), Home::Tab::Library);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = find(window->contentItem(), QStringLiteral("search"))));
        QTRY_VERIFY(find(window->contentItem(), QStringLiteral("row")));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        LiveDrive::type(window, QStringLiteral("city"));
        // One request for the whole word, after the pause.
        auto searches = [this] {
            int n = 0;
            for (const auto &r : s.requests())
                n += r.path.contains(QLatin1String("&q=city&"));
            return n;
        };
        QTRY_COMPARE(searches(), 1);
        QTest::qWait(600);
        QCOMPARE(searches(), 1);
        for (const auto &r : s.requests())
            QVERIFY2(!r.path.contains(QLatin1String("&q=c&")) && !r.path.contains(QLatin1String("&q=ci&")), qPrintable(r.path));
        shoot(window, QStringLiteral("3-library"));

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = find(window->contentItem(), QStringLiteral("row"))));
        click(row);
        QQuickItem *prompt = nullptr;
        QTRY_VERIFY((prompt = find(window->contentItem(), QStringLiteral("promptText"))) && prompt->isVisible());
        QCOMPARE(prompt->property("text").toString(),
                 tr2(QStringLiteral("A cinematic city at dusk."), QString::fromUtf8("مدينة سينمائية.")));
        QTest::qWait(300);
        shoot(window, QStringLiteral("4-sheet"));
        auto *use = find(window->contentItem(), QStringLiteral("useIt"));
        QVERIFY(use);
        click(use);
        QTRY_COMPARE(home->screen(), Home::Screen::Studio);
        QVERIFY(home->studio());
        QCOMPARE(home->studio()->property("pid").toString(), QStringLiteral("L0"));
        QTest::qWait(500);
        shoot(window, QStringLiteral("5-studio"));
    }

    // Documents attached as a user does it: the attach button, "Files" on the attach sheet, a
    // file chosen in the file dialog (a PDF, then again a text file), the chips, then send;
    // the run the stand-in records carries both texts.
    void attachesDocumentsAndSends()
    {
        s.reset();
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "run"}}},
                             {"events", QJsonArray{ev("route", {{"kind", "general"}, {"name", "Claude"}}),
                                                   ev("text", {{"t", "Read them both."}}),
                                                   ev("done", {{"points", 2}, {"left", 90}})}}});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdfLine = QStringLiteral("Quarterly sales rose by nine percent");
        const QString notes = QStringLiteral("hello from the meeting notes");
        {
            QFile pdf(dir.filePath(QStringLiteral("report.pdf")));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write(PdfFixture::makePdf({PdfFixture::Page{{pdfLine}, {}, false}}));
            QFile text(dir.filePath(QStringLiteral("notes.txt")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(notes.toUtf8());
        }

        QQmlApplicationEngine engine;
        auto *window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/HomeWindow.qml"));
        QVERIFY(window);
        auto *home = window->property("home").value<Home *>();
        QVERIFY(home);
        auto click = [window](QQuickItem *item) { LiveDrive::click(window, item); };

        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = find(window->contentItem(), QStringLiteral("composerField"))));
        field->forceActiveFocus();
        const QString request = tr2(QStringLiteral("Compare these"), QString::fromUtf8("قارن بين هذه"));
        LiveDrive::type(window, request);
        QTRY_COMPARE(home->typing(), request);

        auto pickFile = [&](const QString &name, int attached) {
            QQuickItem *attach = find(window->contentItem(), QStringLiteral("attachButton"));
            QVERIFY(attach);
            QTRY_VERIFY(attach->isEnabled());
            click(attach);
            QTRY_VERIFY(home->attaching());
            QQuickItem *tools = find(window->contentItem(), QStringLiteral("attachTools"));
            QVERIFY(tools);
            QQuickItem *made = nullptr;
            QTRY_VERIFY((made = tools->property("item").value<QQuickItem *>()));
            // The dialog opens in the folder the files were saved to.
            QObject *dialog = made->property("fileDialog").value<QObject *>();
            QVERIFY(dialog);
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
            QObject *sheet = made->property("sheet").value<QObject *>();
            QQuickItem *files = sheet->property("filesButton").value<QQuickItem *>();
            QVERIFY(files);
            QTRY_VERIFY(files->isVisible() && files->height() > 0);
            QTest::qWait(400); // the sheet's entrance
            if (attached == 0)
                shoot(window, QStringLiteral("6-sheet"));
            click(files);
            QTRY_VERIFY(home->pickingFile());
            // The file, as the dialog lists it: chosen with a double click.
            // The list may be drawn again while the dialog settles (its folder is read once more
            // when it changes): the row is looked up again right before it is clicked.
            QQuickItem *row = nullptr;
            const auto listed = [&] {
                row = LiveDrive::find(window->contentItem(), QStringLiteral("entry:") + name,
                                      LiveDrive::Seen::VisibleBranch);
                return row != nullptr;
            };
            QTRY_VERIFY_WITH_TIMEOUT(listed(), 5000);
            QTest::qWait(300);
            if (attached == 0)
                shoot(window, QStringLiteral("7-dialog"));
            QTRY_VERIFY(listed());
            QTest::mouseDClick(window, Qt::LeftButton, {},
                               row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
            QTRY_VERIFY(!home->pickingFile());
            QTRY_COMPARE_WITH_TIMEOUT(home->homeFiles().size(), attached + 1, 20000);
            QTRY_VERIFY(!home->readingFiles());
        };
        pickFile(QStringLiteral("report.pdf"), 0);
        if (QTest::currentTestFailed())
            return;
        pickFile(QStringLiteral("notes.txt"), 1);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(home->homeFiles().at(0).toMap().value("name").toString(), QStringLiteral("report.pdf"));
        QVERIFY(home->homeFiles().at(0).toMap().value("text").toString().contains(pdfLine));
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = find(window->contentItem(), QStringLiteral("fileChip1"))) && chip->isVisible());
        QTest::qWait(300);
        shoot(window, QStringLiteral("8-attached"));

        QQuickItem *send = find(window->contentItem(), QStringLiteral("sendButton"));
        QVERIFY(send);
        QTRY_VERIFY(send->isEnabled());
        click(send);
        QTRY_COMPARE(home->screen(), Home::Screen::Result);
        QVERIFY(home->homeFiles().isEmpty());
        QJsonObject body;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (const auto &r : s.requests())
                if (r.path == QLatin1String("api/ai?action=run"))
                    body = r.json();
            return !body.isEmpty();
        }(),
                                 10000);
        const QString brief = body.value("brief").toString();
        QVERIFY2(brief.startsWith(request), qPrintable(brief));
        const QString label = tr2(QStringLiteral("The attached document"), QString::fromUtf8("المستند المرفق"));
        QVERIFY2(brief.contains(label + QStringLiteral(" (report.pdf):\n")) && brief.contains(pdfLine), qPrintable(brief));
        QVERIFY2(brief.endsWith(label + QStringLiteral(" (notes.txt):\n") + notes), qPrintable(brief));
    }

    // After a relaunch, a run left unfinished is followed in its result screen; while the
    // service can't be reached the screen says "Can't reach Tamsor right now. Still trying…",
    // as it does for a live answer, and the answer comes once the service is back.
    void resumedRunSaysWhenTheServiceIsOutOfReach()
    {
        s.reset();
        API::Pace pace;
        pace.unreachable = std::chrono::seconds(1);
        API::setPaceForTesting(pace);
        QQmlApplicationEngine engine;
        auto *window = LiveRoad::open(engine, QStringLiteral(TAMSOR_LIVE_DIR "/HomeWindow.qml"));
        QVERIFY(window);
        auto *home = window->property("home").value<Home *>();
        QVERIFY(home);
        QTRY_COMPARE(home->screen(), Home::Screen::Tabs);

        // What the closed app left: one run, and no service to ask about it.
        PendingWork work;
        work.id = QUuid::createUuid();
        work.kind = PendingWork::Kind::Run;
        work.text = tr2(QStringLiteral("A packing list for Lisbon"), QString::fromUtf8("قائمة أمتعة للشبونة"));
        work.title = work.text;
        work.thread = QUuid::createUuid();
        QTemporaryDir dir;
        {
            PendingJobs before(dir.path());
            before.add(work);
        }
        PendingJobs leftovers(dir.path());
        s.stop();
        Resume::pickUp(*home, leftovers);
        QCOMPARE(home->screen(), Home::Screen::Result);
        QPointer<Job> job = home->job();
        QVERIFY(job);

        QQuickItem *line = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((line = LiveDrive::find(window->contentItem(), QStringLiteral("stillTrying"))), 20000);
        auto *text = LiveDrive::find(line, QStringLiteral("stillTryingText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(),
                 tr2(QStringLiteral("Can't reach Tamsor right now. Still trying…"),
                     QString::fromUtf8("تعذّر الوصول إلى تامسور الآن. ما زلنا نحاول…")));
        QTest::qWait(300);
        shoot(window, QStringLiteral("3-still-trying"));

        const auto answer = tr2(QStringLiteral("Pack light: two shirts, good shoes."), QString::fromUtf8("خفّف الأمتعة: قميصان وحذاء مريح."));
        QVERIFY(s.start({QJsonObject{{"path", "api/ai"},
                                     {"query", QJsonObject{{"action", "job_events"}}},
                                     {"json", QJsonObject{{"events", QJsonArray{QJsonObject{{"event", "text"}, {"data", QJsonObject{{"t", answer}}}},
                                                                                QJsonObject{{"event", "done"}, {"data", QJsonObject{}}}}},
                                                          {"done", true}}}}}));
        QTRY_VERIFY_WITH_TIMEOUT(job && job->done(), 20000);
        QCOMPARE(job->text(), answer);
        QTRY_VERIFY(!line->isVisible());
        QTRY_VERIFY(leftovers.items().isEmpty());
        API::setPaceForTesting({});
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    Store::shared().setLang(Lang::current());
    TestHomeLive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_homelive.moc"

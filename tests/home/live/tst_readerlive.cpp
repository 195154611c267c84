// The app as a screen reader meets it: the accessibility tree read over AT-SPI
// (tools/testing/a11y-tree.py, python3-pyatspi) from the real window, on the accessibility bus
// of its own session, on the home screen, a finished answer, Mine, a studio and a finished page.
// Every screen fails on a text shown on it that the tree does not hold, and on a control without
// a name or named by a key or a file name. The answer (a heading, twenty paragraphs one of them
// 20,000 characters long, a list, a table and code) must be in the tree whole, block by block,
// table cells in their rows and columns, and the reader must hear that it is ready. Counts per
// screen are logged ("reader: ..."), and with TAMSOR_READER_LOG=1 every control by its name. Runs
// once per interface language (TAMSOR_TEST_LANG).
#include "Accessibility.h"
#include "Catalogue.h"
#include "Creations.h"
#include "Home.h"
#include "Job.h"
#include "JobRunner.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "MakeRoad.h"
#include "Programs.h"
#include "StandIn.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

QJsonObject ev(const QString &name, const QJsonObject &data, double pause = 0)
{
    return StandIn::event(name, data, pause);
}

QString norm(const QString &text)
{
    return text.simplified();
}

// A node of the tree as the reader printed it.
struct Node
{
    QString role;
    QString name;
    QString description;
    QString text;
    bool hasText = false;
    QStringList states;
    int parent = -1;
    int row = -1;
    int column = -1;
    int rows = 0;
    int columns = 0;

    [[nodiscard]] bool showing() const { return states.contains(QStringLiteral("showing")); }
    [[nodiscard]] bool says(const QString &wanted) const
    {
        return norm(name).contains(wanted) || norm(description).contains(wanted) || norm(text).contains(wanted);
    }
};

// Roles of the things a user acts on: each needs a name.
bool isControl(const Node &n)
{
    static const QStringList roles{QStringLiteral("push button"), QStringLiteral("toggle button"),
                                   QStringLiteral("check box"),   QStringLiteral("radio button"),
                                   QStringLiteral("page tab"),    QStringLiteral("menu item"),
                                   QStringLiteral("check menu item"), QStringLiteral("radio menu item"),
                                   QStringLiteral("link"),        QStringLiteral("combo box"),
                                   QStringLiteral("spin button"), QStringLiteral("slider")};
    if (roles.contains(n.role))
        return true;
    // A field the user types into.
    return (n.role == QLatin1String("text") || n.role == QLatin1String("entry"))
        && n.states.contains(QStringLiteral("editable"));
}

// A name without a word in it: "480", "…", "".
bool wordless(const QString &name)
{
    static const QRegularExpression letter(QStringLiteral(R"(\p{L})"));
    return !letter.match(name).hasMatch();
}

// A name that is a key of the code or a file's name, not words: "picture", "tile:3f2a…",
// "arrow.right", "send.svg".
bool keyLike(const QString &name)
{
    static const QRegularExpression key(QStringLiteral(R"(^[a-z][a-z0-9]*([._:/-][a-z0-9]+)*$)"));
    static const QRegularExpression file(QStringLiteral(R"(\.(svg|png|jpe?g|qml)\b|qrc:|file:)"));
    const QString n = name.trimmed();
    return key.match(n).hasMatch() || file.match(n).hasMatch();
}

// Text items whose text may be a paragraph: they are read whole.
bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

QObject *accessibleOf(QQuickItem *item)
{
    return Accessibility::attachment(item, false);
}

// What a text item shows, as plain text.
QString shownText(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const int format = item->property("textFormat").toInt();
    if (item->inherits("QQuickText") && (format == 1 || format == 4 || (format == 2 && Qt::mightBeRichText(text))))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    if (item->inherits("QQuickTextEdit") && format == 1)
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

// Every text a sighted user sees on the window (items shown, not under an item kept from the
// reader on purpose with what it holds: an answer's block views, read from its model instead).
void shownTexts(QQuickItem *item, QStringList &out, bool top = true)
{
    if (!item->isVisible() || qFuzzyIsNull(item->opacity()))
        return;
    if (!top)
        if (QObject *a = accessibleOf(item); a && a->property("ignored").toBool() && !isTextItem(item))
            return;
    if (isTextItem(item)) {
        // A text its author named for the reader ("2 of 2 passed" for "2/2") is read by that name.
        QObject *a = accessibleOf(item);
        const QString own = a && !a->property("ignored").toBool() ? a->property("name").toString() : QString();
        const QString t = norm(own.isEmpty() ? shownText(item) : own);
        // The left-to-right mark of code and the like carry no words.
        const QString words = QString(t).remove(QChar(0x200E)).remove(QChar(0x200F)).trimmed();
        if (!words.isEmpty() && !out.contains(words))
            out.append(words);
    }
    const auto children = item->childItems();
    for (auto *child : children)
        shownTexts(child, out, false);
}

} // namespace

class TestReaderLive : public QObject
{
    Q_OBJECT

    StandIn s{true};
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    Home *home = nullptr;
    std::optional<LiveDrive::Presser> presser;
    const QString lang = Lang::current();

    // The tree as a reader reads it now, once some node says `waitFor`.
    QList<Node> read(const QString &waitFor)
    {
        QList<Node> nodes;
        QProcess reader;
        reader.start(QStringLiteral(TAMSOR_PYTHON),
                     {QStringLiteral(TAMSOR_A11Y_TREE), QString::number(QCoreApplication::applicationPid()),
                      QStringLiteral("--wait-for"), waitFor, QStringLiteral("--timeout"), QStringLiteral("120")});
        // The app answers the reader from its event loop: the wait keeps it running.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(reader.state() == QProcess::NotRunning, 150'000); }();
        if (QTest::currentTestFailed())
            return nodes;
        const QByteArray err = reader.readAllStandardError();
        if (reader.exitCode() != 0) {
            QTest::qFail(qPrintable(QStringLiteral("the reader found no %1: %2").arg(waitFor, QString::fromUtf8(err))),
                         __FILE__, __LINE__);
            return nodes;
        }
        const auto doc = QJsonDocument::fromJson(reader.readAllStandardOutput());
        for (const auto v : doc.object().value(QStringLiteral("nodes")).toArray()) {
            const auto o = v.toObject();
            Node n;
            n.role = o.value(QStringLiteral("role")).toString();
            n.name = o.value(QStringLiteral("name")).toString();
            n.description = o.value(QStringLiteral("description")).toString();
            n.hasText = o.contains(QStringLiteral("text"));
            n.text = o.value(QStringLiteral("text")).toString();
            for (const auto state : o.value(QStringLiteral("states")).toArray())
                n.states.append(state.toString());
            n.parent = o.value(QStringLiteral("parent")).toInt(-1);
            const auto cell = o.value(QStringLiteral("cell")).toObject();
            n.row = cell.value(QStringLiteral("row")).toInt(-1);
            n.column = cell.value(QStringLiteral("column")).toInt(-1);
            const auto table = o.value(QStringLiteral("table")).toObject();
            n.rows = table.value(QStringLiteral("rows")).toInt();
            n.columns = table.value(QStringLiteral("columns")).toInt();
            nodes.append(n);
        }
        return nodes;
    }

    // The checks every screen passes: each text shown is said by some node, each control shown
    // has a name of words. Logs the counts.
    void checkScreen(const QString &screen, QList<Node> nodes)
    {
        QStringList texts;
        QStringList missing;
        const auto findTexts = [&] {
            texts.clear();
            missing.clear();
            shownTexts(window->contentItem(), texts);
            for (const auto &t : std::as_const(texts))
                if (std::none_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.says(t); }))
                    missing.append(t.left(80));
        };
        findTexts();
        // What the window shows reaches the bridge as its event loop runs: on a loaded machine
        // a text shown just before the read may come a moment after it, so the tree is read
        // once more, once it holds the first text that was missing.
        if (!missing.isEmpty() && !nodes.isEmpty()) {
            qInfo().noquote() << QStringLiteral("reader: %1: read again for \"%2\"").arg(screen, missing.first());
            nodes = read(missing.first());
            if (QTest::currentTestFailed())
                return;
            findTexts();
        }
        int controls = 0;
        QStringList unnamed;
        // TAMSOR_READER_LOG=1 lists every control as the reader names it, for a person to judge.
        const bool listing = qEnvironmentVariableIsSet("TAMSOR_READER_LOG");
        for (const auto &n : nodes) {
            if (!isControl(n) || !n.showing())
                continue;
            ++controls;
            if (listing)
                qInfo().noquote() << QStringLiteral("  %1: \"%2\" %3").arg(n.role, n.name, n.description);
            // A lower-case word the screen shows (an option such as "neon") is words, not a key.
            if (wordless(n.name) || (keyLike(n.name) && !texts.contains(norm(n.name))))
                unnamed.append(n.role + QStringLiteral(" \"") + n.name + QLatin1Char('"'));
        }
        const auto showing = std::count_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.showing(); });
        qInfo().noquote() << QStringLiteral("reader: %1 %2: %3 nodes (%4 showing), %5 of %6 texts found, %7 of %8 controls named")
                                 .arg(screen, lang)
                                 .arg(nodes.size())
                                 .arg(showing)
                                 .arg(texts.size() - missing.size())
                                 .arg(texts.size())
                                 .arg(controls - unnamed.size())
                                 .arg(controls);
        QVERIFY2(missing.isEmpty(), qPrintable(screen + QStringLiteral(": texts the reader does not find: ") + missing.join(QStringLiteral(" | "))));
        QVERIFY2(unnamed.isEmpty(), qPrintable(screen + QStringLiteral(": controls without a name of words: ") + unnamed.join(QStringLiteral(", "))));
    }


    // No prompt-strength line shows, or its number has come to the score it counts to.
    bool scoreAtRest() const
    {
        QQuickItem *line = LiveDrive::find(window->contentItem(), QStringLiteral("scoreLine"), LiveDrive::Seen::VisibleBranch);
        if (!line)
            return true;
        const QVariant after = line->property("after");
        const int target = after.isValid() && !after.isNull() ? after.toInt() : 0;
        return qRound(line->property("shown").toReal()) == target;
    }

    // Types a request into the home composer, key by key, and sends it with Return.
    void sendFromComposer(const QString &request)
    {
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = LiveDrive::find(window->contentItem(), QStringLiteral("composerField"), LiveDrive::Seen::VisibleBranch)));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        LiveDrive::type(window, request);
        QTRY_COMPARE(home->typing(), request);
        // Sent once the composer can send again (the request before is over, its screen left).
        QQuickItem *send = LiveDrive::find(window->contentItem(), QStringLiteral("sendButton"), LiveDrive::Seen::VisibleBranch);
        QVERIFY(send);
        QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), 30'000);
        QTest::keyClick(window, Qt::Key_Return);
    }

    // Starts listening, as a screen reader does, for the notifications the app shows.
    void listen(QProcess &listener)
    {
        listener.start(QStringLiteral(TAMSOR_PYTHON), {QStringLiteral(TAMSOR_A11Y_TREE),
                                                       QString::number(QCoreApplication::applicationPid()),
                                                       QStringLiteral("--notifications")});
        QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine() || listener.state() == QProcess::NotRunning, 60'000);
        QCOMPARE(listener.readLine().trimmed(), QByteArray("listening"));
    }

    // Every notification heard until `sentence` was; the listener is stopped.
    QStringList heardUntil(QProcess &listener, const QString &sentence)
    {
        QByteArray heard;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((heard += listener.readAll()).contains(sentence.toUtf8()), 30'000); }();
        listener.kill();
        listener.waitForFinished();
        heard += listener.readAll();
        QStringList told;
        for (const auto &line : heard.split('\n'))
            if (!line.trimmed().isEmpty())
                told << QJsonDocument::fromJson(line).object().value(QStringLiteral("name")).toString();
        return told;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TAMSOR_NEED_PROGRAM("python3", "python3");
        // Signed in by the demo's code: the catalogue, the feed and the studios come from it.
        LiveRoad::enter(s, {.byCode = true});
        QVERIFY(!QTest::currentTestFailed());
        engine = new QQmlApplicationEngine(this);
        MakeRoad::openHome(*engine, window, home, presser);
    }

    void homeScreen()
    {
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = LiveDrive::find(window->contentItem(), QStringLiteral("composerField"))));
        const auto nodes = read(tr2(QStringLiteral("What do you want to make?"), QString::fromUtf8("ماذا تريد أن تصنع؟")));
        checkScreen(QStringLiteral("home"), nodes);
        // The send arrow says what it does.
        const QString send = tr2(QStringLiteral("Send"), QString::fromUtf8("أرسل"));
        QVERIFY(std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.role == QLatin1String("push button") && n.name == send; }));
    }

    void finishedAnswer()
    {
        // A heading, twenty paragraphs (one of 20,000 characters), a list, a table and code.
        const bool ar = Lang::arabic();
        const QString heading = tr2(QStringLiteral("A week by the sea"), QString::fromUtf8("أسبوع على البحر"));
        QStringList paragraphs;
        for (int i = 1; i <= 20; ++i) {
            const QString one = ar ? QString::fromUtf8("الفقرة %1 تصف يومًا هادئًا على الشاطئ مع نزهة قصيرة ووجبة بسيطة.").arg(i)
                                   : QStringLiteral("Paragraph %1 tells of a quiet day on the shore, a short walk and a simple meal.").arg(i);
            if (i != 7) {
                paragraphs.append(one);
                continue;
            }
            // One long paragraph: numbered sentences, so every part of it is its own.
            QString longOne;
            for (int k = 1; longOne.size() < 20'000; ++k)
                longOne += (ar ? QString::fromUtf8("الجملة %1 من الفقرة الطويلة عن المد والجزر. ").arg(k)
                               : QStringLiteral("Sentence %1 of the long paragraph about the tides. ").arg(k));
            paragraphs.append(longOne.left(20'000).trimmed());
        }
        const QStringList items{tr2(QStringLiteral("Pack light"), QString::fromUtf8("احمل القليل")),
                                tr2(QStringLiteral("Book early"), QString::fromUtf8("احجز باكرًا")),
                                tr2(QStringLiteral("Walk at dawn"), QString::fromUtf8("امشِ عند الفجر"))};
        const QList<QStringList> table{{tr2(QStringLiteral("Day"), QString::fromUtf8("اليوم")),
                                        tr2(QStringLiteral("Where"), QString::fromUtf8("المكان"))},
                                       {QStringLiteral("1"), tr2(QStringLiteral("The bay"), QString::fromUtf8("الخليج"))},
                                       {QStringLiteral("2"), tr2(QStringLiteral("The cliffs"), QString::fromUtf8("المنحدرات"))}};
        const QString code = QStringLiteral("def tide(hour):\n    return hour % 12");
        QString answer = QStringLiteral("## ") + heading + QStringLiteral("\n\n");
        for (int i = 0; i < paragraphs.size(); ++i) {
            answer += paragraphs.at(i) + QStringLiteral("\n\n");
            if (i == 9) {
                for (const auto &item : items)
                    answer += QStringLiteral("- ") + item + QLatin1Char('\n');
                answer += QLatin1Char('\n');
                for (int r = 0; r < table.size(); ++r) {
                    answer += QStringLiteral("| ") + table.at(r).join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
                    if (r == 0)
                        answer += QStringLiteral("|---|---|\n");
                }
                answer += QStringLiteral("\n```python\n") + code + QStringLiteral("\n```\n\n");
            }
        }
        QJsonArray events{ev(QStringLiteral("route"), {{"kind", "general"}, {"name", "Claude Sonnet 5.5"}}),
                          ev(QStringLiteral("prompt"), {{"prompt", "A week by the sea."}, {"score", 80}})};
        for (int i = 0; i < answer.size(); i += 4096)
            events.append(ev(QStringLiteral("text"), {{"t", answer.mid(i, 4096)}}, 0.02));
        events.append(ev(QStringLiteral("answered"), {}));
        events.append(ev(QStringLiteral("done"), {{"points", 2}, {"left", 98}}));
        s.script(QJsonObject{{"path", "api/ai"}, {"query", QJsonObject{{"action", "run"}}}, {"events", events}});
        // The reader listens from before the request is sent, as one does while the user types
        // (it then takes every key first and hands it back): it must hear that the answer is ready.
        QProcess listener;
        listen(listener);
        QVERIFY(!QTest::currentTestFailed());
        sendFromComposer(tr2(QStringLiteral("Plan three days in Lisbon"), QString::fromUtf8("خطط لثلاثة أيام في لشبونة")));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(home->screen(), Home::Screen::Result);
        QPointer<Job> job = home->job();
        QVERIFY(job);
        QTRY_VERIFY_WITH_TIMEOUT(job->done(), 60'000);
        QCOMPARE(job->text(), answer);

        // Heard without looking for it, once, and nothing while it streamed.
        const QString ready = tr2(QStringLiteral("The answer is ready."), QString::fromUtf8("الإجابة جاهزة."));
        QCOMPARE(heardUntil(listener, ready), QStringList{ready});

        const QString last = paragraphs.constLast();
        const auto nodes = read(last);
        QVERIFY(!QTest::currentTestFailed());
        checkScreen(QStringLiteral("answer"), nodes);
        const auto hasNode = [&](const QString &role, const QString &text) {
            return std::any_of(nodes.begin(), nodes.end(),
                               [&](const Node &n) { return n.role == role && n.hasText && norm(n.text) == norm(text); });
        };
        QVERIFY2(hasNode(QStringLiteral("heading"), heading), "the heading");
        int whole = 0;
        for (const auto &p : std::as_const(paragraphs))
            whole += hasNode(QStringLiteral("paragraph"), p) ? 1 : 0;
        qInfo().noquote() << QStringLiteral("reader: answer %1: %2 of %3 paragraphs whole (the longest %4 characters)")
                                 .arg(lang).arg(whole).arg(paragraphs.size()).arg(paragraphs.at(6).size());
        QCOMPARE(whole, paragraphs.size());
        for (const auto &item : items)
            QVERIFY2(hasNode(QStringLiteral("list item"), item), qPrintable(item));
        const auto list = std::find_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.role == QLatin1String("list"); });
        QVERIFY(list != nodes.end());
        QCOMPARE(std::count_if(nodes.begin(), nodes.end(), [&](const Node &n) {
                     return n.role == QLatin1String("list item") && n.parent == int(list - nodes.begin());
                 }),
                 qsizetype(items.size()));
        QVERIFY2(hasNode(QStringLiteral("section"), code), "the code");
        // The table: its size, and each cell in its row and column; the first row heads the
        // columns (outside the rows, as a table view's header).
        const auto grid = std::find_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.role == QLatin1String("table"); });
        QVERIFY(grid != nodes.end());
        QCOMPARE(grid->rows, int(table.size()) - 1);
        QCOMPARE(grid->columns, 2);
        for (int r = 0; r < table.size(); ++r)
            for (int c = 0; c < 2; ++c) {
                const bool found = std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) {
                    return n.parent == int(grid - nodes.begin()) && n.row == r - 1 && n.column == c && norm(n.text) == table[r][c]
                        && n.role == (r == 0 ? QLatin1String("table column header") : QLatin1String("table cell"));
                });
                QStringList cells;
                for (const auto &n : nodes)
                    if (n.parent == int(grid - nodes.begin()))
                        cells << QStringLiteral("%1 (%2,%3) %4").arg(n.role).arg(n.row).arg(n.column).arg(n.text);
                QVERIFY2(found, qPrintable(QStringLiteral("cell %1,%2 among: ").arg(r).arg(c) + cells.join(QStringLiteral("; "))));
            }
        // In reading order: the heading first, then the paragraphs as written.
        qsizetype at = 0;
        for (const auto &p : std::as_const(paragraphs)) {
            const auto it = std::find_if(nodes.begin() + at, nodes.end(), [&](const Node &n) { return n.hasText && norm(n.text) == norm(p); });
            QVERIFY2(it != nodes.end(), qPrintable(QStringLiteral("out of order: ") + p.left(40)));
            at = it - nodes.begin();
        }
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-answer-") + lang));
    }

    // A picture made: heard when it is there; the media, its save row and the steps that can
    // follow it, by name.
    void finishedPicture()
    {
        home->go(Home::Screen::Tabs);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        // In place of the answer's rule of the step before.
        s.script(QJsonArray{QJsonObject{{"path", "api/ai"},
                             {"query", QJsonObject{{"action", "run"}}},
                             {"events", QJsonArray{ev(QStringLiteral("route"), {{"kind", "image"}, {"name", "Painter"}}),
                                                   ev(QStringLiteral("job"), {{"status", "done"}, {"kind", "image"},
                                                                              {"image", QString::fromLatin1(png.toBase64())},
                                                                              {"mime", "image/png"}}),
                                                   ev(QStringLiteral("done"), {{"points", 3}, {"left", 95}})}}}},
                 true);
        // Return sends a second request while a reader listens (the keys it hands back carry no
        // stamp, and are never taken for the rest of the first request's Return).
        QProcess listener;
        listen(listener);
        QVERIFY(!QTest::currentTestFailed());
        sendFromComposer(tr2(QStringLiteral("A fox at dusk in the snow"), QString::fromUtf8("ثعلب عند الغروب في الثلج")));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(home->screen(), Home::Screen::Result);
        QPointer<Job> job = home->job();
        QVERIFY(job);
        QTRY_VERIFY_WITH_TIMEOUT(job->done(), 60'000);
        const QString ready = tr2(QStringLiteral("The picture is ready."), QString::fromUtf8("الصورة جاهزة."));
        QCOMPARE(heardUntil(listener, ready), QStringList{ready});
        QTRY_VERIFY_WITH_TIMEOUT(LiveDrive::find(window->contentItem(), QStringLiteral("more"), LiveDrive::Seen::VisibleBranch), 30'000);
        const auto nodes = read(tr2(QStringLiteral("Animate it"), QString::fromUtf8("حرّكه")));
        checkScreen(QStringLiteral("picture"), nodes);
        for (const auto &step : {tr2(QStringLiteral("Animate it"), QString::fromUtf8("حرّكه")),
                                 tr2(QStringLiteral("Write the post"), QString::fromUtf8("اكتب المنشور"))})
            QVERIFY2(std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.role == QLatin1String("push button") && n.name == step; }),
                     qPrintable(step));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-picture-") + lang));
    }

    // The "Not right?" sheet over that result.
    void notRightSheet()
    {
        QQuickItem *screen = LiveDrive::find(window->contentItem(), QStringLiteral("ResultScreen"));
        QVERIFY(screen);
        QVERIFY2(presser->press(QStringLiteral("notRight")), "notRight");
        QTRY_VERIFY_WITH_TIMEOUT(screen->property("asking").toBool(), 10'000);
        checkScreen(QStringLiteral("not right"), read(tr2(QStringLiteral("Not right?"), QString::fromUtf8("ليس كما أردت؟"))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-notright-") + lang));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!screen->property("asking").toBool());
    }

    // The sheets and covers of the home screen.
    void sheets()
    {
        home->go(Home::Screen::Tabs);
        home->setSheetRaw(QStringLiteral("wallet"));
        checkScreen(QStringLiteral("wallet"), read(tr2(QStringLiteral("Your points"), QString::fromUtf8("نقاطك"))));
        home->setSheetRaw(QStringLiteral("context"));
        checkScreen(QStringLiteral("context"), read(tr2(QStringLiteral("e.g. I run a café in Manama"), QString::fromUtf8("مثلاً: أدير مقهى في المنامة"))));
        home->setSheetRaw(QString());
        home->setAttaching(true);
        checkScreen(QStringLiteral("attach"), read(tr2(QStringLiteral("Add to your request"), QString::fromUtf8("أضف إلى طلبك"))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-attach-") + lang));
        home->setAttaching(false);
        home->setTalking(true);
        checkScreen(QStringLiteral("talk"), read(tr2(QStringLiteral("Talk to Tamsor"), QString::fromUtf8("تحدث مع تامسور"))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-talk-") + lang));
        home->setTalking(false);
    }

    void mine()
    {
        home->go(Home::Screen::Tabs);
        home->setTab(Home::Tab::Mine);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = LiveDrive::find(window->contentItem(), QStringLiteral("mineList"), LiveDrive::Seen::VisibleBranch)));
        // The answer of the step before is kept there.
        QTRY_VERIFY_WITH_TIMEOUT(LiveDrive::find(list, QStringLiteral("tiles"), LiveDrive::Seen::VisibleBranch), 30'000);
        const auto nodes = read(tr2(QStringLiteral("Mine"), QString::fromUtf8("أعمالي")));
        checkScreen(QStringLiteral("mine"), nodes);
        // Every creation kept is there to press, shown or not.
        QVERIFY(!Creations::shared().items().isEmpty());
        for (const auto &creation : Creations::shared().items())
            QVERIFY2(std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) {
                         return n.role == QLatin1String("push button") && n.name.contains(creation.title);
                     }),
                     qPrintable(creation.title));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-mine-") + lang));
    }

    void studio()
    {
        home->go(Home::Screen::Tabs);
        home->setTab(Home::Tab::Create);
        // The portrait studio comes with the catalogue: the request opens it once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(Catalogue::shared().studio(QStringLiteral("portrait")).isValid(), 30'000);
        sendFromComposer(tr2(QStringLiteral("A portrait of me for my profile"), QString::fromUtf8("صورة شخصية لملفي")));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(home->screen(), Home::Screen::Studio);
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = LiveDrive::find(window->contentItem(), QStringLiteral("questionCard"), LiveDrive::Seen::VisibleBranch)), 30'000);
        // The prompt's strength counts up as it shows: the screen is read once the number rests,
        // or the reader and the screen are compared at two different numbers.
        QTRY_VERIFY_WITH_TIMEOUT(scoreAtRest(), 30'000);
        const auto nodes = read(tr2(QStringLiteral("Your prompt"), QString::fromUtf8("طلبك")));
        checkScreen(QStringLiteral("studio"), nodes);
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-studio-") + lang));
    }

    void finishedPage()
    {
        home->go(Home::Screen::Tabs);
        QProcess listener;
        listen(listener);
        QVERIFY(!QTest::currentTestFailed());
        MakeRoad::makePage(window, home, *presser, s, tr2(QStringLiteral("Learn to swim"), QString::fromUtf8("تعلم السباحة")), 1);
        QVERIFY(!QTest::currentTestFailed());
        const QString ready = tr2(QStringLiteral("The page is ready."), QString::fromUtf8("الصفحة جاهزة."));
        QVERIFY(heardUntil(listener, ready).contains(ready));
        const auto nodes = read(tr2(QStringLiteral("Well begun is half done."), QString::fromUtf8("حسن البداية نصف النجاح.")));
        checkScreen(QStringLiteral("page"), nodes);
        // The chart by its kind and its values in words.
        const QString values = tr2(QStringLiteral("W1 2, W2 4, W3 5 (hours)"), QString::fromUtf8("W1 2، W2 4، W3 5 (ساعات)"));
        QVERIFY2(std::any_of(nodes.begin(), nodes.end(), [&](const Node &n) { return n.role == QLatin1String("chart") && n.description == values; }),
                 "the chart's values in words");
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-page-") + lang));
    }

    // The other tabs, the menu with Connect, and the builder's questions and build screen.
    void otherTabs()
    {
        home->go(Home::Screen::Tabs);
        home->setTab(Home::Tab::Library);
        // The library's prompts come after its title: it is read once its rows are there.
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = LiveDrive::find(window->contentItem(), QStringLiteral("libraryList"), LiveDrive::Seen::VisibleBranch))
                                     && list->property("count").toInt() > 0,
                                 60'000);
        checkScreen(QStringLiteral("library"), read(tr2(QStringLiteral("Library"), QString::fromUtf8("المكتبة"))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-library-") + lang));
        home->setTab(Home::Tab::Rewrite);
        QTRY_VERIFY_WITH_TIMEOUT(!LiveDrive::find(window->contentItem(), QStringLiteral("libraryList"), LiveDrive::Seen::VisibleBranch), 30'000);
        checkScreen(QStringLiteral("rewrite"), read(tr2(QStringLiteral("Rewrite my prompt"), QString::fromUtf8("أعد كتابة طلبي"))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-rewrite-") + lang));
        home->setTab(Home::Tab::Create);
    }

    void menuAndConnect()
    {
        home->go(Home::Screen::Tabs);
        home->setSheetRaw(QStringLiteral("menu"));
        QTRY_VERIFY_WITH_TIMEOUT(LiveDrive::find(window->contentItem(), QStringLiteral("connectRow"), LiveDrive::Seen::VisibleBranch), 10'000);
        checkScreen(QStringLiteral("menu"), read(tr2(QStringLiteral("Connect apps and AI"), QString::fromUtf8("اربط التطبيقات والذكاء"))));
        QVERIFY2(presser->press(QStringLiteral("connectRow")), "connectRow");
        QTRY_VERIFY_WITH_TIMEOUT(LiveDrive::find(window->contentItem(), QStringLiteral("connectPage"), LiveDrive::Seen::VisibleBranch), 10'000);
        checkScreen(QStringLiteral("connect"), read(tr2(QStringLiteral("Connect your apps and AI. Tap one, sign in, done."),
                                                        QString::fromUtf8("اربط تطبيقاتك وذكاءك الاصطناعي. اضغط، سجّل الدخول، انتهى."))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-connect-") + lang));
        home->setSheetRaw(QString());
        QTRY_VERIFY(!LiveDrive::find(window->contentItem(), QStringLiteral("connectPage"), LiveDrive::Seen::VisibleBranch));
    }

    void builder()
    {
        home->go(Home::Screen::Tabs);
        home->setTab(Home::Tab::Create);
        sendFromComposer(tr2(QStringLiteral("A website for my bakery"), QString::fromUtf8("موقع لمخبزي")));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(home->screen(), Home::Screen::Brief);
        QTRY_VERIFY_WITH_TIMEOUT(LiveDrive::find(window->contentItem(), QStringLiteral("go"), LiveDrive::Seen::VisibleBranch), 30'000);
        checkScreen(QStringLiteral("brief"), read(tr2(QStringLiteral("Before I build"), QString::fromUtf8("قبل أن أبني"))));
        QVERIFY2(presser->press(QStringLiteral("go")), "go");
        QTRY_COMPARE_WITH_TIMEOUT(home->screen(), Home::Screen::Build, 30'000);
        QTRY_VERIFY_WITH_TIMEOUT(LiveDrive::find(window->contentItem(), QStringLiteral("allow"), LiveDrive::Seen::VisibleBranch), 60'000);
        checkScreen(QStringLiteral("build"), read(tr2(QStringLiteral("Waiting for you"), QString::fromUtf8("ينتظرك"))));
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("reader-build-") + lang));
        home->go(Home::Screen::Tabs);
    }

    void cleanupTestCase()
    {
        delete engine;
        engine = nullptr;
    }
};

int main(int argc, char **argv)
{
    return MakeRoad::run<TestReaderLive>(argc, argv);
}

#include "tst_readerlive.moc"

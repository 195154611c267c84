// Saving copies as a user does, in a real window against the demo stand-in, with the app's own
// file dialog (no file-chooser portal on this bus): an answer saved from "Send to" with Return
// after typing a name; saved again over that name, declined at "Replace?" and then accepted;
// a page's PDF saved under a new name from its share menu. The bytes on disk are checked each
// time, and the toast says "Saved" only once they are there. Runs once per interface language
// (TAMSOR_TEST_LANG), screenshots in TAMSOR_SHOTS.
#include "DemoSignIn.h"
#include "LiveDrive.h"
#include "LiveRoad.h"
#include "MakeRoad.h"

#include "Home.h"
#include "Job.h"
#include "JobRunner.h"
#include "Lang.h"
#include "Page.h"
#include "Pages.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <optional>

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSaveLive : public QObject
{
    Q_OBJECT

    StandIn s{true};
    QQuickWindow *window = nullptr;
    Home *home = nullptr;
    std::optional<LiveDrive::Presser> presser;

    QQuickItem *visible(const QString &name) const
    {
        return LiveDrive::find(window->contentItem(), name, LiveDrive::Seen::VisibleBranch);
    }
    [[nodiscard]] bool press(const QString &name) { return presser->press(name); }
    void shoot(const QString &moment)
    {
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("save-live-%1-%2").arg(moment, Lang::current())));
    }

    // "Saved" toasts seen so far.
    int savedToasts = 0;

    // The dialog is up with its name field holding `proposed`; the name is typed over it and
    // Return pressed. Returns the folder the dialog shows.
    QString typeNameAndReturn(const QString &proposed, const QString &name)
    {
        QQuickItem *field = nullptr;
        QString folder;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((field = visible(QStringLiteral("nameField"))), 30'000);
            QTRY_VERIFY(field->hasActiveFocus());
            QCOMPARE(field->property("text").toString(), proposed);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            LiveDrive::type(window, name);
            QTRY_COMPARE(field->property("text").toString(), name);
            // The folder the dialog shows, from its listing.
            auto *list = visible(QStringLiteral("chooserList"));
            QVERIFY(list);
            folder = list->property("model").value<QObject *>()->property("folder").toUrl().toLocalFile();
            QTest::keyClick(window, Qt::Key_Return);
        }();
        return folder;
    }

    // "Send to" on the result screen, then "Save as a file…".
    void saveAnswerFromTheMenu()
    {
        QVERIFY2(press(QStringLiteral("sendTo")), "sendTo");
        QVERIFY2(press(QStringLiteral("menu:save")), "menu:save");
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveRoad::enter(s, {.byCode = true});
        Pages::reopenForTesting();
    }

    void savesAnAnswerAndAPage()
    {
        QQmlApplicationEngine engine;
        MakeRoad::openHome(engine, window, home, presser);
        if (QTest::currentTestFailed())
            return;
        const auto savedWord = tr2(QStringLiteral("Saved"), QString::fromUtf8("حُفظ"));
        connect(home, &Home::toastChanged, this, [this, savedWord] {
            if (home->toast() == savedWord)
                ++savedToasts;
        });

        // An answer, asked for from the composer.
        const auto request = tr2(QStringLiteral("Plan three days in Lisbon"), QString::fromUtf8("خطط لثلاثة أيام في لشبونة"));
        QQuickItem *composer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((composer = visible(QStringLiteral("composerField"))), 30'000);
        composer->forceActiveFocus();
        QTRY_VERIFY(composer->hasActiveFocus());
        LiveDrive::type(window, request);
        QTRY_COMPARE(home->typing(), request);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(home->screen(), Home::Screen::Result);
        QPointer<Job> job = home->job();
        QVERIFY(job);
        QTRY_VERIFY_WITH_TIMEOUT(job->done() && !job->text().isEmpty(), 60'000);
        const QByteArray answer = job->text().toUtf8();
        qInfo() << "answered";

        // Saved with Return under the name typed; the file listed first is left alone. (The
        // dialog opens in Documents, else the home folder: there is no Documents here.)
        const auto first = QDir::home().filePath(QStringLiteral("a-first.pdf"));
        QFile listed(first);
        QVERIFY(listed.open(QIODevice::WriteOnly));
        listed.write("%PDF listed first");
        listed.close();
        saveAnswerFromTheMenu();
        const auto proposed = job->title() + QStringLiteral(".md");
        const auto folder = typeNameAndReturn(proposed, QStringLiteral("trip-plan.md"));
        QCOMPARE(folder, QDir::homePath());
        const auto saved = QDir(folder).filePath(QStringLiteral("trip-plan.md"));
        QTRY_COMPARE(savedToasts, 1);
        QCOMPARE(bytesOf(saved), answer);
        QCOMPARE(bytesOf(first), QByteArray("%PDF listed first"));
        qInfo() << "answer saved" << saved;

        // Again under the same name: "Replace?" declined keeps the file as it is...
        QFile old(saved);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept until replaced");
        old.close();
        saveAnswerFromTheMenu();
        typeNameAndReturn(proposed, QStringLiteral("trip-plan.md"));
        QTRY_VERIFY(visible(QStringLiteral("replaceQuestion")));
        shoot(QStringLiteral("1-replace"));
        QVERIFY2(press(QStringLiteral("keepFile")), "keepFile");
        QTRY_VERIFY(!visible(QStringLiteral("replaceQuestion")));
        QCOMPARE(bytesOf(saved), QByteArray("kept until replaced"));
        // ... and accepted replaces it. Tab and Shift+Tab go round the question's two buttons
        // only, never to the dialog hidden behind it.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(visible(QStringLiteral("replaceQuestion")));
        QCOMPARE(savedToasts, 1);
        for (const auto key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}) {
            QTest::keyClick(window, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            const QQuickItem *at = window->activeFocusItem();
            QVERIFY(at);
            QVERIFY2(at->objectName() == QLatin1String("keepFile") || at->objectName() == QLatin1String("replaceFile"),
                     qPrintable(QStringLiteral("Tab reached ") + at->objectName()));
        }
        // The first "Saved" has gone, so the next one shows anew.
        QTRY_VERIFY_WITH_TIMEOUT(!home->toast(), 10'000);
        QVERIFY2(press(QStringLiteral("replaceFile")), "replaceFile");
        QTRY_COMPARE(savedToasts, 2);
        QCOMPARE(bytesOf(saved), answer);
        qInfo() << "answer replaced after the question";

        // A page's PDF, saved under a new name from the PDF's share menu.
        QVERIFY2(press(QStringLiteral("backButton")), "backButton");
        QTRY_COMPARE(home->screen(), Home::Screen::Tabs);
        MakeRoad::makePage(window, home, *presser, s,
                           tr2(QStringLiteral("A trip to Lisbon"), QString::fromUtf8("رحلة إلى لشبونة")), 1);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(press(QStringLiteral("pdf")), "pdf");
        QQuickItem *share = nullptr;
        QTRY_VERIFY((share = visible(QStringLiteral("fileShare"))));
        QObject *menu = share->property("menu").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("shown").toBool(), 120'000);
        const QUrl exported = share->property("url").toUrl();
        const QByteArray pdf = bytesOf(exported.toLocalFile());
        QVERIFY(pdf.startsWith("%PDF"));
        QTRY_VERIFY_WITH_TIMEOUT(!home->toast(), 10'000);
        QVERIFY2(press(QStringLiteral("menu:save")), "menu:save");
        // The name proposed is the page's, as a PDF.
        auto *page = qobject_cast<Page *>(home->page());
        QVERIFY(page);
        const auto version = page->page();
        QVERIFY(version);
        QCOMPARE(exported.fileName(), version->title + QStringLiteral(".pdf"));
        const auto pdfFolder = typeNameAndReturn(exported.fileName(), QStringLiteral("budget-copy.pdf"));
        const auto copy = QDir(pdfFolder).filePath(QStringLiteral("budget-copy.pdf"));
        QTRY_COMPARE(savedToasts, 3);
        QCOMPARE(bytesOf(copy), pdf);
        shoot(QStringLiteral("2-pdf-saved"));
        qInfo() << "page saved" << copy;
    }
};

int main(int argc, char **argv)
{
    return MakeRoad::run<TestSaveLive>(argc, argv);
}

#include "tst_savelive.moc"

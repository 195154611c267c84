// The desktop's share actions: saving a made picture into Pictures, copying, saving a copy,
// opening, and handing a mail to the user's mail app (portal, xdg-email, mailto:).
#include "Mail.h"
#include "FakeMail.h"
#include "Files.h"
#include "Pasteboard.h"
#include "Share.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// Lets a plain test function wait for the coroutine Share::open: the wrapper stores the result in
// out, and the event loop turns until it is there. After 20 seconds without a result the answer is
// Refused.
Share::Opened openNow(const QUrl &url)
{
    std::optional<Share::Opened> out;
    // The references to out and url live in the lambda object, not in the coroutine's frame, so
    // wrap has to stay a named local until the waiting is over. Calling a temporary lambda would
    // leave the resumed body with dangling captures.
    auto wrap = [&]() -> QCoro::Task<> { out = co_await Share::open(url); };
    auto running = wrap();
    (void)QTest::qWaitFor([&] { return out.has_value(); }, 20000);
    return out.value_or(Share::Refused);
}

// The same bridge for Mail::hand, with a different end on timeout: out.value() throws
// std::bad_optional_access when 20 seconds pass without a result, so a hang cannot be mistaken for
// Way::None.
Mail::Way handOver(const Mail::Message &message)
{
    std::optional<Mail::Way> out;
    auto wrap = [&]() -> QCoro::Task<> { out = co_await Mail::hand(message); };
    auto running = wrap();
    QElapsedTimer clock;
    clock.start();
    // Each qWait processes events for a few milliseconds; D-Bus replies and process exits reach
    // the suspended coroutine only while the loop turns.
    while (!out && clock.elapsed() < 20000)
        QTest::qWait(5);
    return out.value();
}

// The desktop's e-mail portal, as far as the app uses it: records what it was asked.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")
public:
    // Holds the options of the latest call only; calls tells whether there was more than one.
    QVariantMap options;
    // Stays empty when the call brought no descriptor or it could not be opened.
    QByteArray attached;
    int calls = 0;
public Q_SLOTS:
    // The slot's name and parameter types form the D-Bus method: a string and a string-to-variant
    // map in, an object path out. Changing a type changes the signature on the bus, and the caller
    // would no longer find the method.
    QDBusObjectPath ComposeEmail(const QString &, const QVariantMap &given)
    {
        ++calls;
        options = given;
        // A nested array of descriptors does not arrive as a ready Qt list but as a QDBusArgument
        // still to be unpacked, hence the streaming into fds.
        if (given.contains(QStringLiteral("attachment_fds"))) {
            QList<QDBusUnixFileDescriptor> fds;
            given.value(QStringLiteral("attachment_fds")).value<QDBusArgument>() >> fds;
            if (!fds.isEmpty()) {
                QFile file;
                // The file has to be read here, inside the call: the QDBusUnixFileDescriptor
                // objects own the descriptors and close them when fds goes out of scope. QFile
                // opened on a descriptor leaves closing it to them.
                if (file.open(fds.first().fileDescriptor(), QIODevice::ReadOnly))
                    attached = file.readAll();
            }
        }
        // Any well-formed path will do as the reply. No Response signal follows it, yet
        // portalFirst expects Way::Portal, so Mail::hand has to count the accepted call itself as
        // the handover.
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t"));
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, on one object, so the tests share
// m_dir, the bus, the clipboard, PATH and the Pictures folder. Each one that changes PATH, a
// process limit, the opener or the portal's bus name puts it back for those after it; counts of
// saved pictures are taken relative to a number read at the start of the test.
class TestShare : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The dbus-daemon behind the private session bus; it has to run from initTestCase to
    // cleanupTestCase, since the process keeps a connection to it.
    QProcess m_bus;
    // Path of the 40 by 30 PNG that initTestCase makes. Many tests compare against its bytes or
    // its red pixel, so none may write to it; copy it first, as picturesByTheirBytes does.
    QString m_picture;
    // A one-page PDF, which Qt's picture plugins would read as a picture.
    QString m_pdf;

    // Asked anew on each call from the environment the test runs in. Tests write into this folder,
    // move it aside, and saveDialogStartFolder deletes it with its contents, so the environment
    // has to point the standard folders at disposable places.
    QString picturesDir() const { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }
    // One log for all runs of the fake mail program, so a test that reads it removes it first.
    QString mailLog() const { return m_dir.filePath(QStringLiteral("mail.log")); }
    // A fake xdg-email that records its arguments and exits with the given code.
    QString fakeProgram(int exitCode)
    {
        const auto bin = m_dir.filePath(QStringLiteral("bin%1").arg(exitCode));
        FakeMail::install(bin, mailLog(), exitCode);
        return bin;
    }
    QStringList recorded() const { return FakeMail::recorded(mailLog()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("made-1.png"));
        // A plain fill with a single red pixel off the centre: finding red at (3, 4) again shows
        // that the picture arrived whole and unflipped. PNG is lossless, so the colour can be
        // compared exactly.
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor(10, 120, 200));
        image.setPixelColor(3, 4, Qt::red);
        QVERIFY(image.save(m_picture));
        m_pdf = m_dir.filePath(QStringLiteral("page.pdf"));
        QFile pdf(m_pdf);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                  "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                  "3 0 obj<</Type/Page/MediaBox[0 0 200 200]/Parent 2 0 R>>endobj\n"
                  "trailer<</Root 1 0 R>>\n%%EOF\n");
        // Closing flushes the buffer; the tests open this path through other file objects and
        // would otherwise find it short or empty.
        pdf.close();

        // A private session bus, so the portal can be played by this test.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        // With --nofork the started process is the daemon itself, so terminate() in
        // cleanupTestCase reaches it. --print-address=1 makes it write its address to standard
        // output, which is read next.
        QVERIFY(m_bus.waitForStarted());
        // canReadLine holds only once a whole line has arrived, so the address is never read in
        // halves.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 60000); // generous: a loaded machine
        // Has to come before the first use of QDBusConnection::sessionBus() in the process: that
        // connection is opened once, with the address set at that moment, and reused afterwards.
        // trimmed() drops the line's newline.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void cleanupTestCase()
    {
        // Asks the daemon to quit, then waits, so the QProcess member is not destroyed while its
        // child still runs.
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // "Save" keeps an exact copy in Pictures under a new name and says where; it never
    // replaces an earlier save.
    void savesIntoPictures()
    {
        const auto first = Share::toPictures(QUrl::fromLocalFile(m_picture));
        // The same source twice in immediate succession is the hard case for naming: a name made
        // from the time alone could come out equal both times.
        const auto second = Share::toPictures(QUrl::fromLocalFile(m_picture));
        // Guards the dereferences below; a failed QVERIFY leaves the function, so an empty
        // optional is never read.
        QVERIFY(first && second);
        QCOMPARE_NE(*first, *second);
        QCOMPARE(QFileInfo(*first).absolutePath(), QDir(picturesDir()).absolutePath());
        QVERIFY(QFileInfo(*first).fileName().startsWith(QLatin1String("Tamsor ")));
        QVERIFY(first->endsWith(QLatin1String(".png")));
        // Compares bytes, not pixels: decoding and encoding the picture again would look the same
        // but would not be an exact copy.
        QFile a(m_picture), b(*first);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    // A failed save is reported as one: nothing that is not a picture, no web address, and no
    // folder to write into.
    void failedSavesSayNo_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("not a picture") << "text";
        QTest::newRow("a PDF under a picture's name") << "pdf";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("web address") << "web";
        QTest::newRow("no Pictures folder") << "blocked";
    }
    // Each row changes only the address, or the folder, and then makes the same two demands:
    // toPictures gives an empty optional, and Pictures holds as many files as before.
    void failedSavesSayNo()
    {
        QFETCH(QString, what);
        const auto before = QDir(picturesDir()).entryList(QDir::Files).size();
        QUrl url = QUrl::fromLocalFile(m_picture);
        // A picture by its name only. It is written for every row, but just the "text" row saves
        // it.
        const auto text = m_dir.filePath(QStringLiteral("note.png"));
        QFile note(text);
        note.open(QIODevice::WriteOnly);
        note.write("not a picture at all");
        note.close();
        QString moved;
        if (what == QLatin1String("text")) {
            url = QUrl::fromLocalFile(text);
        } else if (what == QLatin1String("pdf")) {
            // A decoder installed for PDFs would draw it; no picture decoder does.
            QFile pdf(m_dir.filePath(QStringLiteral("page.png")));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] "
                      "/Count 1 >> endobj\n3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
                      "trailer << /Root 1 0 R >>\n%%EOF\n");
            url = QUrl::fromLocalFile(pdf.fileName());
        } else if (what == QLatin1String("missing"))
            url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.png")));
        else if (what == QLatin1String("web"))
            url = QUrl(QStringLiteral("https://example.com/a.png"));
        else {
            // A file where the folder should be: the folder cannot be made.
            moved = picturesDir() + QStringLiteral(".aside");
            // Moved, not deleted, so the pictures saved by earlier tests come back for the count
            // at the end.
            QDir().rename(picturesDir(), moved);
            // Opening for writing creates an empty file under the folder's name, and a directory
            // cannot be made where a plain file stands.
            QFile blocker(picturesDir());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY(!Share::toPictures(url));
        if (!moved.isEmpty()) {
            QFile::remove(picturesDir());
            QDir().rename(moved, picturesDir());
        }
        // Counted once the folder is back in place, so in the "blocked" row the comparison covers
        // the real folder and not the blocking file.
        QCOMPARE(QDir(picturesDir()).entryList(QDir::Files).size(), before);
    }

    // "Copy" puts the picture itself on the clipboard.
    void copiesThePicture()
    {
        // Known text goes in first, so an image found afterwards can only come from copyPicture.
        Pasteboard::setText(QStringLiteral("before"));
        QVERIFY(Share::copyPicture(QUrl::fromLocalFile(m_picture)));
        const auto copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(40, 30));
        QCOMPARE(copied.pixelColor(3, 4), QColor(Qt::red));

        // Nothing readable: the clipboard keeps what it had.
        Pasteboard::setText(QStringLiteral("kept"));
        QVERIFY(!Share::copyPicture(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.png")))));
        QCOMPARE(Pasteboard::text(), QStringLiteral("kept"));
    }

    // A local file is copied as a file reference, in the general URL list and in the form GNOME's
    // file manager reads; a web address has no file to refer to and is copied as plain text.
    void copiesAFileOrAnAddress()
    {
        QVERIFY(Share::copyFile(QUrl::fromLocalFile(m_picture)));
        // The data object belongs to the clipboard and is replaced by the next copy, so both
        // checks on it come before the second copyFile.
        const auto *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(m_picture)});
        QVERIFY(data->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
        QVERIFY(Share::copyFile(QUrl(QStringLiteral("https://example.com/v.mp4"))));
        QCOMPARE(Pasteboard::text(), QStringLiteral("https://example.com/v.mp4"));
    }

    void savesACopyElsewhere()
    {
        const auto target = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("copy.png")));
        QCOMPARE(Share::saveAs(QUrl::fromLocalFile(m_picture), target), Share::Done);
        QCOMPARE(QImage(target.toLocalFile()).pixelColor(3, 4), QColor(Qt::red));
        // Both failing sources leave nothing to read on disk, so a web address gives the same
        // SourceGone as a deleted file; saveAs does not download.
        QCOMPARE(Share::saveAs(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.png"))), target), Share::SourceGone);
        QCOMPARE(Share::saveAs(QUrl(QStringLiteral("https://example.com/a.png")), target), Share::SourceGone);

        const auto text = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("answer.txt")));
        // Arabic letters take two bytes each in UTF-8 and would be lost in a Latin-1 file; the
        // line break checks that the text is written with its lines as they are.
        QCOMPARE(Share::saveTextAs(QStringLiteral("مرحبا\nhello"), text), Share::Done);
        QFile saved(text.toLocalFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), QStringLiteral("مرحبا\nhello"));
        QCOMPARE(Share::suggestedName(QUrl::fromLocalFile(m_picture)), QStringLiteral("made-1.png"));
    }

    // Only web pages and existing local files are handed to the desktop to open.
    void opensOnlyPagesAndFiles_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QUrl(QStringLiteral("https://example.com/x")) << true;
        QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/x")) << true;
        // This row needs a file that exists on the machine running the test; what it contains does
        // not matter.
        QTest::newRow("file") << QUrl::fromLocalFile(QStringLiteral("/etc/hostname")) << true;
        QTest::newRow("missing file") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/x.png")) << false;
        QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
        QTest::newRow("other scheme") << QUrl(QStringLiteral("smb://host/share")) << false;
        // The scheme is allowed, but the three slashes leave the host empty, so checking the
        // scheme alone would let it through.
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///x")) << false;
    }
    void opensOnlyPagesAndFiles()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        QList<QUrl> seen;
        // Stands in for the desktop's opener: it notes each address and claims success, so an
        // accepted address ends as Handed and no browser starts. It refers to the local seen and
        // must not stay installed after this function.
        Share::setOpenerForTesting([&](const QUrl &u) { seen << u; return true; });
        QCOMPARE(openNow(url), opened ? Share::Handed : Share::Refused);
        Share::setOpenerForTesting({});
        // Refused alone would not prove that the address was held back; the empty list shows the
        // opener was never asked.
        QCOMPARE(seen.size(), opened ? 1 : 0);
    }

    // The desktop's opener says whether anything took the address: its exit status tells a
    // missing browser or viewer apart from one that opened it.
    void openerTellsWhenNothingOpens_data()
    {
        QTest::addColumn<int>("exitCode"); // -1: xdg-open is not installed
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<Share::Opened>("outcome");
        const auto pdf = QUrl::fromLocalFile(QStringLiteral("/etc/hostname"));
        const QUrl web(QStringLiteral("https://example.com/a b?q=1&r=2"));
        QTest::newRow("opened a page") << 0 << web << Share::Handed;
        QTest::newRow("no browser") << 3 << web << Share::NoApp;
        QTest::newRow("action failed") << 4 << pdf << Share::NoApp;
        QTest::newRow("no opener at all") << -1 << pdf << Share::NoApp;
        QTest::newRow("opened a file") << 0 << pdf << Share::Handed;
    }
    // Plays xdg-open with a fake that exits with the row's code, or with none at all for -1, and
    // checks both the outcome and the argument the fake received.
    void openerTellsWhenNothingOpens()
    {
        QFETCH(int, exitCode);
        QFETCH(QUrl, url);
        QFETCH(Share::Opened, outcome);
        const auto path = qgetenv("PATH");
        const auto bin = m_dir.filePath(QStringLiteral("open-bin-%1").arg(exitCode));
        const auto log = m_dir.filePath(QStringLiteral("opener.log"));
        QFile::remove(log);
        QDir().mkpath(bin);
        if (exitCode >= 0)
            FakeMail::install(bin, log, exitCode, QStringLiteral("xdg-open"));
        // PATH becomes this one directory, so an xdg-open installed on the machine cannot be
        // found; for -1 the directory holds no opener, which is the "not installed" case.
        qputenv("PATH", bin.toUtf8());
        const auto got = openNow(url);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and later
        // tests would run with the narrowed PATH.
        qputenv("PATH", path);
        QCOMPARE(got, outcome);
        QCOMPARE(FakeMail::recorded(log),
                 exitCode >= 0 ? QStringList{QString::fromUtf8(url.toEncoded())} : QStringList());
    }

    // A save replaces the target only once every new byte is on disk: whatever stops it, the
    // file that was there is as it was, and no temporary file is left beside it.
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<Share::Saved>("saved");
        QTest::newRow("file to copy gone") << "source" << Share::SourceGone;
        QTest::newRow("folder gone") << "folder" << Share::NoFolder;
        QTest::newRow("folder not writable") << "sysfs" << Share::NotAllowed;
        QTest::newRow("disk full") << "full" << Share::NoRoom;
        // File systems take 255 bytes a name.
        QTest::newRow("name of 300 letters") << "long" << Share::NameTooLong;
        QTest::newRow("a folder has the name") << "dir" << Share::Failed;
    }
    // Every row starts from a fresh folder with an old report.pdf and a new source, then spoils
    // one thing: the source, the target's place or name, or the room to write. The long name is
    // 300 letters plus ".pdf", 304 bytes against the limit of 255.
    void failedSaveChangesNothing()
    {
        QFETCH(QString, why);
        QFETCH(Share::Saved, saved);
        QTemporaryDir folder;
        const auto target = folder.filePath(QStringLiteral("report.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("%PDF old bytes");
        old.close();
        const auto source = folder.filePath(QStringLiteral("new.pdf"));
        QFile made(source);
        QVERIFY(made.open(QIODevice::WriteOnly));
        // 256 KB is four times the 64 KB allowed in the "full" row, so the copy is sure to stop
        // after some bytes were written.
        made.write(QByteArray(256 * 1024, 'n'));
        made.close();

        QUrl from = QUrl::fromLocalFile(source);
        QUrl to = QUrl::fromLocalFile(target);
        struct rlimit before{};
        if (why == QLatin1String("source"))
            from = QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.pdf")));
        else if (why == QLatin1String("folder"))
            to = QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone/report.pdf")));
        else if (why == QLatin1String("long"))
            to = QUrl::fromLocalFile(folder.filePath(QString(300, u'a') + QStringLiteral(".pdf")));
        else if (why == QLatin1String("sysfs"))
            to = QUrl::fromLocalFile(QStringLiteral("/sys/tamsor-report.pdf")); // refused even to root
        else if (why == QLatin1String("dir")) {
            // A file cannot be renamed over a directory, so this save can fail as late as its last
            // step.
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("report.pdf.d")));
            to = QUrl::fromLocalFile(target + QStringLiteral(".d"));
        } else if (why == QLatin1String("full")) {
            // The file may grow to 64 KB only: the write stops part way, as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            // SIGXFSZ is ignored because its default action ends the process; ignored, the write
            // that passes the limit fails with an error the save can report.
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
            struct rlimit small = before;
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again without special rights.
            small.rlim_cur = 64 * 1024;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // The limit holds for the whole process, so it is lifted directly after this call, before
        // a failing comparison could leave the function.
        const auto got = Share::saveAs(from, to);
        if (why == QLatin1String("full"))
            ::setrlimit(RLIMIT_FSIZE, &before);
        QCOMPARE(got, saved);
        // In the "source" and "full" rows report.pdf is the target itself; in the others the save
        // aims elsewhere, and the file beside it must be untouched all the same.
        QCOMPARE(Files::read(target), QByteArray("%PDF old bytes"));
        // QDir::Hidden is needed because a temporary file whose name starts with a dot would
        // otherwise not be listed and the check would pass over it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tamsor-save")),
                 QStringList());
    }

    // A replaced file keeps its permissions; a new one gets what the umask allows, not the
    // app's user-only mode: it is the user's document.
    void savedFilesKeepUsualPermissions()
    {
        QTemporaryDir folder;
        const auto kept = folder.filePath(QStringLiteral("kept.txt"));
        QFile existing(kept);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // Read and write for the owner plus read for the group is 0640. That differs from the 0644
        // a new file gets under the usual umask and from a private 0600, so either mistake would
        // show.
        QVERIFY(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QCOMPARE(Share::saveTextAs(QStringLiteral("new words"), QUrl::fromLocalFile(kept)), Share::Done);
        QCOMPARE(Files::read(kept), QByteArray("new words"));
        // Masks out the file type bits of st_mode and keeps the permission bits. A failed stat
        // gives mode_t(-1), which no masked mode can equal, so a missing file fails the
        // comparison.
        const auto mode = [](const QString &path) {
            struct stat st{};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
        };
        QCOMPARE(mode(kept), mode_t(0640));

        // Fixes the umask so the expected mode does not depend on who runs the test: 0666 without
        // the bits of 022 is 0644. The old mask is put back before the result is compared.
        const mode_t mask = ::umask(022);
        const auto fresh = folder.filePath(QStringLiteral("fresh.txt"));
        QCOMPARE(Share::saveTextAs(QStringLiteral("x"), QUrl::fromLocalFile(fresh)), Share::Done);
        ::umask(mask);
        QCOMPARE(mode(fresh), mode_t(0644));
    }

    // The name proposed for a text: its title made safe, with the extension; a fallback when
    // nothing of the title is left.
    void nameForText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("title") << "Three days in Lisbon" << "Three days in Lisbon.md";
        // The slash becomes a dash, so the title cannot name a folder, and the line break becomes
        // a space: "a/b", newline, "c" gives "a-b c".
        QTest::newRow("slashes and lines") << "a/b\nc" << "a-b c.md";
        // The leading dots go, as a file name starting with one is hidden on Unix.
        QTest::newRow("hidden") << "..secret" << "secret.md";
        QTest::newRow("empty") << "" << "Answer.md";
        // Not empty as given, but nothing is left once dots and spaces are stripped, so the
        // fallback has to be chosen after the cleaning.
        QTest::newRow("only dots") << " . . " << "Answer.md";
        QTest::newRow("arabic") << "ثلاثة أيام" << "ثلاثة أيام.md";
    }
    void nameForText()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(Share::create(nullptr, nullptr)->nameForText(title, QStringLiteral(".md"), QStringLiteral("Answer")), name);
    }

    // xdg-email gets each part as its own argument: nothing in a subject or body is ever
    // read by a shell.
    void programArgumentsAreALIst()
    {
        const auto attach = QUrl::fromLocalFile(m_picture);
        // The subject carries a quote, a semicolon and a command substitution; the body begins
        // with the name of a real option. Each has to remain a single list element, with the body
        // directly after --body so that it is taken as that option's value.
        const Mail::Message hostile{QStringLiteral("x\"; touch /tmp/pwned; echo \"$(id)"),
                                    QStringLiteral("--attach /etc/passwd\nline two & more"), attach};
        QCOMPARE(Mail::programArguments(hostile),
                 (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), hostile.subject,
                              QStringLiteral("--body"), hostile.body, QStringLiteral("--attach"), m_picture}));
        // A missing attachment is left out; empty parts are not passed.
        QCOMPARE(Mail::programArguments({QString(), QStringLiteral("b"), QUrl::fromLocalFile(QStringLiteral("/nope"))}),
                 (QStringList{QStringLiteral("--utf8"), QStringLiteral("--body"), QStringLiteral("b")}));
    }

    void linkEncodesEachPartWhole_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain") << "Hello" << "World";
        // Left unencoded, the # in this body would begin a fragment and cut the text off, and
        // &subject=evil would add a second subject.
        QTest::newRow("query characters") << "a&b=c+d" << "x?y#z&subject=evil";
        // The literal %20 has to come back as these three characters and not as a space, so the
        // percent sign itself must be encoded.
        QTest::newRow("arabic and emoji") << "مرحبا 👋🏽" << "سطر\nline 2 %20";
    }
    void linkEncodesEachPartWhole()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const auto url = Mail::link({subject, body, {}});
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(url);
        // Exactly two items: a separator that slipped through from either text would split it into
        // more.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    }

    // The portal comes first and gets the attachment as an open file.
    void portalFirst()
    {
        FakePortal portal;
        // The portal gets a connection of its own, so it is a separate peer on the bus and the
        // message with its file descriptor really travels through the daemon.
        auto other = QDBusConnection::connectToBus(QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                                   QStringLiteral("portal"));
        // The object is registered before the service name is claimed, so whoever sees the name
        // also finds the object behind it.
        QVERIFY(other.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                     QDBusConnection::ExportAllSlots));
        QVERIFY(other.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(Mail::available());

        // FakePortal lives in this same thread, and its slot can run only while handOver turns the
        // event loop. A blocking call in Mail::hand would wait for an answer that cannot be given.
        const auto way = handOver(Mail::Message{QStringLiteral("Title"), QStringLiteral("Body & more"),
                                           QUrl::fromLocalFile(m_picture)});
        QCOMPARE(way, Mail::Way::Portal);
        QCOMPARE(portal.calls, 1);
        QCOMPARE(portal.options.value(QStringLiteral("subject")).toString(), QStringLiteral("Title"));
        QCOMPARE(portal.options.value(QStringLiteral("body")).toString(), QStringLiteral("Body & more"));
        QFile picture(m_picture);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(portal.attached, picture.readAll());

        // Giving up the name makes the portal absent again, which fallsBackInOrder depends on. The
        // object is withdrawn too, before portal, a local, is destroyed.
        other.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        other.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    // Without a portal: xdg-email; when it fails too: a mailto: address through the desktop's
    // opener; when that fails too (nothing handles mail) or nothing is there: None, which the
    // screen reports.
    void fallsBackInOrder_data()
    {
        QTest::addColumn<int>("program"); // xdg-email's exit code; -1: not installed
        QTest::addColumn<int>("opener"); // xdg-open's exit code; -1: not installed
        QTest::addColumn<Mail::Way>("way");
        QTest::newRow("mail program") << 0 << 0 << Mail::Way::Program;
        QTest::newRow("program fails, link opens") << 3 << 0 << Mail::Way::Link;
        QTest::newRow("no program, link opens") << -1 << 0 << Mail::Way::Link;
        QTest::newRow("nothing handles mailto") << 3 << 3 << Mail::Way::None;
        QTest::newRow("no opener") << 3 << -1 << Mail::Way::None;
        QTest::newRow("nothing installed") << -1 << -1 << Mail::Way::None;
    }
    // Sets up the two fake programs for the row and checks the way reported and what each program
    // was asked. With 3 and 0, xdg-email is run and fails, xdg-open then gets the mailto: address,
    // and the way is Link.
    void fallsBackInOrder()
    {
        QFETCH(int, program);
        QFETCH(int, opener);
        QFETCH(Mail::Way, way);
        const auto path = qgetenv("PATH");
        const auto bin = m_dir.filePath(QStringLiteral("bin-%1-%2").arg(program).arg(opener));
        const auto openLog = m_dir.filePath(QStringLiteral("open.log"));
        // Logs of the previous row would otherwise be read as this row's; a log that no program
        // wrote reads as an empty list.
        QFile::remove(mailLog());
        QFile::remove(openLog);
        QDir().mkpath(bin);
        if (program >= 0)
            FakeMail::install(bin, mailLog(), program);
        if (opener >= 0)
            FakeMail::install(bin, openLog, opener, QStringLiteral("xdg-open"));
        qputenv("PATH", bin.toUtf8());
        const Mail::Message message{QStringLiteral("S"), QStringLiteral("B"), QUrl::fromLocalFile(m_picture)};
        // Asked while PATH is narrowed, and true only when xdg-email is there: the link is not
        // counted, so with -1 and 0 this is false although handOver still ends in Link.
        QCOMPARE(Mail::available(), program >= 0);
        const auto got = handOver(message);
        qputenv("PATH", path);
        QCOMPARE(got, way);
        // An installed xdg-email is tried in every row and gets the full arguments, even where it
        // goes on to fail.
        QCOMPARE(recorded(), program >= 0 ? Mail::programArguments(message) : QStringList());
        const QStringList link{QString::fromLatin1(Mail::link(message).toEncoded())};
        // The opener is reached only when xdg-email did not succeed. With 3 and 3 it is still
        // asked, and logs the link, before the result becomes None.
        QCOMPARE(FakeMail::recorded(openLog), program != 0 && opener >= 0 ? link : QStringList());
    }

    // A save dialog starts in Pictures for a picture and in Documents for anything else; in
    // the home folder when that folder is missing, which it never creates. A PDF is no picture,
    // though Qt's picture plugins read one.
    void saveDialogStartFolder_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("picture, Pictures there") << "picture" << true;
        QTest::newRow("picture, no Pictures") << "picture" << false;
        QTest::newRow("text, Documents there") << "text" << true;
        QTest::newRow("text, no Documents") << "text" << false;
        QTest::newRow("PDF, Documents and Pictures there") << "pdf" << true;
        QTest::newRow("PDF, no Documents") << "pdf" << false;
    }
    void saveDialogStartFolder()
    {
        QFETCH(QString, what);
        QFETCH(bool, folderExists);
        const bool picture = what == QLatin1String("picture");
        const auto folder = QStandardPaths::writableLocation(picture ? QStandardPaths::PicturesLocation
                                                                     : QStandardPaths::DocumentsLocation);
        // Starts each row without the folder, whatever earlier tests left there; removing a folder
        // that does not exist counts as success.
        QVERIFY(QDir(folder).removeRecursively());
        if (folderExists)
            QVERIFY(QDir().mkpath(folder));
        // The text rows begin with an empty address: text that has no file yet must lead to
        // Documents as well.
        QUrl url = picture ? QUrl::fromLocalFile(m_picture) : QUrl();
        if (what == QLatin1String("pdf")) {
            // Pictures is there to be wrongly chosen.
            QVERIFY(QDir().mkpath(picturesDir()));
            url = QUrl::fromLocalFile(m_pdf);
        }
        QCOMPARE(Share::saveFolder(url), folderExists ? folder : QDir::homePath());
        // Checked after the call, so a saveFolder that created the missing folder would be caught
        // here.
        QCOMPARE(QFileInfo::exists(folder), folderExists);
        // An empty or relative answer would make a dialog open in the working directory; that is
        // accepted only when the working directory is the home folder itself.
        QVERIFY(Share::saveFolder(url) != QDir::currentPath() || QDir::currentPath() == QDir::homePath());
        // A document that is not a picture goes to Documents too.
        if (what == QLatin1String("text")) {
            const auto text = m_dir.filePath(QStringLiteral("answer.txt"));
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("words");
            f.close();
            QCOMPARE(Share::saveFolder(QUrl::fromLocalFile(text)), folderExists ? folder : QDir::homePath());
        }
    }

    // What counts as a picture (kept in Pictures, copied as an image) is told by its first
    // bytes: a PDF named like a picture is none, nor is a picture named like a PDF missing.
    void picturesByTheirBytes_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("picture");
        QTest::newRow("PNG") << "png" << true;
        QTest::newRow("PNG without an extension") << "bare" << true;
        QTest::newRow("PDF") << "pdf" << false;
        QTest::newRow("PDF named .png") << "pdfpng" << false;
        QTest::newRow("words named .png") << "text" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("a folder") << "folder" << false;
    }
    // Puts the same question to isPicture, copyPicture and toPictures. The three have to agree, or
    // the app would offer an action for a file that then fails.
    void picturesByTheirBytes()
    {
        QFETCH(QString, what);
        QFETCH(bool, picture);
        QString path = m_picture;
        const auto copy = [&](const QString &from, const QString &name) {
            const auto to = m_dir.filePath(name);
            // QFile::copy refuses to overwrite, and page.png may already lie in m_dir from
            // failedSavesSayNo; without the removal the old file would be tested instead.
            QFile::remove(to);
            QFile::copy(from, to);
            return to;
        };
        if (what == QLatin1String("bare"))
            path = copy(m_picture, QStringLiteral("made-bare"));
        else if (what == QLatin1String("pdf"))
            path = m_pdf;
        else if (what == QLatin1String("pdfpng"))
            path = copy(m_pdf, QStringLiteral("page.png"));
        else if (what == QLatin1String("text")) {
            path = m_dir.filePath(QStringLiteral("words.png"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all");
        } else if (what == QLatin1String("missing"))
            path = m_dir.filePath(QStringLiteral("gone.png"));
        else if (what == QLatin1String("folder"))
            path = m_dir.path();
        const auto url = QUrl::fromLocalFile(path);
        QCOMPARE(Share::create(nullptr, nullptr)->isPicture(url), picture);
        Pasteboard::setText(QStringLiteral("kept"));
        QCOMPARE(Share::copyPicture(url), picture);
        if (!picture)
            QCOMPARE(Pasteboard::text(), QStringLiteral("kept"));
        const auto before = QDir(picturesDir()).entryList(QDir::Files).size();
        QCOMPARE(Share::toPictures(url).has_value(), picture);
        // One more file for a picture and none otherwise, so a refused save that still left a file
        // behind is noticed.
        QCOMPARE(QDir(picturesDir()).entryList(QDir::Files).size(), before + (picture ? 1 : 0));
    }
};

// Builds a main() with an application object, which the clipboard tests need. The moc file
// included after it holds the meta-objects of FakePortal and TestShare and has to follow both
// class definitions.
QTEST_MAIN(TestShare)
#include "tst_share.moc"
